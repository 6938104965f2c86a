// The start-up options: named text values under one key of the current
// user's registry. Nothing is cached; every read and write goes to the
// registry, and no failure is reported.
#pragma once

#include "base/CString.h"
#include "settings/RegistryApi.h"

extern const char* const kSettingsKeyPath;

// Value names.
extern const char* const kSettingSplashScreen;
extern const char* const kSettingLoadType;
extern const char* const kSettingLoadPath;

// The texts the program stores; stored texts are compared exactly.
extern const char* const kSplashScreenOff; // "FALSE"
extern const char* const kLoadTypeNew;     // "New"
extern const char* const kLoadTypeLast;    // "Last"
extern const char* const kLoadTypeSpecify; // "Specify"

// Every value is stored as REG_SZ with exactly this many UTF-16 units: the
// text, then zeros; so the longest text is one unit shorter. An ANSI reader
// of a text its code page holds sees the same count of bytes.
const int kSettingUnits = 256;
const int kSettingDataSize = 2 * kSettingUnits; // bytes

// Null until OpenSettingsRegistryKey succeeds; then held until its owner,
// the application, closes it with CloseSettingsRegistryKey.
extern RegistryKey g_hSettingsKey;

// Opens the settings key, creating it with its parents on the first start;
// a key already open is kept, so it is opened once however many windows
// ask. Returns the registry status; on failure the key stays null, reads
// give "" and writes are lost.
long OpenSettingsRegistryKey();

// Closes the key; reads give "" and writes are lost until it is opened again.
void CloseSettingsRegistryKey();

// Texts are UTF-8 here and UTF-16 in the registry.

// Sets *result to the value's text, or "" when it is absent or unreadable.
void ReadSetting(const CString& name, CString* result);

// Stores value as REG_SZ in 256 units, cut to its first 255 units and never
// between the halves of a surrogate pair.
void WriteSetting(const CString& name, const CString& value);

// While the start-up choice is exactly "Last", the file to open at the next
// start follows the current diary file (empty while it is unnamed).
void ApplyLastFileRule(const CString& currentFileName);
