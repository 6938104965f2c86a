// The settings store on the real registry of the test prefix: the bytes it
// stores, and how what it finds there reads.
#include <gtest/gtest.h>

#include <string>

#include "settings/SettingsStore.h"
#include "tests/win/SettingsTestUtil.h"

namespace {

std::string Read(const char* name) {
    CString result = "stale";
    ReadSetting(name, &result);
    return result.Str();
}

class RegistrySettings : public OpenedSettingsKey {};

TEST_F(RegistrySettings, FirstOpenCreatesTheKeyWithNoValues) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Corvane\\Tamsel Diary\\Settings", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD values = 99;
    EXPECT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                               nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, 0u);
    RegCloseKey(key);
    for (const char* name : {"SplashScreen", "LoadType", "LoadPath"})
        EXPECT_EQ(Read(name), "") << name;
}

TEST_F(RegistrySettings, EveryTextIsStoredAsRegSzIn256ZeroPaddedBytes) {
    const std::string s255(255, 'x');
    struct Case {
        std::string written;
        std::string stored;
    };
    // One value written over and over: a shorter text must leave no rest.
    const Case cases[] = {
        {s255 + std::string(745, 'y'), s255},
        {"Last", "Last"},
        {s255 + "y", s255},
        {s255, s255},
        {"C:\\Tageb\xfc"
         "cher\\M\xe4rz 2002.tmb",
         "C:\\Tageb\xfc"
         "cher\\M\xe4rz 2002.tmb"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written.size());
        WriteSetting("LoadPath", c.written.c_str());

        const RawValue raw = ReadRawValue("LoadPath");
        ASSERT_EQ(raw.status, ERROR_SUCCESS);
        EXPECT_EQ(raw.type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(raw.data, StoredForm(c.stored));
        EXPECT_EQ(Read("LoadPath"), c.stored);
    }
    EXPECT_EQ(ReadRawValue("LoadType").status, ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistrySettings, KeyRemovedUnderTheOpenHandleReadsEmptyAndIsNotMadeAgain) {
    WriteSetting("LoadType", "Last");
    ASSERT_EQ(Read("LoadType"), "Last");

    ASSERT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKeyPath), ERROR_SUCCESS);

    EXPECT_EQ(Read("LoadType"), "");
    WriteSetting("LoadType", "Specify");
    EXPECT_EQ(Read("LoadType"), "");
    EXPECT_EQ(ReadRawValue("LoadType").status, ERROR_FILE_NOT_FOUND);
}

TEST_F(FreshSettingsKey, KeyThatWasNeverOpenedReadsEmptyAndLosesWrites) {
    WriteRawValue("LoadPath", REG_SZ, StoredForm("C:\\diary.tmb"));
    ASSERT_EQ(g_hSettingsKey, nullptr);

    EXPECT_EQ(Read("LoadPath"), "");
    WriteSetting("SplashScreen", "FALSE");
    EXPECT_EQ(ReadRawValue("SplashScreen").status, ERROR_FILE_NOT_FOUND);
}

// Values that the program did not write, as the real registry hands them
// over: text only when it fits in 256 bytes with a zero after it.
TEST_F(RegistrySettings, ForeignValuesReadWithinTheBuffer) {
    std::string zeroLast(256, 'z');
    zeroLast.back() = '\0';
    struct Case {
        const char* what;
        DWORD type;
        std::string data;
        std::string expected;
    };
    const Case cases[] = {
        {"dword", REG_DWORD, std::string("\1\0\0\0", 4), ""},
        {"binary text", REG_BINARY, std::string("Last", 5), ""},
        {"short, terminated", REG_SZ, std::string("New", 4), "New"},
        {"short, no terminator", REG_SZ, "Specify", "Specify"},
        {"text stops at the first zero", REG_SZ, std::string("Last\0xyz", 8), "Last"},
        {"trailing blank kept", REG_SZ, StoredForm("FALSE "), "FALSE "},
        {"256 bytes, zero last", REG_SZ, zeroLast, std::string(255, 'z')},
        {"256 bytes, no zero", REG_SZ, std::string(256, 'z'), ""},
        {"257 bytes, zero early", REG_SZ, StoredForm("Last") + std::string(1, '\0'), ""},
        {"100000 bytes", REG_SZ, std::string(100000, 'z'), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteRawValue("LoadType", c.type, c.data);
        EXPECT_EQ(Read("LoadType"), c.expected);
    }
}

} // namespace
