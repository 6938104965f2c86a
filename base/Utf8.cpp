#include "base/Utf8.h"

#include <cstdint>
#include <cstring>

namespace utf8 {

namespace {

bool IsContinuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return byte >= low && byte <= high;
}

// How many bytes from start on are ASCII, looked at 32 and then 8 bytes to a
// test: loading, saving and exporting check every text this way, and most
// texts are mainly or wholly ASCII. On a little-endian machine the lowest
// high bit of a word marks its first byte above 0x7F.
size_t AsciiLength(const char* const start, size_t size) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    const char* p = start;
    const char* const end = p + size;
    for (; end - p >= 32; p += 32) {
        std::uint64_t words[4];
        std::memcpy(words, p, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) & kHighBits)
            break;
    }
    for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        if (const std::uint64_t high = word & kHighBits)
            return static_cast<size_t>(p - start) + static_cast<size_t>(__builtin_ctzll(high)) / 8;
#else
        if (word & kHighBits)
            break;
#endif
    }
    while (p < end && static_cast<unsigned char>(*p) < 0x80)
        ++p;
    return static_cast<size_t>(p - start);
}

// Where the first ill-formed sequence from i on starts, or the text's size.
// ASCII runs and two-byte letters (most accented Latin) are passed here; the
// rest goes through Next.
size_t WellFormedLength(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    while (i < text.size()) {
        i += AsciiLength(text.data() + i, text.size() - i);
        if (i == text.size())
            break;
        if (byte(i) >= 0xC2 && byte(i) <= 0xDF && i + 1 < text.size() &&
            IsContinuation(byte(i + 1))) {
            i += 2;
            continue;
        }
        const size_t at = i;
        bool invalid = false;
        Next(text, i, &invalid);
        if (invalid)
            return at;
    }
    return i;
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
    return AsciiLength(text.data(), text.size()) == text.size();
}

bool IsValid(std::string_view text) {
    return WellFormedLength(text, 0) == text.size();
}

void AppendSanitized(std::string_view text, std::string& out) {
    // Well-formed runs go across whole; only an ill-formed sequence stops one.
    for (size_t i = 0; i < text.size();) {
        size_t end = WellFormedLength(text, i);
        out.append(text, i, end - i);
        if (end < text.size())
            Append(Next(text, end), out);
        i = end;
    }
}

} // namespace utf8
