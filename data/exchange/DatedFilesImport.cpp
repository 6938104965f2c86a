/*
 * Recognises text files whose path spells a date and passes their text on to a DayCollector.
 * DatedFileName judges only the layout of the name, so a caller must still check the day against
 * the calendar; ReadDatedFile takes the date as given and checks only the bytes.
 */
#include "data/exchange/DatedFilesImport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "base/Utf8.h"
#include "data/diary/Dates.h"

namespace {

std::string Lower(std::string text) {
    // std::tolower is undefined for negative values, which a plain char above 0x7F may be, hence
    // the unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The name without its extension, split at '/' or '\' (an archive made on
// Windows may use either) into its last three parts (fewer when it has
// fewer).
std::vector<std::string> LastParts(const std::string& stem) {
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t slash = stem.find_first_of("/\\", start);
        // The piece after the last separator is added even when empty, so there is at least one
        // part, as DatedFileName's back() needs.
        parts.push_back(stem.substr(start, slash == std::string::npos ? slash : slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    // "old/2026/12/14" gives four parts; "old" is dropped.
    if (parts.size() > 3)
        parts.erase(parts.begin(), parts.end() - 3);
    return parts;
}

} // namespace

bool IsTextFileName(const std::string& name) {
    const std::string lower = Lower(name);
    return (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".txt") == 0) ||
           (lower.size() > 3 && lower.compare(lower.size() - 3, 3, ".md") == 0);
}

bool DatedFileName(const std::string& name, int& year, int& month, int& day) {
    if (!IsTextFileName(name))
        return false;
    const std::string stem = name.substr(0, name.rfind('.'));
    const std::vector<std::string> parts = LastParts(stem);
    const std::string& last = parts.back();
    // Once a length matches, the result is final: no other form is tried when the digits fail.
    if (last.size() == 10 && last[4] == '-' && last[7] == '-')
        return ReadDigits(last, 0, 4, year) && ReadDigits(last, 5, 2, month) &&
               ReadDigits(last, 8, 2, day);
    if (last.size() == 8)
        return ReadDigits(last, 0, 4, year) && ReadDigits(last, 4, 2, month) &&
               ReadDigits(last, 6, 2, day);
    if (parts.size() == 3 && parts[0].size() == 4 && parts[1].size() == 2 && last.size() == 2)
        return ReadDigits(parts[0], 0, 4, year) && ReadDigits(parts[1], 0, 2, month) &&
               ReadDigits(last, 0, 2, day);
    return false;
}

bool ReadDatedFile(const std::string& bytes, int year, int month, int day, const std::string& name,
                   DayCollector& days, std::vector<std::string>& notes, std::string& error) {
    // Without a byte order mark UTF-16 still shows itself by its zero bytes: "A" is 41 00.
    if ((bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') ||
                               (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) ||
        bytes.find('\0') != std::string::npos) {
        error = "UTF-16 text (or NUL characters): save it as UTF-8 first";
        return false;
    }
    const std::string_view text =
        std::string_view(bytes).substr(bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0);
    // Next moves i forward, so at keeps where the sequence began.
    for (size_t i = 0; i < text.size();) {
        bool invalid = false;
        const size_t at = i;
        utf8::Next(text, i, &invalid);
        if (invalid) {
            // Counted from the file's start: index 5 after a byte order mark is reported as 8.
            error = "not valid UTF-8 at byte " + std::to_string(at + (text.data() - bytes.data()));
            return false;
        }
    }
    // Reached only when the whole text has passed, so a refused file adds nothing.
    days.Add(day, month, year, text, name, notes);
    return true;
}
