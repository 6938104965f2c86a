// The registry calls the settings store makes, shaped after RegCreateKeyExW,
// RegQueryValueExW and RegSetValueExW, so the store's rules build and run
// without <windows.h>. Status codes, value types and sizes carry the Win32
// values; a key is the HKEY's bits. Key and value names are ASCII; value data
// are the wide calls' bytes, so texts are UTF-16 in little-endian order.
#pragma once

typedef void* RegistryKey;

// Status codes (LONG in Win32).
const long kRegistrySuccess = 0;       // ERROR_SUCCESS
const long kRegistryFileNotFound = 2;  // ERROR_FILE_NOT_FOUND: no such key or value
const long kRegistryInvalidHandle = 6; // ERROR_INVALID_HANDLE
const long kRegistryMoreData = 234;    // ERROR_MORE_DATA: the buffer is too small

// Value types (DWORD in Win32).
const unsigned long kRegistryNone = 0;     // REG_NONE
const unsigned long kRegistrySz = 1;       // REG_SZ
const unsigned long kRegistryExpandSz = 2; // REG_EXPAND_SZ
const unsigned long kRegistryBinary = 3;   // REG_BINARY
const unsigned long kRegistryDword = 4;    // REG_DWORD

class RegistryApi {
public:
    virtual ~RegistryApi() = default;

    // Opens HKEY_CURRENT_USER\subKey with full access, creating it and any
    // missing parents (non-volatile). *key is set only on success.
    virtual long CreateUserKey(const char* subKey, RegistryKey* key) = 0;

    // As RegQueryValueExW: *size holds the buffer's size on entry and the
    // value's size on return. A buffer that is too small gives
    // kRegistryMoreData and leaves its content unspecified.
    virtual long QueryValue(RegistryKey key, const char* name, unsigned long* type,
                            unsigned char* data, unsigned long* size) = 0;

    // As RegSetValueExW: stores type and the size bytes of data.
    virtual long SetValue(RegistryKey key, const char* name, unsigned long type,
                          const unsigned char* data, unsigned long size) = 0;

    // As RegCloseKey.
    virtual void CloseKey(RegistryKey key) = 0;
};

// The registry of this program. Each program links exactly one definition:
// the Windows programs the real registry (Win32Registry.cpp, in the Windows
// build's library), the native tests an in-memory stand-in.
RegistryApi& SettingsRegistry();
