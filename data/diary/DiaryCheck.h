// Where a damaged diary file goes wrong, and the records before that point.
// It reads with the loader's own reader, so it sees the file as the
// window would load it, and adds the checks that the loader leaves out: a
// number field that holds no number, a key beyond 16 bits, a count that
// promises more records than the file holds, bytes behind the last record.
#pragma once

#include "base/CodePage.h"

#include <cstddef>
#include <string>
#include <vector>

#include "base/CString.h"

struct DiaryRecord {
    short day = 0;
    short month = 0;
    short year = 0;
    CString text; // as the reader gives it
};

struct DiaryCheck {
    bool sound = true;
    int count = 0;                    // what the count field promises
    std::vector<DiaryRecord> records; // every complete record before the damage
    // Where the damage is: the byte offset in the file, the record it lies
    // in (1-based, 0 for the count) and what was expected there.
    size_t offset = 0;
    int record = 0;
    std::string expected;
    std::string found;
};

// The records' texts come out in UTF-8, as the reader gives them.
DiaryCheck CheckDiaryFile(const std::string& fileBytes, const CodePage& codePage);

// "byte 17, record 2 of 3: expected the month (a number), found "ab"".
std::string DescribeDamage(const DiaryCheck& check);
