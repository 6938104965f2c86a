// Tags: what is one and what is not, and Find's whole-tag rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/reading/Tags.h"

namespace {

// Checks which stretches of a text count as tags and how a search for a single tag differs from a
// search for a phrase. The first table runs tag extraction through the Tags helper, the second
// looks at the match offsets of WordsFinder, and the last test takes a search through a small
// diary to the lines of its result list. Both kinds of search get the case folding below, so
// letter case plays no part in what they find.
char32_t TestFold(char32_t c) {
    if (c >= U'A' && c <= U'Z')
        return c + 0x20;
    // Latin-1 capitals lie 0x20 below their small letters, so 0xC4 becomes 0xE4. 0xD7 is the
    // multiplication sign in the midst of them; folding it would make it equal to the division
    // sign 0xF7.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    return c;
}

std::vector<std::string> Tags(const std::string& text) {
    std::vector<std::string_view> found;
    reading::TagsIn(text, found);
    // The found views are turned into strings of their own, so that a row can be compared with
    // plain literals.
    return {found.begin(), found.end()};
}

// Tags are expected in text order and with their hash. Hyphens and underscores count only between
// letters or digits: "#a-b_c" stays whole, while "#double--dash" ends at "#double", as its first
// hyphen is followed by another.
TEST(Tags, AreAHashDirectlyFollowedByLettersOrDigitsOfAnyScript) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> tags;
    };
    const Case cases[] = {
        {"a word", "#work", {"#work"}},
        {"in a sentence, any script",
         "Met at #Sommer, then #\xE6\x97\xA5\xE8\xA8\x98.",
         {"#Sommer", "#\xE6\x97\xA5\xE8\xA8\x98"}},
        {"digits alone", "#1 and #2026", {"#1", "#2026"}},
        {"a hash and a space", "# space", {}},
        {"a hash at the end", "the end #", {}},
        {"a hash before punctuation", "#, #. #!", {}},
        {"twice: the second starts it", "##a", {"#a"}},
        {"right after a letter or digit", "C# and page#top and 5#x", {}},
        {"after an ideograph, where no spaces are",
         "\xE4\xBB\x8A\xE6\x97\xA5#\xE4\xBB\x95",
         {"#\xE4\xBB\x95"}},
        {"after punctuation", "(#paren) #comma, #dot.", {"#paren", "#comma", "#dot"}},
        {"joiners inside", "#work-log #snake_case #a-b_c", {"#work-log", "#snake_case", "#a-b_c"}},
        {"joiners at the end are not the tag's",
         "#trailing- #under_ #double--dash",
         {"#trailing", "#under", "#double"}},
        {"joiners first make no tag", "#-dash #_under", {}},
        {"an apostrophe ends it", "#work's", {"#work"}},
        // #كَتَبَ: the vowel signs are part of the tag.
        {"Arabic with diacritics",
         "#\xD9\x83\xD9\x8E\xD8\xAA\xD9\x8E\xD8\xA8\xD9\x8E x",
         {"#\xD9\x83\xD9\x8E\xD8\xAA\xD9\x8E\xD8\xA8\xD9\x8E"}},
        {"a combining accent", "#cafe\xCC\x81!", {"#cafe\xCC\x81"}},
        {"Persian with a non-joiner",
         "#\xD9\x85\xDB\x8C\xE2\x80\x8C\xD8\xAE\xD9\x88",
         {"#\xD9\x85\xDB\x8C\xE2\x80\x8C\xD8\xAE\xD9\x88"}},
        {"emoji are not letters", "#\xF0\x9F\x98\x80 #fun\xF0\x9F\x98\x80", {"#fun"}},
        {"200 characters", "#" + std::string(200, 'a') + " x", {"#" + std::string(200, 'a')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Tags(c.text), c.tags);
    }
}

TEST(Tags, FindLooksForASingleTagAsAWhole) {
    struct Case {
        const char* name;
        std::string words;
        std::string text;
        // Offsets count bytes, not characters: in the ideograph row the first tag with its extra
        // character takes 10 bytes and the space one, so the match begins at 11.
        size_t begin; // npos: not found
        // One past the last byte: "#work" at 15 ends at 20.
        size_t end;
    };
    const size_t no = PhraseMatch::npos;
    const Case cases[] = {
        {"not inside a longer tag", "#work", "a #workshop", no, no},
        {"the whole one after a longer one", "#work", "#workshop then #work.", 15, 20},
        {"letter case aside", "#work", "Done: #WORK", 6, 11},
        {"not the start of a joined tag", "#work", "#work-log", no, no},
        {"a trailing joiner is not the tag's", "#work", "#work_ and", 0, 5},
        {"not after a letter", "#work", "page#work", no, no},
        {"ideographs end where the tag does", "#\xE6\x97\xA5\xE8\xA8\x98",
         "#\xE6\x97\xA5\xE8\xA8\x98\xE3\x81\xA7 #\xE6\x97\xA5\xE8\xA8\x98 x", 11, 18},
        {"a word without its hash is a phrase", "work", "#workshop", 1, 5},
        {"more than one tag is a phrase", "#work #home", "#work #homework", 0, 11},
        {"a hash and a joiner is a phrase", "#work-", "#work-log", 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The finder is built anew for each row and gone after this line; the match keeps only
        // offsets.
        const PhraseMatch match = reading::WordsFinder(c.words, TestFold).FindIn(c.text);
        EXPECT_EQ(match.begin, c.begin);
        EXPECT_EQ(match.end, c.end);
    }
}

TEST(Tags, FindListsTheDaysAndTheToDoListWithTheWholeTag) {
    CDiaryData diary;
    diary.ResetEntries();
    diary.SetEntry(1, 3, 2026, "Start of #work");
    diary.SetEntry(2, 3, 2026, "#workshop all day");
    diary.SetEntry(3, 3, 2026, "More #Work!");
    // Day and month 98 with year 9999 are the key of the To-Do list, which comes after the dated
    // days in the results.
    diary.SetEntry(98, 98, 9999, "call about #work");
    const std::vector<FoundEntry> found = reading::FindWords(diary, "#work", TestFold);
    // Stops the test here if the count differs, since the lines below index three entries.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(FoundEntryText(found[0]), "Sunday 1 March 2026: Start of #work");
    // Found despite its capital, and shown as it was written, not folded.
    EXPECT_EQ(FoundEntryText(found[1]), "Tuesday 3 March 2026: More #Work!");
    EXPECT_EQ(FoundEntryText(found[2]), "To-Do List: call about #work");
}

} // namespace
