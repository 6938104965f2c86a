// The calendar facts the diary names and counts days by: the Gregorian
// calendar, as the month calendar control shows it.
#pragma once

// "Sunday" for 0 up to "Saturday" for 6; "" out of that range.
const char* WeekdayName(int dayOfWeek);
// "January" for 1 up to "December" for 12; "" out of that range.
const char* MonthName(int month);

// 28 to 31 for a month of 1 to 12; 0 for any other month.
int DaysInMonth(int month, int year);
// Whether the calendar has this day: year 1 to 9999, month 1 to 12, day 1 to
// the month's last.
bool IsRealDay(int day, int month, int year);
// 0 for Sunday up to 6 for Saturday.
int DayOfWeek(int day, int month, int year);
