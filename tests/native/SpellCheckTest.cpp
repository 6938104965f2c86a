// The misspelt ranges of entries as the Linux Hunspell and Debian's en_US
// dictionary find them, the session's cache, the dictionary files a folder
// may hold (missing, cut short, in another encoding), and the choice of the
// language and of the setting.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/Utf16.h"
#include "data/spelling/HunspellEngine.h"
#include "data/spelling/SpellSession.h"
#include "settings/SpellingSettings.h"

using namespace spelling;

namespace {

// The session takes its case conversion as a function, and this one is enough for English text. It
// adds 0x20 to A to Z, so U+0041 becomes U+0061, and gives back everything else as it came, the
// Cyrillic capital in the samples included.
char32_t AsciiLower(char32_t c) {
    return c >= U'A' && c <= U'Z' ? c + 0x20 : c;
}

// The slash is joined to the folder when the file is compiled, so HUNSPELL_DICTIONARY_DIR has to
// be defined as a string literal, quotes included.
DictionaryPair EnUs() {
    const std::string folder = HUNSPELL_DICTIONARY_DIR "/";
    return {"en-US", folder + "en_US.aff", folder + "en_US.dic"};
}

// EXPECT_TRUE notes a failed opening together with the engine's reason but does not end the test,
// so the caller then gets the null pointer.
std::unique_ptr<SpellDictionary> OpenEnUs(DictionaryIo io = PlainDictionaryIo()) {
    std::string why;
    std::unique_ptr<SpellDictionary> dictionary = OpenHunspellDictionary(EnUs(), io, &why);
    EXPECT_TRUE(dictionary) << why;
    return dictionary;
}

std::vector<std::string> Texts(const std::u16string& text, const std::vector<TextRange>& ranges) {
    std::vector<std::string> words;
    for (const TextRange& range : ranges)
        words.push_back(
            utf16::ToUtf8(std::u16string_view(text).substr(range.begin, range.end - range.begin)));
    return words;
}

// A dictionary that says which words it was asked about.
class CountingDictionary : public SpellDictionary {
public:
    // The list belongs to the test, since the dictionary itself is handed over to the session. It
    // must outlive the session, so the tests declare it first.
    explicit CountingDictionary(std::vector<std::string>* asked) : m_asked(asked) {}
    // The word is noted before it is judged, and repeats are noted too, so a second question about
    // the same word would show in the list.
    bool IsCorrect(const std::string& word) override {
        m_asked->push_back(word);
        return word != "teh" && word != "recieve";
    }
    // Seven, two more than the session may pass on, so that the cut can be seen.
    std::vector<std::string> Suggest(const std::string&) override {
        return {"one", "two", "three", "four", "five", "six", "seven"};
    }
    // Only notes the word. IsCorrect goes on calling "teh" wrong after it was added, unlike a real
    // dictionary.
    void Add(const std::string& word) override { added.push_back(word); }
    ScriptSet Scripts() const override { return ScriptBit(Script::Latin); }
    std::vector<std::string> added;

private:
    std::vector<std::string>* m_asked;
};

// A folder of its own for dictionary files, gone with the object.
class DictionaryFolder {
public:
    DictionaryFolder() {
        // mkdtemp writes the name it made over the X's, so this has to be an array of its own and
        // not a pointer to a literal.
        char pattern[] = "/tmp/spell-test-XXXXXX";
        m_path = mkdtemp(pattern) ? pattern : "";
    }
    // rmdir takes away only an empty folder, so the files written through Write go first.
    ~DictionaryFolder() {
        for (const std::string& file : m_files)
            std::remove(file.c_str());
        rmdir(m_path.c_str());
    }
    // A copy would remove the same files and folder a second time, and the first of the two to go
    // would take them from the other.
    DictionaryFolder(const DictionaryFolder&) = delete;
    DictionaryFolder& operator=(const DictionaryFolder&) = delete;
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = m_path + "/" + name;
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before its path is given out. Binary mode keeps them exactly as the test spelt
        // them.
        std::ofstream(path, std::ios::binary) << bytes;
        m_files.push_back(path);
        return path;
    }

private:
    std::string m_path;
    std::vector<std::string> m_files;
};

} // namespace

TEST(SpellCheck, MisspeltRangesOfSampleEntries) {
    SpellSession session(AsciiLower);
    session.Use(OpenEnUs());
    struct Case {
        std::u16string text;
        std::vector<std::string> misspelt;
    };
    // The third entry holds "projekt" and "exmaple", yet nothing is marked, because tags, web
    // addresses and e-mail addresses are not checked. In the fourth the Cyrillic word is left
    // alone under an English dictionary. The fifth has both the plain apostrophe and U+2019, and
    // neither may split its word.
    const Case cases[] = {
        {u"I recieve teh letter", {"recieve", "teh"}},
        {u"The weather was beautifull and the dinner was deliscious.\r\nWe walked home.",
         {"beautifull", "deliscious"}},
        {u"Meeting at 10:30 with NASA about #projekt, see https://exmaple.com or "
         u"bob@exmaple.com",
         {}},
        {u"\u041c\u043e\u0441\u043a\u0432\u0430 was wonderfull \U0001F600", {"wonderfull"}},
        {u"don't, can't and wouldn\u2019t", {}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            Texts(c.text, session.Misspelt(c.text, 0, c.text.size(), SpellSession::Lookup::All)),
            c.misspelt)
            << utf16::ToUtf8(c.text);
    }
    // The places, which the underlines are drawn from.
    const std::u16string text = u"I recieve teh letter";
    // "recieve" fills units 2 to 8 and "teh" 10 to 12; the end of a range is the unit after its
    // last letter.
    EXPECT_EQ(session.Misspelt(text, 0, text.size(), SpellSession::Lookup::All),
              (std::vector<TextRange>{{2, 9}, {10, 13}}));
    // Position 11 is inside "teh". Position 17 is inside "letter" and position 1 is the end of
    // "I", both spelt right, so the answer there is the empty range.
    EXPECT_EQ(session.MisspeltAt(text, 11), (TextRange{10, 13}));
    EXPECT_EQ(session.MisspeltAt(text, 17), (TextRange{}));
    EXPECT_EQ(session.MisspeltAt(text, 1), (TextRange{}));
}

TEST(SpellCheck, SuggestionsForAMisspeltWord) {
    SpellSession session(AsciiLower);
    session.Use(OpenEnUs());
    const std::vector<std::string> found = session.Suggestions(u"teh");
    EXPECT_LE(found.size(), SpellSession::kMostSuggestions);
    // Only the presence of the word is asked for, not its place, as the order of the suggestions
    // is up to Hunspell and its dictionary.
    EXPECT_NE(std::find(found.begin(), found.end(), "the"), found.end());
    const std::vector<std::string> receive = session.Suggestions(u"recieve");
    EXPECT_NE(std::find(receive.begin(), receive.end(), "receive"), receive.end());
    // At most five, from an engine that gives more.
    std::vector<std::string> asked;
    session.Use(std::make_unique<CountingDictionary>(&asked));
    EXPECT_EQ(session.Suggestions(u"teh"),
              (std::vector<std::string>{"one", "two", "three", "four", "five"}));
}

// Each word is asked once per session; CachedOnly asks nothing and marks
// only what is known; the word being typed is left out; Ignore, Add and
// Forget each change what is marked next.
TEST(SpellCheck, TheCacheAndTheWordsTheUserTook) {
    std::vector<std::string> asked;
    auto counting = std::make_unique<CountingDictionary>(&asked);
    // Taken before the move, to read the added words later. It stays good only as long as the
    // session keeps this dictionary, so no other Use may come in this test.
    CountingDictionary* const dictionary = counting.get();
    SpellSession session(AsciiLower);
    session.Use(std::move(counting));
    const std::u16string text = u"teh cat saw teh recieve";
    // The skip is a position in the text, not the number of a word; npos lies in no word, so by
    // default none is left out.
    const auto misspelt = [&](SpellSession::Lookup lookup, size_t skip = std::u16string::npos) {
        return Texts(text, session.Misspelt(text, 0, text.size(), lookup, skip));
    };

    EXPECT_TRUE(misspelt(SpellSession::Lookup::CachedOnly).empty());
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(misspelt(SpellSession::Lookup::All),
              (std::vector<std::string>{"teh", "teh", "recieve"}));
    // Five words in the text but four questions: the second "teh" is answered from the cache.
    EXPECT_EQ(asked, (std::vector<std::string>{"teh", "cat", "saw", "recieve"}));
    asked.clear();
    EXPECT_EQ(misspelt(SpellSession::Lookup::CachedOnly),
              (std::vector<std::string>{"teh", "teh", "recieve"}));
    // The last word is {16, 23}, so 23 is the place just after its final letter, where the caret
    // stands while it is typed. That still counts as being in the word. "recieve" is left out and
    // the two others stay.
    EXPECT_EQ(misspelt(SpellSession::Lookup::All, 23), (std::vector<std::string>{"teh", "teh"}));
    EXPECT_TRUE(asked.empty());

    // The word is already cached as misspelt, so Ignore has to override a known answer, for both
    // kinds of lookup.
    session.Ignore(u"recieve");
    EXPECT_EQ(misspelt(SpellSession::Lookup::All), (std::vector<std::string>{"teh", "teh"}));
    EXPECT_EQ(misspelt(SpellSession::Lookup::CachedOnly), (std::vector<std::string>{"teh", "teh"}));
    session.AddToDictionary(u"teh");
    EXPECT_EQ(dictionary->added, (std::vector<std::string>{"teh"}));
    // "recieve" is ignored and "teh" was added, which leaves nothing in the text to mark.
    EXPECT_TRUE(misspelt(SpellSession::Lookup::CachedOnly).empty());

    // The lock: nothing kept, not even the ignored word.
    session.Forget();
    EXPECT_EQ(session.CachedWords(), 0u);
    EXPECT_TRUE(misspelt(SpellSession::Lookup::CachedOnly).empty());
    asked.clear();
    // "teh" is marked again although it was added, because the counting dictionary does not learn
    // from Add. "recieve" is back because the ignored words were forgotten too.
    EXPECT_EQ(misspelt(SpellSession::Lookup::All),
              (std::vector<std::string>{"teh", "teh", "recieve"}));
    // All four different words are asked anew, so no answer outlived Forget.
    EXPECT_EQ(asked.size(), 4u);
}

TEST(SpellCheck, AnotherLanguageStartsAFreshCache) {
    std::vector<std::string> asked;
    SpellSession session(AsciiLower);
    session.Use(std::make_unique<CountingDictionary>(&asked));
    const std::u16string text = u"teh";
    EXPECT_EQ(session.Misspelt(text, 0, 3, SpellSession::Lookup::All).size(), 1u);
    // Answers belong to the dictionary that gave them. Were they kept over the change, "teh" would
    // be marked below without the new dictionary having been asked.
    session.Use(OpenEnUs());
    EXPECT_EQ(session.CachedWords(), 0u);
    EXPECT_TRUE(session.Misspelt(text, 0, 3, SpellSession::Lookup::CachedOnly).empty());
    // A session may be without a dictionary; then even a full lookup marks nothing.
    session.Use(nullptr);
    EXPECT_TRUE(session.Misspelt(text, 0, 3, SpellSession::Lookup::All).empty());
}

// A word added to Hunspell's dictionary is right at once, is handed on to
// be kept, and is right again in the next session's dictionary.
TEST(SpellCheck, AnAddedWordIsKeptForTheNextSession) {
    std::vector<std::string> kept;
    DictionaryIo io = PlainDictionaryIo();
    // Stands in for the stored word list. Both functions hold the vector by reference, so it has
    // to live as long as any dictionary opened with this io.
    io.keepUserWord = [&kept](const std::string& tag, const std::string& word) {
        kept.push_back(tag + ":" + word);
    };
    // Gives back the part after the colon, "Tamselia" from "en-US:Tamselia". The tag asked for is
    // not looked at, as the test uses one language.
    io.userWords = [&kept](const std::string&) {
        std::vector<std::string> words;
        for (const std::string& k : kept)
            words.push_back(k.substr(k.find(':') + 1));
        return words;
    };
    std::unique_ptr<SpellDictionary> first = OpenEnUs(io);
    // A made-up word, first shown to be unknown, or the checks after Add would prove nothing.
    EXPECT_FALSE(first->IsCorrect("Tamselia"));
    first->Add("Tamselia");
    EXPECT_TRUE(first->IsCorrect("Tamselia"));
    EXPECT_EQ(kept, (std::vector<std::string>{"en-US:Tamselia"}));
    // Opened anew with the same io, whose userWords now hands over the word kept above.
    EXPECT_TRUE(OpenEnUs(io)->IsCorrect("Tamselia"));
}

TEST(SpellCheck, DictionaryFilesThatCannotBeUsed) {
    const std::string aff = "SET UTF-8\nTRY abc\n";
    struct Case {
        const char* what;
        std::string aff;
        std::string dic;
        std::string why;
    };
    // In the Latin-1 case the byte E9 would have to start a three-byte sequence in UTF-8, but a
    // line end follows it, so the file cannot be what its SET line says.
    const Case cases[] = {
        {"an empty .aff", "", "1\nword\n", "its .aff file is empty"},
        {"an empty .dic", aff, "", "its .dic file is empty"},
        {"a .dic without its count", aff, "word\nother\n",
         "its .dic file does not start with the number of its words"},
        {"Latin-1 bytes under SET UTF-8", aff, "1\ncaf\xE9\n",
         "its files are not in UTF-8, which its .aff file names"},
        {"an encoding not known here", "SET ISO8859-10\n", "1\nword\n",
         "its encoding ISO8859-10 is not known here"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(CheckDictionaryFiles(c.aff, c.dic, PlainDictionaryIo(), &why)) << c.what;
        EXPECT_EQ(why, c.why) << c.what;
    }
    std::string why;
    // A byte order mark before the count does no harm. The literal is split after it because the 2
    // would otherwise be read as a further hex digit of the escape.
    EXPECT_TRUE(CheckDictionaryFiles(aff,
                                     "\xEF\xBB\xBF"
                                     "2\nword\ncaf\xC3\xA9\n",
                                     PlainDictionaryIo(), &why))
        << why;
    // A missing file.
    DictionaryPair missing = EnUs();
    // The .aff file is still there, so one missing file of the two is enough to refuse the pair.
    missing.dic += ".gone";
    EXPECT_EQ(OpenHunspellDictionary(missing, PlainDictionaryIo(), &why), nullptr);
    EXPECT_EQ(why, "its files cannot be read");
}

// ISO-8859-1 dictionaries are common: the words go to them in their own
// bytes, and a word their encoding cannot hold is none of theirs to mark.
TEST(SpellCheck, AnIso88591Dictionary) {
    DictionaryFolder folder;
    // E9 is é, E8 is è and EF is ï in ISO-8859-1, one byte each, and the .dic starts with the
    // count of its three words.
    const DictionaryPair pair{"fr-FR", folder.Write("fr_FR.aff", "SET ISO8859-1\nTRY a\xE9\xE8z\n"),
                              folder.Write("fr_FR.dic", "3\ncaf\xE9\nna\xEFve\n\xE9t\xE9\n")};
    std::string why;
    std::unique_ptr<SpellDictionary> dictionary =
        OpenHunspellDictionary(pair, PlainDictionaryIo(), &why);
    ASSERT_TRUE(dictionary) << why;
    // The caller speaks UTF-8: é comes in as the two bytes C3 A9 and has to reach Hunspell as the
    // single byte E9.
    EXPECT_TRUE(dictionary->IsCorrect("caf\xC3\xA9"));
    EXPECT_TRUE(dictionary->IsCorrect("na\xC3\xAFve"));
    EXPECT_FALSE(dictionary->IsCorrect("cafe"));
    EXPECT_TRUE(dictionary->IsCorrect("\xD0\xBC\xD0\xB8\xD1\x80"));
    const std::vector<std::string> suggestions = dictionary->Suggest("cafe");
    // The way back is converted as well: a suggestion left in the dictionary's own bytes would not
    // match here.
    EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), "caf\xC3\xA9"), suggestions.end());
    EXPECT_EQ(dictionary->Scripts(), ScriptBit(Script::Latin));
}

// A .dic cut off in its last word still gives every word before the cut.
TEST(SpellCheck, ADictionaryCutShort) {
    DictionaryFolder folder;
    // The count still says 3 and the last line has neither its whole word nor a line end.
    const DictionaryPair pair{"en-XX", folder.Write("en_XX.aff", "SET UTF-8\n"),
                              folder.Write("en_XX.dic", "3\napple\nbanana\ncher")};
    std::string why;
    std::unique_ptr<SpellDictionary> dictionary =
        OpenHunspellDictionary(pair, PlainDictionaryIo(), &why);
    ASSERT_TRUE(dictionary) << why;
    EXPECT_TRUE(dictionary->IsCorrect("apple"));
    EXPECT_TRUE(dictionary->IsCorrect("banana"));
    EXPECT_FALSE(dictionary->IsCorrect("cherry"));
}

TEST(SpellCheck, TheLanguagesOfAFolder) {
    struct Case {
        const char* name;
        const char* tag;
    };
    // Underscores become hyphens and each part gets its usual case: "sr_latn_rs" has its
    // four-letter script capitalised and its two-letter region in capitals. A longer part such as
    // "frami" stays in small letters.
    const Case tags[] = {
        {"en_US", "en-US"},
        {"de_DE_frami", "de-DE-frami"},
        {"sr_latn_rs", "sr-Latn-RS"},
        {"EN-gb", "en-GB"},
        {"fr", "fr"},
        {"es_419", "es-419"},
    };
    for (const Case& c : tags)
        EXPECT_EQ(TagOfDictionaryName(c.name), c.tag) << c.name;

    // A language needs both files: fr_FR lacks its .dic and it_IT its .aff, so neither is given.
    // Extensions match in either case, the two files need not be neighbours in the list, and de-DE
    // comes before en-US although it was listed later.
    const std::vector<DictionaryPair> pairs =
        DictionaryPairs("C:\\d\\", {"en_US.dic", "readme.txt", "en_US.aff", "de_DE.AFF",
                                    "de_DE.DIC", "fr_FR.aff", "it_IT.dic", "x.aff.bak"});
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].tag, "de-DE");
    // The path keeps the file name as it was listed, capitals of the extension included; only the
    // tag is rewritten.
    EXPECT_EQ(pairs[0].aff, "C:\\d\\de_DE.AFF");
    EXPECT_EQ(pairs[0].dic, "C:\\d\\de_DE.DIC");
    EXPECT_EQ(pairs[1].tag, "en-US");
    EXPECT_EQ(pairs[1].dic, "C:\\d\\en_US.dic");
}

TEST(SpellCheck, TheLanguageChosen) {
    const std::vector<SpellLanguage> some = {
        {"de-DE", ""}, {"en-GB", ""}, {"en-US", ""}, {"fr-FR", ""}};
    struct Case {
        const char* what;
        std::string stored;
        std::string user;
        std::vector<SpellLanguage> languages;
        std::string chosen;
    };
    // The rows go down the fallbacks in order. In the last one both the stored choice and the
    // user's language are en-US, yet nothing is chosen, as the list is empty.
    const Case cases[] = {
        {"the stored choice", "fr-FR", "de-DE", some, "fr-FR"},
        {"stored in other case and separators", "FR_fr", "de-DE", some, "fr-FR"},
        {"stored but gone: the user's language", "it-IT", "de-DE", some, "de-DE"},
        {"nothing stored: the user's language", "", "en-GB", some, "en-GB"},
        {"the user's language of another region", "", "de-AT", some, "de-DE"},
        {"the user's language missing: en-US", "", "ja-JP", some, "en-US"},
        {"no en-US either: the first", "", "ja-JP", {{"nl-NL", ""}, {"sv-SE", ""}}, "nl-NL"},
        {"no language", "en-US", "en-US", {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseLanguage(c.stored, c.user, c.languages), c.chosen) << c.what;
}

TEST(SpellCheck, TheSettingAsStored) {
    struct Case {
        const char* stored;
        bool on;
    };
    // Only the exact "FALSE" turns the check off. An empty value, other case, "0" or a trailing
    // space all leave it on.
    const Case cases[] = {{"", true},      {"TRUE", true}, {"FALSE", false},
                          {"false", true}, {"0", true},    {"FALSE ", true}};
    for (const Case& c : cases)
        EXPECT_EQ(ParseSpellCheck(c.stored), c.on) << '"' << c.stored << '"';
    // These are the two spellings that ParseSpellCheck reads back as the same values.
    EXPECT_EQ(FormatSpellCheck(true), "TRUE");
    EXPECT_EQ(FormatSpellCheck(false), "FALSE");
}
