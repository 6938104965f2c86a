// Fixtures of the import tests: a folder that goes with the test (the one
// all tests take), ZIP archives made with minizip's writer, and the days an
// import gave, as one line each.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "data/exchange/ImportedDays.h"
#include "tests/common/TempFolder.h"

struct ZipEntry {
    std::string name;
    std::string bytes;
    const char* password = nullptr;      // encrypts the entry
    unsigned long long declaredSize = 0; // a raw entry that claims this size
};

// Writes the archive; true when minizip wrote it whole.
bool WriteZip(const std::string& path, const std::vector<ZipEntry>& entries);

// "2026-12-14: text" for each day, the text's CR LF shown as "\n".
std::string DaysText(const ImportedDays& days);
// The notes, one a line.
std::string NotesText(const std::vector<std::string>& notes);
