// Cases the settings store must meet on any registry: the native tests run
// them on the in-memory registry, the Windows tests on the real one.
#pragma once

#include <string>
#include <vector>

#include "base/Utf16.h"
#include "settings/RegistryApi.h"
#include "settings/SettingsStore.h"

// The setting's text, compared as std::string so that bytes after a stray
// zero would show.
inline std::string ReadSettingText(const char* name) {
    CString result = "stale";
    ReadSetting(name, &result);
    return result.Str();
}

// The bytes of a UTF-8 text as the wide registry calls hand them over:
// UTF-16 units, low byte first.
inline std::string WideBytes(const std::string& utf8) {
    std::string bytes;
    for (const char16_t unit : utf16::FromUtf8(utf8)) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// The form in which the program stores a text: its units, then zero units
// up to 256 (512 bytes).
inline std::string StoredBytes(const std::string& utf8) {
    std::string bytes = WideBytes(utf8);
    bytes.resize(2 * kSettingUnits, '\0');
    return bytes;
}

// A text written to one value over and over (so a shorter text must leave no
// rest), and what it must read back as: the limit counts UTF-16 units.
struct StoredTextCase {
    std::string written; // UTF-8
    std::string stored;
};

inline std::vector<StoredTextCase> StoredTextCases() {
    const std::string s255(255, 'x');
    const std::string emoji = "\xF0\x9F\x98\x80"; // two units
    std::string e255;                             // 255 units, 510 bytes of UTF-8
    for (int i = 0; i < 255; ++i)
        e255 += "\xC3\xA9";
    return {
        {s255 + std::string(745, 'y'), s255},
        {"Last", "Last"},
        {s255 + "y", s255},
        {s255, s255},
        {"C:\\Tageb\xC3\xBC"
         "cher\\M\xC3\xA4rz 2002.tmb",
         "C:\\Tageb\xC3\xBC"
         "cher\\M\xC3\xA4rz 2002.tmb"},
        {"FALSE", "FALSE"},
        {std::string(254, 'a') + "b", std::string(254, 'a') + "b"},
        {"C:\\\xD0\x94\xD0\xBD\xD0\xB5\xD0\xB2\xD0\xBD\xD0\xB8\xD0\xBA \xE6\x97\xA5\xE8\xA8\x98 " +
             emoji + "\\d.tmb",
         "C:\\\xD0\x94\xD0\xBD\xD0\xB5\xD0\xB2\xD0\xBD\xD0\xB8\xD0\xBA \xE6\x97\xA5\xE8\xA8\x98 " +
             emoji + "\\d.tmb"},
        {e255 + "\xC3\xA9", e255},
        {std::string(253, 'x') + emoji, std::string(253, 'x') + emoji},
        // The pair would end past the limit: neither half is kept.
        {std::string(254, 'x') + emoji + "y", std::string(254, 'x')},
        {"", ""},
    };
}

// A value the program did not write, as the wide registry calls hand it
// over: text only when it fits in 256 units with a zero unit after it.
struct ForeignValueCase {
    const char* what;
    unsigned long type;
    std::string data; // bytes
    std::string expected;
};

inline std::vector<ForeignValueCase> ForeignValueCases() {
    const std::string zeroUnit(2, '\0');
    std::string zeroLast = WideBytes(std::string(255, 'z')) + zeroUnit;
    std::string padded = StoredBytes("FALSE ");
    std::string longWithEarlyZero = StoredBytes("Last") + zeroUnit;
    const std::string loneHalf = WideBytes("a") + std::string("\x3D\xD8", 2) + WideBytes("b");
    return {
        {"dword", kRegistryDword, std::string("\1\0\0\0", 4), ""},
        {"binary text", kRegistryBinary, WideBytes("Last") + zeroUnit, ""},
        {"none", kRegistryNone, WideBytes("Last"), ""},
        {"no data", kRegistrySz, "", ""},
        {"short, terminated", kRegistrySz, WideBytes("New") + zeroUnit, "New"},
        {"short, no terminator", kRegistrySz, WideBytes("Specify"), "Specify"},
        {"odd last byte is no unit", kRegistrySz, WideBytes("New") + "x", "New"},
        {"text stops at the first zero unit", kRegistrySz,
         WideBytes("Last") + zeroUnit + WideBytes("xyz"), "Last"},
        // U+0100 has a zero low byte: a zero byte is not a zero unit.
        {"zero byte inside a unit", kRegistrySz, WideBytes("\xC4\x80\xC4\x80"), "\xC4\x80\xC4\x80"},
        {"any script", kRegistrySz,
         WideBytes("\xE6\x97\xA5\xE8\xA8\x98 \xF0\x9F\x98\x80") + zeroUnit,
         "\xE6\x97\xA5\xE8\xA8\x98 \xF0\x9F\x98\x80"},
        {"unpaired surrogate", kRegistrySz, loneHalf + zeroUnit,
         "a\xEF\xBF\xBD"
         "b"},
        {"trailing blank kept", kRegistrySz, padded, "FALSE "},
        {"expand sz is not expanded", kRegistryExpandSz, WideBytes("%TEMP%\\d.tmb") + zeroUnit,
         "%TEMP%\\d.tmb"},
        {"255 units, no zero", kRegistrySz, WideBytes(std::string(255, 'z')),
         std::string(255, 'z')},
        {"256 units, zero last", kRegistrySz, zeroLast, std::string(255, 'z')},
        {"256 units, no zero", kRegistrySz, WideBytes(std::string(256, 'z')), ""},
        {"257 units, zero early", kRegistrySz, longWithEarlyZero, ""},
        {"100000 bytes", kRegistrySz, std::string(100000, 'z'), ""},
    };
}
