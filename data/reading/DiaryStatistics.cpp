/*
 * Counts a diary's days, words, streaks and tags in one walk, then derives the other figures from
 * that result. GatherStatistics leaves the days in date order, which FiguresOfYear needs for its
 * binary search; DescribeFigures turns the totals into text. Dates are handled as running day
 * numbers, so streaks, weekdays and positions in a year come from plain arithmetic. The year grid
 * needs only the calendar, not the diary.
 */
#include "data/reading/DiaryStatistics.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "data/diary/Dates.h"
#include "data/reading/Tags.h"
#include "data/reading/Words.h"

namespace reading {

namespace {

// 1970-01-01, day 0, was a Thursday.
int WeekdayOfNumber(long long number) {
    // Sunday is 0, so day 0 gives 4. The added 7 serves days before 1970: for -5, (-5 + 4) % 7 is
    // -1, which becomes 6, a Saturday, and stays a valid array index.
    return static_cast<int>(((number + 4) % 7 + 7) % 7);
}

std::string Days(size_t count) {
    return GroupedNumber(count) + (count == 1 ? " day" : " days");
}

std::string StreakText(const Streak& streak) {
    if (streak.days == 0)
        return Days(0);
    if (streak.days == 1)
        return Days(1) + ": " + DayMonthYear(streak.first);
    return Days(streak.days) + ": " + DayMonthYear(streak.first) + " to " +
           DayMonthYear(streak.last);
}

std::string LongDateOf(const WrittenDay& day) {
    return LongDate(day.day, day.month, day.year);
}

} // namespace

double DiaryStatistics::AverageWords() const {
    return days.empty() ? 0.0 : static_cast<double>(words) / static_cast<double>(days.size());
}

std::vector<int> DiaryStatistics::MostWrittenWeekdays() const {
    std::vector<int> most;
    // Without days the top is 0 and all seven weekdays would tie, hence the test for 0 in the
    // loop.
    const size_t top = *std::max_element(weekdays.begin(), weekdays.end());
    for (int weekday = 0; top != 0 && weekday < 7; ++weekday) {
        if (weekdays[static_cast<size_t>(weekday)] == top)
            most.push_back(weekday);
    }
    return most;
}

DiaryStatistics GatherStatistics(const CDiaryData& diary, long long today, CaseFold fold) {
    DiaryStatistics statistics;
    // Each tag by its folded form: as first written, its days, and the
    // last day counted, so that a day is counted once however often the
    // tag stands in it.
    struct Tally {
        std::string shown;
        size_t days = 0;
        size_t lastDay = 0;
    };
    std::unordered_map<std::string, Tally> tallies;
    std::vector<std::string_view> tags;
    // Its default last of 0 is itself a real day number, so days != 0 has to be tested before a
    // run is continued; otherwise a diary starting on day 1 would seem to follow day 0.
    Streak run;
    // The walk ends at the first entry that is not dated, so it relies on the dated ones standing
    // first in the list. A dated entry with an impossible date is only skipped.
    for (const DiaryEntry* node = diary.FirstEntry(); node && CDiaryData::IsDatedEntry(*node);
         node = node->m_pNext) {
        const short day = node->m_nDay;
        const short month = node->m_nMonth;
        const short year = node->m_nYear;
        if (!IsRealDay(day, month, year))
            continue;
        const std::string& text = node->m_strText.Str();
        const TextCount count = CountText(text);
        const long long number = DayNumber(day, month, year);
        statistics.days.push_back({day, month, year, number, count.words});
        statistics.words += count.words;
        statistics.characters += count.characters;
        ++statistics.weekdays[static_cast<size_t>(WeekdayOfNumber(number))];

        // The keys come in date order, each day once.
        if (run.days != 0 && number == run.last + 1) {
            run.last = number;
            ++run.days;
        } else {
            run = {1, number, number};
        }
        // Compared after each day, so the last run needs no closing step after the loop.
        if (run.days >= statistics.longest.days)
            statistics.longest = run;
        // Entries dated after today do not disturb this. With today 100 and days 98 to 101
        // written, current is set at 100 and stays at 3 days, since 101 matches neither test.
        if (run.last == today || run.last == today - 1)
            statistics.current = run;

        tags.clear();
        TagsIn(text, tags);
        // Taken after the day was added, so it is at least 1 and a new tally's lastDay of 0
        // matches no day.
        const size_t dayCount = statistics.days.size();
        for (const std::string_view tag : tags) {
            Tally& tally = tallies[FoldedTag(tag, fold)];
            if (tally.days == 0)
                tally.shown = std::string(tag);
            if (tally.lastDay != dayCount) {
                ++tally.days;
                tally.lastDay = dayCount;
            }
        }
    }

    std::vector<std::pair<std::string, Tally>> sorted(tallies.begin(), tallies.end());
    // The map has no fixed order, so equal day counts are settled by the folded name to give the
    // same list each time.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        if (a.second.days != b.second.days)
            return a.second.days > b.second.days;
        return a.first != b.first ? a.first < b.first : a.second.shown < b.second.shown;
    });
    statistics.tags.reserve(sorted.size());
    for (auto& [folded, tally] : sorted)
        statistics.tags.push_back({std::move(tally.shown), tally.days});
    return statistics;
}

int YearFigures::Level(int dayOfYear) const {
    if (dayOfYear < 0 || static_cast<size_t>(dayOfYear) >= dayWords.size())
        return 0;
    const long long words = dayWords[static_cast<size_t>(dayOfYear)];
    // Must come before the cast below, which would turn -1 into a huge number and shade an
    // unwritten day as level 4.
    if (words < 0)
        return 0;
    // With quartiles 100, 200 and 300, a day of 100 words is level 1, 101 is level 2 and 301 is
    // level 4. An entry of no words still gets level 1.
    int level = 1;
    for (const size_t quartile : quartiles)
        level += static_cast<unsigned long long>(words) > quartile ? 1 : 0;
    return level;
}

int YearFigures::BusiestMonth() const {
    // max_element returns the first of equal months. A year whose entries hold no words gives 0,
    // like a year without entries.
    const auto most = std::max_element(monthWords.begin(), monthWords.end());
    return *most == 0 ? 0 : static_cast<int>(most - monthWords.begin()) + 1;
}

YearFigures FiguresOfYear(const DiaryStatistics& statistics, int year) {
    YearFigures figures;
    figures.year = year;
    const long long first = DayNumber(1, 1, year);
    const long long last = DayNumber(31, 12, year);
    // One slot per day of the year; -1 keeps a day without an entry apart from an entry of 0
    // words.
    figures.dayWords.assign(static_cast<size_t>(last - first + 1), -1);
    const auto begin = std::lower_bound(
        statistics.days.begin(), statistics.days.end(), first,
        [](const WrittenDay& day, long long number) { return day.number < number; });
    std::vector<size_t> written;
    for (auto day = begin; day != statistics.days.end() && day->number <= last; ++day) {
        figures.dayWords[static_cast<size_t>(day->number - first)] =
            static_cast<long long>(day->words);
        figures.monthWords[static_cast<size_t>(day->month - 1)] += day->words;
        written.push_back(day->words);
    }
    figures.daysWritten = written.size();
    if (!written.empty()) {
        std::sort(written.begin(), written.end());
        const size_t n = written.size();
        // The rank is k * n / 4 rounded up, less 1 for the index. Five days give indexes 1, 2 and
        // 3; a single day gives index 0 three times, so the index stays in range for any n from 1
        // on.
        for (size_t k = 1; k <= 3; ++k)
            figures.quartiles[k - 1] = written[(k * n + 3) / 4 - 1];
    }
    return figures;
}

int YearGrid::DayAt(int column, int row) const {
    // The row has to be checked by itself: row 7 would otherwise pass for row 0 of the next
    // column.
    if (row < 0 || row > 6 || column < 0)
        return -1;
    // With offset 2, column 0 row 0 gives -2, a cell before 1 January, and column 1 row 0 gives
    // day 5.
    const int day = column * 7 + row - offset;
    return day >= 0 && day < days ? day : -1;
}

YearGrid MakeYearGrid(int year, int firstWeekday) {
    const int weekday = DayOfWeek(1, 1, year);
    // The added 7 keeps the offset from going negative: weekday 0 with firstWeekday 1 gives 6, the
    // last row.
    return {year, firstWeekday, (weekday - firstWeekday + 7) % 7,
            DaysInMonth(2, year) == 29 ? 366 : 365};
}

int DayOfYear(short day, short month, short year) {
    // 1 March is 59 in a common year and 60 in a leap year.
    return static_cast<int>(DayNumber(day, month, year) - DayNumber(1, 1, year));
}

void DateOfDayOfYear(int dayOfYear, int year, short& day, short& month) {
    int d = 0, m = 0, y = 0;
    // The inverse of DayOfYear: 59 is 1 March in 2023 but 29 February in 2024. The year found is
    // dropped, so dayOfYear has to lie within the given year.
    DayOfNumber(DayNumber(1, 1, year) + dayOfYear, d, m, y);
    day = static_cast<short>(d);
    month = static_cast<short>(m);
}

FigureTexts DescribeFigures(const DiaryStatistics& statistics) {
    FigureTexts texts;
    texts.daysWritten = GroupedNumber(statistics.days.size());
    texts.words = GroupedNumber(statistics.words);
    texts.characters = GroupedNumber(statistics.characters);
    texts.firstDay = statistics.days.empty() ? "-" : LongDateOf(statistics.days.front());
    texts.lastDay = statistics.days.empty() ? "-" : LongDateOf(statistics.days.back());
    texts.currentStreak = StreakText(statistics.current);
    texts.longestStreak = StreakText(statistics.longest);
    // One decimal, "0" when there is nothing to divide.
    if (statistics.days.empty()) {
        texts.averageWords = "0";
    } else {
        // Rounding to whole tenths before splitting lets a carry reach the whole part: 12.96
        // becomes 130 tenths and prints as "13.0".
        const long long tenths = std::llround(statistics.AverageWords() * 10);
        texts.averageWords = GroupedNumber(static_cast<unsigned long long>(tenths / 10)) + "." +
                             std::to_string(tenths % 10);
    }
    const std::vector<int> most = statistics.MostWrittenWeekdays();
    if (most.empty())
        texts.weekdayMost = "-";
    for (size_t i = 0; i < most.size(); ++i) {
        // Three tied days read "Monday, Tuesday and Friday": the last gets " and ", those between
        // get a comma.
        if (i > 0)
            texts.weekdayMost += i + 1 == most.size() ? " and " : ", ";
        texts.weekdayMost += WeekdayName(most[i]);
    }
    return texts;
}

std::string GroupedNumber(unsigned long long value) {
    std::string digits = std::to_string(value);
    // Works from the right, so an insertion never shifts the places still to come: 1234567 becomes
    // 1234,567 and then 1,234,567. Stopping at 3 keeps 123456 from getting a leading comma.
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

std::string DayMonthYear(long long number) {
    int day = 0, month = 0, year = 0;
    DayOfNumber(number, day, month, year);
    return std::to_string(day) + " " + MonthName(month) + " " + std::to_string(year);
}

} // namespace reading
