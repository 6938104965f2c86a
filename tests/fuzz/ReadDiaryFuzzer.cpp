// Feeds arbitrary bytes to the diary reader. Whatever the file says, the list
// keeps its invariants, every text is well-formed UTF-8, what was loaded
// saves and loads back unchanged, the damage check agrees with the reader,
// and every node is freed again by the list's own operations and the
// owner's destruction (the leak check runs after each input). The same bytes,
// read as one record's text, decode as a plain reference decoder says.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/CodePage.h"
#include "base/Utf8.h"
#include "data/diary/DiaryCheck.h"
#include "data/diary/DiaryData.h"
#include "tests/native/ListInvariants.h"

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

void AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Code page 1252 as Windows maps it: 0x80..0x9F from this table (the five
// bytes it leaves undefined become the C1 controls of the same value),
// every other byte its own code point.
char32_t From1252(unsigned char byte) {
    static const char32_t kHigh[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
}

// Well-formed UTF-8 copied; each maximal subpart of an ill-formed sequence
// (the longest start of a well-formed one, else one byte) becomes U+FFFD.
std::string SanitizedUtf8(const std::string& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        size_t length = 0;
        unsigned char low = 0x80; // the bounds of the second byte
        unsigned char high = 0xBF;
        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead == 0xE0)
            length = 3, low = 0xA0;
        else if (lead == 0xED)
            length = 3, high = 0x9F;
        else if (lead >= 0xE1 && lead <= 0xEF)
            length = 3;
        else if (lead == 0xF0)
            length = 4, low = 0x90;
        else if (lead == 0xF4)
            length = 4, high = 0x8F;
        else if (lead >= 0xF1 && lead <= 0xF3)
            length = 4;
        size_t end = i + 1;
        for (size_t k = 1; k < length && end < bytes.size(); ++k, ++end) {
            const auto byte = static_cast<unsigned char>(bytes[end]);
            if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF))
                break;
        }
        if (length != 0 && end - i == length)
            out.append(bytes, i, length);
        else
            AppendUtf8(0xFFFD, out);
        i = end;
    }
    return out;
}

// What one text field's bytes (as text mode hands them over) mean: NUL 01
// is 0x80, NUL 02 is 0x1A, NUL 03 as the field's first bytes marks UTF-8,
// and any other NUL ends the text; the bytes are code page 1252 unless
// marked.
std::string ReferenceText(const std::string& field) {
    std::string bytes;
    bool unicode = false;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\0') {
            bytes += field[i];
            continue;
        }
        const char next = i + 1 < field.size() ? field[i + 1] : '\0';
        if (next == '\x01')
            bytes += '\x80';
        else if (next == '\x02')
            bytes += '\x1A';
        else if (next == '\x03' && i == 0)
            unicode = true;
        else
            break;
        ++i;
    }
    if (unicode)
        return SanitizedUtf8(bytes);
    std::string text;
    for (const char byte : bytes)
        AppendUtf8(From1252(static_cast<unsigned char>(byte)), text);
    return text;
}

// The input, less the bytes that would end the field or the file or be
// translated (0x80, 0x1A, CR), read as the text of one record.
void RequireTextAsReference(CDiaryData& diary, const std::string& input, size_t chunkSize) {
    std::string field;
    for (const char byte : input) {
        if (byte != '\x80' && byte != '\x1A' && byte != '\r')
            field += byte;
    }
    const std::string file = "1\x80"
                             "5\x80"
                             "3\x80"
                             "2002\x80" +
                             field + "\x80";
    StringSource source(file);
    DiaryStream stream(source, chunkSize);
    Require(diary.ReadDiary(stream, CodePage1252()), "a one-record file did not load");
    Require(diary.GetEntry(5, 3, 2002).Str() == ReferenceText(field),
            "a text decoded otherwise than the reference decoder says");
    diary.ClearEntries();
}

void RequireSound(const CDiaryData& diary) {
    const std::string fault = ListFault(diary);
    Require(fault.empty(), fault.c_str());
    for (const DiaryEntry* node = diary.FirstEntry(); node; node = node->m_pNext)
        Require(utf8::IsValid(node->m_strText.Str()), "a text is not well-formed UTF-8");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CDiaryData diary;
    const CodePage1252 codePage;
    diary.ResetEntries();
    const std::string file(reinterpret_cast<const char*>(data), size);
    // Small chunks of a size that varies with the input put chunk edges
    // inside every kind of field.
    StringSource source(file);
    DiaryStream stream(source, 1 + size % 7);
    DiaryReader reader(stream, codePage);
    const bool complete = diary.ReadDiary(reader);
    Require(complete != reader.Stopped(), "the reader's result and its reader disagree");
    RequireSound(diary);
    // The damage check is stricter than the reader, never more lenient.
    const DiaryCheck check = CheckDiaryFile(file, codePage);
    Require(complete || !check.sound, "the check found a file sound that the reader cannot load");
    Require(check.offset <= size, "the damage lies beyond the file");

    if (complete) {
        std::string saved;
        diary.WriteDiary(saved, codePage);
        // A load over a loaded diary, as the Load command does.
        DiaryStream reread(saved);
        Require(diary.ReadDiary(reread, codePage), "a saved diary did not load");
        RequireSound(diary);
        std::string resaved;
        diary.WriteDiary(resaved, codePage);
        Require(resaved == saved, "a saved diary did not load back unchanged");
        Require(CheckDiaryFile(saved, codePage).sound, "the check found a saved diary damaged");
    }

    diary.ClearEntries();
    Require(g_entryHead.m_pNext && !g_entryHead.m_pNext->m_pNext, "clearing left nodes behind");

    RequireTextAsReference(diary, file, 1 + size % 7);
    return 0;
}
