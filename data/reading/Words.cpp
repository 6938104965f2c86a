#include "data/reading/Words.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/Utf8.h"
#include "data/reading/TextClasses.h"

namespace reading {

namespace {

// The classes of 64 bytes, bit k for byte k: statistics read every text
// of the diary, so most of it is told apart 64 bytes at a time.
struct Masks {
    uint64_t high = 0; // bytes beyond ASCII
    uint64_t digits = 0;
    uint64_t letters = 0; // digits among them
    uint64_t joiners = 0;
    uint64_t numberJoiners = 0;
    uint64_t breaks = 0; // CR and LF
};

Masks Classify(const char* p) {
    Masks m;
#if defined(__SSE2__)
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
        const auto within = [](__m128i v, char low, char high) {
            return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(low - 1))),
                                 _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(high + 1))));
        };
        const auto is = [&bytes](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
        const auto bits = [part](__m128i v) {
            return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v)))
                   << (16 * part);
        };
        const __m128i digits = within(bytes, '0', '9');
        m.high |= bits(bytes);
        m.digits |= bits(digits);
        m.letters |=
            bits(_mm_or_si128(digits, within(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), 'a', 'z')));
        m.joiners |= bits(_mm_or_si128(_mm_or_si128(is('\''), is('-')), is('_')));
        m.numberJoiners |= bits(_mm_or_si128(_mm_or_si128(is('.'), is(',')), is(':')));
        m.breaks |= bits(_mm_or_si128(is('\r'), is('\n')));
    }
#else
    for (int k = 0; k < 64; ++k) {
        const unsigned char c = static_cast<unsigned char>(p[k]);
        const uint64_t bit = uint64_t{1} << k;
        const bool digit = c >= '0' && c <= '9';
        const char lower = static_cast<char>(c | 0x20);
        m.high |= c >= 0x80 ? bit : 0;
        m.digits |= digit ? bit : 0;
        m.letters |= digit || (lower >= 'a' && lower <= 'z') ? bit : 0;
        m.joiners |= c == '\'' || c == '-' || c == '_' ? bit : 0;
        m.numberJoiners |= c == '.' || c == ',' || c == ':' ? bit : 0;
        m.breaks |= c == '\r' || c == '\n' ? bit : 0;
    }
#endif
    return m;
}

// The bits set, counted in a few steps: the processor's own instruction is
// not one every x86-64 has, and the library's stand-in is a call.
inline size_t BitCount(uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555u);
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<size_t>((x * 0x0101010101010101u) >> 56);
}

struct Walk {
    TextCount count;
    // Where the walk stands after the last character: in a word, just past
    // a joiner inside one, just past a number's separator after a digit
    // (each 0 or 1, at most one of them), else outside a word.
    unsigned in = 0;
    unsigned joined = 0;
    unsigned joinedNumber = 0;
    unsigned lastDigit = 0; // in a word whose last letter was a digit
    size_t breaks = 0;

    // One code point at text[i], i moved past it.
    void Step(std::string_view text, size_t& i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        char32_t c;
        if (byte < 0x80) {
            c = byte;
            ++i;
            breaks += byte == '\r' || byte == '\n';
        } else if (byte >= 0xC2 && byte <= 0xDF && i + 1 < text.size() &&
                   (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
            // Two bytes, as every accented Latin letter: decoded here.
            c = (static_cast<char32_t>(byte & 0x1F) << 6) | (text[i + 1] & 0x3F);
            i += 2;
        } else {
            c = utf8::Next(text, i);
        }
        ++count.characters;
        switch (ClassOf(c)) {
        case TextClass::Letter: {
            const bool digit = IsDigit(c);
            // After "3." a digit goes on with the number; a letter starts anew.
            if (!(in | joined | joinedNumber) || (joinedNumber && !digit))
                ++count.words;
            Set(1, 0, 0);
            lastDigit = digit;
            break;
        }
        case TextClass::Joiner:
            Set(0, in, 0);
            break;
        case TextClass::NumberJoiner:
            Set(0, 0, in & lastDigit);
            break;
        case TextClass::Mark:
            break;
        case TextClass::Ideograph:
            ++count.words;
            Set(0, 0, 0);
            break;
        case TextClass::Separator:
            Set(0, 0, 0);
            break;
        }
    }

    void Set(unsigned nowIn, unsigned nowJoined, unsigned nowJoinedNumber) {
        in = nowIn;
        joined = nowJoined;
        joinedNumber = nowJoinedNumber;
    }

    // The size bytes (1 to 64) of the masks from bit at on, all ASCII, by
    // the same rule: in ASCII a byte's class and the one or two before it
    // tell where the walk stands, so a letter starts a word unless it
    // follows a letter, a joiner after a letter, or (a digit) a number's
    // separator after a digit. Where the walk stood stands in for the bytes
    // before the piece.
    void Piece(const Masks& m, unsigned at, unsigned size) {
        const uint64_t taken = size == 64 ? ~uint64_t{0} : (uint64_t{1} << size) - 1;
        const uint64_t digits = (m.digits >> at) & taken;
        const uint64_t letters = (m.letters >> at) & taken;
        const uint64_t letterBefore = (letters << 1) | in;
        const uint64_t joinedHere = (m.joiners >> at) & taken & letterBefore;
        const uint64_t joinedNumberHere =
            (m.numberJoiners >> at) & taken & ((digits << 1) | (in & lastDigit));
        const uint64_t goesOn = letterBefore | (joinedHere << 1) | joined |
                                (((joinedNumberHere << 1) | joinedNumber) & digits);
        count.words += BitCount(letters & ~goesOn);
        count.characters += size;
        breaks += BitCount((m.breaks >> at) & taken);
        const unsigned last = size - 1;
        Set(static_cast<unsigned>(letters >> last) & 1,
            static_cast<unsigned>(joinedHere >> last) & 1,
            static_cast<unsigned>(joinedNumberHere >> last) & 1);
        lastDigit = static_cast<unsigned>(digits >> last) & 1;
    }
};

} // namespace

TextCount CountText(std::string_view text) {
    Walk walk;
    for (size_t base = 0; base < text.size();) {
        const size_t left = text.size() - base;
        const unsigned size = left < 64 ? static_cast<unsigned>(left) : 64;
        // The last bytes are looked at in a copy, never past the text's end.
        char padded[64];
        const char* p = text.data() + base;
        if (left < 64) {
            std::memcpy(padded, p, left);
            std::memset(padded + left, 0, 64 - left);
            p = padded;
        }
        const Masks masks = Classify(p);
        // The ASCII up to each character beyond it, then that one alone,
        // which may reach into the next 64 bytes.
        unsigned at = 0;
        while (at < size) {
            const uint64_t high = masks.high >> at;
            const unsigned ascii =
                high == 0 ? size - at : static_cast<unsigned>(__builtin_ctzll(high));
            if (ascii > 0)
                walk.Piece(masks, at, ascii);
            at += ascii;
            if (at < size) {
                size_t i = base + at;
                walk.Step(text, i);
                at = static_cast<unsigned>(i - base);
            }
        }
        base += at;
    }
    walk.count.characters -= walk.breaks;
    return walk.count;
}

} // namespace reading
