// Hunspell as a spelling engine: the .aff/.dic pairs of one folder, each a
// language named after its files ("en_US.aff" and "en_US.dic" are en-US).
// Portable over the hunspell library: the native build links Debian's, the
// Windows build one cross-built from Debian's source.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/CodePage.h"
#include "data/spelling/SpellEngine.h"

namespace spelling {

// One language's pair of files in the folder.
struct DictionaryPair {
    std::string tag; // BCP-47
    std::string aff; // full paths, UTF-8
    std::string dic;
};

// The BCP-47 tag of a dictionary's file name without its extension:
// "en_US" is en-US, "de_DE_frami" de-DE-frami, "sr_Latn_RS" sr-Latn-RS.
std::string TagOfDictionaryName(std::string_view name);

// The pairs among a folder's file names (folder given with its separator),
// by tag; an .aff without its .dic, or the other way round, is no pair.
std::vector<DictionaryPair> DictionaryPairs(const std::string& folder,
                                            const std::vector<std::string>& names);

// What the engine asks of the system around it.
struct DictionaryIo {
    // A whole file's bytes; false when it cannot be read.
    std::function<bool(const std::string& path, std::string& bytes)> read;
    // The name by which Hunspell opens the file (on Windows one that
    // reaches a folder in any script); the path itself when not given.
    std::function<std::string(const std::string& path)> enginePath;
    // The conversion of a Windows code page number, for dictionaries in an
    // 8-bit encoding other than ISO-8859-1; null when not given.
    std::function<std::unique_ptr<CodePage>(unsigned codePage)> codePage;
    // The words the user added to a language's dictionary, and the keeping
    // of a new one; nothing is kept when not given.
    std::function<std::vector<std::string>(const std::string& tag)> userWords;
    std::function<void(const std::string& tag, const std::string& word)> keepUserWord;
};

// The plain reading of files by their paths, as the native build has it.
DictionaryIo PlainDictionaryIo();

// A pair's files checked before Hunspell reads them, which it would do
// without a word on any failure, and then mark every word: false, with why,
// when a file cannot be read, is empty or no dictionary, or is in an
// encoding that its .aff does not name or that is not known here.
bool CheckDictionaryFiles(const std::string& affBytes, const std::string& dicBytes,
                          const DictionaryIo& io, std::string* why);

class HunspellEngine : public SpellEngine {
public:
    HunspellEngine(std::vector<DictionaryPair> pairs, DictionaryIo io);

    std::vector<SpellLanguage> Languages() override;
    std::unique_ptr<SpellDictionary> Open(const std::string& tag, std::string* why) override;

private:
    std::vector<DictionaryPair> m_pairs;
    DictionaryIo m_io;
};

// One pair opened on its own; null, with why, when it cannot be.
std::unique_ptr<SpellDictionary> OpenHunspellDictionary(const DictionaryPair& pair,
                                                        const DictionaryIo& io, std::string* why);

} // namespace spelling
