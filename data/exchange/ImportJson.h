// The JSON exports of other diaries: Day One's (entries with a UTC time and a
// zone) and Mini Diary's (entries by date), and the two that the own JSON
// import reads (the tool's own export and jrnl's), recognised by their keys.
#pragma once

#include <string>

#include "data/exchange/ImportedDays.h"
#include "data/exchange/TimeZones.h"

// False when the bytes are not JSON of any of these, or break its form; the
// error then says where. Days the calendar lacks and the like go to notes.
// Day One's is read entry by entry; the others, read from a parsed tree,
// are refused when the tree would take more than kMaxImportTree.
bool ReadImportJson(const std::string& bytes, TimeZones& zones, ImportedDays& days,
                    std::string& error);

// For a ZIP of several Day One journals: the entries of every file join
// before the days are made, so that two journals' entries of one day are
// ordered by their times. A day stops taking entries once their joined
// text is past an entry (see PastAnEntry).
class DayOneEntries {
public:
    // False when the JSON is not a Day One export.
    bool Add(const std::string& bytes, const std::string& file, TimeZones& zones,
             std::vector<std::string>& notes, std::string& error);
    // An entry written at local time (seconds since 1970) on the day.
    void AddEntry(int year, int month, int day, int64_t local, const std::string& text);
    void MoveTo(DiaryContent& content);

private:
    struct Timed {
        int64_t local;
        size_t order;
        std::string lines; // as the diary holds them
    };
    struct Day {
        std::vector<Timed> parts;
        size_t units = 0; // the parts' lines in UTF-16 units
    };
    // "----- 09:05 -----" and its line break.
    static constexpr size_t kTimeLineUnits = 19;
    // The length of the day's text once its parts are joined.
    static size_t JoinedUnits(const Day& day);

    // Entries by their local day, each with its place in the files.
    std::map<std::tuple<int, int, int>, Day> m_days;
    size_t m_count = 0;
};

// Whether the bytes look like JSON at all: '{' or '[' first, after white
// space.
bool LooksLikeJson(const std::string& bytes);
