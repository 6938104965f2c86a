// The spelling engine the window checks with, found on this system: the
// Windows Spell Checking API where it is there with a language, Hunspell
// with the dictionaries beside the program where not.
#pragma once

#include <memory>
#include <string>

#include "data/spelling/HunspellEngine.h"
#include "data/spelling/SpellEngine.h"

// The engine; null, with why set for the user, when there is none with a
// language to check in.
std::unique_ptr<spelling::SpellEngine> OpenSpellEngine(std::string* why);

// Hunspell's side of the system: files read by their UTF-8 paths, opened by
// Hunspell through wide names, the system's code pages, and the words the
// user added kept in a file per language.
spelling::DictionaryIo WindowsDictionaryIo();

// The user's Windows language as a BCP-47 tag ("en-US"); "" when none.
std::string UserLanguageTag();
// The language's name as Windows gives it to the user ("English (United
// States)"); "" when it names none.
std::string LanguageDisplayName(const std::string& tag);
