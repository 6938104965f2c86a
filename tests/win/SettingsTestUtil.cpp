#include "tests/win/SettingsTestUtil.h"

#include <vector>

#include "settings/SettingsStore.h"
#include "tests/win/WinTestUtil.h"

RawValue ReadRawValue(const char* name) {
    RawValue value = {ERROR_FILE_NOT_FOUND, REG_NONE, {}};
    HKEY key = nullptr;
    value.status = RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, KEY_QUERY_VALUE, &key);
    if (value.status != ERROR_SUCCESS)
        return value;
    DWORD size = 0;
    value.status = RegQueryValueExA(key, name, nullptr, &value.type, nullptr, &size);
    if (value.status == ERROR_SUCCESS) {
        std::vector<char> data(size + 1);
        value.status = RegQueryValueExA(key, name, nullptr, &value.type,
                                        reinterpret_cast<BYTE*>(data.data()), &size);
        value.data.assign(data.data(), size);
    }
    RegCloseKey(key);
    return value;
}

void WriteRawValue(const char* name, DWORD type, const std::string& data) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

std::string StoredForm(const std::string& text) {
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
    FreshSettingsKey::SetUp();
    ASSERT_EQ(OpenSettingsRegistryKey(), ERROR_SUCCESS);
}
