/*
 * Runs the settings functions against a fake registry and checks both what they return and the raw
 * bytes they leave behind. The open key is a global handle, g_hSettingsKey, shared by reading,
 * writing and the rule that copies the current file's path into LoadPath. OpenSettingsRegistryKey
 * keeps a handle that is already set, so each test resets the fake, clears the handle and only
 * then opens. Tests of the key itself do this by hand; the others inherit it from a fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/SettingsStore.h"
#include "tests/common/SettingsCases.h"
#include "tests/native/FakeRegistry.h"

namespace {

const std::string kPath = "Software\\Corvane\\Tamsel Diary\\Settings";

using Bytes = std::vector<unsigned char>;

// Copies by length, not up to the first zero, so the zero bytes in a stored value survive.
Bytes BytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The stored form of a text: its UTF-16 units, then zeros up to 256 units.
Bytes Padded(const std::string& text) {
    return BytesOf(StoredBytes(text));
}

std::string Read(const char* name) {
    return ReadSettingText(name);
}

class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override {
        registry.Reset();
        g_hSettingsKey = nullptr;
        // If opening fails here, the fatal assertion keeps the test body from running on a null
        // key.
        ASSERT_EQ(OpenSettingsRegistryKey(), kRegistrySuccess);
    }
    // Clears the global without closing it, so that no later test finds a handle belonging to this
    // one.
    void TearDown() override { g_hSettingsKey = nullptr; }

    FakeRegistry& registry = TestRegistry();
};

TEST(SettingsKey, FirstStartCreatesTheKeyWithItsParentsAndWritesNothing) {
    FakeRegistry& registry = TestRegistry();
    registry.Reset();
    g_hSettingsKey = nullptr;

    EXPECT_EQ(OpenSettingsRegistryKey(), kRegistrySuccess);

    EXPECT_NE(g_hSettingsKey, nullptr);
    EXPECT_EQ(registry.m_lastCreatedSubKey, kPath);
    for (const char* path :
         {"Software", "Software\\Corvane", "Software\\Corvane\\Tamsel Diary", kPath.c_str()})
        EXPECT_TRUE(registry.HasKey(path)) << path;
    for (const char* name : {"SplashScreen", "LoadType", "LoadPath"})
        EXPECT_EQ(registry.Find(kPath, name), nullptr) << name;
    g_hSettingsKey = nullptr;
}

// Every main window asks for the key; it is opened once and held until its
// owner closes it.
TEST(SettingsKey, IsOpenedOnceAndClosedByItsOwner) {
    FakeRegistry& registry = TestRegistry();
    registry.Reset();
    g_hSettingsKey = nullptr;
    ASSERT_EQ(OpenSettingsRegistryKey(), kRegistrySuccess);
    const RegistryKey first = g_hSettingsKey;
    // Emptied so that a second creation would show up as a path here.
    registry.m_lastCreatedSubKey.clear();
    EXPECT_EQ(OpenSettingsRegistryKey(), kRegistrySuccess);
    EXPECT_EQ(g_hSettingsKey, first);
    EXPECT_EQ(registry.m_lastCreatedSubKey, ""); // not created or opened again
    WriteSetting("LoadType", "Last");

    CloseSettingsRegistryKey();
    EXPECT_EQ(g_hSettingsKey, nullptr);
    unsigned long type = 0;
    unsigned char data[256];
    unsigned long size = sizeof data;
    // A query through the old handle must fail, which shows that closing released the key and did
    // not merely null the global.
    EXPECT_EQ(registry.QueryValue(first, "LoadType", &type, data, &size), kRegistryInvalidHandle);
    ASSERT_EQ(OpenSettingsRegistryKey(), kRegistrySuccess);
    CString value;
    ReadSetting("LoadType", &value);
    EXPECT_EQ(value, "Last");
    CloseSettingsRegistryKey();
}

TEST(SettingsKey, KeyThatCannotBeOpenedReadsEmptyAndLosesWrites) {
    FakeRegistry& registry = TestRegistry();
    registry.Reset();
    // The value is stored before opening is made to fail, so the empty read below comes from the
    // missing handle and not from a missing value.
    registry.Put(kPath, "LoadPath", kRegistrySz, Padded("C:\\diary.tmb"));
    registry.m_createStatus = 5; // ERROR_ACCESS_DENIED
    g_hSettingsKey = nullptr;

    EXPECT_EQ(OpenSettingsRegistryKey(), 5);
    EXPECT_EQ(g_hSettingsKey, nullptr);

    EXPECT_EQ(Read("LoadPath"), "");
    WriteSetting("SplashScreen", "FALSE");
    ApplyLastFileRule("C:\\new.tmb");
    EXPECT_EQ(registry.Find(kPath, "SplashScreen"), nullptr);
    EXPECT_EQ(registry.Find(kPath, "LoadPath")->data, Padded("C:\\diary.tmb"));
}

TEST_F(SettingsStore, AbsentValuesReadEmpty) {
    for (const char* name : {"SplashScreen", "LoadType", "LoadPath", ""})
        EXPECT_EQ(Read(name), "") << name;
}

TEST_F(SettingsStore, EveryValueIsStoredAsTextIn256ZeroPaddedUnits) {
    for (const StoredTextCase& c : StoredTextCases()) {
        SCOPED_TRACE(c.written.size());
        WriteSetting("LoadPath", c.written.c_str());

        const FakeRegistry::Value* value = registry.Find(kPath, "LoadPath");
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->type, kRegistrySz);
        // Vectors compare by size as well as content, so wrong padding fails here even if the text
        // reads back correctly.
        EXPECT_EQ(value->data, Padded(c.stored));
        EXPECT_EQ(Read("LoadPath"), c.stored);
    }
}

TEST_F(SettingsStore, ValuesAreIndependentAndAShorterTextLeavesNoRest) {
    WriteSetting("LoadPath", std::string(200, 'p').c_str());
    WriteSetting("LoadType", "Specify");
    // The new path has 8 characters, so units 8 to 199, which held the first text's p's, must now
    // be zero.
    WriteSetting("LoadPath", "C:\\a.tmb");

    EXPECT_EQ(registry.Find(kPath, "LoadPath")->data, Padded("C:\\a.tmb"));
    EXPECT_EQ(Read("LoadPath"), "C:\\a.tmb");
    EXPECT_EQ(Read("LoadType"), "Specify");
    EXPECT_EQ(Read("SplashScreen"), "");
}

// Values the program did not write: never read beyond 256 units (the
// sanitizers watch the buffer), and text only when it fits with its zero.
TEST_F(SettingsStore, ForeignValuesReadWithinTheBuffer) {
    for (const ForeignValueCase& c : ForeignValueCases()) {
        SCOPED_TRACE(c.what);
        // Put bypasses WriteSetting, so a case can choose the type, length and ending freely.
        registry.Put(kPath, "LoadPath", c.type, BytesOf(c.data));
        EXPECT_EQ(Read("LoadPath"), c.expected);
    }
}

class LastFileRule : public SettingsStore {};

TEST_F(LastFileRule, OnlyExactlyLastMakesTheStartUpFileFollowTheCurrentFile) {
    struct Case {
        const char* loadType; // nullptr: absent
        bool follows;
    };
    // The match is on the whole text: other case, added spaces, a missing last letter or an extra
    // one each turn the rule off. An absent LoadType and a stored empty one count the same.
    const Case cases[] = {
        {"Last", true},     {nullptr, false}, {"", false},      {"New", false},
        {"Specify", false}, {"last", false},  {"LAST", false},  {"Last ", false},
        {" Last", false},   {"Las", false},   {"Lastx", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loadType ? c.loadType : "(absent)");
        registry.Reset();
        g_hSettingsKey = nullptr; // its handle went with the reset
        ASSERT_EQ(OpenSettingsRegistryKey(), kRegistrySuccess);
        if (c.loadType)
            WriteSetting("LoadType", c.loadType);
        WriteSetting("LoadPath", "C:\\old.tmb");

        ApplyLastFileRule("C:\\new.tmb");

        EXPECT_EQ(Read("LoadPath"), c.follows ? "C:\\new.tmb" : "C:\\old.tmb");
        EXPECT_EQ(Read("LoadType"), c.loadType ? c.loadType : "");
    }
}

TEST_F(LastFileRule, UnnamedDiaryEmptiesTheStartUpFileUnderLast) {
    WriteSetting("LoadType", "Last");
    WriteSetting("LoadPath", "C:\\old.tmb");

    ApplyLastFileRule("");

    // An absent value also reads as empty, so the stored bytes are checked too: the value has to
    // remain, filled with 256 zero units.
    EXPECT_EQ(registry.Find(kPath, "LoadPath")->data, Padded(""));
    EXPECT_EQ(Read("LoadPath"), "");
}

TEST_F(LastFileRule, WritesNothingUnlessLast) {
    WriteSetting("LoadType", "New");

    ApplyLastFileRule("C:\\new.tmb");

    EXPECT_EQ(registry.Find(kPath, "LoadPath"), nullptr);
}

TEST_F(LastFileRule, LongPathIsStoredCut) {
    WriteSetting("LoadType", "Last");
    // 3 + 300 + 4 = 307 characters. One of the 256 units is the closing zero, which leaves 255 for
    // text: the root, 252 d's and no extension.
    const std::string path = "C:\\" + std::string(300, 'd') + ".tmb";

    ApplyLastFileRule(path.c_str());

    EXPECT_EQ(Read("LoadPath"), path.substr(0, 255));
}

} // namespace
