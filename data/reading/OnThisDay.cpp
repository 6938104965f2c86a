/*
 * Gathers the diary entries to look back on from a given day and words them for a list. OnThisDay
 * works out the dates a week and a month earlier, then walks the linked entries once, sorting
 * matches into three groups that it joins at the end. Each match becomes a DayBack, which
 * DayBackText turns into one row with the help of DayBackAgo.
 */
#include "data/reading/OnThisDay.h"

#include <algorithm>
#include <string_view>

#include "data/diary/Dates.h"
#include "data/diary/DiarySearch.h"

namespace reading {

const char* const kNothingOnThisDay = "Nothing Was Written On This Day In Earlier Years";

namespace {

// The first line that holds more than blanks; an entry of blanks alone has
// none.
std::string FirstLine(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        // With no break left, find_first_of gives npos and min makes it the text's end. The LF of
        // a CR LF pair passes as an empty line.
        const size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        const size_t filled = text.find_first_not_of(" \t", at);
        if (filled < end)
            return std::string(text.substr(at, end - at));
        at = end + 1;
    }
    return "";
}

} // namespace

std::vector<DayBack> OnThisDay(const CDiaryData& diary, short day, short month, short year) {
    int weekDay = 0, weekMonth = 0, weekYear = 0;
    // Going through the day number lets the week cross months and years: 3 January 2026 leads to
    // 27 December 2025.
    DayOfNumber(DayNumber(day, month, year) - 7, weekDay, weekMonth, weekYear);
    const int monthYear = month == 1 ? year - 1 : year;
    const int monthMonth = month == 1 ? 12 : month - 1;
    // From 31 March 2026 this gives 28 February.
    const int monthDay = std::min<int>(day, DaysInMonth(monthMonth, monthYear));
    const bool leapDay = day == 29 && month == 2;

    std::vector<DayBack> week, monthBefore, years;
    // Stops at the first undated entry, so dated ones must come first in the list.
    for (const DiaryEntry* node = diary.FirstEntry(); node && CDiaryData::IsDatedEntry(*node);
         node = node->m_pNext) {
        const short d = node->m_nDay;
        const short m = node->m_nMonth;
        const short y = node->m_nYear;
        // Keys no calendar has (from a damaged file) are no day to go back to.
        if (!IsRealDay(d, m, y))
            continue;
        const std::string_view text = node->m_strText.Str();
        if (d == weekDay && m == weekMonth && y == weekYear)
            week.push_back({d, m, y, DayBack::Ago::Week, 0, false, FirstLine(text)});
        if (d == monthDay && m == monthMonth && y == monthYear)
            monthBefore.push_back({d, m, y, DayBack::Ago::Month, 0, false, FirstLine(text)});
        // Tested only after the week and month, which mostly fall in the same year.
        if (y >= year)
            continue;
        // Asked about 29 February 2028, 28 February 2027 stands in but 28 February 2024 does not.
        const bool standsIn = leapDay && m == 2 && d == 28 && DaysInMonth(2, y) == 28;
        if ((m == month && d == day) || standsIn)
            years.push_back({d, m, y, DayBack::Ago::Years, year - y, standsIn, FirstLine(text)});
    }
    // The walk meets the keys in date order: the newest year comes last.
    std::vector<DayBack> found = std::move(week);
    found.insert(found.end(), monthBefore.begin(), monthBefore.end());
    found.insert(found.end(), years.rbegin(), years.rend());
    return found;
}

// The years field is read for Ago::Years alone.
std::string DayBackAgo(const DayBack& back) {
    std::string text;
    switch (back.ago) {
    case DayBack::Ago::Week:
        text += " (1 week ago)";
        break;
    case DayBack::Ago::Month:
        text += " (1 month ago)";
        break;
    case DayBack::Ago::Years:
        text +=
            back.years == 1 ? " (1 year ago)" : " (" + std::to_string(back.years) + " years ago)";
        break;
    }
    if (back.standsIn)
        text += " (28 Feb)";
    return text;
}

std::string DayBackText(const DayBack& back) {
    return LongDate(back.day, back.month, back.year) + DayBackAgo(back) + ": " +
           ShownLine(back.line, 0);
}

std::string OnThisDayTitle(short day, short month) {
    return "On This Day: " + std::to_string(day) + " " + MonthName(month);
}

} // namespace reading
