/*
 * Converts one code point at a time through utf8::Next and utf8::Append, with the surrogate
 * arithmetic done here: a code point from 0x10000 up takes two units, any other one.
 */
#include "base/Utf16.h"

#include "base/Utf8.h"

namespace {

bool IsHigh(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLow(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

namespace utf16 {

std::u16string FromUtf8(std::string_view utf8) {
    std::u16string units;
    // Enough for any input: no sequence yields more units than it has bytes.
    units.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const char32_t c = utf8::Next(utf8, i);
        if (c < 0x10000) {
            units += static_cast<char16_t>(c);
        } else {
            // U+1F600 less 0x10000 is 0xF600: its top ten bits, 0x3D, give 0xD83D and its low ten,
            // 0x200, give 0xDE00.
            units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return units;
}

std::string ToUtf8(std::u16string_view units) {
    std::string utf8;
    utf8.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (IsHigh(unit) && i + 1 < units.size() && IsLow(units[i + 1])) {
            utf8::Append(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                             (static_cast<char32_t>(units[i + 1]) - 0xDC00),
                         utf8);
            ++i;
        } else {
            // A lone half is a surrogate code point, which Append replaces.
            utf8::Append(unit, utf8);
        }
    }
    return utf8;
}

size_t CutLength(std::u16string_view units, size_t maxUnits) {
    if (units.size() <= maxUnits)
        return units.size();
    // units[maxUnits] exists, as the text is longer than maxUnits here. With maxUnits 1, a leading
    // pair gives 0.
    if (maxUnits > 0 && IsHigh(units[maxUnits - 1]) && IsLow(units[maxUnits]))
        return maxUnits - 1;
    return maxUnits;
}

} // namespace utf16
