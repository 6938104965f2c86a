// RedNotebook's month files: "YYYY-MM.txt" in YAML, a mapping of the day of
// the month to the day's content, whose "text" is the entry.
#pragma once

#include <string>
#include <vector>

#include "data/exchange/ImportedDays.h"

// Whether the file name (without folders) is a month file's: the year and
// month it names.
bool IsMonthFileName(const std::string& name, int& year, int& month);

// Adds the month file's days; false when it is no YAML, breaks the form,
// nests lists and mappings deeper than 64 levels ("line 3: nested deeper
// than 64 levels"), or its aliases make more text than ten times its own
// size (or 256 MB); the error then says where.
bool ReadRedNotebookMonth(const std::string& bytes, int year, int month, DayCollector& days,
                          std::vector<std::string>& notes, std::string& error);
