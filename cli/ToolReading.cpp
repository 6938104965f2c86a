/*
 * Prints what can be read out of a diary: its statistics, its tags, and what was written on one
 * day of the year in earlier years. Each command checks its options first, then loads the diary
 * through ReadSoundDiary, builds its whole answer as one string and prints it once. Answers go to
 * standard output and messages to standard error, so that the output can be piped or parsed. The
 * tag and day commands return kExitFound when they have nothing to show.
 */
#include "cli/ToolReading.h"

#include <nlohmann/json.hpp>

#include <ctime>
#include <vector>

#include "cli/Console.h"
#include "cli/ToolFiles.h"
#include "cli/LetterCase.h"
#include "cli/ToolCommands.h"
#include "data/diary/Dates.h"
#include "data/reading/DiaryStatistics.h"
#include "data/reading/OnThisDay.h"

namespace {

// Standard error keeps these messages out of the JSON and text that Print sends to standard
// output.
void Say(const std::string& message) {
    WriteText(stderr, "tmb: " + message + "\n");
}

// Says the reason itself, so on false a caller only has to return kExitFile.
bool Print(const std::string& text) {
    if (WriteStandardOutput(text))
        return true;
    Say("cannot write to standard output");
    return false;
}

// The local date, as the window's clock gives it.
void Today(int& day, int& month, int& year) {
    const std::time_t now = std::time(nullptr);
    // The result points to storage that later time calls may overwrite, so its fields are copied
    // out at once. It is null when the time cannot be converted, and the date is then 1 January
    // 1970. Months count from 0 and years from 1900, so 124 is 2024.
    const std::tm* const local = std::localtime(&now);
    day = local ? local->tm_mday : 1;
    month = local ? local->tm_mon + 1 : 1;
    year = local ? local->tm_year + 1900 : 1970;
}

std::string DateKey(long long number) {
    int day = 0, month = 0, year = 0;
    DayOfNumber(number, day, month, year);
    return FormatDateKey(static_cast<short>(day), static_cast<short>(month),
                         static_cast<short>(year));
}

// Both arms name the JSON type because a string and a null have no common type for the
// conditional. An unknown date becomes null, so the key is still present.
nlohmann::ordered_json DateOrNull(bool known, long long number) {
    return known ? nlohmann::ordered_json(DateKey(number)) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json StreakJson(const reading::Streak& streak) {
    // A streak of 0 days has no first or last day, so both are written as null whatever the fields
    // hold.
    return {{"days", streak.days},
            {"first", DateOrNull(streak.days != 0, streak.first)},
            {"last", DateOrNull(streak.days != 0, streak.last)}};
}

// The day asked for: four digits, a dash, two, a dash, two, a real day.
bool ParseDate(const std::string& text, int& day, int& month, int& year) {
    // The length and dashes are tested first, so the fixed offsets stay inside the text. IsRealDay
    // comes last, as it needs all three numbers: 2023-02-29 has the right shape but is refused. On
    // false the outputs may be partly filled.
    return text.size() == 10 && text[4] == '-' && text[7] == '-' && ReadDigits(text, 0, 4, year) &&
           ReadDigits(text, 5, 2, month) && ReadDigits(text, 8, 2, day) &&
           IsRealDay(day, month, year);
}

} // namespace

int StatsCommand(const std::string& file, const std::string& yearText, bool json,
                 const KeyFiles& keyFiles, const CodePage& codePage) {
    int year = 0;
    // Year 0 stands for "no year asked for" further down, which is why 0000 is refused here.
    // Testing before the diary is read means that a mistyped year never leads to a password
    // prompt.
    if (!yearText.empty() &&
        (yearText.size() != 4 || !ReadDigits(yearText, 0, 4, year) || year < 1)) {
        Say("--year " + yearText + ": give the year as YYYY, from 0001 to 9999");
        return kExitUsage;
    }
    CDiaryData diary;
    // Any code but 0 is passed on as it is, its reason having been said already.
    if (const int code = ReadSoundDiary(file, keyFiles, codePage, diary))
        return code;
    int day = 0, month = 0, thisYear = 0;
    Today(day, month, thisYear);
    const reading::DiaryStatistics statistics =
        reading::GatherStatistics(diary, DayNumber(day, month, thisYear), ToolCaseFold());
    const bool withYear = year != 0;
    // Without a year the figures stay empty; they are read only under withYear.
    const reading::YearFigures figures =
        withYear ? reading::FiguresOfYear(statistics, year) : reading::YearFigures();

    if (json) {
        // Guards front() and back() below, which must not be called on an empty list. The test
        // stands inside the arguments too, because they are evaluated before DateOrNull can look
        // at its flag.
        const bool any = !statistics.days.empty();
        // Made as an array from the start, so that with no weekday to name it prints as [] and not
        // as null; several can share the lead.
        nlohmann::ordered_json weekdays = nlohmann::ordered_json::array();
        for (const int weekday : statistics.MostWrittenWeekdays())
            weekdays.push_back(WeekdayName(weekday));
        nlohmann::ordered_json out = {
            {"days_written", statistics.days.size()},
            {"words", statistics.words},
            {"characters", statistics.characters},
            {"first_day", DateOrNull(any, any ? statistics.days.front().number : 0)},
            {"last_day", DateOrNull(any, any ? statistics.days.back().number : 0)},
            {"current_streak", StreakJson(statistics.current)},
            {"longest_streak", StreakJson(statistics.longest)},
            {"average_words", statistics.AverageWords()},
            {"weekday_most", weekdays},
        };
        if (withYear) {
            nlohmann::ordered_json days = nlohmann::ordered_json::array();
            const long long first = DayNumber(1, 1, year);
            for (size_t i = 0; i < figures.dayWords.size(); ++i) {
                // Index 0 is 1 January, so index 31 is 1 February. A negative count marks a day to
                // leave out, while 0 is still listed.
                if (figures.dayWords[i] >= 0)
                    days.push_back({{"date", DateKey(first + static_cast<long long>(i))},
                                    {"words", figures.dayWords[i]}});
            }
            out["year"] = {{"year", year}, {"months", figures.monthWords}, {"days", days}};
        }
        return Print(out.dump(2) + "\n") ? kExitOk : kExitFile;
    }

    const reading::FigureTexts texts = reading::DescribeFigures(statistics);
    std::string text =
        "Days written: " + texts.daysWritten + "\n" + "Words: " + texts.words + "\n" +
        "Characters: " + texts.characters + "\n" + "First day written: " + texts.firstDay + "\n" +
        "Last day written: " + texts.lastDay + "\n" + "Current streak: " + texts.currentStreak +
        "\n" + "Longest streak: " + texts.longestStreak + "\n" +
        "Average words per day written: " + texts.averageWords + "\n" +
        "Weekday written most: " + texts.weekdayMost + "\n";
    if (withYear) {
        const std::string of = std::to_string(year);
        text += "\nWords per month in " + of + ":\n";
        for (int m = 1; m <= 12; ++m)
            text += std::string(MonthName(m)) + ": " +
                    reading::GroupedNumber(figures.monthWords[static_cast<size_t>(m - 1)]) + "\n";
        text += "\nWords per day written in " + of + ":\n";
        const long long first = DayNumber(1, 1, year);
        for (size_t i = 0; i < figures.dayWords.size(); ++i) {
            // The same test as in the JSON branch; it also keeps a negative count from turning
            // into a huge number in the unsigned cast.
            if (figures.dayWords[i] >= 0)
                text +=
                    DateKey(first + static_cast<long long>(i)) + ": " +
                    reading::GroupedNumber(static_cast<unsigned long long>(figures.dayWords[i])) +
                    "\n";
        }
    }
    return Print(text) ? kExitOk : kExitFile;
}

int TagsCommand(const std::string& file, bool json, const KeyFiles& keyFiles,
                const CodePage& codePage) {
    CDiaryData diary;
    if (const int code = ReadSoundDiary(file, keyFiles, codePage, diary))
        return code;
    int day = 0, month = 0, year = 0;
    Today(day, month, year);
    const reading::DiaryStatistics statistics =
        reading::GatherStatistics(diary, DayNumber(day, month, year), ToolCaseFold());
    std::string text;
    if (json) {
        nlohmann::ordered_json tags = nlohmann::ordered_json::array();
        for (const reading::TagDays& tag : statistics.tags)
            tags.push_back({{"tag", tag.tag}, {"days", tag.days}});
        text = tags.dump(2) + "\n";
    } else {
        for (const reading::TagDays& tag : statistics.tags)
            text += tag.tag + ": " + reading::GroupedNumber(tag.days) +
                    (tag.days == 1 ? " day\n" : " days\n");
    }
    // Printed before the test for no tags, so that a JSON reader still gets a valid [] along with
    // kExitFound.
    if (!Print(text))
        return kExitFile;
    if (statistics.tags.empty()) {
        Say(file + " holds no tags (a tag is # and a word, as #work)");
        return kExitFound;
    }
    return kExitOk;
}

int OnThisDayCommand(const std::string& file, const std::string& date, const KeyFiles& keyFiles,
                     const CodePage& codePage) {
    int day = 0, month = 0, year = 0;
    if (date.empty()) {
        Today(day, month, year);
    } else if (!ParseDate(date, day, month, year)) {
        Say("--date " + date + ": give a day of the calendar as YYYY-MM-DD");
        return kExitUsage;
    }
    CDiaryData diary;
    if (const int code = ReadSoundDiary(file, keyFiles, codePage, diary))
        return code;
    std::string text;
    for (const reading::DayBack& back : reading::OnThisDay(
             diary, static_cast<short>(day), static_cast<short>(month), static_cast<short>(year))) {
        // OnThisDay also returns days at other distances than whole years; those are passed over.
        // No separator is added before DayBackAgo's text, so it has to bring its own.
        if (back.ago == reading::DayBack::Ago::Years)
            text += FormatDateKey(back.day, back.month, back.year) + reading::DayBackAgo(back) +
                    ": " + back.line + "\n";
    }
    if (!Print(text))
        return kExitFile;
    // Each day taken adds at least its punctuation and a line break, even if its line is empty, so
    // empty text means that no day matched.
    if (text.empty()) {
        Say("nothing was written on " + std::to_string(day) + " " + MonthName(month) +
            " in the years before " + std::to_string(year));
        return kExitFound;
    }
    return kExitOk;
}
