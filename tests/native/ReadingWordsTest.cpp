// Words and characters as a reader counts them, script by script.
#include <gtest/gtest.h>

#include <string>

#include "data/reading/Words.h"

namespace {

TEST(CountText, CountsWordsAsAReaderDoesInEveryScript) {
    struct Case {
        const char* name;
        std::string text;
        size_t words;
        size_t characters;
    };
    const Case cases[] = {
        {"nothing", "", 0, 0},
        {"blanks and punctuation only", "  ... ?! -- ", 0, 12},
        {"English", "Walked by the harbour.", 4, 22},
        {"apostrophes and hyphens inside words", "Don't stop: well-known rock 'n' roll", 6, 36},
        {"the typographic apostrophe", "It\xE2\x80\x99s fine", 2, 9},
        {"dashes between words", "yes -- no \xE2\x80\x94 maybe", 3, 17},
        {"numbers with their separators", "1,000 people at 12:30, 3.14 each.", 6, 33},
        {"punctuation without spaces", "one,two.three", 3, 13},
        {"line breaks apart, not counted", "one\r\ntwo\nthree", 3, 11},
        {"Russian", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80!",
         2, 12},
        // 今天天气很好。: six ideographs, the full stop none.
        {"Chinese, a word per ideograph",
         "\xE4\xBB\x8A\xE5\xA4\xA9\xE5\xA4\xA9\xE6\xB0\x94\xE5\xBE\x88\xE5\xA5\xBD\xE3\x80\x82", 6,
         7},
        // 日本語のテキスト: kanji, hiragana and katakana, one word each.
        {"Japanese",
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3"
         "\x82\xB9\xE3\x83\x88",
         8, 8},
        // 안녕하세요 세계: a word per syllable.
        {"Korean",
         "\xEC\x95\x88\xEB\x85\x95\xED\x95\x98\xEC\x84\xB8\xEC\x9A\x94 \xEC\x84\xB8\xEA"
         "\xB3\x84",
         7, 8},
        {"ideographs beside Latin", "\xE6\x88\x91\xE7\x88\xB1Paris", 3, 7},
        // สวัสดีครับ ผมชื่อ: no spaces inside a phrase, so each run is one word.
        {"Thai, a run between spaces",
         "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8"
         "\x94\xE0\xB8\xB5\xE0\xB8\x84\xE0\xB8\xA3\xE0\xB8\xB1\xE0"
         "\xB8\x9A \xE0\xB8\x9C\xE0\xB8\xA1\xE0\xB8\x8A\xE0\xB8\xB7"
         "\xE0\xB9\x88\xE0\xB8\xAD",
         2, 17},
        // كَتَبَ الوَلَدُ الدَّرسَ: the vowel signs belong to their words.
        {"Arabic with diacritics",
         "\xD9\x83\xD9\x8E\xD8\xAA\xD9\x8E\xD8\xA8\xD9\x8E \xD8\xA7\xD9"
         "\x84\xD9\x88\xD9\x8E\xD9\x84\xD9\x8E\xD8\xAF\xD9\x8F \xD8\xA7"
         "\xD9\x84\xD8\xAF\xD9\x91\xD9\x8E\xD8\xB1\xD8\xB3\xD9\x8E",
         3, 24},
        // نعم، لا؟: the Arabic comma and question mark end words.
        {"Arabic punctuation", "\xD9\x86\xD8\xB9\xD9\x85\xD8\x8C \xD9\x84\xD8\xA7\xD8\x9F", 2, 8},
        // می‌خواهم: the zero-width non-joiner keeps one Persian word whole.
        {"Persian with a non-joiner",
         "\xD9\x85\xDB\x8C\xE2\x80\x8C\xD8\xAE\xD9\x88\xD8\xA7\xD9\x87\xD9\x85", 1, 8},
        // नमस्ते दुनिया: vowel signs and the virama inside the words.
        {"Hindi",
         "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87 \xE0"
         "\xA4\xA6\xE0\xA5\x81\xE0\xA4\xA8\xE0\xA4\xBF\xE0\xA4\xAF\xE0\xA4\xBE",
         2, 13},
        {"a combining accent", "cafe\xCC\x81 noir", 2, 10},
        {"emoji are no words", "Great day \xF0\x9F\x98\x80\xF0\x9F\x8E\x89", 2, 12},
        // A family joined by zero-width joiners, a flag, a thumb with its skin
        // tone, a heart with the emoji selector.
        {"emoji sequences alone",
         "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 \xF0\x9F\x87\xA9"
         "\xF0\x9F\x87\xAA \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD \xE2\x9D\xA4\xEF\xB8\x8F",
         0, 14},
        {"an emoji between words",
         "fun\xF0\x9F\x98\x80"
         "fun",
         2, 7},
        {"a tag's sign is punctuation", "#work done", 2, 10},
        {"a byte no character has",
         "a\xFF"
         "b",
         2, 3},
        {"4,095 characters without a space", std::string(4095, 'x'), 1, 4095},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const reading::TextCount count = reading::CountText(c.text);
        EXPECT_EQ(count.words, c.words);
        EXPECT_EQ(count.characters, c.characters);
        // Long texts are counted sixteen bytes at a time: the same, thrice
        // over, wherever the pieces begin.
        for (size_t shift = 0; shift < 16; ++shift) {
            const std::string thrice =
                std::string(shift, ' ') + c.text + " " + c.text + "\n" + c.text;
            const reading::TextCount counted = reading::CountText(thrice);
            EXPECT_EQ(counted.words, 3 * c.words) << shift;
            EXPECT_EQ(counted.characters, 3 * c.characters + shift + 1) << shift;
        }
    }
}

} // namespace
