// tmb stats, tags and onthisday: the diary read back, as the window's
// "Diary Statistics" and On This Day show it.
#pragma once

#include <string>

#include "base/CodePage.h"
#include "cli/Password.h"

// The figures of the whole diary; with a year ("YYYY"), that year's words
// per month and per day written too. As JSON when json is set.
int StatsCommand(const std::string& file, const std::string& year, bool json,
                 const KeyFiles& keyFiles, const CodePage& codePage);
// The tags, each with the days it appears on, most first. Exit code 1 when
// the diary has none.
int TagsCommand(const std::string& file, bool json, const KeyFiles& keyFiles,
                const CodePage& codePage);
// The entries of the date's month and day in earlier years, newest first
// (28 February standing in for a 29th), each "YYYY-MM-DD (N years ago):"
// and its first line; date "YYYY-MM-DD", today when empty. Exit code 1
// when there are none.
int OnThisDayCommand(const std::string& file, const std::string& date, const KeyFiles& keyFiles,
                     const CodePage& codePage);
