/*
 * Checks that EntryDaysOfMonths returns one 32-bit mask per month, counted from a starting month
 * and year, with bit day - 1 set for each day that has an entry.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/diary/DayState.h"

namespace {

class DayState : public ::testing::Test {
protected:
    void SetUp() override { data.ResetEntries(); }
    CDiaryData data;
};

TEST_F(DayState, SetsTheBitOfEachDayWithAnEntry) {
    data.SetEntry(1, 3, 2026, "first");
    data.SetEntry(31, 3, 2026, "last");
    data.SetEntry(15, 4, 2026, "middle");
    data.SetEntry(31, 12, 2025, "before");
    data.SetEntry(1, 1, 2027, "next year");
    data.SetEntry(97, 97, 9999, "alarm");
    data.SetEntry(98, 98, 9999, "to-do");

    // March holds days 1 and 31, so bits 0 and 30 give 0x40000001; April's day 15 gives bit 14.
    EXPECT_EQ(EntryDaysOfMonths(data, 3, 2026, 2), (std::vector<uint32_t>{0x40000001u, 1u << 14}));
    // Three months across the turn of a year.
    EXPECT_EQ(EntryDaysOfMonths(data, 11, 2026, 3), (std::vector<uint32_t>{0, 0, 1}));
    EXPECT_EQ(EntryDaysOfMonths(data, 12, 2025, 1), (std::vector<uint32_t>{1u << 30}));
    EXPECT_TRUE(EntryDaysOfMonths(data, 1, 2026, 0).empty());
}

TEST_F(DayState, PseudoRecordsAndImpossibleDaysAreNoDays) {
    data.SetEntry(97, 97, 9999, "alarm");
    data.SetEntry(98, 98, 9999, "to-do");
    data.SetEntry(29, 2, 2024, "leap day");
    data.SetEntry(29, 2, 2023, "from a damaged file");
    data.SetEntry(31, 4, 2026, "from a damaged file");
    data.SetEntry(5, 13, 2026, "from a damaged file");
    data.SetEntry(31, 12, 9999, "the calendar's last day");

    EXPECT_EQ(EntryDaysOfMonths(data, 2, 2024, 1), (std::vector<uint32_t>{1u << 28}));
    EXPECT_EQ(EntryDaysOfMonths(data, 2, 2023, 1), (std::vector<uint32_t>{0}));
    // The range runs to March 2027, so neither 31 April may spill into May nor month 13 of 2026
    // into January 2027.
    EXPECT_EQ(EntryDaysOfMonths(data, 4, 2026, 12), std::vector<uint32_t>(12, 0));
    // The alarm and to-do records share year 9999 with this real day, yet only bit 30 may be set.
    EXPECT_EQ(EntryDaysOfMonths(data, 12, 9999, 1), (std::vector<uint32_t>{1u << 30}));
}

} // namespace
