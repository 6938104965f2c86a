// An in-memory registry for the native tests, answering as the Win32 calls
// do: names compared without regard to case, missing parents created with a
// key, ERROR_MORE_DATA for a short buffer (whose content it spoils, since
// Windows leaves it unspecified).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "settings/RegistryApi.h"

class FakeRegistry : public RegistryApi {
public:
    struct Value {
        unsigned long type;
        std::vector<unsigned char> data;
    };

    // Forgets every key, value and handle, and answers creation with success.
    void Reset();

    // What CreateUserKey answers; any other status creates nothing.
    long m_createStatus = kRegistrySuccess;
    // The subkey text of the last CreateUserKey call.
    std::string m_lastCreatedSubKey;

    // Direct access for the tests, by the key's path under HKEY_CURRENT_USER.
    bool HasKey(const std::string& path) const;
    void Put(const std::string& path, const std::string& name, unsigned long type,
             const std::vector<unsigned char>& data);
    const Value* Find(const std::string& path, const std::string& name) const;

    long CreateUserKey(const char* subKey, RegistryKey* key) override;
    long QueryValue(RegistryKey key, const char* name, unsigned long* type, unsigned char* data,
                    unsigned long* size) override;
    long SetValue(RegistryKey key, const char* name, unsigned long type, const unsigned char* data,
                  unsigned long size) override;
    void CloseKey(RegistryKey key) override;

private:
    using Values = std::map<std::string, Value>;
    Values* KeyOf(RegistryKey key);

    std::map<std::string, Values> m_keys; // by lower-case path; values by lower-case name
    std::vector<std::string> m_handles;   // handle n names m_handles[n - 1]
};

// The instance behind SettingsRegistry() in the native tests.
FakeRegistry& TestRegistry();
