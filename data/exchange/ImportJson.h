// The JSON exports of other diaries: Day One's (entries with a UTC time and a
// zone) and Mini Diary's (entries by date), and the two that the own JSON
// import reads (the tool's own export and jrnl's), recognised by their keys.
#pragma once

#include <string>

#include "data/exchange/ImportedDays.h"
#include "data/exchange/TimeZones.h"

// False when the bytes are not JSON of any of these, or break its form; the
// error then says where. Days the calendar lacks and the like go to notes.
bool ReadImportJson(const std::string& bytes, TimeZones& zones, ImportedDays& days,
                    std::string& error);

// For a ZIP of several Day One journals: the entries of every file join
// before the days are made, so that two journals' entries of one day are
// ordered by their times.
class DayOneEntries {
public:
    // False when the JSON is not a Day One export.
    bool Add(const std::string& bytes, const std::string& file, TimeZones& zones,
             std::vector<std::string>& notes, std::string& error);
    void MoveTo(DiaryContent& content);

    struct Timed {
        int64_t local;
        size_t order;
        std::string text;
    };
    // Entries by their local day, each with its place in the files.
    std::map<std::tuple<int, int, int>, std::vector<Timed>> days;
    size_t count = 0;
};

// Whether the bytes look like JSON at all: '{' or '[' first, after white
// space.
bool LooksLikeJson(const std::string& bytes);
