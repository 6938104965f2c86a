#include <gtest/gtest.h>

#include <tuple>

#include "data/diary/Dates.h"

namespace {

TEST(Dates, KnowsLeapYearsAndWeekdays) {
    EXPECT_EQ(DaysInMonth(2, 2024), 29);
    EXPECT_EQ(DaysInMonth(2, 2023), 28);
    // A century is a leap year only when 400 divides it: 1900 has 28 days in February, 2000 has
    // 29.
    EXPECT_EQ(DaysInMonth(2, 1900), 28);
    EXPECT_EQ(DaysInMonth(2, 2000), 29);
    EXPECT_EQ(DaysInMonth(4, 2026), 30);
    // A month outside the calendar has no days.
    EXPECT_EQ(DaysInMonth(13, 2026), 0);
    // Weekdays count from 0 for Sunday.
    EXPECT_EQ(DayOfWeek(13, 12, 2026), 0);
    EXPECT_EQ(DayOfWeek(1, 1, 2026), 4);
    EXPECT_EQ(DayOfWeek(29, 2, 2024), 4);
    EXPECT_EQ(DayOfWeek(1, 1, 1601), 1);
    EXPECT_EQ(DayOfWeek(31, 12, 9999), 5);
}

TEST(Dates, TellsWhichDaysExist) {
    const struct {
        int day, month, year;
        bool real;
    } cases[] = {
        {13, 12, 2026, true},  {29, 2, 2024, true}, {29, 2, 2100, false}, {29, 2, 2000, true},
        {31, 4, 2026, false},  {0, 1, 2026, false}, {1, 0, 2026, false},  {1, 13, 2026, false},
        {1, 1, 1, true},       {1, 1, 0, false},    {31, 12, 9999, true}, {1, 1, 10000, false},
        {97, 97, 9999, false}, {-1, 2, -3, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsRealDay(c.day, c.month, c.year), c.real)
            << c.day << "/" << c.month << "/" << c.year;
}

// The day numbers that the recovery copy's file times, the versions' pruning
// and Day One's time zones count with: each day's own number, and the day
// after it one higher, through the leap days and at the calendar's ends.
TEST(Dates, DayNumbersGoThereAndBack) {
    const struct {
        int day, month, year;
        long long number;
        int nextDay, nextMonth;
    } rows[] = {
        {1, 1, 1, -719162, 2, 1}, {29, 2, 1600, -135081, 1, 3}, {1, 1, 1601, -134774, 2, 1},
        {1, 1, 1970, 0, 2, 1},    {29, 2, 2000, 11016, 1, 3},   {31, 12, 9999, 2932896, 1, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(FormatDateKey(row.day, row.month, row.year));
        EXPECT_EQ(DayNumber(row.day, row.month, row.year), row.number);
        int day = 0, month = 0, year = 0;
        DayOfNumber(row.number, day, month, year);
        EXPECT_EQ(std::make_tuple(day, month, year), std::make_tuple(row.day, row.month, row.year));
        DayOfNumber(row.number + 1, day, month, year);
        EXPECT_EQ(std::make_tuple(day, month), std::make_tuple(row.nextDay, row.nextMonth));
    }
}

// What the export, the Find list and the alarm show for a date: a key no
// calendar has shows as its numbers, never as a made-up day.
TEST(Dates, OddKeysShowAsTheirNumbers) {
    EXPECT_EQ(LongDate(13, 12, 2026), "Sunday 13 December 2026");
    EXPECT_EQ(LongDate(29, 2, 2024), "Thursday 29 February 2024");
    EXPECT_EQ(LongDate(1, 1, 1), "Monday 1 January 1");
    EXPECT_EQ(LongDate(31, 2, 2026), "2026-02-31");
    EXPECT_EQ(LongDate(29, 2, 2100), "2100-02-29");
    EXPECT_EQ(LongDate(0, 13, 5), "0005-13-00");
    // The minus sign counts towards the padded width: -3 in four places gives "-003", and -1
    // already fills its two.
    EXPECT_EQ(LongDate(-1, 2, -3), "-003-02--1");
    EXPECT_EQ(FormatDateKey(5, 3, 2002), "2002-03-05");
}

} // namespace
