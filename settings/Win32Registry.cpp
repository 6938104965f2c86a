// The settings store's registry: the real one of the current user.

#include <windows.h>

#include <string>

#include "base/Utf16.h"
#include "settings/RegistryApi.h"

// Statuses and types pass through the class below untranslated, so the build must stop if a
// constant differs from its Win32 counterpart.
static_assert(kRegistrySuccess == ERROR_SUCCESS, "status codes are Win32's");
static_assert(kRegistryFileNotFound == ERROR_FILE_NOT_FOUND, "status codes are Win32's");
static_assert(kRegistryInvalidHandle == ERROR_INVALID_HANDLE, "status codes are Win32's");
static_assert(kRegistryMoreData == ERROR_MORE_DATA, "status codes are Win32's");
static_assert(kRegistryNone == REG_NONE && kRegistrySz == REG_SZ &&
                  kRegistryExpandSz == REG_EXPAND_SZ && kRegistryBinary == REG_BINARY &&
                  kRegistryDword == REG_DWORD,
              "value types are Win32's");
static_assert(sizeof(RegistryKey) == sizeof(HKEY), "a key holds an HKEY");
// Wide copies unit by unit, which keeps the text only while both types have the same size.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "wide texts are UTF-16");

namespace {

// A null name becomes an empty one, which the registry takes as the key's default value.
std::wstring Wide(const char* name) {
    const std::u16string units = utf16::FromUtf8(name ? name : "");
    return std::wstring(units.begin(), units.end());
}

class Win32Registry : public RegistryApi {
public:
    long CreateUserKey(const char* subKey, RegistryKey* key) override {
        HKEY created = nullptr;
        const LONG status =
            RegCreateKeyExW(HKEY_CURRENT_USER, Wide(subKey).c_str(), 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &created, nullptr);
        // On failure the caller's key keeps its former value.
        if (status == ERROR_SUCCESS)
            *key = created;
        return status;
    }

    long QueryValue(RegistryKey key, const char* name, unsigned long* type, unsigned char* data,
                    unsigned long* size) override {
        // The sizes count bytes: a 514-byte value asked for with a 512-byte buffer gives
        // ERROR_MORE_DATA and sets size to 514. The temporary wide name lives until the call has
        // returned.
        return RegQueryValueExW(static_cast<HKEY>(key), Wide(name).c_str(), nullptr, type, data,
                                size);
    }

    long SetValue(RegistryKey key, const char* name, unsigned long type, const unsigned char* data,
                  unsigned long size) override {
        // Exactly size bytes are stored, so a text's terminating zero must be among them.
        return RegSetValueExW(static_cast<HKEY>(key), Wide(name).c_str(), 0, type, data, size);
    }

    void CloseKey(RegistryKey key) override { RegCloseKey(static_cast<HKEY>(key)); }
};

} // namespace

RegistryApi& SettingsRegistry() {
    // Created at the first call and shared by all later ones; it holds no state, as keys stay with
    // the callers.
    static Win32Registry registry;
    return registry;
}
