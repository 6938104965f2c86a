#include "settings/SettingsStore.h"

#include <string>

#include "base/Utf16.h"

const char* const kSettingsKeyPath = "Software\\Corvane\\Tamsel Diary\\Settings";

const char* const kSettingSplashScreen = "SplashScreen";
const char* const kSettingLoadType = "LoadType";
const char* const kSettingLoadPath = "LoadPath";

const char* const kSplashScreenOff = "FALSE";
const char* const kLoadTypeNew = "New";
const char* const kLoadTypeLast = "Last";
const char* const kLoadTypeSpecify = "Specify";

RegistryKey g_hSettingsKey = nullptr;

long OpenSettingsRegistryKey() {
    if (g_hSettingsKey)
        return kRegistrySuccess;
    RegistryKey key = nullptr;
    const long status = SettingsRegistry().CreateUserKey(kSettingsKeyPath, &key);
    g_hSettingsKey = status == kRegistrySuccess ? key : nullptr;
    return status;
}

void CloseSettingsRegistryKey() {
    if (!g_hSettingsKey)
        return;
    SettingsRegistry().CloseKey(g_hSettingsKey);
    g_hSettingsKey = nullptr;
}

// How a value reads, the program's own and others alike; nothing is read
// beyond the 256-unit buffer:
// - absent key or value, or any failed query: "";
// - data longer than 256 units: "" (the query fails, and what it left in the
//   buffer is unspecified, so it is not looked at);
// - REG_SZ or REG_EXPAND_SZ (not expanded): the units up to the first zero,
//   or all of them when there is none and fewer than 256 arrived; an odd
//   last byte is half a unit and is not read; an unpaired surrogate reads
//   as U+FFFD;
// - 256 units without a zero: "", like longer data, since the text and its
//   terminating zero do not fit in 256 units;
// - any other type (REG_DWORD, REG_BINARY, ...): "".
void ReadSetting(const CString& name, CString* result) {
    result->Empty();
    if (!g_hSettingsKey)
        return;
    unsigned char data[kSettingDataSize] = {};
    unsigned long type = kRegistryNone;
    unsigned long size = sizeof data;
    const long status = SettingsRegistry().QueryValue(g_hSettingsKey, name, &type, data, &size);
    if (status != kRegistrySuccess || (type != kRegistrySz && type != kRegistryExpandSz))
        return;
    const size_t units = (size < sizeof data ? size : sizeof data) / 2;
    std::u16string text;
    for (size_t i = 0; i < units; ++i) {
        const char16_t unit = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
        if (unit == 0) {
            *result = utf16::ToUtf8(text).c_str();
            return;
        }
        text += unit;
    }
    if (units < kSettingUnits)
        *result = utf16::ToUtf8(text).c_str();
}

void WriteSetting(const CString& name, const CString& value) {
    if (!g_hSettingsKey)
        return;
    // Zero-filled, and the last unit is never copied into: the stored text
    // always ends within the value.
    const std::u16string text = utf16::FromUtf8(value.Str());
    const size_t length = utf16::CutLength(text, kSettingUnits - 1);
    unsigned char data[kSettingDataSize] = {};
    for (size_t i = 0; i < length; ++i) {
        data[2 * i] = static_cast<unsigned char>(text[i] & 0xFF);
        data[2 * i + 1] = static_cast<unsigned char>(text[i] >> 8);
    }
    SettingsRegistry().SetValue(g_hSettingsKey, name, kRegistrySz, data, sizeof data);
}

void ApplyLastFileRule(const CString& currentFileName) {
    CString loadType;
    ReadSetting(kSettingLoadType, &loadType);
    if (loadType == kLoadTypeLast)
        WriteSetting(kSettingLoadPath, currentFileName);
}
