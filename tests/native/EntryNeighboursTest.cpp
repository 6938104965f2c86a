/*
 * Runs NeighbourEntryDay over one fixed diary and checks which dated entry it steps to in either
 * direction. The fixture fills the list before each case, a table row gives the starting day and
 * the expected neighbour, and the parameterised test compares the two. A starting day need not
 * hold an entry itself, and keys that are no calendar day must be passed over.
 */
#include <gtest/gtest.h>

#include <optional>

#include "data/diary/EntryNeighbours.h"

namespace {

struct StepCase {
    const char* name;
    EntryDay from;
    StepDirection direction;
    std::optional<EntryDay> expected;
};

class EntryNeighbours : public ::testing::TestWithParam<StepCase> {
protected:
    void SetUp() override {
        data.ResetEntries();
        data.SetEntry(28, 2, 2026, "end of February");
        data.SetEntry(3, 3, 2026, "March");
        // April has 30 days, so this key lies between 3 March and 31 December without being a real
        // day; a step from either of them must pass over it.
        data.SetEntry(31, 4, 2026, "a key from a damaged file");
        data.SetEntry(31, 12, 2026, "new year's eve");
        data.SetEntry(1, 1, 2027, "new year");
        // By their year these two keys come after the dated entries, so Next from 1 January 2027
        // must give nothing rather than 97/97/9999.
        data.SetEntry(97, 97, 9999, "alarm");
        data.SetEntry(98, 98, 9999, "to-do");
    }
    CDiaryData data;
};

TEST_P(EntryNeighbours, StepsToTheNearestRealDayWithAnEntry) {
    const StepCase& c = GetParam();
    const std::optional<EntryDay> found =
        NeighbourEntryDay(data, c.from.day, c.from.month, c.from.year, c.direction);
    // Equal presence is asserted first, so that once found holds a value, c.expected can be
    // dereferenced below.
    ASSERT_EQ(found.has_value(), c.expected.has_value());
    if (!found)
        return;
    EXPECT_EQ(found->day, c.expected->day);
    EXPECT_EQ(found->month, c.expected->month);
    EXPECT_EQ(found->year, c.expected->year);
}

const StepCase kSteps[] = {
    {"NextAcrossAMonth", {28, 2, 2026}, StepDirection::Next, EntryDay{3, 3, 2026}},
    {"NextFromADayWithout", {1, 3, 2026}, StepDirection::Next, EntryDay{3, 3, 2026}},
    {"PreviousAcrossAMonth", {3, 3, 2026}, StepDirection::Previous, EntryDay{28, 2, 2026}},
    {"NextPastAnImpossibleDay", {3, 3, 2026}, StepDirection::Next, EntryDay{31, 12, 2026}},
    {"PreviousPastAnImpossibleDay", {31, 12, 2026}, StepDirection::Previous, EntryDay{3, 3, 2026}},
    {"NextAcrossAYear", {31, 12, 2026}, StepDirection::Next, EntryDay{1, 1, 2027}},
    {"NextFromTheLastIsNone", {1, 1, 2027}, StepDirection::Next, std::nullopt},
    {"NextAfterTheLastIsNone", {5, 1, 2030}, StepDirection::Next, std::nullopt},
    {"PreviousFromTheFirstIsNone", {28, 2, 2026}, StepDirection::Previous, std::nullopt},
    {"PreviousFromLaterIsTheLast", {5, 1, 2030}, StepDirection::Previous, EntryDay{1, 1, 2027}},
};

INSTANTIATE_TEST_SUITE_P(Cases, EntryNeighbours, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<StepCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(EntryNeighboursEmpty, AnEmptyDiaryHasNoNeighbours) {
    CDiaryData data;
    data.ResetEntries();
    data.SetEntry(98, 98, 9999, "only a to-do list");
    EXPECT_FALSE(NeighbourEntryDay(data, 14, 12, 2026, StepDirection::Next));
    EXPECT_FALSE(NeighbourEntryDay(data, 14, 12, 2026, StepDirection::Previous));
}

} // namespace
