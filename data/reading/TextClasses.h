// How a reader tells words apart, code point by code point: small range
// tables of the scripts a diary is written in, enough to count words and
// find tags, not a full Unicode database. What no table names is a letter,
// so the letters of any script run into words without a table of their own.
#pragma once

#include <array>

namespace reading {

enum class TextClass : unsigned char {
    // Spaces, punctuation, symbols, emoji and what cannot be decoded: the
    // gaps between words, never a word themselves.
    Separator,
    // Letters and digits of every script, which run into words. Thai, Lao,
    // Khmer and Myanmar are written without spaces, so a run of them counts
    // as one word.
    Letter,
    // Apostrophes, hyphens, the underscore, the zero-width joiners: inside a
    // word they keep it whole ("don't", "well-known"), alone they are nothing.
    Joiner,
    // '.', ',', ':' and the Arabic decimal and thousands separators: inside
    // a number only ("1,000", "3.14", "12:30"); punctuation elsewhere.
    NumberJoiner,
    // Combining marks, variation selectors and the invisible format
    // characters: part of what they follow, never a word on their own.
    Mark,
    // Han ideographs, kana and Hangul syllables, written without spaces:
    // each is a word of its own.
    Ideograph,
};

// The classes below U+0800 (ASCII, Latin, Greek, Cyrillic, Hebrew, Arabic
// and their neighbours), looked up at once: most diaries' every letter.
extern const std::array<TextClass, 0x800> kTwoByteClasses;
TextClass ClassBeyondTwoBytes(char32_t c);

inline TextClass ClassOf(char32_t c) {
    return c < 0x800 ? kTwoByteClasses[c] : ClassBeyondTwoBytes(c);
}

// A decimal digit of one of the scripts the tables know.
bool IsDigit(char32_t c);

} // namespace reading
