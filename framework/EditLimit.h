// An edit at its limit keeps no half of a character. The limit counts UTF-16
// units, so a paste or a key that it cuts can leave one surrogate of a pair
// just before the caret, shown as a box and stored as U+FFFD.
#pragma once

#include <windows.h>

// Drops an unpaired surrogate just before the caret when the edit holds as
// many units as its limit (or more), where its partner can never follow.
// Called on the edit's EN_CHANGE, which comes after the text has changed.
void DropHalfCharacterAtLimit(HWND edit);
