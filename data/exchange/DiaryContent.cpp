/*
 * Carries a diary between the linked list of CDiaryData and the plain DiaryContent. On the way out
 * ContentFromList copies the dated entries, the alarm and the to-do list, repairing ill-formed
 * text. On the way in ContentToList first puts everything through CheckContent, then fills the
 * emptied list. ParseDateKey stands apart and turns a written date key back into numbers.
 */
#include "data/exchange/DiaryContent.h"

#include <cstdio>
#include <set>
#include <tuple>

#include "base/Utf8.h"
#include "data/diary/AlarmRecord.h"
#include "data/diary/Dates.h"
#include "data/diary/DiaryData.h"
#include "data/diary/DiarySearch.h"

namespace {

// The list's texts are UTF-8 already; anything ill-formed (from outside the
// program) goes out as U+FFFD.
void Decode(const std::string& text, std::string& utf8) {
    utf8.reserve(text.size());
    utf8::AppendSanitized(text, utf8);
}

// Converts nothing: it only refuses a text the diary would cut short. The caller's what opens the
// error message.
bool Encode(const std::string& utf8, const std::string& what, std::string& error) {
    // The file ends a text at its first NUL.
    if (utf8.find('\0') != std::string::npos) {
        error = what + ": a NUL character, which a diary cannot hold";
        return false;
    }
    return true;
}

// Optional sign, then digits, fitting 16 bits; advances i.
bool ParseKeyNumber(const std::string& text, size_t& i, short& value) {
    const bool negative = i < text.size() && text[i] == '-';
    if (negative)
        ++i;
    const size_t first = i;
    long number = 0;
    // Six digits at most keep number below 1000000, so it cannot overflow before the range test. A
    // seventh digit stays unread and fails the caller's test for '-' or the end.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - first < 6)
        number = number * 10 + (text[i++] - '0');
    // No digits at all, as in an empty text or a lone "-".
    if (i == first)
        return false;
    if (negative)
        number = -number;
    // Tested after the sign is applied, so -32768 passes and 32768 does not.
    if (number < -32768 || number > 32767)
        return false;
    value = static_cast<short>(number);
    return true;
}

// Also prints the out-of-range times CheckContent refuses; the longest, "-32768:-32768", still
// fits the buffer.
std::string TimeText(short hour, short minute) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", hour, minute);
    return buffer;
}

} // namespace

bool ParseDateKey(const std::string& text, short& day, short& month, short& year) {
    size_t i = 0;
    // For "2026-12-14" i stops at 4, 7 and 10, the last being the size. Each separator is taken
    // before the next number, so in "2026--1-14" the second '-' is the month's sign. After a
    // failure the outputs may be partly written, year first.
    return ParseKeyNumber(text, i, year) && i < text.size() && text[i++] == '-' &&
           ParseKeyNumber(text, i, month) && i < text.size() && text[i++] == '-' &&
           ParseKeyNumber(text, i, day) && i == text.size();
}

void ContentFromList(const CDiaryData& diary, DiaryContent& content) {
    // Drops whatever the caller's object held, so a diary without an alarm or to-do list leaves
    // both unset.
    content = DiaryContent();
    // One block for the entries: a growing vector leaves its old blocks among
    // the texts, and a big diary's export then finds no room for its output.
    size_t records = 0;
    // Must stop where the copying loop below stops, at the first record that is not a dated entry,
    // or the reserved size is wrong.
    for (const DiaryEntry* node = diary.FirstEntry(); node && CDiaryData::IsDatedEntry(*node);
         node = node->m_pNext)
        ++records;
    content.entries.reserve(records);
    for (const DiaryEntry* node = diary.FirstEntry(); node && CDiaryData::IsDatedEntry(*node);
         node = node->m_pNext) {
        DatedText entry;
        entry.day = node->m_nDay;
        entry.month = node->m_nMonth;
        entry.year = node->m_nYear;
        Decode(node->m_strText.Str(), entry.text);
        content.entries.push_back(std::move(entry));
    }
    const CString record = diary.GetAlarmRecord();
    if (!record.IsEmpty()) {
        const AlarmRecord parsed = ParseAlarmRecord(record);
        DiaryAlarm alarm;
        alarm.day = parsed.day;
        alarm.month = parsed.month;
        alarm.year = parsed.year;
        alarm.hour = parsed.hour;
        alarm.minute = parsed.minute;
        // Only flag 1 means off. ContentToList writes back just 0 or 1, so any other flag returns
        // as 0.
        alarm.enabled = parsed.flag != 1;
        Decode(parsed.message.Str(), alarm.message);
        content.alarm = std::move(alarm);
    }
    const CString todo = diary.GetTodo();
    // An empty to-do text counts as none.
    if (!todo.IsEmpty()) {
        std::string text;
        Decode(todo.Str(), text);
        content.todo = std::move(text);
    }
}

// Stops at the first fault, so error names one problem; on success error keeps its old value.
bool CheckContent(const DiaryContent& content, std::string& error) {
    const auto fail = [&](const std::string& message) {
        error = message;
        return false;
    };
    std::set<std::tuple<short, short, short>> dates;
    for (const DatedText& entry : content.entries) {
        const std::string what =
            "the entry of " + FormatDateKey(entry.day, entry.month, entry.year);
        // The window shows only days of the calendar; a real day is also
        // never one of the list's own keys.
        if (!IsRealDay(entry.day, entry.month, entry.year))
            return fail(what + ": no such day in the calendar");
        // insert gives false in second when the date is already in the set, so the later of two
        // equal dates is the one reported.
        if (!dates.insert(std::make_tuple(entry.year, entry.month, entry.day)).second)
            return fail(what + ": the date comes twice");
        if (!Encode(entry.text, what, error))
            return false;
    }
    if (content.todo && !Encode(*content.todo, "the to-do list", error))
        return false;
    if (content.alarm) {
        const DiaryAlarm& alarm = *content.alarm;
        // The dialog could show no other minute, nor keep a longer message.
        if (!IsRealDay(alarm.day, alarm.month, alarm.year) || alarm.hour < 0 || alarm.hour > 23 ||
            alarm.minute < 0 || alarm.minute > 59)
            return fail("the alarm: no such date and time as " +
                        FormatDateKey(alarm.day, alarm.month, alarm.year) + " " +
                        TimeText(alarm.hour, alarm.minute));
        // The limit counts UTF-16 units, not the bytes of the stored text: "é" is two bytes in
        // UTF-8 but one unit.
        if (Utf16Length(alarm.message) > static_cast<size_t>(kMaxAlarmMessage))
            return fail("the alarm's message: longer than the " + std::to_string(kMaxAlarmMessage) +
                        " characters the alarm dialog holds");
        if (!Encode(alarm.message, "the alarm's message", error))
            return false;
    }
    return true;
}

bool ContentToList(const DiaryContent& content, CDiaryData& diary, std::string& error) {
    // Comes before the check, so even refused content costs the list its old records. A caller who
    // wants to keep them on failure must call CheckContent first, which touches no list.
    diary.ClearEntries();
    if (!CheckContent(content, error))
        return false;
    // By now every date is real and occurs once, and no text holds a NUL.
    for (const DatedText& entry : content.entries)
        diary.SetEntry(entry.day, entry.month, entry.year, CString(entry.text));
    if (content.todo)
        diary.SetTodo(CString(*content.todo));
    if (content.alarm) {
        const DiaryAlarm& alarm = *content.alarm;
        // The reverse of the flag test in ContentFromList: on is stored as 0, off as 1.
        diary.SetAlarmRecord(ComposeAlarmRecord(alarm.day, alarm.month, alarm.year, alarm.hour,
                                                alarm.minute, alarm.enabled ? 0 : 1,
                                                CString(alarm.message)));
    }
    return true;
}
