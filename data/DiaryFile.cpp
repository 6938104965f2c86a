// The diary file format: a count, then day, month, year and text of every
// record, each field followed by the separator byte 0x80, in the bytes that
// the C runtime's text mode gives (LF stored as CR LF).
//
// A text is stored in the ANSI code page the caller names whenever that code
// page holds all of its characters, so a diary of such texts keeps the plain
// layout byte for byte. Some bytes cannot stand as they are, and NUL pairs,
// which no text holds otherwise, stand for them:
//     0x80 -> 0x00 0x01        the separator
//     0x1A -> 0x00 0x02        it ends a text-mode file
//     0x00 0x03 at the start of a text: the rest of the text is UTF-8 (with
//               0x80 and 0x1A still stored as the pairs above); used for a
//               text with a character the code page lacks
// A reader that ends a text at its first NUL loses only the rest of that
// text (all of a UTF-8 text), and the file's structure holds for it.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "base/CodePage.h"
#include "data/DiaryData.h"
#include "base/Utf8.h"

namespace {

constexpr int kSeparator = 0x80;
constexpr char kEscape = '\0';
constexpr char kEscapedSeparator = '\x01';
constexpr char kEscapedCtrlZ = '\x02';
constexpr char kUtf8Marker = '\x03';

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

// Appends the UTF-8 form of code-page bytes. Bytes the code page does not
// define become U+FFFD each; a character of one or two bytes (the double-byte
// code pages' lead and trail) is kept.
void AppendFromCodePage(std::string_view bytes, const CodePage& codePage, std::string& out) {
    const size_t start = out.size();
    if (codePage.ToUtf8(bytes, out))
        return;
    out.resize(start);
    for (size_t i = 0; i < bytes.size();) {
        size_t taken = 0;
        for (size_t length = 1; length <= 2 && i + length <= bytes.size(); ++length) {
            const size_t before = out.size();
            if (codePage.ToUtf8(bytes.substr(i, length), out)) {
                taken = length;
                break;
            }
            out.resize(before);
        }
        if (taken == 0) {
            utf8::Append(utf8::kReplacement, out);
            taken = 1;
        }
        i += taken;
    }
}

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// atoi's rules, with a value beyond int saturating instead of overflowing.
int ParseNumber(const std::string& field) {
    size_t i = 0;
    while (i < field.size() && IsSpace(field[i]))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-'))
        negative = field[i++] == '-';
    long long value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        value = value * 10 + (field[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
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
    int count = 0;
    for (const DiaryEntry* node = g_entryHead.m_pNext; node && node->m_pNext; node = node->m_pNext)
        ++count;
    // Records gather in one chunk, which goes out whenever it is full; a
    // record is never split, so the chunk grows by at most one record.
    std::string chunk;
    if (chunkSize != SIZE_MAX)
        chunk.reserve(chunkSize + 8192);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", count);
    chunk += buffer;
    chunk += static_cast<char>(kSeparator);
    for (const DiaryEntry* node = g_entryHead.m_pNext; node && node->m_pNext;
         node = node->m_pNext) {
        WriteNumber(node->m_nDay, chunk);
        chunk += static_cast<char>(kSeparator);
        WriteNumber(node->m_nMonth, chunk);
        chunk += static_cast<char>(kSeparator);
        WriteNumber(node->m_nYear, chunk);
        chunk += static_cast<char>(kSeparator);
        AppendText(node->m_strText, codePage, chunk);
        chunk += static_cast<char>(kSeparator);
        if (chunk.size() >= chunkSize) {
            if (!sink.Write(chunk))
                return false;
            chunk.clear();
        }
    }
    return chunk.empty() || sink.Write(chunk);
}

int CDiaryData::ReadChar(DiaryStream& stream) {
    if (stream.m_stopped)
        return EOF;
    if (stream.m_eof) {
        stream.m_stopped = true;
        return EOF;
    }
    return stream.Get();
}

int CDiaryData::ReadNumber(DiaryStream& stream) {
    std::string field;
    for (;;) {
        stream.TakeRun(field);
        const int c = ReadChar(stream);
        if (stream.Stopped() || (c & 0xFF) == kSeparator)
            break;
        field += static_cast<char>(c);
    }
    return ParseNumber(field);
}

CString CDiaryData::ReadText(DiaryStream& stream, const CodePage& codePage) {
    std::string text;
    bool ended = false; // a NUL that starts no escape pair ends the text
    bool escape = false;
    bool unicode = false; // the text began with the UTF-8 marker
    for (;;) {
        if (!ended && !escape)
            stream.TakeRun(text);
        const int c = ReadChar(stream);
        if (stream.Stopped() || (c & 0xFF) == kSeparator)
            break;
        if (ended)
            continue;
        const char byte = static_cast<char>(c);
        if (escape) {
            escape = false;
            if (byte == kEscapedSeparator) {
                text += '\x80';
                continue;
            }
            if (byte == kEscapedCtrlZ) {
                text += '\x1A';
                continue;
            }
            if (byte == kUtf8Marker && text.empty() && !unicode) {
                unicode = true;
                continue;
            }
            ended = true;
            continue;
        }
        if (byte == kEscape)
            escape = true;
        else
            text += byte;
    }
    if (utf8::IsAscii(text))
        return CString(std::move(text));
    std::string converted;
    converted.reserve(text.size() + text.size() / 2);
    if (!unicode)
        AppendFromCodePage(text, codePage, converted);
    else if (utf8::IsValid(text))
        return CString(std::move(text));
    else
        utf8::AppendSanitized(text, converted);
    return CString(std::move(converted));
}

bool CDiaryData::ReadDiary(DiaryStream& stream, const CodePage& codePage) {
    // The records go aside first: a file that ends early leaves the list as
    // it was, so no half-read diary can be shown or saved over the file.
    struct Record {
        short day, month, year;
        CString text;
    };
    std::vector<Record> records;
    const int count = ReadNumber(stream);
    if (stream.Stopped())
        return false;
    for (int i = 0; i < count; ++i) {
        const int day = ReadNumber(stream);
        const int month = ReadNumber(stream);
        const int year = ReadNumber(stream);
        CString text = ReadText(stream, codePage);
        if (stream.Stopped())
            return false;
        records.push_back({NarrowKey(day), NarrowKey(month), NarrowKey(year), std::move(text)});
    }
    // A protected file's damage may lie past the last record.
    if (!stream.SourceWhole()) {
        stream.m_stopped = true;
        return false;
    }
    ClearEntries();
    // Keys outside the list's range come only from damaged files and are
    // skipped by SetEntry.
    for (Record& r : records)
        SetEntry(r.day, r.month, r.year, std::move(r.text));
    return true;
}
