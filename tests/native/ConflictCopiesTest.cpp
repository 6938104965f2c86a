#include <gtest/gtest.h>

#include "data/copies/ConflictCopies.h"

namespace {

// ASCII letters and the Cyrillic capitals the cases use.
char32_t Fold(char32_t c) {
    if (c >= U'A' && c <= U'Z')
        return c + 32;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    return c;
}

const char* FormName(ConflictCopyForm form) {
    switch (form) {
    case ConflictCopyForm::kNone:
        return "none";
    case ConflictCopyForm::kMarked:
        return "marked";
    case ConflictCopyForm::kComputerName:
        return "computer";
    }
    return "?";
}

constexpr ConflictCopyForm kNone = ConflictCopyForm::kNone;
constexpr ConflictCopyForm kMarked = ConflictCopyForm::kMarked;
// Offered with No as the default.
constexpr ConflictCopyForm kComputer = ConflictCopyForm::kComputerName;

TEST(ConflictCopies, NamesThatSyncServicesGive) {
    const struct {
        const char* diary;
        const char* candidate;
        ConflictCopyForm form;
        const char* computer = "DESK"; // this computer's name
    } cases[] = {
        // Dropbox, Nextcloud and OneDrive's business form.
        {"Diary.tmb", "Diary (Anna's conflicted copy 2026-12-14).tmb", kMarked},
        {"Diary.tmb", "Diary (conflicted copy).tmb", kMarked},
        {"Diary.tmb", "diary (LAPTOP's Conflicted Copy).TMB", kMarked},
        {"Diary.tmb", "Diary (conflicted copy 2026-12-14).tmb.merged", kNone},
        {"Diary.tmb", "Diary (copy).tmb", kNone},
        {"Diary.tmb", "Diary (conflicted copy.tmb", kNone},
        {"Diary.tmb", "Other (conflicted copy).tmb", kNone},
        // Syncthing.
        {"Diary.tmb", "Diary.sync-conflict-20261214-101010-ABCDEFG.tmb", kMarked},
        {"Diary.tmb", "DIARY.SYNC-CONFLICT-20261214-101010-ABCDEFG.TMB", kMarked},
        {"Diary.tmb", "Diary.sync-conflict-.tmb", kNone},
        {"Diary.tmb", "Diary.sync-conflict-x.txt", kNone},
        // OneDrive: this computer's name in any case, or one in the form
        // Windows gives.
        {"Diary.tmb", "Diary-desk.tmb", kComputer},
        {"Diary.tmb", "Diary-DESKTOP-7QK2N1B.tmb", kComputer},
        {"Diary.tmb", "Diary-DESKTOP-Q1X8ABC.tmb", kComputer},
        {"Diary.tmb", "Diary-LAPTOP.tmb", kComputer},
        {"Diary.tmb", "Diary-WORK-PC2.tmb", kComputer},
        {"Diary.tmb", "Diary-GOLDBOX.tmb", kComputer},
        {"Diary.tmb", "Diary-BAKER.tmb", kComputer},
        {"Diary.tmb", "Diary-A-VERY-LONG-NAM.tmb", kComputer},
        {"Diary.tmb", "Diary-A-VERY-LONG-NAME.tmb", kNone},
        {"Diary.tmb", "Diary-Laptop.tmb", kNone},
        {"Diary.tmb", "Diary-.tmb", kNone},
        {"Diary.tmb", "Diary-123.tmb", kNone},
        // Copies of the user's own: words they give them, digits aside...
        {"My Diary.tmb", "My Diary-BACKUP.tmb", kNone},
        {"My Diary.tmb", "My Diary-OLD.tmb", kNone},
        {"My Diary.tmb", "My Diary-old.tmb", kNone},
        {"My Diary.tmb", "My Diary-BAK.tmb", kNone},
        {"My Diary.tmb", "My Diary-COPY.tmb", kNone},
        {"My Diary.tmb", "My Diary-ARCHIVE.tmb", kNone},
        {"My Diary.tmb", "My Diary-SAVE.tmb", kNone},
        {"My Diary.tmb", "My Diary-BACKUP2.tmb", kNone},
        {"My Diary.tmb", "My Diary-OLD-1.tmb", kNone},
        {"My Diary.tmb", "My Diary-LAPTOP-COPY.tmb", kNone},
        {"My Diary.tmb", "My Diary-MYBACKUP.tmb", kNone},
        // ... and years, dates and quarters.
        {"My Diary.tmb", "My Diary-2025-Q1.tmb", kNone},
        {"My Diary.tmb", "My Diary-Q3.tmb", kNone},
        {"My Diary.tmb", "My Diary-2025Q1.tmb", kNone},
        {"My Diary.tmb", "My Diary-Q1-2025.tmb", kNone},
        {"My Diary.tmb", "My Diary-LAPTOP2025.tmb", kNone},
        {"My Diary.tmb", "My Diary-PC-1999.tmb", kNone},
        {"My Diary.tmb", "My Diary-DAY20250314.tmb", kNone},
        {"My Diary.tmb", "My Diary-A-03-14.tmb", kNone},
        {"My Diary.tmb", "My Diary-MARCH.tmb", kNone},
        {"My Diary.tmb", "My Diary-DEC24.tmb", kNone},
        // This computer's name does not make such a name a sync service's.
        {"My Diary.tmb", "My Diary-backup.tmb", kNone, "BACKUP"},
        {"My Diary.tmb", "My Diary-Q1.tmb", kNone, "Q1"},
        // The diary itself, in any case, and its saves' temporary files.
        {"Diary.tmb", "Diary.tmb", kNone},
        {"Diary.tmb", "DIARY.TMB", kNone},
        {"Diary.tmb", "Diary.tmb.1a2b.tmp", kNone},
        // Names in other scripts, and without an extension, where a copy
        // set aside ends the name.
        {"\xD0\x94\xD0\xB5\xD0\xBD\xD1\x8C.tmb",
         "\xD0\xB4\xD0\xB5\xD0\xBD\xD1\x8C (conflicted copy).tmb", kMarked},
        {"Diary", "Diary.sync-conflict-1", kMarked},
        {"Diary", "Diary-LAPTOP", kComputer},
        {"Diary", "Diary.sync-conflict-1.merged", kNone},
        {"Diary", "Diary-LAPTOP.merged-2", kNone},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(FormName(c.form),
                     FormName(ConflictCopyFormOf(c.diary, c.candidate, c.computer, Fold)))
            << c.diary << " / " << c.candidate;
}

} // namespace
