// The diary file format: a count, then day, month, year and text of every
// record, each field followed by the separator byte 0x80, in the bytes that
// the C runtime's text mode gives (LF stored as CR LF). The list's writer,
// and its reader over the field routines of DiaryReader.
//
// A text is stored in the ANSI code page the caller names whenever that code
// page holds all of its characters, so a diary of such texts keeps the plain
// layout byte for byte; the others are stored as UTF-8 behind a marker
// (DiaryFormat.h).
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "base/CodePage.h"
#include "base/Utf8.h"
#include "data/diary/DiaryData.h"
#include "data/diary/DiaryFormat.h"
#include "data/diary/DiaryReader.h"

namespace {

using namespace diary_format;

// Appends the bytes up to the first NUL (where fputs stops), with line
// breaks and the two bytes that cannot stand escaped. The runs between them
// are found with strcspn, which also stops at the NUL, and copied in bulk.
void AppendEscaped(const char* bytes, std::string& out) {
    for (;;) {
        const size_t run = std::strcspn(bytes, "\n\x80\x1A");
        out.append(bytes, run);
        bytes += run;
        switch (*bytes++) {
        case '\0':
            return;
        case '\n':
            out += "\r\n";
            break;
        case '\x80':
            out += kEscape;
            out += kEscapedSeparator;
            break;
        default: // 0x1A
            out += kEscape;
            out += kEscapedCtrlZ;
        }
    }
}

void AppendText(const CString& text, const CodePage& codePage, std::string& out) {
    // ASCII reads the same in every code page and in UTF-8.
    if (utf8::IsAscii(text.Str())) {
        AppendEscaped(text.GetString(), out);
        return;
    }
    const std::string_view unicode(text.GetString()); // up to its first NUL
    std::string bytes;
    if (codePage.FromUtf8(unicode, bytes)) {
        AppendEscaped(bytes.c_str(), out);
        return;
    }
    out += kEscape;
    out += kUtf8Marker;
    if (utf8::IsValid(unicode)) {
        AppendEscaped(text.GetString(), out);
        return;
    }
    bytes.clear();
    utf8::AppendSanitized(unicode, bytes);
    AppendEscaped(bytes.c_str(), out);
}

// Keys are 16-bit. A damaged file's value beyond that range saturates
// rather than wrapping round into a plausible date: 32768 and above become
// 32767, -32769 and below become -32768 (65537 stays far off, not day 1).
// A year saturated either way orders outside the list's range, so SetEntry
// skips the record; a saturated day or month of a sound year is kept.
short NarrowKey(int value) {
    if (value < SHRT_MIN)
        return SHRT_MIN;
    if (value > SHRT_MAX)
        return SHRT_MAX;
    return static_cast<short>(value);
}

} // namespace

void CDiaryData::WriteNumber(short value, std::string& out) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value));
    out += buffer;
}

void CDiaryData::WriteDiary(std::string& out, const CodePage& codePage) const {
    StringSink sink(out);
    WriteDiary(sink, codePage, SIZE_MAX);
}

bool CDiaryData::WriteDiary(ByteSink& sink, const CodePage& codePage, size_t chunkSize) const {
    return WriteDiary(sink, codePage, {}, chunkSize);
}

bool CDiaryData::WriteDiary(ByteSink& sink, const CodePage& codePage,
                            const std::vector<UnstoredText>& unstored, size_t chunkSize) const {
    // Only the texts storing would keep, in key order, to merge into the walk.
    std::vector<const UnstoredText*> texts;
    for (const UnstoredText& text : unstored) {
        if (CompareKeys(text.day, text.month, text.year, g_entryHead.m_nDay, g_entryHead.m_nMonth,
                        g_entryHead.m_nYear) > 0 &&
            CompareKeys(text.day, text.month, text.year, kEndMarkerKey, kEndMarkerKey,
                        kPseudoYear) < 0)
            texts.push_back(&text);
    }
    std::sort(texts.begin(), texts.end(), [](const UnstoredText* a, const UnstoredText* b) {
        return CompareKeys(a->day, a->month, a->year, b->day, b->month, b->year) < 0;
    });

    int count = 0;
    for (const DiaryEntry* node = g_entryHead.m_pNext; node && node->m_pNext; node = node->m_pNext)
        ++count;
    for (const UnstoredText* text : texts) {
        const DiaryEntry* const node = Find(text->day, text->month, text->year);
        const bool stored = node->m_nDay == text->day && node->m_nMonth == text->month &&
                            node->m_nYear == text->year && node->m_pNext;
        if (stored && text->text.IsEmpty())
            --count;
        else if (!stored && !text->text.IsEmpty())
            ++count;
    }
    // Records gather in one chunk, which goes out whenever it is full; a
    // record is never split, so the chunk grows by at most one record.
    std::string chunk;
    if (chunkSize != SIZE_MAX)
        chunk.reserve(chunkSize + 8192);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", count);
    chunk += buffer;
    chunk += static_cast<char>(kSeparator);
    const auto record = [&](short day, short month, short year, const CString& text) {
        WriteNumber(day, chunk);
        chunk += static_cast<char>(kSeparator);
        WriteNumber(month, chunk);
        chunk += static_cast<char>(kSeparator);
        WriteNumber(year, chunk);
        chunk += static_cast<char>(kSeparator);
        AppendText(text, codePage, chunk);
        chunk += static_cast<char>(kSeparator);
        if (chunk.size() < chunkSize)
            return true;
        if (!sink.Write(chunk))
            return false;
        chunk.clear();
        return true;
    };
    size_t next = 0;
    // An unstored text before the node's key is a new record; one at its key
    // replaces it, and an empty one removes it.
    for (const DiaryEntry* node = g_entryHead.m_pNext; node && node->m_pNext;
         node = node->m_pNext) {
        bool replaced = false;
        for (; next < texts.size(); ++next) {
            const UnstoredText& text = *texts[next];
            const int order = CompareKeys(text.day, text.month, text.year, node->m_nDay,
                                          node->m_nMonth, node->m_nYear);
            if (order > 0)
                break;
            replaced = order == 0;
            if (!text.text.IsEmpty() && !record(text.day, text.month, text.year, text.text))
                return false;
        }
        if (!replaced && !record(node->m_nDay, node->m_nMonth, node->m_nYear, node->m_strText))
            return false;
    }
    for (; next < texts.size(); ++next) {
        const UnstoredText& text = *texts[next];
        if (!text.text.IsEmpty() && !record(text.day, text.month, text.year, text.text))
            return false;
    }
    return chunk.empty() || sink.Write(chunk);
}

int CDiaryData::ReadChar(DiaryReader& reader) {
    return reader.Char();
}

int CDiaryData::ReadNumber(DiaryReader& reader) {
    return reader.Number();
}

CString CDiaryData::ReadText(DiaryReader& reader) {
    return reader.Text();
}

bool CDiaryData::ReadDiary(DiaryStream& stream, const CodePage& codePage) {
    DiaryReader reader(stream, codePage);
    return ReadDiary(reader);
}

bool CDiaryData::ReadDiary(DiaryReader& reader) {
    // The records go aside first: a file that ends early leaves the list as
    // it was, so no half-read diary can be shown or saved over the file.
    struct Record {
        short day, month, year;
        CString text;
    };
    std::vector<Record> records;
    const int count = ReadNumber(reader);
    if (reader.Stopped())
        return false;
    for (int i = 0; i < count; ++i) {
        const int day = ReadNumber(reader);
        const int month = ReadNumber(reader);
        const int year = ReadNumber(reader);
        CString text = ReadText(reader);
        if (reader.Stopped())
            return false;
        records.push_back({NarrowKey(day), NarrowKey(month), NarrowKey(year), std::move(text)});
    }
    // A protected file's damage may lie past the last record.
    if (!reader.SourceWhole())
        return false;
    ClearEntries();
    // Keys outside the list's range come only from damaged files and are
    // skipped by SetEntry.
    for (Record& r : records)
        SetEntry(r.day, r.month, r.year, std::move(r.text));
    return true;
}
