// On This Day: the entries written on a day's month and day in earlier
// years, newest first, and above them the same day one week and one month
// before, when those hold entries. For 29 February, 28 February stands in
// the years without it. One walk over the diary's keys.
#pragma once

#include <string>
#include <vector>

#include "data/diary/DiaryData.h"

namespace reading {

struct DayBack {
    enum class Ago { Week, Month, Years };
    short day;
    short month;
    short year;
    Ago ago;
    int years;             // for Years: how many before the day asked about
    bool standsIn = false; // 28 February in place of a 29th its year lacks
    std::string line;      // the entry's first line that holds more than blanks
};

// For a real day: one week ago, one month ago (the month's last day when it
// is shorter), then each earlier year newest first.
std::vector<DayBack> OnThisDay(const CDiaryData& diary, short day, short month, short year);

// "Monday 15 December 2025 (1 year ago): the line", "Tuesday 8 December 2026
// (1 week ago): ...", "Sunday 28 February 2027 (1 year ago) (28 Feb): ...",
// the line cut to be read in a list as Find's lines are.
std::string DayBackText(const DayBack& back);
// " (1 year ago)", " (1 year ago) (28 Feb)": how long ago, as that line says it.
std::string DayBackAgo(const DayBack& back);

// What the list says when no earlier year holds an entry on the day.
extern const char* const kNothingOnThisDay;

// "On This Day: 15 December", the title of the list.
std::string OnThisDayTitle(short day, short month);

} // namespace reading
