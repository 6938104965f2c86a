// The settings store on the real registry of the test prefix: the bytes it
// stores, and how what it finds there reads.
#include <gtest/gtest.h>

#include <string>

#include "settings/SettingsStore.h"
#include "tests/common/SettingsCases.h"
#include "tests/win/SettingsTestUtil.h"

namespace {

std::string Read(const char* name) {
    return ReadSettingText(name);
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

TEST_F(RegistrySettings, EveryTextIsStoredAsRegSzIn256ZeroPaddedUnits) {
    for (const StoredTextCase& c : StoredTextCases()) {
        SCOPED_TRACE(c.written.size());
        WriteSetting("LoadPath", c.written.c_str());

        const RawValue raw = ReadWideValue("LoadPath");
        ASSERT_EQ(raw.status, ERROR_SUCCESS);
        EXPECT_EQ(raw.type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(raw.data, StoredBytes(c.stored));
        EXPECT_EQ(Read("LoadPath"), c.stored);
    }
    EXPECT_EQ(ReadRawValue("LoadType").status, ERROR_FILE_NOT_FOUND);
}

// A name the ANSI code page (1252 here) holds: an ANSI reader sees the same
// 256 bytes as when the value was written through the ANSI call, and a value
// so written reads back as the same name.
TEST_F(RegistrySettings, ACodePageNameIsTheSameToAnAnsiReaderAndWriter) {
    const std::string utf8 = "C:\\Tageb\xC3\xBC"
                             "cher\\M\xC3\xA4rz 2002.tmb";
    const std::string ansi = "C:\\Tageb\xFC"
                             "cher\\M\xE4rz 2002.tmb";
    WriteSetting("LoadPath", utf8.c_str());
    const RawValue raw = ReadRawValue("LoadPath");
    ASSERT_EQ(raw.status, ERROR_SUCCESS);
    EXPECT_EQ(raw.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(raw.data, StoredForm(ansi));

    WriteRawValue("LoadType", REG_SZ, StoredForm(ansi));
    EXPECT_EQ(Read("LoadType"), utf8);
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
// over: text only when it fits in 256 units with a zero after it.
TEST_F(RegistrySettings, ForeignValuesReadWithinTheBuffer) {
    for (const ForeignValueCase& c : ForeignValueCases()) {
        SCOPED_TRACE(c.what);
        WriteWideValue("LoadType", static_cast<DWORD>(c.type), c.data);
        EXPECT_EQ(Read("LoadType"), c.expected);
    }
}

} // namespace
