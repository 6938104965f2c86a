// How imported days join a diary: new days, text added after the imported
// line, text already there, refusals of what the entry edit could not hold,
// and a second import that changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "data/diary/DiaryData.h"
#include "data/exchange/ImportMerge.h"

namespace {

// The day is fixed at 14 December 2026, so the tests can look it up by that date and expect
// refusals that begin "2026-12-14". The text goes in unchecked, which leaves a NUL or an excess
// length for PlanImport to meet.
ImportedDays OneDay(const std::string& text) {
    ImportedDays days;
    DatedText day;
    day.day = 14;
    day.month = 12;
    day.year = 2026;
    day.text = text;
    days.content.entries.push_back(day);
    return days;
}

TEST(ImportMerge, EachDayJoinsByTheRules) {
    // One ASCII byte is one character, so this text stands exactly at the limit and one more
    // character passes it.
    const std::string full(kMaxTypedText, 'x');
    struct Case {
        const char* name;
        // Empty means the diary has no entry for the day at all, not an entry with an empty text.
        std::string existing;
        std::string imported;
        std::string after; // the day's text after the import
        // At most one of these is 1 in a case; a refused day counts in none of them.
        int newDays, added, already;
        // A part of the first refusal, or "" when no refusal is expected.
        const char* refused;
    };
    // In the case joined past the limit, 4 characters of "Mine", 24 of the line with its two
    // breaks and 4095 of the import make 4123, so the whole day is refused and "Mine" stays alone.
    for (const Case& c : std::vector<Case>{
             {"an empty day takes the text", "", "New\r\nday", "New\r\nday", 1, 0, 0, ""},
             {"a day with text gets it after the line", "Mine", "Theirs",
              "Mine\r\n----- Imported -----\r\nTheirs", 0, 1, 0, ""},
             {"a day that holds it whole is skipped", "Before\r\nTheirs\r\nafter", "Theirs",
              "Before\r\nTheirs\r\nafter", 0, 0, 1, ""},
             {"a part of it is not enough", "Their", "Theirs",
              "Their\r\n----- Imported -----\r\nTheirs", 0, 1, 0, ""},
             {"a new day at the limit fits", "", full, full, 1, 0, 0, ""},
             {"a new day past the limit is refused, not cut", "", full + "y", "", 0, 0, 0,
              "2026-12-14: longer than the 4095 characters"},
             {"the limit counts characters, not bytes", "",
              std::string(kMaxTypedText, 'a') + "\xCE\xA9", "", 0, 0, 0, "longer than the 4095"},
             {"joined past the limit is refused, the day kept", "Mine", full, "Mine", 0, 0, 0,
              "2026-12-14: with the imported text longer than the 4095"},
             {"a NUL is refused", "", std::string("a\0b", 3), "", 0, 0, 0, "a NUL character"},
         }) {
        SCOPED_TRACE(c.name);
        CDiaryData diary;
        diary.ResetEntries();
        if (!c.existing.empty())
            diary.SetEntry(14, 12, 2026, CString(c.existing));
        // Cleared after the setup, so that the check at the end sees only what ApplyImport does to
        // the flag.
        diary.m_bModified = FALSE;
        ImportPlan plan;
        PlanImport(diary, OneDay(c.imported), plan);
        EXPECT_EQ(plan.newDays, c.newDays);
        EXPECT_EQ(plan.addedDays, c.added);
        EXPECT_EQ(plan.alreadyThere, c.already);
        const std::string refused = plan.refused.empty() ? "" : plan.refused.front();
        EXPECT_NE(refused.find(c.refused), std::string::npos) << refused;
        // Searching for "" succeeds in any text, so the check above cannot notice an unexpected
        // refusal; this one does.
        EXPECT_EQ(*c.refused == 0, plan.refused.empty());
        // The plan alone changes nothing.
        EXPECT_EQ(diary.GetEntry(14, 12, 2026).Str(), c.existing);
        // Applied even when the plan holds nothing but a refusal: the day must then keep its text
        // and the diary stay unmodified.
        ApplyImport(diary, plan);
        EXPECT_EQ(diary.GetEntry(14, 12, 2026).Str(), c.after);
        EXPECT_EQ(diary.m_bModified != FALSE, c.after != c.existing);
    }
}

TEST(ImportMerge, TheSameImportTwiceChangesNothing) {
    CDiaryData diary;
    diary.ResetEntries();
    diary.SetEntry(14, 12, 2026, CString("Mine"));
    // Two lines, so that finding the text again has to work across a line break.
    ImportedDays days = OneDay("Theirs\r\nsecond line");
    DatedText other;
    other.day = 1;
    other.month = 1;
    other.year = 2020;
    other.text = "Old";
    // Put in front to keep the days in date order, 2020 before 2026.
    days.content.entries.insert(days.content.entries.begin(), other);
    ImportPlan first;
    PlanImport(diary, days, first);
    DatedText shown;
    ASSERT_TRUE(ApplyImport(diary, first, &shown));
    // Of the two days taken, the one handed back is the earlier, which is also the first in the
    // list.
    EXPECT_EQ(shown.year, 2020);
    diary.m_bModified = FALSE;
    ImportPlan second;
    PlanImport(diary, days, second);
    // One day equals its import, the other holds it below "Mine" and the line; both count as
    // already there.
    EXPECT_EQ(second.alreadyThere, 2);
    // False tells the caller that nothing was taken over, so there is nothing to save.
    EXPECT_FALSE(ApplyImport(diary, second));
    EXPECT_FALSE(diary.m_bModified);
    EXPECT_EQ(diary.GetEntry(14, 12, 2026).Str(),
              "Mine\r\n----- Imported -----\r\nTheirs\r\nsecond line");
}

TEST(ImportMerge, TheQuestionCountsAndNamesAtMostTwentyRefusals) {
    // Filled by hand: the question is made from the plan's counts and refusals alone, without a
    // diary.
    ImportPlan plan;
    plan.newDays = 3;
    plan.addedDays = 2;
    plan.alreadyThere = 1;
    // The total takes in the days already there: 3 + 2 + 1 = 6.
    EXPECT_EQ(ImportQuestion(plan),
              "Import 6 Days: 3 New, 2 Added To Existing Entries, 1 Already There ?");
    // With 23 refusals, 20 are named and the other 3 only counted.
    for (int i = 1; i <= 23; ++i)
        plan.refused.push_back("refusal " + std::to_string(i));
    const std::string question = ImportQuestion(plan);
    EXPECT_NE(question.find("\nrefusal 20\nand 3 more"), std::string::npos) << question;
    EXPECT_EQ(question.find("refusal 21"), std::string::npos);
}

TEST(ImportMerge, ToDoListAndAlarmOnlyWhereTheDiaryHasNone) {
    ImportedDays days;
    days.content.todo = "milk";
    days.content.alarm = DiaryAlarm{7, 3, 2002, 9, 5, true, "Dentist"};
    CDiaryData empty;
    empty.ResetEntries();
    ImportPlan plan;
    PlanImport(empty, days, plan);
    ApplyImport(empty, plan);
    EXPECT_EQ(empty.GetTodo().Str(), "milk");
    // Day, month, year, hour and minute are padded with zeros to 2, 2, 4, 2 and 2 digits: 7 March
    // 2002, 9:05 gives 070320020905. Two more digits follow, then the message.
    EXPECT_EQ(empty.GetAlarmRecord().Str(), "07032002090510Dentist");

    CDiaryData own;
    own.ResetEntries();
    own.SetTodo(CString("bread"));
    own.SetAlarmRecord(CString("01012026080010Up"));
    PlanImport(own, days, plan);
    ApplyImport(own, plan);
    // Unlike a day's text, the list is not joined with the imported one; the diary's own stays and
    // the import's is refused.
    EXPECT_EQ(own.GetTodo().Str(), "bread");
    EXPECT_EQ(own.GetAlarmRecord().Str(), "01012026080010Up");
    ASSERT_EQ(plan.refused.size(), 2u);
    EXPECT_EQ(plan.refused[0], "the to-do list: the diary keeps its own");
}

} // namespace
