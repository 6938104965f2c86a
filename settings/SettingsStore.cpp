#include "settings/SettingsStore.h"

#include <cstring>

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
// beyond the 256-byte buffer:
// - absent key or value, or any failed query: "";
// - data longer than 256 bytes: "" (the query fails, and what it left in the
//   buffer is unspecified, so it is not looked at);
// - REG_SZ or REG_EXPAND_SZ (not expanded): the bytes up to the first zero,
//   or all of them when there is none and fewer than 256 arrived;
// - 256 bytes without a zero byte: "", like longer data, since the text and
//   its terminating zero do not fit in 256 bytes;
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
    const size_t length = size < sizeof data ? size : sizeof data;
    const void* zero = std::memchr(data, 0, length);
    if (zero) {
        const char* text = reinterpret_cast<const char*>(data);
        *result = CString(text, static_cast<int>(static_cast<const char*>(zero) - text));
    } else if (length < sizeof data) {
        *result = CString(reinterpret_cast<const char*>(data), static_cast<int>(length));
    }
}

void WriteSetting(const CString& name, const CString& value) {
    if (!g_hSettingsKey)
        return;
    // Zero-filled, and the last byte is never copied into: the stored text
    // always ends within the value.
    char data[kSettingDataSize] = {};
    std::strncpy(data, value, sizeof data - 1);
    SettingsRegistry().SetValue(g_hSettingsKey, name, kRegistrySz,
                                reinterpret_cast<const unsigned char*>(data), sizeof data);
}

void ApplyLastFileRule(const CString& currentFileName) {
    CString loadType;
    ReadSetting(kSettingLoadType, &loadType);
    if (loadType == kLoadTypeLast)
        WriteSetting(kSettingLoadPath, currentFileName);
}
