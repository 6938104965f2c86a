// Which words of a text the spelling checks: the scripts a language is
// written in, and the kinds of word that are never checked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Utf16.h"
#include "data/spelling/SpellWords.h"

using namespace spelling;

namespace {

// Capitals of the scripts the cases use, lowered as the system would.
char32_t TestLower(char32_t c) {
    // É, 0xC9, becomes 0xE9. 0xD7 sits among the capitals but is the multiplication sign, and
    // adding 0x20 would turn it into the division sign.
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 0x20;
    // The main Greek and Cyrillic capitals lie 0x20 below their small letters: П, 0x41F, becomes
    // 0x43F.
    if ((c >= 0x391 && c <= 0x3A9) || (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    // The Cyrillic capitals before А are further from their small letters: Ё, 0x401, becomes
    // 0x451.
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    return c;
}

// The cases are written in UTF-8 but the ranges count UTF-16 units, so the words are cut from the
// converted text and turned back for comparing.
std::vector<std::string> Words(const std::string& utf8, ScriptSet scripts) {
    const std::u16string text = utf16::FromUtf8(utf8);
    std::vector<std::string> words;
    for (const TextRange& word : WordsToCheck(text, 0, text.size(), scripts, TestLower))
        words.push_back(
            utf16::ToUtf8(std::u16string_view(text).substr(word.begin, word.end - word.begin)));
    return words;
}

const ScriptSet kLatin = ScriptBit(Script::Latin);

} // namespace

TEST(SpellWords, FoundOverScriptsAndSkippedKinds) {
    struct Case {
        const char* what;
        std::string text;
        ScriptSet scripts;
        std::vector<std::string> words;
    };
    // The longest word that is still checked; one letter more and it is passed over whole, not cut
    // to size.
    const std::string hundred(100, 'a');
    // A word of two scripts is dropped whole, so its "city" does not come out by itself. Capitals
    // alone rule a word out only from two letters on: "OK" goes, "I" and "A" stay. An @ makes an
    // address only when a name with a dot follows, so "me@home" gives two words. Some literals are
    // split because a letter such as c after a hex escape would be read as part of it.
    const Case cases[] = {
        {"plain words", "I recieve teh letter.", kLatin, {"I", "recieve", "teh", "letter"}},
        {"apostrophes inside, not around",
         "don't students' 'tis wouldn\xE2\x80\x99t",
         kLatin,
         {"don't", "students", "tis", "wouldn\xE2\x80\x99t"}},
        {"hyphens part words", "well-known", kLatin, {"well", "known"}},
        {"accented Latin", "caf\xC3\xA9 na\xC3\xAFve", kLatin, {"caf\xC3\xA9", "na\xC3\xAFve"}},
        {"a combining accent stays with its letter",
         "cafe\xCC\x81 ok",
         kLatin,
         {"cafe\xCC\x81", "ok"}},
        {"Cyrillic under a Latin language",
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 hello",
         kLatin,
         {"hello"}},
        {"Cyrillic under a Cyrillic language",
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 hello",
         ScriptBit(Script::Cyrillic),
         {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"}},
        {"Greek",
         "\xCE\xBA\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1 day",
         kLatin,
         {"day"}},
        {"a word of two scripts",
         "\xD0\x9C\xD0\xBE\xD1\x81"
         "city town",
         kLatin,
         {"town"}},
        {"Han and kana",
         "\xE6\x97\xA5\xE8\xA8\x98 \xE3\x81\xB2\xE3\x82\x89 text",
         kLatin,
         {"text"}},
        {"Devanagari with its vowel signs and virama",
         "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87 hi",
         ScriptBit(Script::Devanagari),
         {"\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87"}},
        {"numbers", "42 3.14 1,000 \xD9\xA3\xD9\xA4", kLatin, {}},
        {"words with digits", "mp3 3rd B2B 10:30am x86_64", kLatin, {}},
        {"tags", "#holiday #tag-name #\xE6\x97\xA5\xE8\xA8\x98 (#recieve) word", kLatin, {"word"}},
        {"web addresses",
         "https://example.com/recieve www.teh.org (www.x.org) ftp://a",
         kLatin,
         {}},
        {"e-mail addresses", "me@exmaple.com mailto:bob <anna@teh.net>", kLatin, {}},
        {"an @ without a name after it", "me@home", kLatin, {"me", "home"}},
        {"abbreviations", "e.g. end.", kLatin, {"e", "g", "end"}},
        {"ALL-CAPS",
         "NASA USA OK I A \xC3\x89"
         "COLE McDonald",
         kLatin,
         {"I", "A", "McDonald"}},
        {"emoji around and between",
         "\xF0\x9F\x98\x80\xF0\x9F\x98\x80 hi\xF0\x9F\x91\x8Bthere",
         kLatin,
         {"hi", "there"}},
        {"an emoji's joiner and a stray accent",
         "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB "
         "\xF0\x9F\x98\x80\xCC\x81 coder",
         kLatin,
         {"coder"}},
        {"a hundred letters", hundred, kLatin, {hundred}},
        {"a hundred and one", hundred + "a", kLatin, {}},
        {"a whole entry of one word", std::string(4095, 'x'), kLatin, {}},
        {"only spaces and marks", " \t\r\n\xCC\x81 ", kLatin, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Words(c.text, c.scripts), c.words) << c.what;
}

TEST(SpellWords, AnUnpairedSurrogateEndsAWord) {
    // Split for the same reason as above: c and d are hex digits and would run into the escape.
    const std::u16string text = u"ab\xD800"
                                u"cd";
    const std::vector<TextRange> words = WordsToCheck(text, 0, text.size(), kLatin, TestLower);
    // The lone surrogate is unit 2 and belongs to neither word, so the second one starts at 3.
    EXPECT_EQ(words, (std::vector<TextRange>{{0, 2}, {3, 5}}));
}

// A part of the text is judged by the whole run it cuts into: an address
// stays an address however little of it is asked for.
TEST(SpellWords, APartOfTheTextSeesTheWholeRun) {
    const std::u16string text = u"x https://teh.org/recieve y";
    // Units 12 and 13 are the "h." of "teh.org". Looked at alone they would give the word "h".
    EXPECT_TRUE(WordsToCheck(text, 12, 14, kLatin, TestLower).empty());
    EXPECT_EQ(WordsToCheck(text, 0, 1, kLatin, TestLower), (std::vector<TextRange>{{0, 1}}));
    const std::u16string tagged = u"#recieve";
    // Units 3 and 4 are "ci", with the # three places before them.
    EXPECT_TRUE(WordsToCheck(tagged, 3, 5, kLatin, TestLower).empty());
    // Only the words that touch the part.
    const std::u16string words = u"one two three";
    // Unit 5 is the "w" of "two". The word comes back whole, wider than the part asked for.
    EXPECT_EQ(WordsToCheck(words, 5, 6, kLatin, TestLower), (std::vector<TextRange>{{4, 7}}));
}

TEST(SpellWords, TheWordAtAPosition) {
    const std::u16string text = u"I recieve teh, 42";
    struct Case {
        size_t position;
        TextRange word;
    };
    // A word is found from its first letter up to the place just after its last, so 9 still gives
    // "recieve" and 13 still gives "teh". Position 14 is past the comma, 16 is in a number and 99
    // is beyond the text; each gives the empty range.
    const Case cases[] = {
        {0, {0, 1}},    {1, {0, 1}},  {2, {2, 9}},  {5, {2, 9}},  {9, {2, 9}},
        {13, {10, 13}}, {14, {0, 0}}, {16, {0, 0}}, {99, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WordToCheckAt(text, c.position, kLatin, TestLower), c.word) << c.position;
}

TEST(SpellWords, TheScriptsOfALanguage) {
    struct Case {
        const char* tag;
        ScriptSet scripts;
    };
    // A script named in the tag goes before the usual one of the language: "sr" alone is Cyrillic,
    // "sr-Latn-RS" is Latin. Japanese has two scripts in its set. An unknown or empty tag falls
    // back to Latin, and neither case nor the kind of separator matters.
    const Case cases[] = {
        {"en-US", kLatin},
        {"de_DE", kLatin},
        {"ru-RU", ScriptBit(Script::Cyrillic)},
        {"sr-Latn-RS", kLatin},
        {"sr", ScriptBit(Script::Cyrillic)},
        {"el", ScriptBit(Script::Greek)},
        {"ja-JP", ScriptBit(Script::Kana) | ScriptBit(Script::Han)},
        {"HE", ScriptBit(Script::Hebrew)},
        {"xx-unknown", kLatin},
        {"", kLatin},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptsOfLanguage(c.tag), c.scripts) << c.tag;
}
