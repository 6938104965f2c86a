/*
 * Converts between the diary's linked list and DiaryContent, which holds the dated texts, an
 * optional to-do list and an optional alarm. ContentFromList walks the global list and sorts each
 * node by its key into one of the three. ContentToList checks each piece and stores it in the
 * given diary under the same keys. FormatDateKey and ParseDateKey write and read a key as text.
 */
#include "data/DiaryContent.h"

#include <cstdio>
#include <set>
#include <tuple>

#include "data/AlarmRecord.h"
#include "data/DiaryData.h"
#include "base/Utf8.h"

namespace {

bool IsAlarmKey(const DiaryEntry* node) {
    return node->m_nDay == kAlarmKey && node->m_nMonth == kAlarmKey && node->m_nYear == kPseudoYear;
}

bool IsTodoKey(const DiaryEntry* node) {
    return node->m_nDay == kTodoKey && node->m_nMonth == kTodoKey && node->m_nYear == kPseudoYear;
}

// The list's texts are UTF-8 already; anything ill-formed (from outside the
// program) goes out as U+FFFD.
void Decode(const std::string& text, std::string& utf8) {
    // The size is only a first guess: U+FFFD takes three bytes, so a repaired text can grow.
    utf8.reserve(text.size());
    utf8::AppendSanitized(text, utf8);
}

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
    // Six digits at most keep the number far from overflowing. A seventh stays unread, and
    // ParseDateKey then fails on it because it expects a dash or the end.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - first < 6)
        number = number * 10 + (text[i++] - '0');
    if (i == first)
        return false;
    // The sign is applied before the range test, so that -32768 passes while 32768 does not.
    if (negative)
        number = -number;
    if (number < -32768 || number > 32767)
        return false;
    value = static_cast<short>(number);
    return true;
}

} // namespace

std::string FormatDateKey(short day, short month, short year) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    return buffer;
}

// Each step moves i on for the next, so the order is fixed. Signs are read too: "2024--2-03" gives
// month -2, as FormatDateKey writes it. On false some of the outputs may already be set.
bool ParseDateKey(const std::string& text, short& day, short& month, short& year) {
    size_t i = 0;
    return ParseKeyNumber(text, i, year) && i < text.size() && text[i++] == '-' &&
           ParseKeyNumber(text, i, month) && i < text.size() && text[i++] == '-' &&
           ParseKeyNumber(text, i, day) && i == text.size();
}

void ContentFromList(DiaryContent& content) {
    content = DiaryContent();
    // One block for the entries: a growing vector leaves its old blocks among
    // the texts, and a big diary's export then finds no room for its output.
    size_t records = 0;
    // Stops at the node without a successor, the end marker, which is no record. The count
    // includes the alarm and to-do records, so it may reserve slightly too much.
    for (const DiaryEntry* node = g_entryHead.m_pNext; node && node->m_pNext; node = node->m_pNext)
        ++records;
    content.entries.reserve(records);
    for (const DiaryEntry* node = g_entryHead.m_pNext; node && node->m_pNext;
         node = node->m_pNext) {
        if (IsAlarmKey(node)) {
            const AlarmRecord record = ParseAlarmRecord(node->m_strText);
            DiaryAlarm alarm;
            alarm.day = record.day;
            alarm.month = record.month;
            alarm.year = record.year;
            alarm.hour = record.hour;
            alarm.minute = record.minute;
            // Only 1 means switched off; any other flag counts as on. ContentToList writes 0 and 1
            // to match.
            alarm.enabled = record.flag != 1;
            Decode(record.message.Str(), alarm.message);
            content.alarm = std::move(alarm);
        } else if (IsTodoKey(node)) {
            std::string todo;
            Decode(node->m_strText.Str(), todo);
            content.todo = std::move(todo);
        } else {
            DatedText entry;
            entry.day = node->m_nDay;
            entry.month = node->m_nMonth;
            entry.year = node->m_nYear;
            Decode(node->m_strText.Str(), entry.text);
            content.entries.push_back(std::move(entry));
        }
    }
}

// The diary's former entries are gone whatever the outcome: on failure the list is left empty and
// error says which piece was refused.
bool ContentToList(const DiaryContent& content, CDiaryData& diary, std::string& error) {
    diary.ClearEntries();
    const auto fail = [&](const std::string& message) {
        diary.ClearEntries();
        error = message;
        return false;
    };
    std::set<std::tuple<short, short, short>> dates;
    for (const DatedText& entry : content.entries) {
        const std::string what =
            "the entry of " + FormatDateKey(entry.day, entry.month, entry.year);
        // Under these two keys a dated text would be read back as the alarm or the to-do list.
        const bool pseudo =
            entry.year == kPseudoYear && ((entry.day == kAlarmKey && entry.month == kAlarmKey) ||
                                          (entry.day == kTodoKey && entry.month == kTodoKey));
        // The list keeps only keys between its head (0/0/0) and its end marker.
        if (pseudo || CompareKeys(entry.day, entry.month, entry.year, 0, 0, 0) <= 0 ||
            CompareKeys(entry.day, entry.month, entry.year, kEndMarkerKey, kEndMarkerKey,
                        kPseudoYear) >= 0)
            return fail(what + ": a date the diary cannot hold");
        // The second member is false when the date was there already. That is refused, as there is
        // no telling which text should stand.
        if (!dates.insert(std::make_tuple(entry.year, entry.month, entry.day)).second)
            return fail(what + ": the date comes twice");
        if (!Encode(entry.text, what, error))
            return fail(error);
        diary.SetEntry(entry.day, entry.month, entry.year, CString(entry.text));
    }
    // Comes after the entries; since their check refuses the to-do and alarm keys, nothing stored
    // above can clash with these two records.
    if (content.todo) {
        if (!Encode(*content.todo, "the to-do list", error))
            return fail(error);
        diary.SetEntry(kTodoKey, kTodoKey, kPseudoYear, CString(*content.todo));
    }
    if (content.alarm) {
        const DiaryAlarm& alarm = *content.alarm;
        if (!Encode(alarm.message, "the alarm's message", error))
            return fail(error);
        diary.SetEntry(kAlarmKey, kAlarmKey, kPseudoYear,
                       ComposeAlarmRecord(alarm.day, alarm.month, alarm.year, alarm.hour,
                                          alarm.minute, alarm.enabled ? 0 : 1,
                                          CString(alarm.message)));
    }
    return true;
}
