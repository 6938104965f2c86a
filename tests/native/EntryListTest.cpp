/*
 * Checks the diary's entry list: a doubly linked chain that starts at the global g_entryHead, ends
 * in a marker node and stays sorted by year, month and day. The tests change it through CDiaryData
 * and then read the whole chain back with Keys, so a wrong order, a doubled key or a broken link
 * shows up. They also watch m_bModified, which may rise only when the stored content changes.
 * Because the chain is global, the fixture resets it before each test.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "data/diary/DiaryData.h"

namespace {

using Key = std::tuple<short, short, short>;

// The list from the head on, checking both links of every node.
std::vector<Key> Keys() {
    std::vector<Key> keys;
    for (const DiaryEntry* node = &g_entryHead; node; node = node->m_pNext) {
        // The end marker has no next node, so there is no back link to check after it.
        if (node->m_pNext) {
            EXPECT_EQ(node->m_pNext->m_pPrev, node);
        }
        keys.emplace_back(node->m_nDay, node->m_nMonth, node->m_nYear);
    }
    EXPECT_EQ(g_entryHead.m_pPrev, nullptr);
    return keys;
}

class EntryList : public ::testing::Test {
protected:
    void SetUp() override {
        data.ResetEntries();
        // Cleared after the reset, so a flag found set later comes from the test's own calls.
        data.m_bModified = FALSE;
    }
    CDiaryData data;
};

// The two fixed nodes around the entries. Their keys bound the range that can be stored: an entry
// sorts after 0/0/0 and before 99/99/9999.
const Key kHead{0, 0, 0};
const Key kEnd{99, 99, 9999};

TEST_F(EntryList, StartsWithHeadAndEndMarkerOnly) {
    EXPECT_EQ(Keys(), (std::vector<Key>{kHead, kEnd}));
    // An absent key and the two markers alike read as an empty text.
    for (const Key& k : {Key{1, 1, 2002}, Key{97, 97, 9999}, Key{98, 98, 9999}, kEnd, kHead})
        EXPECT_EQ(data.GetEntry(std::get<0>(k), std::get<1>(k), std::get<2>(k)), "");
}

TEST_F(EntryList, InsertsInKeyOrderWhateverTheOrderOfArrival) {
    struct Case {
        const char* name;
        std::vector<Key> stored;
        std::vector<Key> expected;
    };
    // The year decides first, then the month, then the day, so 31 December 2001 comes before 1
    // January 2002. The alarm (97) and the to-do list (98) have months above 12 in the year 9999,
    // which puts them after 31 December 9999 and still before the end marker.
    const Case cases[] = {
        {"days",
         {{3, 3, 2002}, {1, 3, 2002}, {2, 3, 2002}},
         {{1, 3, 2002}, {2, 3, 2002}, {3, 3, 2002}}},
        {"year before month", {{1, 1, 2002}, {31, 12, 2001}}, {{31, 12, 2001}, {1, 1, 2002}}},
        {"month before day", {{1, 3, 2002}, {5, 2, 2002}}, {{5, 2, 2002}, {1, 3, 2002}}},
        {"todo after alarm", {{97, 97, 9999}, {98, 98, 9999}}, {{97, 97, 9999}, {98, 98, 9999}}},
        {"alarm before todo", {{98, 98, 9999}, {97, 97, 9999}}, {{97, 97, 9999}, {98, 98, 9999}}},
        {"last date before pseudo records",
         {{98, 98, 9999}, {97, 97, 9999}, {31, 12, 9999}},
         {{31, 12, 9999}, {97, 97, 9999}, {98, 98, 9999}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data.ResetEntries();
        for (const Key& k : c.stored)
            data.SetEntry(std::get<0>(k), std::get<1>(k), std::get<2>(k), "x");
        std::vector<Key> expected{kHead};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        expected.push_back(kEnd);
        EXPECT_EQ(Keys(), expected);
    }
}

TEST_F(EntryList, ModifiedFlagFollowsRealChangesOnly) {
    struct Step {
        const char* name;
        void (*act)(CDiaryData&);
        BOOL modified;
    };
    // The steps share one list and depend on their order: "same text" needs the entry of "insert",
    // and "clear empty list" needs "remove present" to have taken the last entry away.
    const Step steps[] = {
        {"insert", [](CDiaryData& d) { d.SetEntry(5, 3, 2002, "Hi"); }, TRUE},
        {"same text", [](CDiaryData& d) { d.SetEntry(5, 3, 2002, "Hi"); }, FALSE},
        {"other case", [](CDiaryData& d) { d.SetEntry(5, 3, 2002, "hi"); }, TRUE},
        {"remove absent", [](CDiaryData& d) { d.RemoveEntry(6, 3, 2002); }, FALSE},
        {"get", [](CDiaryData& d) { (void)d.GetEntry(5, 3, 2002); }, FALSE},
        {"remove end marker", [](CDiaryData& d) { d.RemoveEntry(99, 99, 9999); }, FALSE},
        {"remove head", [](CDiaryData& d) { d.RemoveEntry(0, 0, 0); }, FALSE},
        {"remove present", [](CDiaryData& d) { d.RemoveEntry(5, 3, 2002); }, TRUE},
        {"clear empty list", [](CDiaryData& d) { d.ClearEntries(); }, FALSE},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Lowered before each step, so that the value checked belongs to this step alone.
        data.m_bModified = FALSE;
        s.act(data);
        EXPECT_EQ(data.m_bModified, s.modified);
    }
    EXPECT_EQ(Keys(), (std::vector<Key>{kHead, kEnd}));
}

TEST_F(EntryList, ReplacingKeepsOneNodePerKey) {
    data.SetEntry(5, 3, 2002, "first");
    data.SetEntry(5, 3, 2002, "second");
    EXPECT_EQ(data.GetEntry(5, 3, 2002), "second");
    EXPECT_EQ(Keys(), (std::vector<Key>{kHead, {5, 3, 2002}, kEnd}));
}

// Blanks and line breaks are kept byte for byte; such a text is not taken for an empty one.
TEST_F(EntryList, TextsOfBlanksAndBreaksAreEntries) {
    data.SetEntry(1, 1, 2002, "   ");
    data.SetEntry(2, 1, 2002, "\r\n\r\n");
    EXPECT_EQ(data.GetEntry(1, 1, 2002), "   ");
    EXPECT_EQ(data.GetEntry(2, 1, 2002), "\r\n\r\n");
}

TEST_F(EntryList, ClearLeavesHeadAndEndMarkerAndSetsFlag) {
    data.SetEntry(1, 1, 2002, "a");
    data.SetEntry(97, 97, 9999, "alarm");
    data.SetEntry(98, 98, 9999, "todo");
    // The three entries above have raised the flag; it must be ClearEntries that raises it again.
    data.m_bModified = FALSE;
    data.ClearEntries();
    EXPECT_EQ(Keys(), (std::vector<Key>{kHead, kEnd}));
    EXPECT_TRUE(data.m_bModified);
    EXPECT_EQ(data.GetEntry(98, 98, 9999), "");
}

TEST_F(EntryList, KeysOutsideTheListRangeAreNotStored) {
    // Keys equal to a marker or beyond it: 5/-1/0 sorts before the head because its month is below
    // 0, and 100/99/9999 is one day past the end marker.
    const Key outside[] = {{0, 0, 0},     {5, -1, 0},      {1, 1, -1},    {99, 99, 9999},
                           {1, 1, 32767}, {100, 99, 9999}, {-32768, 0, 0}};
    for (const Key& k : outside) {
        data.SetEntry(std::get<0>(k), std::get<1>(k), std::get<2>(k), "damaged");
        data.RemoveEntry(std::get<0>(k), std::get<1>(k), std::get<2>(k));
    }
    EXPECT_EQ(Keys(), (std::vector<Key>{kHead, kEnd}));
    // Storing under 0/0/0 must not write the text into the head node itself.
    EXPECT_EQ(g_entryHead.m_strText, "");
    EXPECT_EQ(data.GetEntry(99, 99, 9999), "");
    EXPECT_FALSE(data.m_bModified);
}

TEST_F(EntryList, AppendingInOrderAndInsertingBetweenAgree) {
    // Days 1, 4, 7 up to 28 each go in last, just before the end marker; the second loop then puts
    // 2, 5 up to 26 into the gaps, such as 2 between 1 and 4.
    for (short d = 1; d <= 28; d += 3)
        data.SetEntry(d, 2, 2002, "in order");
    for (short d = 2; d <= 28; d += 3)
        data.SetEntry(d, 2, 2002, "between");
    std::vector<Key> expected{kHead};
    // Neither loop stores a multiple of 3, so 19 of the 28 days are expected.
    for (short d = 1; d <= 28; ++d)
        if (d % 3 != 0)
            expected.emplace_back(d, 2, 2002);
    expected.push_back(kEnd);
    EXPECT_EQ(Keys(), expected);
}

} // namespace
