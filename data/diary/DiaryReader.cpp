/*
 * Turns the translated bytes of a DiaryStream into number and text fields, the shared base being
 * Char, which also tracks the file's end. Number and Text alternate TakeRun, which takes plain
 * bytes in bulk, with Char, which takes the byte the run stopped at, until a separator or a stop.
 * Fields carry no type, so the caller has to ask for them in the file's order and check Stopped
 * before using a result.
 */
#include "data/diary/DiaryReader.h"

#include <climits>
#include <cstdio>
#include <string>
#include <utility>

#include "base/Utf8.h"
#include "data/diary/DiaryFormat.h"

namespace {

using namespace diary_format;

// Appends the UTF-8 form of code-page bytes. Bytes the code page does not
// define become U+FFFD each; a character of one or two bytes (the double-byte
// code pages' lead and trail) is kept.
void AppendFromCodePage(std::string_view bytes, const CodePage& codePage, std::string& out) {
    const size_t start = out.size();
    if (codePage.ToUtf8(bytes, out))
        return;
    // Drops whatever the failed conversion appended, then retries piecewise so that one bad byte
    // does not cost the whole text.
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
        // Only one byte is given up, so the byte after it gets its own try as a character or a
        // lead.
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
        // The cap is one above INT_MAX so that -2147483648 stays exact; a positive 2147483648 is
        // lowered to 2147483647 below.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

} // namespace

int DiaryReader::Char() {
    if (m_stopped)
        return EOF;
    // The end takes two calls: the first EOF only sets m_eof, the next sets m_stopped, which ends
    // the loops in Number and Text.
    if (m_eof) {
        m_stopped = true;
        return EOF;
    }
    const int c = m_stream.Get();
    if (c < 0)
        m_eof = true;
    return c < 0 ? EOF : c;
}

int DiaryReader::Number() {
    std::string field;
    for (;;) {
        m_stream.TakeRun(field);
        const int c = Char();
        if (m_stopped || (c & 0xFF) == kSeparator)
            break;
        field += static_cast<char>(c);
    }
    return ParseNumber(field);
}

CString DiaryReader::Text() {
    std::string text;
    bool ended = false; // a NUL that starts no escape pair ends the text
    bool escape = false;
    bool unicode = false; // the text began with the UTF-8 marker
    for (;;) {
        // After a NUL the next byte must come alone through Char, since it decides the pair: 0x00
        // 0x01 gives 0x80.
        if (!ended && !escape)
            m_stream.TakeRun(text);
        const int c = Char();
        if (m_stopped || (c & 0xFF) == kSeparator)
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
            // Reading goes on to the separator, discarding bytes, so that the next field starts in
            // the right place.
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
        AppendFromCodePage(text, m_codePage, converted);
    else if (utf8::IsValid(text))
        return CString(std::move(text));
    else
        utf8::AppendSanitized(text, converted);
    return CString(std::move(converted));
}
