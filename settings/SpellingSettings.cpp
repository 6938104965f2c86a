/*
 * Names the two spelling settings and turns the on/off choice into stored text and back.
 */
#include "settings/SpellingSettings.h"

const char* const kSettingSpellCheck = "SpellCheck";
const char* const kSettingSpellLanguage = "SpellLanguage";

bool ParseSpellCheck(const CString& stored) {
    return stored != "FALSE";
}

CString FormatSpellCheck(bool on) {
    return on ? CString("TRUE") : CString("FALSE");
}
