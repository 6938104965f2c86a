/*
 * Converts text between code page 1252 and UTF-8, in both directions. Each direction copies a run
 * of ASCII in bulk, handles the one character that stopped the run, and starts again. Both append
 * to the output string without clearing it. Going to UTF-8 succeeds for any bytes, while coming
 * back fails on malformed UTF-8 or a character the code page lacks.
 */
#include "data/CodePage.h"

#include <cstdint>
#include <cstring>

namespace {

// 0x80..0x9F of code page 1252; the rest of the bytes are their own code point.
constexpr char16_t k1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The lead byte's high bits give the sequence length and each later byte carries six bits: 0x20AC
// becomes E2 82 AC.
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

// The code point of a well-formed UTF-8 sequence at text[i], advancing i;
// -1 (and one byte skipped) for anything else.
long NextCodePoint(std::string_view text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    size_t length;
    long value;
    long minimum;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return -1;
    }
    // Checked before the loop below, which would otherwise read past the end when the text stops
    // inside a sequence.
    if (i + length > text.size()) {
        ++i;
        return -1;
    }
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    // Refuses values written longer than needed, surrogates and anything past the last code point.
    // C0 80, for example, decodes to 0, below the minimum of 0x80 for two bytes.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++i;
        return -1;
    }
    i += length;
    return value;
}

// The length of the leading run of ASCII bytes, which both forms share:
// most text goes across in bulk.
size_t AsciiRun(std::string_view text) {
    size_t i = 0;
    // Eight bytes at a time while none has its high bit set.
    for (std::uint64_t word; i + 8 <= text.size(); i += 8) {
        std::memcpy(&word, text.data() + i, 8);
        // The mask tests the top bit of all eight bytes at once, so byte order does not matter.
        // The loop below then finds the exact end within the word, or finishes a tail shorter than
        // eight.
        if (word & 0x8080808080808080u)
            break;
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80)
        ++i;
    return i;
}

} // namespace

bool CodePage1252::ToUtf8(std::string_view bytes, std::string& utf8) const {
    for (size_t i = 0; i < bytes.size(); ++i) {
        const size_t run = AsciiRun(bytes.substr(i));
        utf8.append(bytes.substr(i, run));
        // After the run, i stands on a byte of 0x80 or above; the loop's own ++i steps over it
        // once it is converted.
        i += run;
        if (i == bytes.size())
            break;
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x80 && byte < 0xA0)
            AppendUtf8(k1252High[byte - 0x80], utf8);
        else
            AppendUtf8(byte, utf8);
    }
    return true;
}

bool CodePage1252::FromUtf8(std::string_view utf8, std::string& bytes) const {
    for (size_t i = 0; i < utf8.size();) {
        const size_t run = AsciiRun(utf8.substr(i));
        bytes.append(utf8.substr(i, run));
        i += run;
        if (i == utf8.size())
            break;
        const long c = NextCodePoint(utf8, i);
        // On failure, bytes keeps what was converted up to here, so a caller has to discard it.
        if (c < 0)
            return false;
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            bytes += static_cast<char>(c);
            continue;
        }
        int found = -1;
        // Searches the table backwards, from code point to byte: 0x2122 stands at index 25 and
        // gives 0x99. U+0080 is not in the table and is refused.
        for (int k = 0; k < 32; ++k) {
            if (k1252High[k] == c) {
                found = k;
                break;
            }
        }
        if (found < 0)
            return false;
        bytes += static_cast<char>(0x80 + found);
    }
    return true;
}
