// The figures of a whole diary, gathered in one walk over its entries:
// the days written, their words and characters, the first and the last
// day, the current and the longest streak, the weekday written most and
// the tags with the days each appears on; and, from what that walk kept,
// the words of each day and month of any year. Only real days count: the
// to-do list, the alarm and keys no calendar has (from a damaged file)
// are no days.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "data/diary/DiaryData.h"
#include "data/diary/DiarySearch.h"

namespace reading {

struct WrittenDay {
    short day;
    short month;
    short year;
    long long number; // DayNumber's
    size_t words;
};

// Days in a row with an entry; none when days is 0.
struct Streak {
    size_t days = 0;
    long long first = 0; // DayNumbers of its first and last day
    long long last = 0;
};

struct TagDays {
    std::string tag; // as first written, earliest day first
    size_t days;
};

struct DiaryStatistics {
    std::vector<WrittenDay> days; // in date order
    unsigned long long words = 0;
    unsigned long long characters = 0;
    // The days in a row up to today, or up to yesterday while today has no
    // entry yet, as streak counters have it.
    Streak current;
    // The longest run; of runs as long, the latest.
    Streak longest;
    std::array<size_t, 7> weekdays{}; // days written, Sunday first
    std::vector<TagDays> tags;        // most days first, then by name

    // 0 for a diary without days.
    double AverageWords() const;
    // The weekdays (0 Sunday to 6 Saturday) written on most, several when
    // they tie; none for a diary without days.
    std::vector<int> MostWrittenWeekdays() const;
};

// today: the local date's DayNumber. fold: the letter case tags are told
// apart by, as Find's.
DiaryStatistics GatherStatistics(const CDiaryData& diary, long long today, CaseFold fold);

// One year of it: the words of each day (-1 for a day without an entry)
// and month, and the quartiles the heat map shades by.
struct YearFigures {
    int year = 0;
    std::vector<long long> dayWords; // by day of the year, 1 January first
    std::array<unsigned long long, 12> monthWords{};
    // The words at the first, second and third quartile of the year's
    // written days (nearest rank).
    std::array<size_t, 3> quartiles{};
    size_t daysWritten = 0;

    // 0 for a day without an entry; 1 to 4 its quartile among the year's
    // written days (a day of as many words as a quartile's belongs to it).
    int Level(int dayOfYear) const;
    // The month with the most words (1 to 12), the first of those that
    // tie; 0 when the year has none.
    int BusiestMonth() const;
};

YearFigures FiguresOfYear(const DiaryStatistics& statistics, int year);

// Where the days of a year stand in the heat map: a column per week, a row
// per weekday from firstWeekday (0 Sunday to 6 Saturday) on. A year takes
// 53 columns, 54 in a leap year that begins on the week's last day.
struct YearGrid {
    int year;
    int firstWeekday;
    int offset; // the row of 1 January
    int days;   // 365 or 366

    int Columns() const { return (offset + days - 1) / 7 + 1; }
    int Column(int dayOfYear) const { return (offset + dayOfYear) / 7; }
    int Row(int dayOfYear) const { return (offset + dayOfYear) % 7; }
    // The day of the year at the cell; -1 for a cell outside the year.
    int DayAt(int column, int row) const;
    // The weekday (0 Sunday to 6 Saturday) of a row.
    int WeekdayOfRow(int row) const { return (firstWeekday + row) % 7; }
};

YearGrid MakeYearGrid(int year, int firstWeekday);

// 0 for 1 January, for a real day.
int DayOfYear(short day, short month, short year);
// The day of the year's date.
void DateOfDayOfYear(int dayOfYear, int year, short& day, short& month);

// The figures as the statistics show them, each the text of its line:
// "1,234", "Monday 3 March 2003", "5 days: 9 December 2026 to 13 December
// 2026", and "0" or "-" where a diary without days has nothing.
struct FigureTexts {
    std::string daysWritten;
    std::string words;
    std::string characters;
    std::string firstDay;
    std::string lastDay;
    std::string currentStreak;
    std::string longestStreak;
    std::string averageWords;
    std::string weekdayMost;
};

FigureTexts DescribeFigures(const DiaryStatistics& statistics);

// "1,234,567": thousands apart, as the program writes counts.
std::string GroupedNumber(unsigned long long value);
// "15 December 2025", for a DayNumber.
std::string DayMonthYear(long long number);

} // namespace reading
