/*
 * Reads and writes values under the settings key directly through the registry API, so tests can
 * check the store against raw bytes. The A or W call is chosen by a flag, because for string types
 * the A calls convert between the ANSI code page and the stored UTF-16. The fixtures close the
 * store's handle and delete the key around each test.
 */
#include "tests/win/SettingsTestUtil.h"

#include <vector>

#include "platform/WideText.h"
#include "settings/SettingsStore.h"
#include "tests/win/WinTestUtil.h"

namespace {

RawValue ReadValue(const char* name, bool wide) {
    RawValue value = {ERROR_FILE_NOT_FOUND, REG_NONE, {}};
    HKEY key = nullptr;
    value.status = RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, KEY_QUERY_VALUE, &key);
    if (value.status != ERROR_SUCCESS)
        return value;
    const std::wstring wideName = WideFromUtf8(name);
    const auto query = [&](BYTE* data, DWORD* size) {
        return wide ? RegQueryValueExW(key, wideName.c_str(), nullptr, &value.type, data, size)
                    : RegQueryValueExA(key, name, nullptr, &value.type, data, size);
    };
    DWORD size = 0;
    value.status = query(nullptr, &size);
    if (value.status == ERROR_SUCCESS) {
        // The two spare bytes keep the pointer non-null for an empty value; with a null pointer
        // the call would only report the size again.
        std::vector<char> data(size + 2);
        value.status = query(reinterpret_cast<BYTE*>(data.data()), &size);
        value.data.assign(data.data(), size);
    }
    RegCloseKey(key);
    return value;
}

// Creates the key if it is absent, so a value can be planted before the store opens it. The size
// is in bytes and no terminator is added, which lets tests store unterminated text.
void WriteValue(const char* name, DWORD type, const std::string& data, bool wide) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const BYTE* const bytes = reinterpret_cast<const BYTE*>(data.data());
    const DWORD size = static_cast<DWORD>(data.size());
    EXPECT_EQ(wide ? RegSetValueExW(key, WideFromUtf8(name).c_str(), 0, type, bytes, size)
                   : RegSetValueExA(key, name, 0, type, bytes, size),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

} // namespace

RawValue ReadRawValue(const char* name) {
    return ReadValue(name, false);
}

RawValue ReadWideValue(const char* name) {
    return ReadValue(name, true);
}

void WriteRawValue(const char* name, DWORD type, const std::string& data) {
    WriteValue(name, type, data, false);
}

void WriteWideValue(const char* name, DWORD type, const std::string& data) {
    WriteValue(name, type, data, true);
}

std::string StoredForm(const std::string& text) {
    // Replacing as many bytes as are inserted keeps the total at 256: 12 characters leave 244
    // zeros. Text of 256 or more leaves no zero.
    std::string data(256, '\0');
    data.replace(0, text.size(), text);
    return data;
}

void FreshSettingsKey::SetUp() {
    CloseSettingsRegistryKey();
    DeleteSettingsKey();
}

void FreshSettingsKey::TearDown() {
    CloseSettingsRegistryKey();
    DeleteSettingsKey();
}

void OpenedSettingsKey::SetUp() {
    // The base runs first, so the open starts without the old key.
    FreshSettingsKey::SetUp();
    ASSERT_EQ(OpenSettingsRegistryKey(), ERROR_SUCCESS);
}
