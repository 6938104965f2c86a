// The one interface of a spelling engine, whichever checks the words: the
// Windows Spell Checking API where Windows has it, Hunspell with the
// dictionaries beside the program elsewhere. Words and suggestions are
// UTF-8.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/spelling/SpellWords.h"

namespace spelling {

// One language's words.
class SpellDictionary {
public:
    virtual ~SpellDictionary() = default;

    // Whether the word is spelt right; a word the dictionary cannot even
    // hold (letters its encoding lacks) counts as right, since it is
    // nothing the dictionary could judge.
    virtual bool IsCorrect(const std::string& word) = 0;
    // The right words it may have been, best first.
    virtual std::vector<std::string> Suggest(const std::string& word) = 0;
    // The word counts as right from now on, in the user's own dictionary
    // where the engine keeps one.
    virtual void Add(const std::string& word) = 0;
    // The scripts the language is written in: words in others are not
    // checked.
    virtual ScriptSet Scripts() const = 0;
};

struct SpellLanguage {
    std::string tag;  // BCP-47, such as "en-US"
    std::string name; // for the user; empty when the engine names none
};

class SpellEngine {
public:
    virtual ~SpellEngine() = default;

    // The languages it has a dictionary for.
    virtual std::vector<SpellLanguage> Languages() = 0;
    // One of them; null, with why set, when it cannot be had.
    virtual std::unique_ptr<SpellDictionary> Open(const std::string& tag, std::string* why) = 0;
};

// The language to check in: the stored choice when the engine has it, else
// the user's language (the same tag, or one of the same language), else
// en-US, else the first the engine has; "" when it has none. Tags compare
// without regard to case or to "_" for "-".
std::string ChooseLanguage(const std::string& stored, const std::string& userLanguage,
                           const std::vector<SpellLanguage>& languages);

} // namespace spelling
