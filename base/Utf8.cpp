#include "base/Utf8.h"

#include <cstdint>
#include <cstring>

namespace utf8 {

namespace {

bool IsContinuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return byte >= low && byte <= high;
}

} // namespace

char32_t Next(std::string_view text, size_t& i, bool* invalid) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i++);
    if (lead < 0x80)
        return lead;
    // The well-formed sequences (Unicode's table 3-7): the lead byte fixes
    // the length and the range of the second byte.
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        else if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // nothing beyond U+10FFFF
    }
    for (size_t k = 1; k < length; ++k) {
        if (i >= text.size() ||
            !IsContinuation(byte(i), k == 1 ? low : 0x80, k == 1 ? high : 0xBF)) {
            length = 0; // the bytes taken so far are one maximal subpart
            break;
        }
        value = (value << 6) | (byte(i++) & 0x3F);
    }
    if (length == 0) {
        if (invalid)
            *invalid = true;
        return kReplacement;
    }
    return value;
}

void Append(char32_t c, std::string& out) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        c = kReplacement;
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

bool IsAscii(std::string_view text) {
    // 32 bytes to a test: loading and saving check every text this way.
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    const char* p = text.data();
    const char* const end = p + text.size();
    for (; end - p >= 32; p += 32) {
        std::uint64_t words[4];
        std::memcpy(words, p, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) & kHighBits)
            return false;
    }
    for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (word & kHighBits)
            return false;
    }
    for (; p < end; ++p) {
        if (static_cast<unsigned char>(*p) >= 0x80)
            return false;
    }
    return true;
}

bool IsValid(std::string_view text) {
    bool invalid = false;
    for (size_t i = 0; i < text.size() && !invalid;)
        Next(text, i, &invalid);
    return !invalid;
}

void AppendSanitized(std::string_view text, std::string& out) {
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        bool invalid = false;
        const char32_t c = Next(text, i, &invalid);
        if (invalid)
            Append(c, out);
        else
            out.append(text, start, i - start);
    }
}

} // namespace utf8
