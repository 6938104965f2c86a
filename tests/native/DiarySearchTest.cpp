#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "data/diary/DiarySearch.h"

namespace {

// A folding the tests choose: ASCII, the Latin-1 capitals, the Greek
// capitals, and the Kelvin sign, which folds into ASCII.
char32_t TestFold(char32_t c) {
    if (c >= U'A' && c <= U'Z')
        return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
        return c + 0x20;
    if (c == 0x212A)
        return U'k';
    return c;
}

TEST(PhraseFinder, MatchesThePhraseAnywhereLetterCaseAside) {
    struct Case {
        const char* name;
        std::string text;
        std::string phrase;
        size_t begin; // npos: not found
        size_t end;
    };
    const size_t no = PhraseMatch::npos;
    const Case cases[] = {
        {"same case", "a walk by the sea", "the sea", 10, 17},
        {"other case", "A Walk By The Sea", "the SEA", 10, 17},
        {"at the start", "Harbour at dawn", "harbour", 0, 7},
        {"at the end", "dawn at the harbour", "HARBOUR", 12, 19},
        {"the whole text", "Sea", "sea", 0, 3},
        {"one letter", "xyzS", "s", 3, 4},
        {"across a line break", "end of one\r\nstart of two", "one\r\nstart", 7, 17},
        {"first of several", "sea, sea and sea", "SEA", 0, 3},
        {"after a false start", "sesesea", "sesea", 2, 7},
        {"absent", "a walk by the sea", "harbour", no, no},
        {"empty words", "a walk by the sea", "", no, no},
        {"empty text", "", "sea", no, no},
        {"phrase longer than the text", "sea", "seashore", no, no},
        {"phrase runs past the end", "the se", "sea", no, no},
        {"Latin-1 letters", "caf\xC3\xA9 CR\xC3\x88ME", "\xC3\x89 cr\xC3\xA8me", 3, 12},
        {"Greek letters", "\xCE\xA9\xCE\xBC\xCE\xB5\xCE\xB3\xCE\xB1", "\xCF\x89\xCE\x9C", 0, 4},
        {"a letter folding into ASCII",
         "\xE2\x84\xAA"
         "elvin",
         "kelvin", 0, 8},
        {"beyond the Basic Plane", "x\xF0\x9F\x8C\x8Ay",
         "\xF0\x9F\x8C\x8A"
         "Y",
         1, 6},
        {"no fold across different letters", "\xC3\xA9t\xC3\xA9", "et", no, no},
        {"a lone byte matches itself", "caf\xE9 au lait", "\xE9 AU", 3, 7},
        {"a lone byte is no letter", "caf\xE9", "caf\xC9", no, no},
        {"a sequence's tail is no start", "\xC3\xA9", "\xA9", no, no},
        // Texts that make a restart at the next byte read them over and over;
        // each needs the partial match kept across a mismatch.
        {"a long run, the last letter missing", std::string(4095, 'a'),
         std::string(2000, 'a') + "b", no, no},
        {"a long run, the last letter at the end", std::string(4094, 'a') + "B",
         std::string(2000, 'A') + "b", 2094, 4095},
        {"a long run of mixed case", "aAaAaAaAb", "AAAAb", 4, 9},
        {"one more of the first letter", "aaab", "aab", 1, 4},
        {"overlapping halves", "abababx", "abab", 0, 4},
        {"overlapping halves, then the end", "abababx", "ababx", 2, 7},
        {"the run starts over inside the phrase", "aabaabaaab", "aabaaab", 3, 10},
        {"a shorter start within the start", "aabaaabaaaa", "aabaaaa", 4, 11},
        {"a fold of another length in the run",
         "\xE2\x84\xAA\xE2\x84\xAA"
         "kx",
         "kkx", 3, 8},
        {"a phrase of another length than its match", "kkkx",
         "\xE2\x84\xAA\xE2\x84\xAA"
         "X",
         1, 4},
        {"lone bytes inside the run",
         "a\xFF"
         "a\xFF"
         "a\xFF"
         "b",
         "A\xFF"
         "a\xFF"
         "b",
         2, 7},
        {"a lone byte breaks the run",
         "aa\xFF"
         "aab",
         "aaab", no, no},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PhraseMatch match = PhraseFinder(c.phrase, TestFold).FindIn(c.text);
        EXPECT_EQ(match.begin, c.begin);
        EXPECT_EQ(match.end, c.end);
    }
}

TEST(PhraseFinder, FindsTheFirstMatchAtEveryPlaceOfALongText) {
    // Near misses fill the text before and after the match, so that a scan
    // that goes several bytes at a time meets them on every boundary; a
    // character cut by the filler's end stays a lone byte.
    const std::string filler = "xs se Sex \xC3\xA9s \xC3\xA9 ";
    struct Case {
        const char* phrase;
        const char* written;
    };
    const Case cases[] = {{"sea", "SEA"}, {"SeA", "sea"}, {"\xC3\xA9sea", "\xC3\x89SeA"}};
    for (const Case& c : cases) {
        const PhraseFinder finder(c.phrase, TestFold);
        const std::string written = c.written;
        for (size_t at = 0; at < 40; ++at) {
            SCOPED_TRACE(std::string(c.phrase) + " at " + std::to_string(at));
            std::string text;
            while (text.size() < at)
                text += filler;
            text.resize(at);
            const PhraseMatch match = finder.FindIn(text + written + filler + written);
            EXPECT_EQ(match.begin, at);
            EXPECT_EQ(match.end, at + written.size());
        }
    }
}

// The folds asked of the counting fold since the count was last set to 0.
size_t g_folds = 0;

char32_t CountingFold(char32_t c) {
    ++g_folds;
    return TestFold(c);
}

std::string Repeated(const std::string& piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

TEST(PhraseFinder, FoldsEachLetterOfTextAndPhraseAboutOnce) {
    // Near misses at every place of a text of two-byte letters in both
    // cases: a search that starts again after each mismatch finds the same
    // and folds each letter as often as the phrase is long. The finder
    // folds the ASCII range once into a table besides.
    const std::string omega = "\xCF\x89";
    const std::string capitalOmega = "\xCE\xA9";
    const std::string alphaBeta = "\xCE\xB1\xCE\x92";
    const std::string mu = "\xCE\xBC";
    const struct {
        const char* name;
        std::string text;
        std::string phrase;
        size_t begin; // npos: not found
    } cases[] = {
        {"one letter again and again", Repeated(omega + capitalOmega, 1000),
         Repeated(omega, 40) + mu, PhraseMatch::npos},
        {"the phrase at the end", Repeated(capitalOmega + omega, 1000) + mu,
         Repeated(omega, 40) + mu, 2000 * 2 - 40 * 2},
        {"a repeated pair", Repeated(alphaBeta, 1000), Repeated(alphaBeta, 20) + mu,
         PhraseMatch::npos},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_folds = 0;
        const PhraseMatch match = PhraseFinder(c.phrase, CountingFold).FindIn(c.text);
        EXPECT_EQ(match.begin, c.begin);
        const size_t letters = Utf16Length(c.text) + Utf16Length(c.phrase);
        EXPECT_LE(g_folds, 128 + 2 * letters);
    }
}

TEST(PhraseFinder, AgreesWithABruteForceOnRandomTexts) {
    // Texts and phrases put together from a few pieces, each one code point
    // (or one lone byte) that no neighbour can join, so the brute force
    // compares pieces by their folding, at every piece, without decoding.
    struct Piece {
        const char* bytes;
        char32_t folded; // a lone byte: past Unicode, its own
    };
    const Piece pieces[] = {
        {"a", U'a'},        {"A", U'a'},        {"b", U'b'},
        {"k", U'k'},        {"K", U'k'},        {"\xE2\x84\xAA", U'k'}, // the Kelvin sign
        {"\xC3\xA9", 0xE9}, {"\xC3\x89", 0xE9}, {"\xFF", 0x1100FF},
        {"\x80", 0x110080},
    };
    const size_t pieceCount = sizeof pieces / sizeof pieces[0];
    std::mt19937 random(18);
    for (int round = 0; round < 5000; ++round) {
        // Two or three pieces a round; a phrase that repeats its own start
        // and a text made mostly of starts of the phrase, so that near
        // misses and overlaps are common.
        std::vector<size_t> alphabet;
        const size_t letters = random() % 4 ? 2 : 3;
        while (alphabet.size() < letters)
            alphabet.push_back(random() % pieceCount);
        // Adds a piece, or the start of from, till pieces holds length.
        const auto grow = [&](std::vector<size_t>& pieces, size_t length,
                              const std::vector<size_t>& from) {
            while (pieces.size() < length) {
                if (from.empty() || random() % 2) {
                    pieces.push_back(alphabet[random() % letters]);
                    continue;
                }
                const std::vector<size_t> start(from.begin(),
                                                from.begin() + random() % (from.size() + 1));
                pieces.insert(pieces.end(), start.begin(), start.end());
            }
            pieces.resize(length);
        };
        std::vector<size_t> phrase;
        grow(phrase, 1 + random() % 10, phrase); // from its own start
        std::vector<size_t> text;
        grow(text, random() % 48, phrase);

        std::string textBytes;
        std::vector<size_t> offsets; // of each piece, then the end
        for (const size_t piece : text) {
            offsets.push_back(textBytes.size());
            textBytes += pieces[piece].bytes;
        }
        offsets.push_back(textBytes.size());
        std::string phraseBytes;
        for (const size_t piece : phrase)
            phraseBytes += pieces[piece].bytes;

        PhraseMatch expected;
        for (size_t at = 0; at + phrase.size() <= text.size() && !expected.Found(); ++at) {
            size_t same = 0;
            while (same < phrase.size() &&
                   pieces[text[at + same]].folded == pieces[phrase[same]].folded)
                ++same;
            if (same == phrase.size()) {
                expected.begin = offsets[at];
                expected.end = offsets[at + same];
            }
        }
        const PhraseMatch match = PhraseFinder(phraseBytes, TestFold).FindIn(textBytes);
        ASSERT_EQ(match.begin, expected.begin) << "round " << round;
        ASSERT_EQ(match.end, expected.end) << "round " << round;
    }
}

TEST(Utf16Length, CountsUnitsAsAWideEditDoes) {
    EXPECT_EQ(Utf16Length(""), 0u);
    EXPECT_EQ(Utf16Length("abc"), 3u);
    EXPECT_EQ(Utf16Length("caf\xC3\xA9"), 4u);
    EXPECT_EQ(Utf16Length("\xE2\x82\xAC"), 1u);
    EXPECT_EQ(Utf16Length("\xF0\x9F\x8C\x8A!"), 3u);
    EXPECT_EQ(Utf16Length("caf\xE9"), 4u); // a lone byte counts once
}

class Search : public ::testing::Test {
protected:
    void SetUp() override { data.ResetEntries(); }
    std::vector<FoundEntry> Find(const char* phrase) const {
        return SearchDiary(data, phrase, TestFold);
    }
    CDiaryData data;
};

TEST_F(Search, ListsTheDaysInDateOrderThenTheTodoList) {
    data.SetEntry(98, 98, 9999, "buy a sea chart");
    data.SetEntry(97, 97, 9999, "0 0 1 1 2026 12 00 sea");
    data.SetEntry(13, 12, 2026, "Morning.\r\nWalked by the Sea at noon.\r\nHome.");
    data.SetEntry(1, 1, 2026, "sea");
    data.SetEntry(2, 1, 2026, "no water today");
    data.SetEntry(31, 12, 2025, "SEA");

    const std::vector<FoundEntry> found = Find("the sea");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(FoundEntryText(found[0]), "Sunday 13 December 2026: Walked by the Sea at noon.");
    EXPECT_EQ(found[0].match.begin, 20u);
    EXPECT_EQ(found[0].match.end, 27u);
    EXPECT_EQ(FoundCountText(found), "1 day found");

    std::vector<std::string> lines;
    const std::vector<FoundEntry> all = Find("sea");
    for (const FoundEntry& entry : all)
        lines.push_back(FoundEntryText(entry));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Wednesday 31 December 2025: SEA", "Thursday 1 January 2026: sea",
                         "Sunday 13 December 2026: Walked by the Sea at noon.",
                         "To-Do List: buy a sea chart"}));
    EXPECT_EQ(FoundCountText(all), "3 days found");
    EXPECT_TRUE(all.back().IsTodo());

    EXPECT_TRUE(Find("harbour").empty());
    EXPECT_EQ(FoundCountText(Find("harbour")), "No entries found");
    EXPECT_EQ(FoundCountText(Find("chart")), "0 days found");
}

// A damaged or foreign file may hold keys no calendar has: the list shows
// their numbers, as the export does, not a made-up weekday or an empty month.
TEST_F(Search, NamesADayNoCalendarHasByItsNumbers) {
    data.SetEntry(31, 2, 2026, "sea");
    data.SetEntry(5, 13, 2026, "sea");
    std::vector<std::string> lines;
    for (const FoundEntry& entry : Find("sea"))
        lines.push_back(FoundEntryText(entry));
    EXPECT_EQ(lines, (std::vector<std::string>{"2026-02-31: sea", "2026-13-05: sea"}));
}

TEST_F(Search, ShowsTheLineOfTheMatchCutToBeRead) {
    const std::string longLine =
        "Begin " + std::string(70, 'x') + " the harbour " + std::string(70, 'y') + " end";
    struct Case {
        const char* name;
        std::string text;
        std::string line;
    };
    const Case cases[] = {
        {"short line", "first\r\nsecond harbour line\r\nthird", "second harbour line"},
        {"match at a line's start", "first\r\nharbour", "harbour"},
        {"long line with the match near its start", "the harbour " + std::string(80, 'z'),
         "the harbour " + std::string(48, 'z') + "..."},
        {"long line with the match far in", longLine,
         "..." + std::string(15, 'x') + " the harbour " + std::string(32, 'y') + "..."},
        {"tabs read as blanks", "a\tharbour", "a harbour"},
        {"characters are not cut",
         std::string(50, ' ') + "harbour " + "\xC3\xA9\xC3\xA9" + std::string(60, 'w'),
         "..." + std::string(20, ' ') + "harbour \xC3\xA9\xC3\xA9" + std::string(30, 'w') + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data.ClearEntries();
        data.SetEntry(5, 3, 2002, CString(c.text));
        const std::vector<FoundEntry> found = Find("HARBOUR");
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].line, c.line);
    }
}

} // namespace
