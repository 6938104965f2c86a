// What an import read from another diary's files: one text per day, and the
// days it could not take, each named with its reason, for the report.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "data/exchange/DiaryContent.h"

struct ImportedDays {
    std::string format;             // "Day One", "Mini Diary", ...
    DiaryContent content;           // one text per day, in date order; texts CR LF
    std::vector<std::string> notes; // refused days and other things the user should know
};

// A text from outside as the diary holds it: CR LF, LF and lone CR line
// breaks all become CR LF, and trailing blank lines and spaces go.
std::string DiaryLines(std::string_view text);

// Whether a day's text of this many UTF-16 units is longer than an entry
// holds. A day's texts stop being joined once they pass it: what was
// joined until then is handed on, too long, to be refused by its date, and
// a file of a million entries on one day never builds their text.
bool PastAnEntry(size_t units);

// Collects texts by day, in any order, and hands them over in date order.
// A date that no calendar has is refused into the notes, never moved.
class DayCollector {
public:
    // Adds a text to the day; a day given twice keeps both texts, joined by a
    // blank line in the order they came, until it is past an entry.
    void Add(int day, int month, int year, std::string_view text, const std::string& where,
             std::vector<std::string>& notes);
    void MoveTo(std::vector<DatedText>& days);

private:
    struct Day {
        std::string text;
        size_t units = 0; // its length in UTF-16 units
    };
    std::map<std::tuple<int, int, int>, Day> m_days;
};
