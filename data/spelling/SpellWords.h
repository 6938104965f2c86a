// Which words of a text are worth a spelling check: letters of a script the
// dictionary's language is written in, neither numbers nor words with
// digits, #tags, web or e-mail addresses, nor ALL-CAPS words. Texts are
// UTF-16, as the edit holds them, so that every range is in the edit's own
// character positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace spelling {

// The scripts told apart; a letter of none of them counts as Other.
enum class Script : uint8_t {
    Latin,
    Greek,
    Cyrillic,
    Armenian,
    Hebrew,
    Arabic,
    Syriac,
    Thaana,
    Devanagari,
    Bengali,
    Gurmukhi,
    Gujarati,
    Oriya,
    Tamil,
    Telugu,
    Kannada,
    Malayalam,
    Sinhala,
    Thai,
    Lao,
    Tibetan,
    Myanmar,
    Georgian,
    Hangul,
    Ethiopic,
    Khmer,
    Mongolian,
    Kana,
    Han,
    Other,
};

using ScriptSet = uint64_t;
constexpr ScriptSet ScriptBit(Script script) {
    return ScriptSet{1} << static_cast<unsigned>(script);
}

enum class CharKind : uint8_t {
    Letter,
    Mark,  // combining: belongs to the letter before it
    Digit, // any script's decimal digits
    Other, // spaces, punctuation, symbols, emoji
};

CharKind KindOf(char32_t c);
// The script of a letter or mark; Other for anything else.
Script ScriptOf(char32_t c);

// The scripts a language is written in, from its BCP-47 tag ("sr-Latn",
// "ru", "ja"); Latin for a language not known here.
ScriptSet ScriptsOfLanguage(std::string_view tag);

// A character's lower case, as the caller's system has it.
using LowerCase = char32_t (*)(char32_t);

// A word's place in the text, in UTF-16 units.
struct TextRange {
    size_t begin = 0;
    size_t end = 0;
    bool operator==(const TextRange& other) const {
        return begin == other.begin && end == other.end;
    }
};

// Longer words are never checked: no dictionary holds them.
constexpr size_t kLongestWord = 100;

// The words to check that touch [from, to) of the text, in order. The rules
// look at the whole run of non-space characters around each word (an
// address or a tag is told by its neighbours), whatever from and to cut.
std::vector<TextRange> WordsToCheck(std::u16string_view text, size_t from, size_t to,
                                    ScriptSet scripts, LowerCase lower);

// The word to check at the position: the one it is in or at the end of.
// Nothing (an empty range) when no checked word is there.
TextRange WordToCheckAt(std::u16string_view text, size_t position, ScriptSet scripts,
                        LowerCase lower);

} // namespace spelling
