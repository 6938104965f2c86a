// Whether the entry's spelling is checked, and in which language: two
// values of the settings store.
#pragma once

#include "base/CString.h"

extern const char* const kSettingSpellCheck;    // "SpellCheck"
extern const char* const kSettingSpellLanguage; // "SpellLanguage", a BCP-47 tag

// Only the exact text that switching it off stores ("FALSE") switches it
// off: nothing stored, or anything else, leaves it on.
bool ParseSpellCheck(const CString& stored);
// "TRUE" or "FALSE".
CString FormatSpellCheck(bool on);
