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

// Collects texts by day, in any order, and hands them over in date order.
// A date that no calendar has is refused into the notes, never moved.
class DayCollector {
public:
    // Adds a text to the day; a day given twice keeps both texts, joined by a
    // blank line in the order they came.
    void Add(int day, int month, int year, std::string_view text, const std::string& where,
             std::vector<std::string>& notes);
    void MoveTo(std::vector<DatedText>& days);

private:
    std::map<std::tuple<int, int, int>, std::string> m_days;
};
