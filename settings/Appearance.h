// Which palette the user chose on the system menu's Theme: a text in the
// settings beside the others.
#pragma once

#include "base/CString.h"
#include "base/Palette.h"

extern const char* const kSettingAppearance; // "Appearance"

// The stored text as a choice: "System", "Light" or "Dark" exactly; nothing
// stored or anything else follows the system.
Appearance ParseAppearance(const CString& text);

// The choice as the settings store it.
const char* AppearanceText(Appearance appearance);
