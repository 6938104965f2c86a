// Cases the settings store must meet on any registry: the native tests run
// them on the in-memory registry, the Windows tests on the real one.
#pragma once

#include <string>
#include <vector>

#include "settings/RegistryApi.h"
#include "settings/SettingsStore.h"

// The setting's text, compared as std::string so that bytes after a stray
// zero would show.
inline std::string ReadSettingText(const char* name) {
    CString result = "stale";
    ReadSetting(name, &result);
    return result.Str();
}

// A text written to one value over and over (so a shorter text must leave no
// rest), and what it must read back as.
struct StoredTextCase {
    std::string written;
    std::string stored;
};

inline std::vector<StoredTextCase> StoredTextCases() {
    const std::string s255(255, 'x');
    const std::string ansi = "C:\\Tageb\xfc"
                             "cher\\M\xe4rz 2002.tmb"; // bytes of the ANSI code page
    return {
        {s255 + std::string(745, 'y'), s255},
        {"Last", "Last"},
        {s255 + "y", s255},
        {s255, s255},
        {ansi, ansi},
        {"FALSE", "FALSE"},
        {std::string(254, 'a') + "b", std::string(254, 'a') + "b"},
        {"", ""},
    };
}

// A value the program did not write, as the registry hands it over: text
// only when it fits in 256 bytes with a zero after it.
struct ForeignValueCase {
    const char* what;
    unsigned long type;
    std::string data;
    std::string expected;
};

inline std::vector<ForeignValueCase> ForeignValueCases() {
    std::string zeroLast(256, 'z');
    zeroLast.back() = '\0';
    std::string padded(256, '\0');
    padded.replace(0, 6, "FALSE ");
    std::string longWithEarlyZero(257, '\0');
    longWithEarlyZero.replace(0, 4, "Last");
    return {
        {"dword", kRegistryDword, std::string("\1\0\0\0", 4), ""},
        {"binary text", kRegistryBinary, std::string("Last", 5), ""},
        {"none", kRegistryNone, "Last", ""},
        {"no data", kRegistrySz, "", ""},
        {"short, terminated", kRegistrySz, std::string("New", 4), "New"},
        {"short, no terminator", kRegistrySz, "Specify", "Specify"},
        {"text stops at the first zero", kRegistrySz, std::string("Last\0xyz", 8), "Last"},
        {"trailing blank kept", kRegistrySz, padded, "FALSE "},
        {"expand sz is not expanded", kRegistryExpandSz, std::string("%TEMP%\\d.tmb", 13),
         "%TEMP%\\d.tmb"},
        {"255 bytes, no zero", kRegistrySz, std::string(255, 'z'), std::string(255, 'z')},
        {"256 bytes, zero last", kRegistrySz, zeroLast, std::string(255, 'z')},
        {"256 bytes, no zero", kRegistrySz, std::string(256, 'z'), ""},
        {"257 bytes, zero early", kRegistrySz, longWithEarlyZero, ""},
        {"100000 bytes", kRegistrySz, std::string(100000, 'z'), ""},
    };
}
