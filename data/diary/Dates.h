// The one calendar of the diary: the Gregorian calendar, as the month
// calendar control shows it, with the names and the date texts the diary
// shows, the count of days that file times, versions and imports reckon
// in, and the reading of a date's fixed-width digits. A key that no
// calendar has (from a damaged or foreign file) is shown as its numbers,
// never as a made-up day.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// "Sunday" for 0 up to "Saturday" for 6; "" out of that range.
const char* WeekdayName(int dayOfWeek);
// "January" for 1 up to "December" for 12; "" out of that range.
const char* MonthName(int month);

// 28 to 31 for a month of 1 to 12; 0 for any other month.
int DaysInMonth(int month, int year);
// Whether the day exists: years 1 to 9999, as far as the diary's keys go.
bool IsRealDay(int day, int month, int year);
// 0 for Sunday up to 6 for Saturday, for a real day.
int DayOfWeek(int day, int month, int year);

// The day's place in a count of consecutive days with 1970-01-01 as 0 (a day
// before it counts below 0), the Gregorian rules carried on beyond the
// years the diary's keys go to.
long long DayNumber(int day, int month, int year);
// The day that DayNumber gives the number to.
void DayOfNumber(long long number, int& day, int& month, int& year);

// The number written with count decimal digits from text[at], as dates and
// times are written; false when text ends first or a character is no digit.
bool ReadDigits(std::string_view text, size_t at, size_t count, int& value);

// "2026-12-13": the key's numbers zero-padded, whatever they are.
std::string FormatDateKey(short day, short month, short year);
// "Sunday 13 December 2026" for a real day, else the key as FormatDateKey
// writes it.
std::string LongDate(short day, short month, short year);
