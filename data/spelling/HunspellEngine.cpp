/*
 * Finds pairs of .aff and .dic files, checks them, and opens a pair as a dictionary that takes and
 * gives UTF-8 whatever encoding the files are in. HunspellEngine looks a tag up among its pairs
 * and hands the pair to OpenHunspellDictionary, which reads both files, has CheckDictionaryFiles
 * judge them, and only then lets Hunspell open them. EncodingOf picks the conversion from the
 * .aff, and the check and the opening both go by it. The dictionary returned owns its Hunspell
 * object and its conversion, and reaches the system through its own copy of the DictionaryIo
 * functions.
 */
#include "data/spelling/HunspellEngine.h"

#include <hunspell/hunspell.hxx>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "base/Utf8.h"

namespace spelling {

namespace {

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// the negative values a plain char may have.
std::string Lower(std::string_view text) {
    std::string lower;
    for (const char c : text)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The suffix must be given in lower case, since only the name is lowered. The name must be longer
// than the suffix, so a file called just ".dic" does not match and a stem is never empty.
bool EndsWith(const std::string& name, std::string_view suffix) {
    return name.size() > suffix.size() &&
           Lower(std::string_view(name).substr(name.size() - suffix.size())) == suffix;
}

// A byte order mark would hide a keyword on the first line, or the digits of the word count, from
// a comparison at the start of the text. The result is a view into the caller's bytes and lives no
// longer than they do.
std::string_view WithoutBom(std::string_view bytes) {
    return bytes.substr(0, 3) == "\xEF\xBB\xBF" ? bytes.substr(3) : bytes;
}

// The value of the first line of the .aff that starts with the keyword.
std::string AffixOption(std::string_view aff, std::string_view keyword) {
    aff = WithoutBom(aff);
    size_t start = 0;
    while (start < aff.size()) {
        size_t stop = aff.find('\n', start);
        if (stop == std::string_view::npos)
            stop = aff.size();
        std::string_view line = aff.substr(start, stop - start);
        // The blank after the keyword keeps a longer word that merely begins with it from
        // matching. The size test comes first, so that the index behind the keyword exists.
        if (line.substr(0, keyword.size()) == keyword && line.size() > keyword.size() &&
            (line[keyword.size()] == ' ' || line[keyword.size()] == '\t')) {
            line.remove_prefix(keyword.size());
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
                line.remove_prefix(1);
            // This also takes off the carriage return of a file with CRLF line ends.
            while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
                line.remove_suffix(1);
            // Only the first token is the value: "SET UTF-8 more" gives "UTF-8". With no blank
            // left, find_first_of gives npos and substr takes the whole rest.
            const size_t space = line.find_first_of(" \t");
            return std::string(line.substr(0, space));
        }
        start = stop + 1;
    }
    return "";
}

// ISO-8859-1, where every byte is the code point of its value.
class Latin1 : public CodePage {
public:
    bool ToUtf8(std::string_view bytes, std::string& utf8) const override {
        for (const char byte : bytes)
            utf8::Append(static_cast<unsigned char>(byte), utf8);
        return true;
    }
    // Appends to bytes, and fails at the first character above U+00FF or the first ill-formed one;
    // bytes then still holds what was converted before it.
    bool FromUtf8(std::string_view utf8, std::string& bytes) const override {
        for (size_t i = 0; i < utf8.size();) {
            bool invalid = false;
            const char32_t c = utf8::Next(utf8, i, &invalid);
            if (invalid || c > 0xFF)
                return false;
            bytes += static_cast<char>(c);
        }
        return true;
    }
};

// Hunspell's names of the 8-bit encodings (its SET) and the Windows code
// pages that hold the same characters.
struct NamedEncoding {
    // Spelt as EncodingOf leaves a name: in lower case, without underscores, and without a hyphen
    // right after "iso".
    const char* name;
    unsigned codePage;
};
const NamedEncoding kEncodings[] = {
    {"iso8859-2", 28592},        {"iso8859-3", 28593}, {"iso8859-4", 28594},
    {"iso8859-5", 28595},        {"iso8859-6", 28596}, {"iso8859-7", 28597},
    {"iso8859-8", 28598},        {"iso8859-9", 28599}, {"iso8859-13", 28603},
    {"iso8859-15", 28605},       {"koi8-r", 20866},    {"koi8-u", 21866},
    {"microsoft-cp1251", 1251},  {"cp1251", 1251},     {"tis620-2533", 874},
    {"iscii-devanagari", 57002},
};

// Unknown stands both for a name that is not in the table and for a code page that the system gave
// no conversion for.
enum class Encoding { Utf8, EightBit, Unknown };

// The dictionary's encoding from its SET (ISO-8859-1 when there is none),
// with the conversion of an 8-bit one.
Encoding EncodingOf(const std::string& affBytes, const DictionaryIo& io,
                    std::unique_ptr<CodePage>& codePage, std::string& name) {
    // The name goes back to the caller as the file spells it, for the message; only the key is
    // normalised.
    name = AffixOption(affBytes, "SET");
    std::string key = Lower(name);
    key.erase(std::remove(key.begin(), key.end(), '_'), key.end());
    // "ISO-8859-2" and "ISO_8859-2" both become "iso8859-2": the underscore went in the step
    // above, the hyphen at index 3 goes here.
    if (key.rfind("iso-", 0) == 0)
        key.erase(3, 1);
    if (key == "utf-8" || key == "utf8")
        return Encoding::Utf8;
    if (key.empty() || key == "iso8859-1") {
        codePage = std::make_unique<Latin1>();
        return Encoding::EightBit;
    }
    for (const NamedEncoding& encoding : kEncodings) {
        // Calling an empty std::function throws, so io.codePage is tested before it is used.
        if (key == encoding.name && io.codePage) {
            codePage = io.codePage(encoding.codePage);
            // EightBit is returned only with a conversion in hand, which lets callers use codePage
            // without testing it. A null one ends in Unknown.
            if (codePage)
                return Encoding::EightBit;
        }
    }
    return Encoding::Unknown;
}

// One open dictionary. Words come in as UTF-8, pass through ToDictionary on the way to Hunspell,
// and suggestions come back through FromDictionary.
class HunspellDictionary : public SpellDictionary {
public:
    HunspellDictionary(std::unique_ptr<Hunspell> hunspell, std::unique_ptr<CodePage> codePage,
                       ScriptSet scripts, std::string tag, DictionaryIo io)
        : m_hunspell(std::move(hunspell)), m_codePage(std::move(codePage)), m_scripts(scripts),
          m_tag(std::move(tag)), m_io(std::move(io)) {}

    bool IsCorrect(const std::string& word) override {
        std::string bytes;
        if (!ToDictionary(word, bytes))
            return true;
        return m_hunspell->spell(bytes);
    }

    std::vector<std::string> Suggest(const std::string& word) override {
        std::string bytes;
        std::vector<std::string> suggestions;
        if (!ToDictionary(word, bytes))
            return suggestions;
        for (const std::string& found : m_hunspell->suggest(bytes)) {
            std::string utf8;
            // A suggestion that cannot be turned into UTF-8 is left out, and the others are still
            // given.
            if (FromDictionary(found, utf8))
                suggestions.push_back(utf8);
        }
        return suggestions;
    }

    void Add(const std::string& word) override {
        std::string bytes;
        if (!ToDictionary(word, bytes))
            return;
        // Hunspell holds the added word in memory only, for as long as this object lives. Keeping
        // it longer is the work of keepUserWord, which gets the UTF-8 word and not the
        // dictionary's bytes.
        m_hunspell->add(bytes);
        if (m_io.keepUserWord)
            m_io.keepUserWord(m_tag, word);
    }

    ScriptSet Scripts() const override { return m_scripts; }

    // The words the user added before.
    void AddUserWords() {
        if (!m_io.userWords)
            return;
        for (const std::string& word : m_io.userWords(m_tag)) {
            std::string bytes;
            // Goes to Hunspell directly and not through Add, which would hand each word to
            // keepUserWord again. Words that the encoding cannot hold are passed over.
            if (!word.empty() && ToDictionary(word, bytes))
                m_hunspell->add(bytes);
        }
    }

private:
    // Expects bytes to be empty, since a conversion such as Latin1 appends to it.
    bool ToDictionary(const std::string& word, std::string& bytes) const {
        if (!m_codePage) {
            bytes = word;
            return true;
        }
        return m_codePage->FromUtf8(word, bytes);
    }
    bool FromDictionary(const std::string& bytes, std::string& word) const {
        if (!m_codePage) {
            word = bytes;
            // UTF-8 needs no conversion, but what Hunspell gives is still checked before it leaves
            // as UTF-8.
            return utf8::IsValid(word);
        }
        return m_codePage->ToUtf8(bytes, word);
    }

    std::unique_ptr<Hunspell> m_hunspell;
    std::unique_ptr<CodePage> m_codePage; // null for UTF-8
    ScriptSet m_scripts;
    std::string m_tag;
    DictionaryIo m_io;
};

} // namespace

std::string TagOfDictionaryName(std::string_view name) {
    std::string tag;
    size_t start = 0;
    // The test is <= so that an empty name still makes one pass. After the last part, start is
    // size + 1, which ends the loop.
    for (int part = 0; start <= name.size(); ++part) {
        size_t stop = name.find_first_of("-_", start);
        if (stop == std::string_view::npos)
            stop = name.size();
        std::string subtag(name.substr(start, stop - start));
        const bool letters = std::all_of(subtag.begin(), subtag.end(), [](char c) {
            return std::isalpha(static_cast<unsigned char>(c));
        });
        // The language in lower case, a script in title case, a region in
        // capitals; anything else as it stands.
        if (part == 0 || !letters || subtag.size() > 4) {
            if (part == 0)
                subtag = Lower(subtag);
        } else if (subtag.size() == 4) {
            subtag = Lower(subtag);
            subtag[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(subtag[0])));
        } else if (subtag.size() == 2) {
            for (char& c : subtag)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        // Empty parts add nothing, so "pt__br" becomes "pt-BR" without a doubled hyphen.
        if (!subtag.empty())
            tag += (tag.empty() ? "" : "-") + subtag;
        start = stop + 1;
    }
    return tag;
}

std::vector<DictionaryPair> DictionaryPairs(const std::string& folder,
                                            const std::vector<std::string>& names) {
    std::map<std::string, std::string> dics; // by stem, lower case
    for (const std::string& name : names)
        if (EndsWith(name, ".dic"))
            dics[Lower(name.substr(0, name.size() - 4))] = name;
    std::vector<DictionaryPair> pairs;
    for (const std::string& name : names) {
        if (!EndsWith(name, ".aff"))
            continue;
        const std::string stem = name.substr(0, name.size() - 4);
        const auto dic = dics.find(Lower(stem));
        if (dic == dics.end())
            continue;
        // The folder is joined as it stands, so it has to end with its separator. The paths keep
        // the names' own case, which matters where file names are case-sensitive.
        pairs.push_back({TagOfDictionaryName(stem), folder + name, folder + dic->second});
    }
    std::sort(pairs.begin(), pairs.end(),
              [](const DictionaryPair& a, const DictionaryPair& b) { return a.tag < b.tag; });
    return pairs;
}

// Sets read alone. The functions left empty mean that Hunspell gets the paths themselves, that
// ISO-8859-1 is the only 8-bit encoding known, and that no added words are loaded or kept.
DictionaryIo PlainDictionaryIo() {
    DictionaryIo io;
    io.read = [](const std::string& path, std::string& bytes) {
        std::ifstream file(path, std::ios::binary);
        if (!file)
            return false;
        std::ostringstream all;
        // For an empty file this sets the fail state of the string stream, not of the file. The
        // read thus succeeds with no bytes, and CheckDictionaryFiles can name the empty file.
        all << file.rdbuf();
        bytes = all.str();
        return !file.bad();
    };
    return io;
}

bool CheckDictionaryFiles(const std::string& affBytes, const std::string& dicBytes,
                          const DictionaryIo& io, std::string* why) {
    // Returns false each time, so that a failing test can set the reason and leave in one
    // statement. The reason is written only where the caller asked for one.
    const auto fail = [why](const char* text) {
        if (why)
            *why = text;
        return false;
    };
    if (affBytes.empty())
        return fail("its .aff file is empty");
    const std::string_view dic = WithoutBom(dicBytes);
    // The first line counts the words.
    size_t digits = 0;
    while (digits < dic.size() && std::isdigit(static_cast<unsigned char>(dic[digits])))
        ++digits;
    // Tested before the digits, so that an empty file gets its own message. A file with nothing
    // but a byte order mark is empty here too.
    if (dic.empty())
        return fail("its .dic file is empty");
    // "120" followed by a line end or a blank passes, and so does "120" as the whole file;
    // "120abc" and "abc" do not.
    if (digits == 0 || (digits < dic.size() && dic[digits] != '\n' && dic[digits] != '\r' &&
                        dic[digits] != ' ' && dic[digits] != '\t'))
        return fail("its .dic file does not start with the number of its words");
    std::unique_ptr<CodePage> codePage;
    std::string name;
    // The conversion made here is dropped on return; only whether there is one counts.
    // OpenHunspellDictionary makes its own.
    switch (EncodingOf(affBytes, io, codePage, name)) {
    case Encoding::Utf8:
        if (!utf8::IsValid(WithoutBom(affBytes)) || !utf8::IsValid(dic))
            return fail("its files are not in UTF-8, which its .aff file names");
        return true;
    case Encoding::EightBit:
        return true;
    case Encoding::Unknown:
        break;
    }
    if (why)
        *why = "its encoding " + name + " is not known here";
    return false;
}

std::unique_ptr<SpellDictionary> OpenHunspellDictionary(const DictionaryPair& pair,
                                                        const DictionaryIo& io, std::string* why) {
    std::string affBytes;
    std::string dicBytes;
    // A missing read function counts as a failed read, since calling it would throw.
    if (!io.read || !io.read(pair.aff, affBytes) || !io.read(pair.dic, dicBytes)) {
        if (why)
            *why = "its files cannot be read";
        return nullptr;
    }
    // Has to come before the Hunspell object is made, as the reason for a failure is found here.
    if (!CheckDictionaryFiles(affBytes, dicBytes, io, why))
        return nullptr;
    std::unique_ptr<CodePage> codePage;
    std::string name;
    const Encoding encoding = EncodingOf(affBytes, io, codePage, name);
    // The scripts of its language and of the letters it tries in suggestions.
    ScriptSet scripts = ScriptsOfLanguage(pair.tag);
    std::string tryLetters = AffixOption(affBytes, "TRY");
    // The TRY letters are in the dictionary's own encoding and must be UTF-8 for the loop below.
    // If they cannot be converted, the scripts come from the tag alone.
    if (encoding == Encoding::EightBit) {
        std::string utf8;
        if (codePage->ToUtf8(tryLetters, utf8))
            tryLetters = utf8;
        else
            tryLetters.clear();
    }
    for (size_t i = 0; i < tryLetters.size();) {
        const char32_t c = utf8::Next(tryLetters, i);
        // TRY may hold signs such as an apostrophe or a hyphen; without this test they would add
        // Script::Other to the set.
        if (KindOf(c) == CharKind::Letter)
            scripts |= ScriptBit(ScriptOf(c));
    }
    const auto path = [&io](const std::string& file) {
        return io.enginePath ? io.enginePath(file) : file;
    };
    // The strings that path returns last until the end of this statement, so the pointers from
    // c_str hold while the constructor runs.
    auto hunspell = std::make_unique<Hunspell>(path(pair.aff).c_str(), path(pair.dic).c_str());
    // A null conversion is what tells the dictionary to pass UTF-8 through unchanged.
    auto dictionary = std::make_unique<HunspellDictionary>(
        std::move(hunspell), encoding == Encoding::Utf8 ? nullptr : std::move(codePage), scripts,
        pair.tag, io);
    // Done before the dictionary is handed out, so that words added earlier are right from the
    // first lookup.
    dictionary->AddUserWords();
    return dictionary;
}

HunspellEngine::HunspellEngine(std::vector<DictionaryPair> pairs, DictionaryIo io)
    : m_pairs(std::move(pairs)), m_io(std::move(io)) {}

std::vector<SpellLanguage> HunspellEngine::Languages() {
    std::vector<SpellLanguage> languages;
    for (const DictionaryPair& pair : m_pairs)
        languages.push_back({pair.tag, ""});
    return languages;
}

// The tag must match exactly, case and separator included, so it should be one that Languages
// gave; ChooseLanguage returns such a tag. Each call reads the files anew and makes a separate
// dictionary.
std::unique_ptr<SpellDictionary> HunspellEngine::Open(const std::string& tag, std::string* why) {
    for (const DictionaryPair& pair : m_pairs)
        if (pair.tag == tag)
            return OpenHunspellDictionary(pair, m_io, why);
    if (why)
        *why = "there is no dictionary for " + tag;
    return nullptr;
}

} // namespace spelling
