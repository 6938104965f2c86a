// Counting a text as a reader counts it: a run of letters and digits, with
// the apostrophes and hyphens inside it, between spaces or punctuation is
// one word; each ideograph, kana or Hangul syllable is a word of its own,
// since those scripts leave no spaces; emoji and other symbols are not
// words. Characters are code points, the line breaks not among them.
#pragma once

#include <cstddef>
#include <string_view>

namespace reading {

struct TextCount {
    size_t words = 0;
    size_t characters = 0;
};

// The counts of a UTF-8 text; an ill-formed byte counts as a character
// that is no word's.
TextCount CountText(std::string_view text);

} // namespace reading
