// The diary's figures: streaks over sets of days, the texts of the figures
// with nothing and with one day, a year's shades and months, the heat
// map's grid, and the tags with their days.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/diary/Dates.h"
#include "data/reading/DiaryStatistics.h"

namespace {

// Field order follows the way the rows write a date, so {13, 12, 2026} is 13 December 2026. An
// empty {} gives 0/0/0, which marks a date the row does not use.
struct Day {
    short day;
    short month;
    short year;
};

// Folds ASCII capitals only, enough for the tag test, where "#Work" and "#work" must meet as one
// tag.
char32_t TestFold(char32_t c) {
    return c >= U'A' && c <= U'Z' ? c + 0x20 : c;
}

// "w w w ...": so many words.
std::string WordsOf(int count) {
    // The blank goes before each word but the first, so WordsOf(3) is "w w w" with none trailing,
    // and a count of 0 gives an empty text.
    std::string text;
    for (int i = 0; i < count; ++i)
        text += i == 0 ? "w" : " w";
    return text;
}

// Turns a date into the serial number that streaks keep for their first and last day, so that a
// run can be compared across month and year ends.
long long Number(const Day& day) {
    return DayNumber(day.day, day.month, day.year);
}

// Every row starts from a diary of the given days alone, with a to-do list
// and an alarm beside them that never count as days.
reading::DiaryStatistics Gather(const std::vector<Day>& days, const Day& today,
                                const char* text = "a few words here") {
    // The entries hang on the global list head, not on this object, so the reset keeps the days of
    // an earlier row out of this one.
    CDiaryData diary;
    diary.ResetEntries();
    for (const Day& day : days)
        diary.SetEntry(day.day, day.month, day.year, text);
    diary.SetTodo("milk and bread");
    diary.SetAlarmRecord("0503200212001Dentist");
    return reading::GatherStatistics(diary, Number(today), TestFold);
}

// Today is handed in by each row instead of being read from the clock, so the expected streaks
// hold on whatever day the tests run.
TEST(Streaks, CountTheDaysInARowUpToTodayOrYesterday) {
    struct Case {
        const char* name;
        std::vector<Day> days;
        Day today;
        size_t current;
        Day currentFirst; // when current is not 0
        size_t longest;
        Day longestLast; // when longest is not 0
    };
    // A current streak may end today or yesterday: with 10 to 12 December written and today the
    // 13th it is 3, but with only the 10th and 11th it is 0. Days after today lengthen the longest
    // streak alone: 12 to 14 December give a current streak of 2 and a longest of 3. 2024 has a 29
    // February, so 28 February and 1 March are two runs of 1 there, and the later one is reported;
    // in 2023 they are one run of 2.
    const Case cases[] = {
        {"no days", {}, {13, 12, 2026}, 0, {}, 0, {}},
        {"today alone", {{13, 12, 2026}}, {13, 12, 2026}, 1, {13, 12, 2026}, 1, {13, 12, 2026}},
        {"today empty yet: up to yesterday",
         {{10, 12, 2026}, {11, 12, 2026}, {12, 12, 2026}},
         {13, 12, 2026},
         3,
         {10, 12, 2026},
         3,
         {12, 12, 2026}},
        {"yesterday empty too: none",
         {{10, 12, 2026}, {11, 12, 2026}},
         {13, 12, 2026},
         0,
         {},
         2,
         {11, 12, 2026}},
        {"through the year's end",
         {{30, 12, 2025}, {31, 12, 2025}, {1, 1, 2026}, {2, 1, 2026}},
         {2, 1, 2026},
         4,
         {30, 12, 2025},
         4,
         {2, 1, 2026}},
        {"through 29 February",
         {{28, 2, 2024}, {29, 2, 2024}, {1, 3, 2024}},
         {1, 3, 2024},
         3,
         {28, 2, 2024},
         3,
         {1, 3, 2024}},
        {"from 28 February to 1 March where no 29th is",
         {{28, 2, 2023}, {1, 3, 2023}},
         {13, 12, 2026},
         0,
         {},
         2,
         {1, 3, 2023}},
        {"a missing 29 February breaks it; of equal runs the latest",
         {{28, 2, 2024}, {1, 3, 2024}},
         {13, 12, 2026},
         0,
         {},
         1,
         {1, 3, 2024}},
        {"days after today are not yet the current streak's",
         {{12, 12, 2026}, {13, 12, 2026}, {14, 12, 2026}},
         {13, 12, 2026},
         2,
         {12, 12, 2026},
         3,
         {14, 12, 2026}},
        {"the longest before a shorter current one",
         {{1, 1, 2026}, {2, 1, 2026}, {3, 1, 2026}, {12, 12, 2026}},
         {13, 12, 2026},
         1,
         {12, 12, 2026},
         3,
         {3, 1, 2026}},
        {"only in the year 9999",
         {{30, 12, 9999}, {31, 12, 9999}},
         {13, 12, 2026},
         0,
         {},
         2,
         {31, 12, 9999}},
        {"before 1601, from the year 1",
         {{31, 12, 1}, {1, 1, 2}, {1, 1, 1600}},
         {2, 1, 2},
         2,
         {31, 12, 1},
         2,
         {1, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const reading::DiaryStatistics statistics = Gather(c.days, c.today);
        // Equal counts also show that the to-do list and the alarm added by Gather were left out.
        EXPECT_EQ(statistics.days.size(), c.days.size());
        EXPECT_EQ(statistics.current.days, c.current);
        // A streak of 0 has no first day to compare, and the row holds only {} there. Otherwise
        // the first day and the length together fix the whole run.
        if (c.current != 0) {
            EXPECT_EQ(statistics.current.first, Number(c.currentFirst));
        }
        EXPECT_EQ(statistics.longest.days, c.longest);
        if (c.longest != 0) {
            EXPECT_EQ(statistics.longest.last, Number(c.longestLast));
        }
    }
}

// The entry list stores 31 February like other keys, between 28 February and 1 March, so the
// gathering itself has to pass over it. 2026 has no 29 February, so the two real days follow each
// other and make a streak of 2.
TEST(Statistics, AKeyNoCalendarHasIsNoDayAndBreaksNoStreak) {
    CDiaryData diary;
    diary.ResetEntries();
    diary.SetEntry(28, 2, 2026, "one two");
    diary.SetEntry(31, 2, 2026, "from a damaged file");
    diary.SetEntry(1, 3, 2026, "three");
    const reading::DiaryStatistics statistics =
        reading::GatherStatistics(diary, DayNumber(1, 3, 2026), TestFold);
    EXPECT_EQ(statistics.days.size(), 2u);
    // Two words and one word; the four of the 31 February entry are not added.
    EXPECT_EQ(statistics.words, 3u);
    EXPECT_EQ(statistics.current.days, 2u);
}

TEST(Statistics, TheFiguresOfNothingAndOfOneDay) {
    struct Case {
        const char* name;
        std::vector<Day> days;
        // Must hold at least one text, as its size is the divisor when the texts are dealt out to
        // the days.
        std::vector<std::string> texts; // by turns, day by day
        reading::FigureTexts figures;
    };
    // In the last row the texts alternate, so three days have 300 words and three have 301: 1,803
    // in all, and 1,803 / 6 = 300.5. Monday, Tuesday and Wednesday have two days each and are all
    // named. Both runs are 3 days long and the later is shown. The current streak is 0 because
    // today, 13 December, and the day before it are empty.
    const Case cases[] = {
        {"no days, nothing divided by 0",
         {},
         {""},
         {"0", "0", "0", "-", "-", "0 days", "0 days", "0", "-"}},
        {"one day",
         {{13, 12, 2026}},
         {"Walked by the harbour."},
         {"1", "4", "22", "Sunday 13 December 2026", "Sunday 13 December 2026",
          "1 day: 13 December 2026", "1 day: 13 December 2026", "4.0", "Sunday"}},
        {"thousands, a fraction and weekdays that tie",
         {{7, 12, 2026},
          {8, 12, 2026},
          {9, 12, 2026},
          {14, 12, 2026},
          {15, 12, 2026},
          {16, 12, 2026}},
         {WordsOf(300), WordsOf(301)},
         {"6", "1,803", "", "Monday 7 December 2026", "Wednesday 16 December 2026", "0 days",
          "3 days: 14 December 2026 to 16 December 2026", "300.5",
          "Monday, Tuesday and Wednesday"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDiaryData diary;
        diary.ResetEntries();
        for (size_t i = 0; i < c.days.size(); ++i)
            diary.SetEntry(c.days[i].day, c.days[i].month, c.days[i].year,
                           CString(c.texts[i % c.texts.size()]));
        // Both steps run together: the diary is gathered into numbers, and those are then put into
        // words, with 13 December 2026 as today for every row.
        const reading::FigureTexts texts = reading::DescribeFigures(
            reading::GatherStatistics(diary, DayNumber(13, 12, 2026), TestFold));
        const reading::FigureTexts& figures = c.figures;
        EXPECT_EQ(texts.daysWritten, figures.daysWritten);
        EXPECT_EQ(texts.words, figures.words);
        // An empty expectation means that the row does not check the characters, as in the row of
        // long texts.
        if (!figures.characters.empty()) {
            EXPECT_EQ(texts.characters, figures.characters);
        }
        EXPECT_EQ(texts.firstDay, figures.firstDay);
        EXPECT_EQ(texts.lastDay, figures.lastDay);
        EXPECT_EQ(texts.currentStreak, figures.currentStreak);
        EXPECT_EQ(texts.longestStreak, figures.longestStreak);
        EXPECT_EQ(texts.averageWords, figures.averageWords);
        EXPECT_EQ(texts.weekdayMost, figures.weekdayMost);
    }
}

// Feeds one diary through GatherStatistics and then asks FiguresOfYear for two different years, so
// the same gathered figures must serve a year with entries and a year without.
TEST(YearFigures, ShadeEachWrittenDayByItsQuartileAndSumTheMonths) {
    CDiaryData diary;
    diary.ResetEntries();
    // Seven days of 1 to 7 words, one of them in February, and one of
    // none; a day before and after the year that must not count.
    for (short n = 1; n <= 7; ++n) {
        // Day n gets n words; the blank after the last one must not count as another word.
        std::string text;
        for (short w = 0; w < n; ++w)
            text += "word ";
        // The seventh day goes to 7 February, so that two months have words and the busiest has to
        // be chosen.
        diary.SetEntry(n, n == 7 ? 2 : 1, 2026, CString(text));
    }
    diary.SetEntry(31, 12, 2025, "before");
    diary.SetEntry(1, 1, 2027, "after");
    diary.SetEntry(5, 3, 2026, "\xF0\x9F\x98\x80"); // written, no words
    const reading::DiaryStatistics statistics =
        reading::GatherStatistics(diary, DayNumber(13, 12, 2026), TestFold);
    const reading::YearFigures year = reading::FiguresOfYear(statistics, 2026);
    ASSERT_EQ(year.dayWords.size(), 365u);
    // Seven days with words and 5 March, which is written although it has none.
    EXPECT_EQ(year.daysWritten, 8u);
    // 0 1 2 3 4 5 6 7 words: the quartiles at 1, 3 and 5, by nearest rank.
    EXPECT_EQ(year.quartiles, (std::array<size_t, 3>{1, 3, 5}));
    struct Level {
        short day, month;
        int level;
    };
    // A day's level is 1 up to the first quartile, 2 up to the second, 3 up to the third and 4
    // above it: 3 words are still level 2, 4 words are level 3, and 6 are level 4. Level 0 is kept
    // for days not written, so 5 March with its 0 words gets 1, while 9 January gets 0.
    const Level levels[] = {{1, 1, 1}, {2, 1, 2}, {3, 1, 2}, {4, 1, 3}, {5, 1, 3},
                            {6, 1, 4}, {7, 2, 4}, {5, 3, 1}, {9, 1, 0}, {31, 12, 0}};
    for (const Level& l : levels) {
        SCOPED_TRACE(std::to_string(l.day) + "/" + std::to_string(l.month));
        EXPECT_EQ(year.Level(reading::DayOfYear(l.day, l.month, 2026)), l.level);
    }
    // 1 + 2 + 3 + 4 + 5 + 6 words; monthWords counts January as 0, while BusiestMonth below
    // answers 1 for it and keeps 0 for no month.
    EXPECT_EQ(year.monthWords[0], 21u);
    EXPECT_EQ(year.monthWords[1], 7u);
    EXPECT_EQ(year.monthWords[2], 0u);
    EXPECT_EQ(year.BusiestMonth(), 1);

    // A year of nothing: no shade, no busiest month.
    const reading::YearFigures empty = reading::FiguresOfYear(statistics, 2000);
    // One place for each day of the year even when none is written; 2000 is a leap year.
    EXPECT_EQ(empty.dayWords.size(), 366u);
    EXPECT_EQ(empty.daysWritten, 0u);
    EXPECT_EQ(empty.Level(0), 0);
    EXPECT_EQ(empty.BusiestMonth(), 0);
}

TEST(YearGrid, PutsEachDayInItsWeekAndWeekday) {
    struct Case {
        const char* name;
        int year;
        // 0 starts the weeks on Sunday and 1 on Monday, so the Thursday that begins 2026 is in row
        // 4 or row 3.
        int firstWeekday;
        int columns;
        int januaryFirstRow;
        int lastColumn; // of 31 December
    };
    // The columns follow from the first row and the length of the year: 2000 starts in row 6 and
    // has 366 days, 6 + 366 = 372 cells, which need 54 columns of 7. 2026 from Sunday needs 4 +
    // 365 = 369 cells, so 53.
    const Case cases[] = {
        {"2026 begins on a Thursday", 2026, 0, 53, 4, 52},
        {"weeks from Monday", 2026, 1, 53, 3, 52},
        {"a leap year that begins on Saturday takes 54 weeks", 2000, 0, 54, 6, 53},
        {"the year 1 begins on a Monday", 1, 0, 53, 1, 52},
        {"the year 9999 begins on a Friday", 9999, 1, 53, 4, 52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const reading::YearGrid grid = reading::MakeYearGrid(c.year, c.firstWeekday);
        EXPECT_EQ(grid.Columns(), c.columns);
        EXPECT_EQ(grid.Row(0), c.januaryFirstRow);
        EXPECT_EQ(grid.Column(grid.days - 1), c.lastColumn);
        // DayAt has to undo Row and Column, checked here at both ends of the year; days count from
        // 0, so the last is days - 1.
        EXPECT_EQ(grid.DayAt(0, c.januaryFirstRow), 0);
        EXPECT_EQ(grid.DayAt(grid.Column(grid.days - 1), grid.Row(grid.days - 1)), grid.days - 1);
        // Cells before 1 January and after 31 December hold no day.
        if (c.januaryFirstRow > 0) {
            EXPECT_EQ(grid.DayAt(0, c.januaryFirstRow - 1), -1);
        }
        if (grid.Row(grid.days - 1) < 6) {
            EXPECT_EQ(grid.DayAt(grid.Column(grid.days - 1), 6), -1);
        }
        // Each row is one weekday.
        for (int day : {0, 100, grid.days - 1}) {
            short d = 0, m = 0;
            reading::DateOfDayOfYear(day, c.year, d, m);
            // The weekday is worked out a second way, from the calendar date, so a grid shifted by
            // a row would show.
            EXPECT_EQ(grid.WeekdayOfRow(grid.Row(day)),
                      DayOfWeek(d, m, static_cast<short>(c.year)));
        }
    }
}

// A tag counts once a day however often it is written, and letter case aside: "#Work" and "#work"
// on 1 March are one day, 2 March is the second.
TEST(Statistics, TagsCountTheDaysTheyAppearOnMostFirstThenByName) {
    CDiaryData diary;
    diary.ResetEntries();
    diary.SetEntry(1, 3, 2026, "#Work and #work again, #home");
    diary.SetEntry(2, 3, 2026, "#work, #zoo");
    diary.SetEntry(3, 3, 2026, "#apple #zoo #1");
    diary.SetEntry(98, 98, 9999, "#work #todo"); // the to-do list is no day
    const reading::DiaryStatistics statistics =
        reading::GatherStatistics(diary, DayNumber(3, 3, 2026), TestFold);
    struct Tag {
        const char* tag;
        size_t days;
    };
    const std::vector<Tag> expected = {
        {"#Work", 2}, {"#zoo", 2}, {"#1", 1}, {"#apple", 1}, {"#home", 1}};
    // Stops the test on a wrong size, as the loop below indexes both lists by the expected one.
    ASSERT_EQ(statistics.tags.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(statistics.tags[i].tag, expected[i].tag) << i;
        EXPECT_EQ(statistics.tags[i].days, expected[i].days) << i;
    }
}

} // namespace
