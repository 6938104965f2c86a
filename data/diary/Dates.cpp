/*
 * Supplies the calendar arithmetic and date texts. Month lengths and the leap rule feed IsRealDay,
 * which LongDate asks before it looks up any name. DayNumber and DayOfNumber are inverses that
 * share one layout: 400-year eras with years starting in March. Nothing here keeps state, so calls
 * may come in any order.
 */
#include "data/diary/Dates.h"

#include <cstddef>
#include <cstdio>

namespace {

const char* const kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
const char* const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};

// The table's length comes from its type, so the bound follows the array; a negative index is
// refused before the cast to size_t.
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
    // Years now end in February, so the leap-day terms below count a 29 February only for dates
    // after it.
    if (month < 3)
        --year;
    // 13 December 2026 gives 2026 + 506 - 20 + 5 + 4 + 13 = 2534, which 7 divides: 0, Sunday.
    return (year + year / 4 - year / 100 + year / 400 + kOffsets[(month + 11) % 12] + day) % 7;
}

// After H. Hinnant's days_from_civil and civil_from_days: years counted from
// 1 March, so that a leap day ends each year, in eras of 400 years of 146097
// days; 0000-03-01 is 719468 days before 1970-01-01.
long long DayNumber(int day, int month, int year) {
    const long long y = month <= 2 ? year - 1LL : year;
    // Division truncates towards zero, so negative years are shifted first: y = -1 gives -400 /
    // 400 = era -1, not 0.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yearOfEra = y - era * 400;
    // (153 * m + 2) / 5 is the days before month m counted from March: 0 for March, 31 for April,
    // 61 for May.
    const long long dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void DayOfNumber(long long number, int& day, int& month, int& year) {
    const long long z = number + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long dayOfEra = z - era * 146097;
    // The corrections take out the leap days before dividing. On the era's last day, 146096, they
    // leave 145999, so year 399; without the last term it would be 400.
    const long long yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthFromMarch = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

bool ReadDigits(std::string_view text, size_t at, size_t count, int& value) {
    // Too short a text leaves value untouched; a wrong character found later leaves it partly
    // built.
    if (at + count > text.size())
        return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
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
