#include "data/reading/TextClasses.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace reading {

namespace {

using C = TextClass;

struct Range {
    char32_t first;
    char32_t last;
    TextClass kind;
};

// Every range that is not a letter, beyond ASCII, in order. Emoji and the
// other pictographs are separators: they end a word and are never one.
constexpr Range kRanges[] = {
    {0x0080, 0x00A9, C::Separator}, // controls, no-break space, Latin-1 signs
    {0x00AB, 0x00AC, C::Separator},
    {0x00AD, 0x00AD, C::Joiner}, // soft hyphen
    {0x00AE, 0x00B1, C::Separator},
    {0x00B4, 0x00B4, C::Separator},
    {0x00B6, 0x00B6, C::Separator},
    {0x00B7, 0x00B7, C::Joiner}, // middle dot, as in Catalan "col·lecció"
    {0x00B8, 0x00B8, C::Separator},
    {0x00BB, 0x00BF, C::Separator},
    {0x00D7, 0x00D7, C::Separator},
    {0x00F7, 0x00F7, C::Separator},
    {0x02C2, 0x02C5, C::Separator},
    {0x02D2, 0x02DF, C::Separator},
    {0x02E5, 0x02EB, C::Separator},
    {0x02ED, 0x02ED, C::Separator},
    {0x02EF, 0x02FF, C::Separator},
    {0x0300, 0x036F, C::Mark}, // combining diacritics
    {0x037E, 0x037E, C::Separator},
    {0x0384, 0x0385, C::Separator},
    {0x0387, 0x0387, C::Separator},
    {0x0483, 0x0489, C::Mark},
    {0x055A, 0x055F, C::Separator},
    {0x0589, 0x0589, C::Separator},
    {0x058A, 0x058A, C::Joiner}, // Armenian hyphen
    {0x058D, 0x058F, C::Separator},
    {0x0591, 0x05BD, C::Mark},   // Hebrew points
    {0x05BE, 0x05BE, C::Joiner}, // maqaf
    {0x05BF, 0x05BF, C::Mark},
    {0x05C0, 0x05C0, C::Separator},
    {0x05C1, 0x05C2, C::Mark},
    {0x05C3, 0x05C3, C::Separator},
    {0x05C4, 0x05C5, C::Mark},
    {0x05C6, 0x05C6, C::Separator},
    {0x05C7, 0x05C7, C::Mark},
    {0x05F3, 0x05F4, C::Joiner}, // geresh, gershayim
    {0x0600, 0x0605, C::Mark},
    {0x0606, 0x060F, C::Separator}, // Arabic comma and signs
    {0x0610, 0x061A, C::Mark},
    {0x061B, 0x061F, C::Separator},
    {0x064B, 0x065F, C::Mark}, // Arabic vowel signs (harakat)
    {0x066A, 0x066A, C::Separator},
    {0x066B, 0x066C, C::NumberJoiner}, // Arabic decimal and thousands separators
    {0x066D, 0x066D, C::Separator},
    {0x0670, 0x0670, C::Mark},
    {0x06D4, 0x06D4, C::Separator},
    {0x06D6, 0x06DC, C::Mark},
    {0x06DD, 0x06DE, C::Separator},
    {0x06DF, 0x06E4, C::Mark},
    {0x06E7, 0x06E8, C::Mark},
    {0x06E9, 0x06E9, C::Separator},
    {0x06EA, 0x06ED, C::Mark},
    {0x0964, 0x0965, C::Separator}, // danda
    {0x0970, 0x0970, C::Separator},
    {0x0E3F, 0x0E3F, C::Separator}, // baht
    {0x0E4F, 0x0E4F, C::Separator},
    {0x0E5A, 0x0E5B, C::Separator},
    {0x0F04, 0x0F12, C::Separator},
    {0x0F14, 0x0F14, C::Separator},
    {0x0F3A, 0x0F3D, C::Separator},
    {0x104A, 0x104F, C::Separator},
    {0x10FB, 0x10FB, C::Separator},
    {0x1360, 0x1368, C::Separator},
    {0x166D, 0x166E, C::Separator},
    {0x1680, 0x1680, C::Separator},
    {0x169B, 0x169C, C::Separator},
    {0x16EB, 0x16ED, C::Separator},
    {0x17D4, 0x17D6, C::Separator},
    {0x17D8, 0x17DB, C::Separator},
    {0x1800, 0x180A, C::Separator},
    {0x180B, 0x180F, C::Mark},
    {0x1AB0, 0x1AFF, C::Mark},
    {0x1DC0, 0x1DFF, C::Mark},
    {0x1FBD, 0x1FBD, C::Separator},
    {0x1FBF, 0x1FC1, C::Separator},
    {0x1FCD, 0x1FCF, C::Separator},
    {0x1FDD, 0x1FDF, C::Separator},
    {0x1FED, 0x1FEF, C::Separator},
    {0x1FFD, 0x1FFE, C::Separator},
    {0x2000, 0x200B, C::Separator}, // spaces, the zero-width space
    {0x200C, 0x200D, C::Joiner},    // zero-width non-joiner and joiner
    {0x200E, 0x200F, C::Mark},      // direction marks
    {0x2010, 0x2011, C::Joiner},    // hyphens
    {0x2012, 0x2018, C::Separator}, // dashes, quotes
    {0x2019, 0x2019, C::Joiner},    // the typographic apostrophe
    {0x201A, 0x2026, C::Separator},
    {0x2027, 0x2027, C::Joiner}, // hyphenation point
    {0x2028, 0x2029, C::Separator},
    {0x202A, 0x202E, C::Mark},
    {0x202F, 0x205F, C::Separator},
    {0x2060, 0x2060, C::Joiner}, // word joiner
    {0x2061, 0x206F, C::Mark},
    {0x20A0, 0x20CF, C::Separator}, // currency signs
    {0x20D0, 0x20FF, C::Mark},      // combining marks for symbols, the keycap
    {0x2100, 0x214F, C::Separator}, // letterlike symbols
    {0x2190, 0x2BFF, C::Separator}, // arrows, maths, shapes, dingbats, the older emoji
    {0x2CE5, 0x2CEA, C::Separator},
    {0x2CEF, 0x2CF1, C::Mark},
    {0x2CF9, 0x2CFC, C::Separator},
    {0x2CFE, 0x2CFF, C::Separator},
    {0x2DE0, 0x2DFF, C::Mark},
    {0x2E00, 0x2E7F, C::Separator},
    {0x2E80, 0x2FDF, C::Ideograph}, // CJK and Kangxi radicals
    {0x2FF0, 0x2FFF, C::Separator},
    {0x3000, 0x3004, C::Separator}, // ideographic space and punctuation
    {0x3005, 0x3007, C::Ideograph}, // iteration mark, closing mark, ideographic zero
    {0x3008, 0x3020, C::Separator}, // brackets
    {0x3021, 0x3029, C::Ideograph}, // Hangzhou numerals
    {0x302A, 0x302F, C::Mark},
    {0x3030, 0x3030, C::Separator},
    {0x3031, 0x3035, C::Ideograph}, // kana repeat marks
    {0x3036, 0x3037, C::Separator},
    {0x3038, 0x303C, C::Ideograph},
    {0x303D, 0x303F, C::Separator},
    {0x3041, 0x3096, C::Ideograph}, // hiragana
    {0x3099, 0x309A, C::Mark},      // combining sound marks
    {0x309B, 0x309F, C::Ideograph},
    {0x30A0, 0x30A0, C::Separator},
    {0x30A1, 0x30FA, C::Ideograph}, // katakana
    {0x30FB, 0x30FB, C::Separator}, // katakana middle dot
    {0x30FC, 0x30FF, C::Ideograph}, // the prolonged sound mark, iteration marks
    {0x3190, 0x319F, C::Separator},
    {0x31C0, 0x31EF, C::Separator},
    {0x31F0, 0x31FF, C::Ideograph}, // small katakana
    {0x3200, 0x33FF, C::Separator}, // enclosed and compatibility signs
    {0x3400, 0x4DBF, C::Ideograph}, // extension A
    {0x4DC0, 0x4DFF, C::Separator},
    {0x4E00, 0x9FFF, C::Ideograph}, // the unified ideographs
    {0xA490, 0xA4CF, C::Separator},
    {0xA4FE, 0xA4FF, C::Separator},
    {0xA60D, 0xA60F, C::Separator},
    {0xA6F2, 0xA6F7, C::Separator},
    {0xA700, 0xA716, C::Separator},
    {0xA720, 0xA721, C::Separator},
    {0xA828, 0xA82B, C::Separator},
    {0xA874, 0xA877, C::Separator},
    {0xA8CE, 0xA8CF, C::Separator},
    {0xA92E, 0xA92F, C::Separator},
    {0xA9C1, 0xA9CD, C::Separator},
    {0xAA5C, 0xAA5F, C::Separator},
    {0xAC00, 0xD7A3, C::Ideograph}, // Hangul syllables
    {0xD800, 0xF8FF, C::Separator}, // surrogates and private use
    {0xF900, 0xFAFF, C::Ideograph}, // compatibility ideographs
    {0xFD3E, 0xFD3F, C::Separator},
    {0xFDFC, 0xFDFF, C::Separator},
    {0xFE00, 0xFE0F, C::Mark}, // variation selectors (the emoji one among them)
    {0xFE10, 0xFE19, C::Separator},
    {0xFE20, 0xFE2F, C::Mark},
    {0xFE30, 0xFE6F, C::Separator},
    {0xFEFF, 0xFEFF, C::Mark},      // byte-order mark
    {0xFF01, 0xFF0F, C::Separator}, // full-width punctuation
    {0xFF1A, 0xFF20, C::Separator},
    {0xFF3B, 0xFF40, C::Separator},
    {0xFF5B, 0xFF65, C::Separator},
    {0xFF66, 0xFF9D, C::Ideograph}, // half-width katakana
    {0xFF9E, 0xFF9F, C::Mark},
    {0xFFE0, 0xFFFF, C::Separator},   // full-width signs, the replacement character
    {0x1D000, 0x1D24F, C::Separator}, // musical symbols
    {0x1D300, 0x1D35F, C::Separator},
    {0x1F000, 0x1FBFF, C::Separator},  // emoji, flags, skin tones, pictographs
    {0x20000, 0x323AF, C::Ideograph},  // extensions B to H
    {0xE0000, 0xE007F, C::Mark},       // the tags of flag emoji
    {0xE0100, 0xE01EF, C::Mark},       // variation selectors supplement
    {0xF0000, 0x10FFFF, C::Separator}, // private use
};

constexpr bool Ordered() {
    for (size_t i = 1; i < std::size(kRanges); ++i) {
        if (kRanges[i].first <= kRanges[i - 1].last || kRanges[i].first > kRanges[i].last)
            return false;
    }
    return true;
}
static_assert(Ordered(), "the ranges must be in order and apart");

constexpr std::array<TextClass, 128> AsciiClasses() {
    std::array<TextClass, 128> classes{};
    for (int c = 0; c < 128; ++c) {
        const bool letter =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        classes[c] = letter ? C::Letter : C::Separator;
    }
    classes['\''] = classes['-'] = classes['_'] = C::Joiner;
    classes['.'] = classes[','] = classes[':'] = C::NumberJoiner;
    return classes;
}
constexpr std::array<TextClass, 128> kAscii = AsciiClasses();

// The first code point of each script's ten decimal digits.
constexpr char32_t kZeros[] = {0x0030, 0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6,
                               0x0B66, 0x0BE6, 0x0C66, 0x0CE6, 0x0D66, 0x0DE6, 0x0E50, 0x0ED0,
                               0x0F20, 0x1040, 0x1090, 0x17E0, 0x1810, 0xFF10};

// The class of c from the ranges alone (c at or above 0x80).
constexpr TextClass RangeClass(char32_t c) {
    for (const Range& range : kRanges) {
        if (c < range.first)
            break;
        if (c <= range.last)
            return range.kind;
    }
    return C::Letter;
}

constexpr std::array<TextClass, 0x800> MakeTwoByteTable() {
    std::array<TextClass, 0x800> table{};
    for (char32_t c = 0; c < 0x800; ++c)
        table[c] = c < 0x80 ? kAscii[c] : RangeClass(c);
    return table;
}

} // namespace

constexpr std::array<TextClass, 0x800> kTwoByteClasses = MakeTwoByteTable();

TextClass ClassBeyondTwoBytes(char32_t c) {
    const Range* const end = std::end(kRanges);
    const Range* const found =
        std::upper_bound(std::begin(kRanges), end, c,
                         [](char32_t value, const Range& r) { return value < r.first; });
    if (found == std::begin(kRanges))
        return C::Letter;
    const Range& range = found[-1];
    return c <= range.last ? range.kind : C::Letter;
}

bool IsDigit(char32_t c) {
    if (c < 0x660)
        return c >= U'0' && c <= U'9';
    for (const char32_t zero : kZeros) {
        if (c >= zero && c <= zero + 9)
            return true;
    }
    return false;
}

} // namespace reading
