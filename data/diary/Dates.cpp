#include "data/diary/Dates.h"

#include <cstddef>
#include <cstdio>

namespace {

const char* const kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
const char* const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};

template <size_t N> const char* Name(const char* const (&table)[N], int index) {
    return index >= 0 && static_cast<size_t>(index) < N ? table[index] : "";
}

bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

} // namespace

const char* WeekdayName(int dayOfWeek) {
    return Name(kWeekdays, dayOfWeek);
}

const char* MonthName(int month) {
    return Name(kMonths, month - 1);
}

int DaysInMonth(int month, int year) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsRealDay(int day, int month, int year) {
    return year >= 1 && year <= 9999 && day >= 1 && day <= DaysInMonth(month, year);
}

int DayOfWeek(int day, int month, int year) {
    // Sakamoto's method: January and February count as months of the year before.
    static const int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3)
        --year;
    return (year + year / 4 - year / 100 + year / 400 + kOffsets[(month + 11) % 12] + day) % 7;
}

std::string FormatDateKey(short day, short month, short year) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    return buffer;
}

std::string LongDate(short day, short month, short year) {
    if (!IsRealDay(day, month, year))
        return FormatDateKey(day, month, year);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s %d %s %d", WeekdayName(DayOfWeek(day, month, year)),
                  day, MonthName(month), year);
    return buffer;
}
