// How long a protected diary may stay open without input before it locks:
// a whole number of minutes in the settings, 0 for never.
#pragma once

#include "base/CString.h"

extern const char* const kSettingLockMinutes; // "LockMinutes"
const int kDefaultLockMinutes = 10;

// The stored text as minutes. Only plain decimal digits count; nothing
// stored, letters, a sign or a number too large for the clock give the
// default, so a slip in the registry never switches the lock off.
int ParseLockMinutes(const CString& text);

// The minutes as the settings store them.
CString FormatLockMinutes(int minutes);
