// The versions' names and the pruning rule: names made and read back,
// names that must never be taken for a version, and saves over two years
// that leave exactly the versions the rule keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "data/copies/VersionNames.h"
#include "data/diary/Dates.h"

namespace {

VersionTime At(int year, int month, int day, int hour = 9, int minute = 0, int second = 0) {
    return VersionTime{year, month, day, hour, minute, second};
}

VersionTime NextDay(VersionTime t) {
    if (++t.day > DaysInMonth(t.month, t.year)) {
        t.day = 1;
        if (++t.month > 12) {
            t.month = 1;
            ++t.year;
        }
    }
    return t;
}

std::string Key(const VersionTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d-%02d-%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

TEST(VersionNames, NamesFollowTheDiarysOwn) {
    struct Case {
        const char* diary;
        VersionName version;
        const char* folder;
        const char* name;
    };
    const Case cases[] = {
        {"My Diary.tmb",
         {At(2026, 12, 14, 10, 42, 5), 1},
         "My Diary Versions",
         "My Diary 2026-12-14 10-42-05.tmb"},
        {"My Diary.tmb",
         {At(2026, 12, 14, 10, 42, 5), 2},
         "My Diary Versions",
         "My Diary 2026-12-14 10-42-05 (2).tmb"},
        {"my.old.diary.tmb",
         {At(2001, 1, 2, 3, 4, 5), 17},
         "my.old.diary Versions",
         "my.old.diary 2001-01-02 03-04-05 (17).tmb"},
        {"diary", {At(2026, 2, 28, 23, 59, 59), 1}, "diary Versions", "diary 2026-02-28 23-59-59"},
        {"\xce\xb7\xce\xbc\xce\xad\xcf\x81\xce\xb1.tmb",
         {At(2024, 2, 29, 0, 0, 0), 1},
         "\xce\xb7\xce\xbc\xce\xad\xcf\x81\xce\xb1 Versions",
         "\xce\xb7\xce\xbc\xce\xad\xcf\x81\xce\xb1 2024-02-29 00-00-00.tmb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VersionsFolderName(c.diary), c.folder);
        EXPECT_EQ(VersionFileName(c.diary, c.version), c.name);
        const std::optional<VersionName> back = ParseVersionFileName(c.diary, c.name);
        ASSERT_TRUE(back);
        EXPECT_EQ(Key(back->time), Key(c.version.time));
        EXPECT_EQ(back->clash, c.version.clash);
    }
}

TEST(VersionNames, ForeignNamesAreNoVersions) {
    const char* const names[] = {
        "My Diary.tmb",                            // the diary itself
        "notes.txt",                               //
        "My Diary 2026-12-14 10-42-05.txt",        // another extension
        "My Diary 2026-12-14 10-42-05.TMB",        // another spelling of it
        "My Diary 2026-12-14 10-42-05.tmb.tmp",    // a copy being made
        "Your Diary 2026-12-14 10-42-05.tmb",      // another diary's
        "My Diary 2026-12-14 10-42-05 .tmb",       //
        "My Diary 2026-12-14 10-42-5.tmb",         // a digit short
        "My Diary 2026-12-14 10:42:05.tmb",        //
        "My Diary 2026-13-14 10-42-05.tmb",        // no such month
        "My Diary 2026-02-29 10-42-05.tmb",        // no such day
        "My Diary 2026-12-14 24-00-00.tmb",        // no such hour
        "My Diary 2026-12-14 10-60-05.tmb",        //
        "My Diary 2026-12-14 10-42-60.tmb",        //
        "My Diary 2026-12-14 10-42-05 (1).tmb",    // the first has no number
        "My Diary 2026-12-14 10-42-05 (02).tmb",   //
        "My Diary 2026-12-14 10-42-05 ().tmb",     //
        "My Diary 2026-12-14 10-42-05 (x).tmb",    //
        "My Diary 2026-12-14 10-42-05 (2)(3).tmb", //
        "My Diary 2026-12-14 10-42-05 (99999999).tmb",
        "My Diary 0000-12-14 10-42-05.tmb", // no year 0
        "My Diary +026-12-14 10-42-05.tmb",
    };
    for (const char* name : names)
        EXPECT_FALSE(ParseVersionFileName("My Diary.tmb", name)) << name;
}

// The listing that tmb versions and the Versions window show: the versions
// alone, by their time and then their clash number, newest first.
TEST(VersionNames, ListingIsNewestFirstAndVersionsOnly) {
    const std::vector<std::string> names = {
        "My Diary 2026-12-14 10-42-05.tmb",
        "notes.txt",
        "My Diary 2026-12-14 10-42-05 (2).tmb",
        "My Diary 2025-01-31 23-59-59.tmb",
        "Your Diary 2027-01-01 00-00-00.tmb",
        "My Diary 2026-12-14 10-42-06.tmb",
        "My Diary.tmb",
    };
    std::vector<size_t> order;
    for (const ListedVersion& listed : VersionsAmong("My Diary.tmb", names)) {
        EXPECT_EQ(VersionFileName("My Diary.tmb", listed.name), names[listed.index]);
        order.push_back(listed.index);
    }
    EXPECT_EQ(order, (std::vector<size_t>{5, 2, 0, 3}));
}

// The folder after saves at the given times: each save keeps the file it
// replaces (last written at the save before) and then prunes at its own time.
std::set<std::string> FolderAfterSaves(const std::vector<VersionTime>& saves,
                                       const std::vector<std::string>& foreign) {
    std::vector<std::string> folder = foreign;
    for (size_t i = 1; i < saves.size(); ++i) {
        const VersionName version{saves[i - 1], NextClash("My Diary.tmb", folder, saves[i - 1])};
        folder.push_back(VersionFileName("My Diary.tmb", version));
        for (const std::string& doomed : VersionFilesToDelete("My Diary.tmb", folder, saves[i]))
            folder.erase(std::find(folder.begin(), folder.end(), doomed));
    }
    return std::set<std::string>(folder.begin(), folder.end());
}

std::string Version(const VersionTime& t, int clash = 1) {
    return VersionFileName("My Diary.tmb", VersionName{t, clash});
}

TEST(VersionPruning, SavesOverTwoYearsLeaveWhatTheRuleKeeps) {
    const std::vector<std::string> foreign = {
        "notes.txt", "My Diary 2025-13-01 09-00-00.tmb", "Other 2025-01-01 09-00-00.tmb",
        "My Diary 2025-01-01 09-00-00 (01).tmb", "My Diary 2024-12-05 09-00-00.tmb.4f2a.tmp"};

    struct Case {
        const char* what;
        std::vector<VersionTime> saves;
        std::vector<std::string> expected; // besides the foreign files
    };
    std::vector<Case> cases;

    {
        // 25 saves within one hour: the 20 newest versions stay.
        Case c{"a busy hour", {}, {}};
        for (int minute = 0; minute <= 25; ++minute)
            c.saves.push_back(At(2026, 12, 14, 10, minute));
        for (int minute = 5; minute < 25; ++minute)
            c.expected.push_back(Version(At(2026, 12, 14, 10, minute)));
        cases.push_back(c);
    }
    {
        // 30 saves in one second: the clash numbers order them.
        Case c{"one second", {}, {}};
        for (int i = 0; i < 31; ++i)
            c.saves.push_back(At(2026, 12, 14, 10, 0, 0));
        for (int clash = 11; clash <= 30; ++clash)
            c.expected.push_back(Version(At(2026, 12, 14, 10, 0, 0), clash));
        cases.push_back(c);
    }
    {
        // A save every day at 9:00 from 1 December 2024 to Monday 14
        // December 2026: the 20 newest (24 November to 13 December, which
        // hold the last 14 days), the newest of each week back to the one
        // of 26 October, and of each month back to January 2025.
        Case c{"every day for two years", {}, {}};
        for (VersionTime t = At(2024, 12, 1); Key(t) <= Key(At(2026, 12, 14)); t = NextDay(t))
            c.saves.push_back(t);
        for (VersionTime t = At(2026, 11, 24); Key(t) <= Key(At(2026, 12, 13)); t = NextDay(t))
            c.expected.push_back(Version(t));
        for (int day : {1, 8, 15, 22})
            c.expected.push_back(Version(At(2026, 11, day)));
        for (int year : {2025, 2026})
            for (int month = 1; month <= 12; ++month)
                if (year == 2025 || month <= 10)
                    c.expected.push_back(Version(At(year, month, DaysInMonth(month, year))));
        cases.push_back(c);
    }
    {
        // A save on the first of each month at noon, from January 2024 to
        // January 2027: the 20 newest (May 2025 on), and the months before
        // them back to February 2025, 24 months before the last save.
        Case c{"monthly", {}, {}};
        for (int i = 0; i < 37; ++i)
            c.saves.push_back(At(2024 + i / 12, 1 + i % 12, 1, 12));
        for (int i = 13; i < 36; ++i)
            c.expected.push_back(Version(At(2024 + i / 12, 1 + i % 12, 1, 12)));
        cases.push_back(c);
    }
    {
        // Saves at 9:00 and 17:00 from Tuesday 1 to Wednesday 16 December
        // 2026, then one more: the 20 newest hold 7 to 16 December, the day
        // rule the 17:00 ones of 3 to 6 December, its 14th day back. 2
        // December, the 15th, goes: its week's newest is 6 December, its
        // month's the last.
        Case c{"more than 20 in the last 14 days", {}, {}};
        for (VersionTime t = At(2026, 12, 1); Key(t) <= Key(At(2026, 12, 16)); t = NextDay(t)) {
            c.saves.push_back(At(t.year, t.month, t.day, 9));
            c.saves.push_back(At(t.year, t.month, t.day, 17));
            if (t.day >= 7) {
                c.expected.push_back(Version(At(t.year, t.month, t.day, 9)));
                c.expected.push_back(Version(At(t.year, t.month, t.day, 17)));
            } else if (t.day >= 3) {
                c.expected.push_back(Version(At(t.year, t.month, t.day, 17)));
            }
        }
        c.saves.push_back(At(2026, 12, 16, 18));
        cases.push_back(c);
    }
    {
        // Ten saves a day through June 2025, then quiet, then a burst in
        // December 2026: the burst's 20, and June's newest, its month being
        // within the last 24.
        Case c{"a burst after a quiet year", {}, {}};
        for (int day = 1; day <= 30; ++day)
            for (int hour = 8; hour < 18; ++hour)
                c.saves.push_back(At(2025, 6, day, hour));
        for (int minute = 0; minute <= 20; ++minute)
            c.saves.push_back(At(2026, 12, 14, 10, minute));
        // The last June save (30 June 17:00) is replaced by the first burst save.
        for (int minute = 0; minute < 20; ++minute)
            c.expected.push_back(Version(At(2026, 12, 14, 10, minute)));
        c.expected.push_back(Version(At(2025, 6, 30, 17)));
        cases.push_back(c);
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::set<std::string> expected(foreign.begin(), foreign.end());
        expected.insert(c.expected.begin(), c.expected.end());
        EXPECT_EQ(FolderAfterSaves(c.saves, foreign), expected);
        EXPECT_LE(c.expected.size(), kNewestKept + kDaysKept + kWeeksKept + kMonthsKept);
    }
}

TEST(VersionNames, TimeTextNamesTheDay) {
    EXPECT_EQ(VersionTimeText(At(2026, 12, 14, 10, 42, 5)), "Monday 14 December 2026 10:42");
    EXPECT_EQ(VersionTimeText(At(2024, 2, 29, 0, 7, 59)), "Thursday 29 February 2024 00:07");
}

} // namespace
