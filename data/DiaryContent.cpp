#include "data/DiaryContent.h"

#include <cstdio>
#include <set>
#include <tuple>

#include "data/AlarmRecord.h"
#include "data/DiaryData.h"

namespace {

bool IsAlarmKey(const DiaryEntry* node) {
    return node->m_nDay == kAlarmKey && node->m_nMonth == kAlarmKey && node->m_nYear == kPseudoYear;
}

bool IsTodoKey(const DiaryEntry* node) {
    return node->m_nDay == kTodoKey && node->m_nMonth == kTodoKey && node->m_nYear == kPseudoYear;
}

bool Decode(const CodePage& codePage, const std::string& bytes, const std::string& what,
            std::string& utf8, std::string& error) {
    utf8.reserve(bytes.size() + bytes.size() / 8);
    if (codePage.ToUtf8(bytes, utf8))
        return true;
    error = what + ": a byte the code page does not define";
    return false;
}

bool Encode(const CodePage& codePage, const std::string& utf8, const std::string& what,
            std::string& bytes, std::string& error) {
    if (!codePage.FromUtf8(utf8, bytes)) {
        error = what + ": a character the code page cannot hold";
        return false;
    }
    // The file ends a text at its first NUL.
    if (bytes.find('\0') != std::string::npos) {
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
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - first < 6)
        number = number * 10 + (text[i++] - '0');
    if (i == first)
        return false;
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

bool ParseDateKey(const std::string& text, short& day, short& month, short& year) {
    size_t i = 0;
    return ParseKeyNumber(text, i, year) && i < text.size() && text[i++] == '-' &&
           ParseKeyNumber(text, i, month) && i < text.size() && text[i++] == '-' &&
           ParseKeyNumber(text, i, day) && i == text.size();
}

bool ContentFromList(const CodePage& codePage, DiaryContent& content, std::string& error) {
    content = DiaryContent();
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
            alarm.enabled = record.flag != 1;
            if (!Decode(codePage, record.message.Str(), "the alarm's message", alarm.message,
                        error))
                return false;
            content.alarm = std::move(alarm);
        } else if (IsTodoKey(node)) {
            std::string todo;
            if (!Decode(codePage, node->m_strText.Str(), "the to-do list", todo, error))
                return false;
            content.todo = std::move(todo);
        } else {
            DatedText entry;
            entry.day = node->m_nDay;
            entry.month = node->m_nMonth;
            entry.year = node->m_nYear;
            const std::string what =
                "the entry of " + FormatDateKey(entry.day, entry.month, entry.year);
            if (!Decode(codePage, node->m_strText.Str(), what, entry.text, error))
                return false;
            content.entries.push_back(std::move(entry));
        }
    }
    return true;
}

bool ContentToList(const DiaryContent& content, const CodePage& codePage, CDiaryData& diary,
                   std::string& error) {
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
        const bool pseudo =
            entry.year == kPseudoYear && ((entry.day == kAlarmKey && entry.month == kAlarmKey) ||
                                          (entry.day == kTodoKey && entry.month == kTodoKey));
        // The list keeps only keys between its head (0/0/0) and its end marker.
        if (pseudo || CompareKeys(entry.day, entry.month, entry.year, 0, 0, 0) <= 0 ||
            CompareKeys(entry.day, entry.month, entry.year, kEndMarkerKey, kEndMarkerKey,
                        kPseudoYear) >= 0)
            return fail(what + ": a date the diary cannot hold");
        if (!dates.insert(std::make_tuple(entry.year, entry.month, entry.day)).second)
            return fail(what + ": the date comes twice");
        std::string bytes;
        if (!Encode(codePage, entry.text, what, bytes, error))
            return fail(error);
        diary.SetEntry(entry.day, entry.month, entry.year, CString(std::move(bytes)));
    }
    if (content.todo) {
        std::string bytes;
        if (!Encode(codePage, *content.todo, "the to-do list", bytes, error))
            return fail(error);
        diary.SetEntry(kTodoKey, kTodoKey, kPseudoYear, CString(std::move(bytes)));
    }
    if (content.alarm) {
        const DiaryAlarm& alarm = *content.alarm;
        std::string bytes;
        if (!Encode(codePage, alarm.message, "the alarm's message", bytes, error))
            return fail(error);
        diary.SetEntry(kAlarmKey, kAlarmKey, kPseudoYear,
                       ComposeAlarmRecord(alarm.day, alarm.month, alarm.year, alarm.hour,
                                          alarm.minute, alarm.enabled ? 0 : 1,
                                          CString(std::move(bytes))));
    }
    return true;
}
