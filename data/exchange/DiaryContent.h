// A diary's content in a form that leaves the program: dated texts, the
// to-do list and the alarm, every text in UTF-8. The export formats are made
// from it and the import fills the entry list from it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/diary/Dates.h"

class CDiaryData;

struct DatedText {
    short day = 0;
    short month = 0;
    short year = 0;
    std::string text; // UTF-8; line breaks as the diary holds them (CR LF)
};

struct DiaryAlarm {
    short day = 0;
    short month = 0;
    short year = 0;
    short hour = 0;
    short minute = 0;
    bool enabled = true;
    std::string message; // UTF-8
};

struct DiaryContent {
    std::vector<DatedText> entries; // in the list's order
    std::optional<std::string> todo;
    std::optional<DiaryAlarm> alarm;
};

// The diary's content; its texts are UTF-8 already.
void ContentFromList(const CDiaryData& diary, DiaryContent& content);

// Whether a list could take the content whole: false when a text holds a
// NUL, an entry's date is no day of the calendar or comes twice, or the alarm
// has no real date and time or a message longer than the alarm dialog holds;
// error then names the entry. No list is touched.
bool CheckContent(const DiaryContent& content, std::string& error);

// Replaces the list's records with the content, after the same check; when
// it fails, error names the entry and the list is left empty.
bool ContentToList(const DiaryContent& content, CDiaryData& diary, std::string& error);

// The reverse of FormatDateKey; false for anything else.
bool ParseDateKey(const std::string& text, short& day, short& month, short& year);
