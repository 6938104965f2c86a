#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/Utf8.h"

namespace {

const std::string kFffd = "\xEF\xBF\xBD";

std::string Sanitized(const std::string& text) {
    std::string out;
    utf8::AppendSanitized(text, out);
    return out;
}

std::string Encoded(char32_t c) {
    std::string out;
    utf8::Append(c, out);
    return out;
}

TEST(Utf8, EncodesEveryLengthAndDecodesItBack) {
    const std::pair<char32_t, std::string> cases[] = {
        {U'A', "A"},
        {0xE9, "\xC3\xA9"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, kFffd}, // a surrogate has no UTF-8 form
        {0x110000, kFffd},
    };
    for (const auto& [c, bytes] : cases) {
        SCOPED_TRACE(static_cast<unsigned long>(c));
        EXPECT_EQ(Encoded(c), bytes);
        size_t i = 0;
        bool invalid = false;
        const char32_t decoded = utf8::Next(bytes, i, &invalid);
        EXPECT_FALSE(invalid);
        EXPECT_EQ(i, bytes.size());
        if (bytes != kFffd) {
            EXPECT_EQ(decoded, c);
        }
    }
}

// One U+FFFD for each maximal subpart, as Windows' conversion gives it.
TEST(Utf8, IllFormedSequencesBecomeOneReplacementEach) {
    const std::pair<std::string, std::string> cases[] = {
        {"a\xFF"
         "b",
         "a" + kFffd + "b"},
        {"\x80\xBF", kFffd + kFffd},                         // lone continuation bytes
        {"\xC0\xAF", kFffd + kFffd},                         // overlong lead
        {"\xE0\x80\xAF", kFffd + kFffd + kFffd},             // overlong three-byte form
        {"\xED\xA0\x80", kFffd + kFffd + kFffd},             // a surrogate
        {"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd}, // beyond U+10FFFF
        {"\xE2\x82"
         "A",
         kFffd + "A"},                                  // cut short, then ASCII
        {"\xF0\x9F\x98", kFffd},                        // cut at the end
        {"ok \xF0\x9F\x98\x80", "ok \xF0\x9F\x98\x80"}, // well-formed stays
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(::testing::PrintToString(input));
        EXPECT_EQ(Sanitized(input), expected);
        EXPECT_EQ(utf8::IsValid(input), input == expected);
    }
}

// Well-formed runs go across whole, a word and a two-byte letter at a time:
// each sequence at every place in a word and around runs longer than one
// gives what decoding one character at a time gives.
TEST(Utf8, LongRunsGiveWhatOneCharacterAtATimeGives) {
    const auto byCharacter = [](const std::string& text) {
        std::string out;
        for (size_t i = 0; i < text.size();) {
            const size_t start = i;
            bool invalid = false;
            const char32_t c = utf8::Next(text, i, &invalid);
            if (invalid)
                utf8::Append(c, out);
            else
                out.append(text, start, i - start);
        }
        return out;
    };
    const std::string sequences[] = {
        "\xC3\xA9",     "\xC2\x80", "\xDF\xBF",     "\xE2\x82\xAC",     "\xF0\x9F\x98\x80",
        "\xC3",         "\xC3a",    "\xC3\xC3\xA9", "\xC1\xBF",         "\xE0\x80\xAF",
        "\xED\xA0\x80", "\x80",     "\xFF",         "\xF4\x90\x80\x80", "\xE2\x82"};
    const std::string letters(45, 'x');
    for (const std::string& sequence : sequences) {
        for (size_t at = 0; at <= 40; ++at) {
            for (const std::string& text :
                 {letters.substr(0, at) + sequence + letters, letters.substr(0, at) + sequence}) {
                SCOPED_TRACE(::testing::PrintToString(text));
                const std::string expected = byCharacter(text);
                EXPECT_EQ(Sanitized(text), expected);
                EXPECT_EQ(utf8::IsValid(text), text == expected);
            }
        }
    }
}

TEST(Utf8, AsciiCheckSeesAHighByteAnywhere) {
    EXPECT_TRUE(utf8::IsAscii(""));
    EXPECT_TRUE(utf8::IsAscii(std::string(100, 'a') + "\r\n\x1A\x7F"));
    for (size_t at : {0, 7, 8, 31, 32, 63, 70, 99}) {
        std::string text(100, 'a');
        text[at] = '\x80';
        EXPECT_FALSE(utf8::IsAscii(text)) << at;
    }
}

// Code page 1252 as Windows' MultiByteToWideChar and WideCharToMultiByte
// (WC_NO_BEST_FIT_CHARS) convert it.
TEST(CodePage1252, EveryByteRoundTripsAndOnlyItsCharactersConvertBack) {
    const CodePage1252 codePage;
    for (int b = 1; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        std::string unicode;
        ASSERT_TRUE(codePage.ToUtf8(byte, unicode));
        EXPECT_TRUE(utf8::IsValid(unicode));
        std::string back;
        ASSERT_TRUE(codePage.FromUtf8(unicode, back)) << b;
        EXPECT_EQ(back, byte);
    }
    const std::pair<std::string, std::string> known[] = {
        {"\x80", "\xE2\x82\xAC"}, {"\x81", "\xC2\x81"}, {"\x9F", "\xC5\xB8"}, {"\xE9", "\xC3\xA9"}};
    for (const auto& [byte, unicode] : known) {
        std::string converted;
        codePage.ToUtf8(byte, converted);
        EXPECT_EQ(converted, unicode);
    }
    // No best-fit look-alike, no "?": characters outside the page fail.
    for (const std::string unicode :
         {"\xCE\xA9", "\xC2\x80", "\xE6\x97\xA5", "\xF0\x9F\x98\x80", "ok \xC3", "\xFF"}) {
        std::string bytes;
        EXPECT_FALSE(codePage.FromUtf8(unicode, bytes)) << ::testing::PrintToString(unicode);
    }
}

} // namespace
