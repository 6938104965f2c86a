// File names outside the ANSI code page through the real main window: Save
// As, Load, the save questions, the start-up file, the settings dialog and
// the About box's version reader, on real files in a folder of such a name.
#include "dialogs/SettingsDlg.h"
#include "platform/ExecutableVersion.h"
#include "platform/WideText.h"
#include "tests/common/SettingsCases.h"
#include "tests/win/FileCommandsFixture.h"
#include "tests/win/SettingsTestUtil.h"

namespace {

class AnyScriptName : public FileCommands {
protected:
    // The diary "Дневник 日記 😀.tmb" in a folder of the same name.
    const std::string diaryFolder = folder.Folder(kAnyScriptName);
    const std::string path = diaryFolder + "\\" + kAnyScriptName + ".tmb";
};

TEST_F(AnyScriptName, SaveAsRestartAndLoadKeepEveryCharacter) {
    Open();
    dlg.SetEntry(5, 3, 2002, "Hi");
    dlg.SetEntry(98, 98, 9999, "milk");
    chosen = path;
    Click(IDC_SAVE_AS);
    EXPECT_TRUE(fake::messageBoxes.empty());
    // The file on disk has the name, the diary and the setting hold it.
    EXPECT_EQ(FolderFiles(diaryFolder), std::vector<std::string>{kAnyScriptName + ".tmb"});
    EXPECT_EQ(ReadFileBytes(path), kDiaryBytes);
    EXPECT_EQ(g_strFileName, path.c_str());
    EXPECT_FALSE(dlg.m_bModified);
    EXPECT_EQ(ReadWideValue("LoadPath").data, StoredBytes(path));

    // A restart under "Last" opens it.
    dlg.DestroyWindow();
    g_strFileName.Empty();
    Open();
    EXPECT_EQ(g_strFileName, path.c_str());
    EXPECT_EQ(dlg.GetEntry(98, 98, 9999), "milk");
    EXPECT_EQ(EditText(), "Hi");
    EXPECT_TRUE(fake::messageBoxes.empty());

    // The question before Load names it whole; Load reads it again.
    dlg.SetEntry(6, 3, 2002, "dropped");
    answer = IDNO;
    Click(IDC_LOAD);
    EXPECT_EQ(events,
              (std::vector<std::string>{"box: Save Changes To " + path + " ?", "open dialog"}));
    EXPECT_EQ(g_strFileName, path.c_str());
    EXPECT_EQ(dlg.GetEntry(6, 3, 2002), "");
    EXPECT_FALSE(dlg.m_bModified);
}

TEST_F(AnyScriptName, TheChangedOnDiskQuestionNamesTheFileWhole) {
    WriteFileBytes(path, kDiaryBytes);
    Open();
    chosen = path;
    Click(IDC_LOAD);
    ASSERT_EQ(g_strFileName, path.c_str());
    WriteFileBytes(path, kDiaryBytes + "6\x80"
                                       "3\x80"
                                       "2002\x80"
                                       "theirs\x80");
    dlg.SetEntry(7, 3, 2002, "mine");
    fake::messageBoxes.clear();
    answer = IDNO;
    Click(IDC_SAVE);
    ASSERT_EQ(fake::messageBoxes.size(), 1u);
    EXPECT_EQ(fake::messageBoxes[0].text,
              "File " + path + " Has Changed Since It Was Opened. Merge Its Changes With Yours ?");
    EXPECT_NE(ReadFileBytes(path).find("mine"), std::string::npos);
    // Beside it only the folder of the version the Save kept.
    EXPECT_EQ(FolderFiles(diaryFolder),
              (std::vector<std::string>{kAnyScriptName + " Versions", kAnyScriptName + ".tmb"}));
}

TEST_F(AnyScriptName, AStartUpPathTypedInTheSettingsDialogIsStoredAndOpened) {
    WriteFileBytes(path, kDiaryBytes);
    Open();
    CSettingsDlg settings(g_strFileName, &dlg);
    ASSERT_TRUE(OpenModeless(settings));
    ClickButton(settings.m_hWnd, IDC_LOAD_SPECIFY);
    SetWindowTextW(GetDlgItem(settings.m_hWnd, IDC_LOAD_PATH), WideFromUtf8(path).c_str());
    ClickButton(settings.m_hWnd, IDOK);
    if (settings.m_hWnd)
        settings.DestroyWindow();
    EXPECT_EQ(Setting("LoadType"), "Specify");
    EXPECT_EQ(Setting("LoadPath"), path.c_str());

    // Shown whole when the dialog opens again.
    CSettingsDlg again(g_strFileName, &dlg);
    ASSERT_TRUE(OpenModeless(again));
    wchar_t shown[MAX_PATH] = L"";
    GetDlgItemTextW(again.m_hWnd, IDC_LOAD_PATH, shown, MAX_PATH);
    EXPECT_EQ(Utf8FromWide(shown), path);
    again.DestroyWindow();

    dlg.DestroyWindow();
    Open();
    EXPECT_EQ(g_strFileName, path.c_str());
    EXPECT_EQ(EditText(), "Hi");
}

// Beyond MAX_PATH: the file dialog's buffer and the full path hold it whole.
TEST_F(AnyScriptName, LoadTakesAPathLongerThanMaxPath) {
    const std::string longFolder = folder.Folder(kAnyScriptName + "\\" + std::string(200, 'd'));
    const std::string longPath = longFolder + "\\" + std::string(150, 'f') + ".tmb";
    ASSERT_GT(WideFromUtf8(longPath).size(), static_cast<size_t>(MAX_PATH));
    WriteFileBytes(longPath, kDiaryBytes);
    ASSERT_TRUE(FileExists(longPath));
    Open();
    chosen = longPath;
    Click(IDC_LOAD);
    EXPECT_TRUE(fake::messageBoxes.empty());
    EXPECT_EQ(g_strFileName, longPath.c_str());
    EXPECT_EQ(EditText(), "Hi");
}

// Save As to such a path, then Save: the file is written, and written again
// in place, with no temporary file left beside it.
TEST_F(AnyScriptName, SaveAsAndSaveWriteAPathLongerThanMaxPath) {
    const std::string longFolder = folder.Folder(kAnyScriptName + "\\" + std::string(200, 'd'));
    const std::string longPath = longFolder + "\\" + std::string(150, 'f') + ".tmb";
    ASSERT_GT(WideFromUtf8(longPath).size(), static_cast<size_t>(MAX_PATH));
    Open();
    TypeInEdit("first");
    LeaveEdit();
    chosen = longPath;
    Click(IDC_SAVE_AS);
    EXPECT_EQ(g_strFileName, longPath.c_str());
    EXPECT_NE(ReadFileBytes(longPath).find("first"), std::string::npos);

    chosen = "";
    TypeInEdit(" and second");
    LeaveEdit();
    Click(IDC_SAVE);
    EXPECT_TRUE(fake::messageBoxes.empty());
    EXPECT_TRUE(fake::fileDialogs.size() == 1u) << "Save asked for a name again";
    EXPECT_FALSE(dlg.m_bModified);
    EXPECT_NE(ReadFileBytes(longPath).find("first and second"), std::string::npos);
    // The file the Save replaced is kept beside it, among its versions.
    EXPECT_EQ(FolderFiles(longFolder),
              (std::vector<std::string>{std::string(150, 'f') + " Versions",
                                        std::string(150, 'f') + ".tmb"}));
}

// The About box reads the version of the program wherever it sits.
TEST_F(AnyScriptName, TheVersionRecordIsReadInAFolderOfSuchAName) {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring diary(self, length);
    diary = diary.substr(0, diary.find_last_of(L'\\') + 1) + L"diary.exe";
    const std::string copy = diaryFolder + "\\" + kAnyScriptName + ".exe";
    ASSERT_TRUE(CopyFileW(diary.c_str(), WideFromUtf8(copy).c_str(), FALSE));
    EXPECT_EQ(ReadFileVersion(copy.c_str()), "3, 0, 0, 1");
}

} // namespace
