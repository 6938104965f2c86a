/*
 * Holds registry keys as nested maps and answers calls with Win32 status codes. CreateUserKey
 * makes the key and gives out its position in m_handles, counted from 1, as the handle; QueryValue
 * and SetValue go back from the handle to the values through KeyOf. SettingsRegistry() and
 * TestRegistry() give the same static object, so what one test stores is there for the next until
 * Reset is called.
 */
#include "tests/native/FakeRegistry.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace {

const long kInvalidParameter = 87; // ERROR_INVALID_PARAMETER

std::string Lower(std::string text) {
    // tolower is undefined for negative values, which a plain char above 7F can have, hence the
    // cast.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

void FakeRegistry::Reset() {
    m_keys.clear();
    m_handles.clear();
    m_createStatus = kRegistrySuccess;
    m_lastCreatedSubKey.clear();
}

bool FakeRegistry::HasKey(const std::string& path) const {
    return m_keys.count(Lower(path)) != 0;
}

void FakeRegistry::Put(const std::string& path, const std::string& name, unsigned long type,
                       const std::vector<unsigned char>& data) {
    m_keys[Lower(path)][Lower(name)] = Value{type, data};
}

const FakeRegistry::Value* FakeRegistry::Find(const std::string& path,
                                              const std::string& name) const {
    const auto key = m_keys.find(Lower(path));
    if (key == m_keys.end())
        return nullptr;
    const auto value = key->second.find(Lower(name));
    return value == key->second.end() ? nullptr : &value->second;
}

long FakeRegistry::CreateUserKey(const char* subKey, RegistryKey* key) {
    // Noted before the status is looked at, so a refused call leaves its subkey here too.
    m_lastCreatedSubKey = subKey;
    if (m_createStatus != kRegistrySuccess)
        return m_createStatus;
    const std::string path = Lower(subKey);
    // For "a\b\c" this makes "a" and "a\b", and the line after the loop makes the whole path.
    // Indexing the map adds a missing key and leaves the values of an existing one alone.
    for (size_t end = path.find('\\'); end != std::string::npos; end = path.find('\\', end + 1))
        m_keys[path.substr(0, end)];
    m_keys[path];
    m_handles.push_back(path);
    *key = reinterpret_cast<RegistryKey>(static_cast<std::uintptr_t>(m_handles.size()));
    return kRegistrySuccess;
}

FakeRegistry::Values* FakeRegistry::KeyOf(RegistryKey key) {
    const auto n = reinterpret_cast<std::uintptr_t>(key);
    // Handles start at 1, so 0 names nothing, and an empty path marks a closed handle.
    if (n == 0 || n > m_handles.size() || m_handles[n - 1].empty())
        return nullptr;
    return &m_keys[m_handles[n - 1]];
}

long FakeRegistry::QueryValue(RegistryKey key, const char* name, unsigned long* type,
                              unsigned char* data, unsigned long* size) {
    Values* values = KeyOf(key);
    if (!values)
        return kRegistryInvalidHandle;
    const auto found = values->find(Lower(name ? name : ""));
    if (found == values->end())
        return kRegistryFileNotFound;
    const Value& value = found->second;
    if (type)
        *type = value.type;
    // Without a size the caller can ask for the type or whether the value exists, but can't
    // receive data.
    if (!size)
        return data ? kInvalidParameter : kRegistrySuccess;
    const unsigned long needed = static_cast<unsigned long>(value.data.size());
    // A null buffer passes this test and learns the needed size with success.
    if (data && *size < needed) {
        // Windows leaves the buffer's content unspecified: fill it with text
        // that has no terminator, so a caller relying on it shows.
        std::fill(data, data + *size, static_cast<unsigned char>('?'));
        *size = needed;
        return kRegistryMoreData;
    }
    if (data && needed)
        std::memcpy(data, value.data.data(), needed);
    *size = needed;
    return kRegistrySuccess;
}

long FakeRegistry::SetValue(RegistryKey key, const char* name, unsigned long type,
                            const unsigned char* data, unsigned long size) {
    Values* values = KeyOf(key);
    if (!values)
        return kRegistryInvalidHandle;
    (*values)[Lower(name ? name : "")] = Value{type, std::vector<unsigned char>(data, data + size)};
    return kRegistrySuccess;
}

FakeRegistry& TestRegistry() {
    static FakeRegistry registry;
    return registry;
}

RegistryApi& SettingsRegistry() {
    return TestRegistry();
}

void FakeRegistry::CloseKey(RegistryKey key) {
    const auto handle = reinterpret_cast<std::uintptr_t>(key);
    // The slot is emptied, not removed, so the other handles keep their numbers.
    if (handle >= 1 && handle <= m_handles.size())
        m_handles[handle - 1].clear(); // a closed handle names no key
}
