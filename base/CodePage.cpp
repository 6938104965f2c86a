#include "base/CodePage.h"

#include <cstdint>
#include <cstring>

#include "base/Utf8.h"

namespace {

// 0x80..0x9F of code page 1252; the rest of the bytes are their own code point.
constexpr char16_t k1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The length of the leading run of ASCII bytes, which both forms share:
// most text goes across in bulk.
size_t AsciiRun(std::string_view text) {
    size_t i = 0;
    // Eight bytes at a time while none has its high bit set.
    for (std::uint64_t word; i + 8 <= text.size(); i += 8) {
        std::memcpy(&word, text.data() + i, 8);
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
        i += run;
        if (i == bytes.size())
            break;
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x80 && byte < 0xA0)
            utf8::Append(k1252High[byte - 0x80], utf8);
        else
            utf8::Append(byte, utf8);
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
        bool invalid = false;
        const char32_t c = utf8::Next(utf8, i, &invalid);
        if (invalid)
            return false;
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            bytes += static_cast<char>(c);
            continue;
        }
        int found = -1;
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
