// A folder of text or Markdown files named by their date: "2026-12-14.txt",
// "2026/12/14.md" or "20261214.txt", each file one day's text in UTF-8.
#pragma once

#include <string>
#include <vector>

#include "data/exchange/ImportedDays.h"

// Whether the name (a relative path with '/') ends in ".txt" or ".md", in
// any letter case.
bool IsTextFileName(const std::string& name);
// Whether the relative path ('/' or '\' between its folders) names a day in
// one of the three forms; the date it names may still be one the calendar
// lacks.
bool DatedFileName(const std::string& name, int& year, int& month, int& day);

// Adds the file's text (a UTF-8 byte order mark skipped) to its day; false
// for text in UTF-16 or not valid UTF-8, the error saying where.
bool ReadDatedFile(const std::string& bytes, int year, int month, int day, const std::string& name,
                   DayCollector& days, std::vector<std::string>& notes, std::string& error);
