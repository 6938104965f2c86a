/*
 * Checks the two halves of clearing out old entries: the wording of the question and the purge
 * itself. The question is built from the weekday, day, month and year passed in. Each purge test
 * starts from a reset list, fills it through Store, purges before a date and compares Keys, the
 * whole list in order, with what remains.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "data/diary/CleanUp.h"

namespace {

// Weekdays count from 0 for Sunday, months from 1. The weekday is printed as passed, not worked
// out from the date: 1 January 2026 is a Thursday, yet 0 gives Sunday.
TEST(CleanUpQuestion, NamesTheDayInWordsWithItsOrdinal) {
    EXPECT_EQ(CleanUpQuestion(2, 5, 3, 2002), "Delete All Entries Before Tuesday 5th March 2002 ?");
    EXPECT_EQ(CleanUpQuestion(0, 1, 1, 2026),
              "Delete All Entries Before Sunday 1st January 2026 ?");
    EXPECT_EQ(CleanUpQuestion(6, 31, 12, 1999),
              "Delete All Entries Before Saturday 31st December 1999 ?");

    struct Case {
        int day;
        const char* suffix;
    };
    // 11, 12 and 13 take "th" in spite of their last digit, while 21, 22 and 23 follow it.
    const Case cases[] = {{1, "st "},  {2, "nd "},  {3, "rd "},  {4, "th "},  {11, "th "},
                          {12, "th "}, {13, "th "}, {21, "st "}, {22, "nd "}, {23, "rd "},
                          {24, "th "}, {30, "th "}, {31, "st "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        CString expected;
        expected.Format("Delete All Entries Before Monday %d%sMay 2026 ?", c.day, c.suffix);
        EXPECT_EQ(CleanUpQuestion(1, c.day, 5, 2026), expected);
    }
}

TEST(CleanUpQuestion, OutOfRangeFieldsNameNothing) {
    // A name out of range is dropped together with its space, so no double gap is left.
    EXPECT_EQ(CleanUpQuestion(7, 5, 13, 2002), "Delete All Entries Before 5th 2002 ?");
    EXPECT_EQ(CleanUpQuestion(-1, 5, 0, 2002), "Delete All Entries Before 5th 2002 ?");
}

using Key = std::tuple<short, short, short>;

// Walks to the null link, so the closing 99/99/9999 node, which no test stores, is listed too.
std::vector<Key> Keys(const CDiaryData& data) {
    std::vector<Key> keys;
    for (const DiaryEntry* n = data.FirstEntry(); n; n = n->m_pNext)
        keys.emplace_back(n->m_nDay, n->m_nMonth, n->m_nYear);
    return keys;
}

class Purge : public ::testing::Test {
protected:
    void SetUp() override { data.ResetEntries(); }
    // The flag is cleared after filling, so that a later TRUE can come only from the purge.
    void Store(const std::vector<Key>& keys) {
        for (const Key& k : keys)
            data.SetEntry(std::get<0>(k), std::get<1>(k), std::get<2>(k), "x");
        data.m_bModified = FALSE;
    }
    CDiaryData data;
};

const Key kAlarm{97, 97, 9999};
const Key kTodo{98, 98, 9999};
const Key kEnd{99, 99, 9999};

TEST_F(Purge, RemovesEveryDateBeforeTodayAndNothingElse) {
    // Today is 15 June 2026.
    Store({{31, 12, 2025},
           {1, 1, 2001},
           {20, 7, 2025}, // earlier years
           {30, 5, 2026},
           {1, 1, 2026}, // earlier months of this year
           {14, 6, 2026},
           {1, 6, 2026}, // earlier days of this month
           {15, 6, 2026},
           {16, 6, 2026},
           {1, 7, 2026},
           {1, 1, 2027},
           {10, 3, 2027},
           {31, 12, 9999},
           kAlarm,
           kTodo});
    // The date itself stays. 20/7/2025 goes though its day and month are later than today's, and
    // 1/1/2027 stays though its are earlier: the year decides first, then the month, then the day.
    PurgeEntriesBefore(data, 15, 6, 2026);
    EXPECT_EQ(Keys(data), (std::vector<Key>{{15, 6, 2026},
                                        {16, 6, 2026},
                                        {1, 7, 2026},
                                        {1, 1, 2027},
                                        {10, 3, 2027},
                                        {31, 12, 9999},
                                        kAlarm,
                                        kTodo,
                                        kEnd}));
    EXPECT_TRUE(data.m_bModified);
}

TEST_F(Purge, NothingBeforeTodayLeavesListAndFlagAlone) {
    Store({{15, 6, 2026}, {1, 1, 2030}, kTodo});
    PurgeEntriesBefore(data, 15, 6, 2026);
    EXPECT_EQ(Keys(data), (std::vector<Key>{{15, 6, 2026}, {1, 1, 2030}, kTodo, kEnd}));
    EXPECT_FALSE(data.m_bModified);
}

TEST_F(Purge, EndsEvenWhenTodayLiesBeyondEveryKey) {
    // A clock far in the future must not make the purge spin on the records
    // it may not remove.
    Store({{1, 1, 2002}, kAlarm, kTodo});
    // Year 30000 is above the 9999 of the alarm and to-do keys, so a comparison of dates alone
    // would take them as well.
    PurgeEntriesBefore(data, 1, 1, 30000);
    EXPECT_EQ(Keys(data), (std::vector<Key>{kAlarm, kTodo, kEnd}));
}

} // namespace
