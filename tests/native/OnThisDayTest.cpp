// On This Day: which entries of earlier years, and of the week and month
// before, the list shows for a day, and how each line reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/reading/OnThisDay.h"

namespace {

// One record to put in the diary, under a real date or one of the pseudo keys such as 98/98/9999.
struct Entry {
    short day;
    short month;
    short year;
    const char* text;
};

// Fills a fresh diary, asks for the days to show for the given date and formats each one. The
// order is kept as it comes, so comparing the result checks both the choice of days and their
// sequence.
std::vector<std::string> Lines(const std::vector<Entry>& entries, short day, short month,
                               short year) {
    CDiaryData diary;
    diary.ResetEntries();
    for (const Entry& entry : entries)
        diary.SetEntry(entry.day, entry.month, entry.year, entry.text);
    std::vector<std::string> lines;
    for (const reading::DayBack& back : reading::OnThisDay(diary, day, month, year))
        lines.push_back(reading::DayBackText(back));
    return lines;
}

// The week before comes first, then the month before, then the years from the newest back. For 15
// December 2026 these are 8 December, 15 November, and the same date in 2025 and 2020. The day
// itself, later years and the pseudo keys give no line.
TEST(OnThisDay, ListsTheEarlierYearsNewestFirstUnderTheWeekAndMonthBefore) {
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        short day, month, year;
        // The whole list expected, in order; empty when no earlier day qualifies.
        std::vector<std::string> lines;
    };
    // A day the target month lacks falls back to that month's last: 31 March looks to 28 February
    // in 2026 and to 29 February in 2024. The fallback is found before the diary is searched, so a
    // stored key of 31 February is not matched. For 29 February, years without one give the 28th,
    // marked "(28 Feb)", while 2024 gives the 29th alone. A week before 5 January 2026 is 29
    // December 2025.
    const Case cases[] = {
        {"earlier years, the week and the month before",
         {{15, 12, 2020, "Snow"},
          {15, 12, 2025, "Harbour\r\nsecond line"},
          {16, 12, 2025, "the day after"},
          {15, 12, 2026, "the day itself"},
          {15, 12, 2027, "a later year"},
          {8, 12, 2026, "a week before"},
          {15, 11, 2026, "a month before"},
          {98, 98, 9999, "to-do"},
          {97, 97, 9999, "alarm"}},
         15,
         12,
         2026,
         {"Tuesday 8 December 2026 (1 week ago): a week before",
          "Sunday 15 November 2026 (1 month ago): a month before",
          "Monday 15 December 2025 (1 year ago): Harbour",
          "Tuesday 15 December 2020 (6 years ago): Snow"}},
        {"nothing earlier",
         {{15, 12, 2026, "today"}, {14, 12, 2025, "another day"}},
         15,
         12,
         2026,
         {}},
        {"29 February: 28 February where a year has none",
         {{29, 2, 2024, "leap day"},
          {28, 2, 2024, "the day before a leap day"},
          {28, 2, 2025, "no leap day this year"},
          {28, 2, 2027, "nor this one"},
          {1, 3, 2027, "March"}},
         29,
         2,
         2028,
         {"Sunday 28 February 2027 (1 year ago) (28 Feb): nor this one",
          "Friday 28 February 2025 (3 years ago) (28 Feb): no leap day this year",
          "Thursday 29 February 2024 (4 years ago): leap day"}},
        {"28 February never takes a 29th",
         {{29, 2, 2024, "leap day"}, {28, 2, 2026, "28th"}},
         28,
         2,
         2027,
         {"Saturday 28 February 2026 (1 year ago): 28th"}},
        {"a month before a shorter month is its last day",
         {{28, 2, 2026, "end of February"}, {24, 3, 2026, "a week before"}},
         31,
         3,
         2026,
         {"Tuesday 24 March 2026 (1 week ago): a week before",
          "Saturday 28 February 2026 (1 month ago): end of February"}},
        {"a month before 31 March of a leap year",
         {{29, 2, 2024, "leap day"}},
         31,
         3,
         2024,
         {"Thursday 29 February 2024 (1 month ago): leap day"}},
        {"the week and month before, across the year's turn",
         {{29, 12, 2025, "a week before"}, {5, 12, 2025, "a month before"}},
         5,
         1,
         2026,
         {"Monday 29 December 2025 (1 week ago): a week before",
          "Friday 5 December 2025 (1 month ago): a month before"}},
        {"year 1 has no week or month before", {{3, 1, 1, "the first year"}}, 3, 1, 1, {}},
        {"year 9999 reaches back to year 1",
         {{31, 12, 1, "the first year"}, {31, 12, 9998, "the year before"}},
         31,
         12,
         9999,
         {"Thursday 31 December 9998 (1 year ago): the year before",
          "Monday 31 December 1 (9998 years ago): the first year"}},
        {"the first line that holds something, cut as Find's",
         {{1, 5, 2025, "\r\n   \r\nAt last a line"},
          {1, 5, 2024, "  \r\n"},
          {1, 5, 2023, "A very long first line that runs on well past what the list shows of it"}},
         1,
         5,
         2026,
         {"Thursday 1 May 2025 (1 year ago): At last a line",
          "Wednesday 1 May 2024 (2 years ago): ",
          "Monday 1 May 2023 (3 years ago): A very long first line that runs on well past what the "
          "list ..."}},
        {"a key of year 0 is no earlier year", {{15, 12, 0, "year 0"}}, 15, 12, 2025, {}},
        {"31 February is no month before 31 March",
         {{31, 2, 2025, "31 February"}},
         31,
         3,
         2025,
         {}},
    };
    // The last rows also fix the text of a line: blank lines are skipped, an entry of blanks
    // leaves nothing after the colon, and a long line is cut to 60 characters and three dots.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Lines(c.entries, c.day, c.month, c.year), c.lines);
    }
}

// The title takes no year, so 29 February is named as it stands.
TEST(OnThisDay, TheTitleNamesTheDay) {
    EXPECT_EQ(reading::OnThisDayTitle(29, 2), "On This Day: 29 February");
}

} // namespace
