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

TEST(ConflictCopies, NamesThatSyncServicesGive) {
    const struct {
        const char* diary;
        const char* candidate;
        bool copy;
    } cases[] = {
        // Dropbox, Nextcloud and OneDrive's business form.
        {"Diary.tmb", "Diary (Anna's conflicted copy 2026-12-14).tmb", true},
        {"Diary.tmb", "Diary (conflicted copy).tmb", true},
        {"Diary.tmb", "diary (LAPTOP's Conflicted Copy).TMB", true},
        {"Diary.tmb", "Diary (conflicted copy 2026-12-14).tmb.merged", false},
        {"Diary.tmb", "Diary (copy).tmb", false},
        {"Diary.tmb", "Diary (conflicted copy.tmb", false},
        {"Diary.tmb", "Other (conflicted copy).tmb", false},
        // Syncthing.
        {"Diary.tmb", "Diary.sync-conflict-20261214-101010-ABCDEFG.tmb", true},
        {"Diary.tmb", "DIARY.SYNC-CONFLICT-20261214-101010-ABCDEFG.TMB", true},
        {"Diary.tmb", "Diary.sync-conflict-.tmb", false},
        {"Diary.tmb", "Diary.sync-conflict-x.txt", false},
        // OneDrive: this computer's name, or one in the form Windows gives.
        {"Diary.tmb", "Diary-desk.tmb", true},
        {"Diary.tmb", "Diary-DESKTOP-7QK2N1B.tmb", true},
        {"Diary.tmb", "Diary-LAPTOP.tmb", true},
        {"Diary.tmb", "Diary-old.tmb", false},
        {"Diary.tmb", "Diary-2026.tmb", false},
        {"Diary.tmb", "Diary-A-VERY-LONG-NAME-1.tmb", false},
        {"Diary.tmb", "Diary-.tmb", false},
        // The diary itself, in any case, and its saves' temporary files.
        {"Diary.tmb", "Diary.tmb", false},
        {"Diary.tmb", "DIARY.TMB", false},
        {"Diary.tmb", "Diary.tmb.1a2b.tmp", false},
        // Names in other scripts, and without an extension.
        {"\xD0\x94\xD0\xB5\xD0\xBD\xD1\x8C.tmb",
         "\xD0\xB4\xD0\xB5\xD0\xBD\xD1\x8C (conflicted copy).tmb", true},
        {"Diary", "Diary.sync-conflict-1", true},
        {"Diary", "Diary-LAPTOP", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.copy, IsConflictCopyName(c.diary, c.candidate, "DESK", Fold))
            << c.diary << " / " << c.candidate;
}

} // namespace
