// The system menu's Export through the real main window: the file dialog
// answered by the test, the file checked against what tmb.exe writes for
// the same diary, and the diary left as it was.
#include <gtest/gtest.h>

#include <string>

#include "platform/WideText.h"
#include "settings/SettingsStore.h"
#include "tests/win/MainWindowFixture.h"

namespace {

const std::string S = "\x80";
const std::string kEuro("\0\x01", 2); // the byte 0x80 in a text, as the file escapes it
// Two entries (line breaks, a lone CR, markup, the euro sign), the alarm and
// the to-do list.
const std::string kDiaryBytes = "4" + S + "5" + S + "3" + S + "2002" + S +
                                "Hi <there> & \"you\"\r\r\n# not a heading\r\r\n1. " + kEuro +
                                " 5" + S + "6" + S + "3" + S + "2002" + S + "one\rtwo" + S + "97" +
                                S + "97" + S + "9999" + S + "07032002090510Dentist" + S + "98" + S +
                                "98" + S + "9999" + S + "milk\r\r\neggs" + S;

// Runs tmb.exe, which the build puts beside this program, with UTF-8
// arguments given through the wide command line; its exit code.
DWORD RunTool(const std::string& arguments) {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring tool(self, length);
    tool = tool.substr(0, tool.find_last_of(L'\\') + 1) + L"tmb.exe";
    std::wstring commandLine = L"\"" + tool + L"\" " + WideFromUtf8(arguments);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(tool.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return 1000 + GetLastError();
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 999;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

class ExportCommand : public LiveMainWindow {
protected:
    void SetUp() override {
        LiveMainWindow::SetUp();
        WriteRawSetting("LoadType", "Last");
        fake::now = fake::MakeTime(2002, 3, 5, 10, 0);
        fake::answerFileDialog = [this](const fake::FileDialogCall&) { return chosen; };
        Open();
    }
    void OpenFixture() {
        WriteFileBytes(diaryPath, kDiaryBytes);
        dlg.OpenDiaryFile(diaryPath.c_str(), CDiaryDlg::LoadPathOnFailure::Keep);
        ASSERT_EQ(dlg.GetEntry(6, 3, 2002), "one\rtwo");
        ASSERT_FALSE(dlg.m_bModified);
        fake::fileDialogs.clear();
        fake::messageBoxes.clear();
    }
    void Export() {
        SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, IDM_EXPORT, 0);
        Pump();
    }

    TempFolder folder;
    std::string diaryPath = folder.File("My Diary.tmb");
    std::string chosen; // the file dialog's answer; empty cancels
};

TEST_F(ExportCommand, EachFilterWritesItsFormatAsTheToolDoes) {
    OpenFixture();
    const struct {
        DWORD filter;
        const char* format;
        const char* piece;
    } cases[] = {{1, "html", "<h3>Tuesday 5 March 2002</h3>"},
                 {2, "md", "\\# not a heading\\\r\n1\\. \xE2\x82\xAC 5"},
                 {3, "txt", "To-do list\r\nmilk\r\neggs\r\n"},
                 {4, "json", "\"text\": \"one\\rtwo\""}};
    for (const auto& c : cases) {
        chosen = folder.File(std::string("window.") + c.format);
        fake::chosenFilterIndex = c.filter;
        Export();
        const std::string written = ReadFileBytes(chosen);
        EXPECT_NE(written.find(c.piece), std::string::npos) << c.format << ":\n" << written;

        const std::string byTool = folder.File(std::string("tool.") + c.format);
        ASSERT_EQ(
            RunTool("export \"" + diaryPath + "\" --format " + c.format + " -o \"" + byTool + "\""),
            0u);
        EXPECT_EQ(written, ReadFileBytes(byTool)) << c.format;
    }
    ASSERT_EQ(fake::fileDialogs.size(), 4u);
    const fake::FileDialogCall& call = fake::fileDialogs[0];
    EXPECT_FALSE(call.open);
    EXPECT_EQ(call.title, "Export Diary");
    EXPECT_EQ(call.filter, "Web page (*.html)|*.html|Markdown (*.md)|*.md|Plain text "
                           "(*.txt)|*.txt|JSON (*.json)|*.json|");
    EXPECT_EQ(call.initialFileName, "My Diary");
    EXPECT_EQ(call.flags & OFN_OVERWRITEPROMPT, static_cast<DWORD>(OFN_OVERWRITEPROMPT));
    EXPECT_TRUE(fake::messageBoxes.empty());
    // The diary is as it was.
    EXPECT_FALSE(dlg.m_bModified);
    EXPECT_EQ(g_strFileName, diaryPath.c_str());
    EXPECT_EQ(Setting("LoadPath"), diaryPath.c_str());
    EXPECT_EQ(ReadFileBytes(diaryPath), kDiaryBytes);
}

// A diary and an export named in no ANSI code page, in a folder of such a
// name: the window and tmb.exe (given the names on its command line) write
// the same file, titled with the name.
TEST_F(ExportCommand, NamesInAnyScriptAsTheToolDoes) {
    const std::string named = folder.Folder(kAnyScriptName);
    diaryPath = named + "\\" + kAnyScriptName + ".tmb";
    OpenFixture();
    chosen = named + "\\\xC3\x84rger-\xE6\x97\xA5\xE8\xA8\x98.html"; // "Ärger-日記.html"
    fake::chosenFilterIndex = 1;
    Export();
    EXPECT_TRUE(fake::messageBoxes.empty());
    ASSERT_EQ(fake::fileDialogs.size(), 1u);
    EXPECT_EQ(fake::fileDialogs[0].initialFileName, kAnyScriptName);
    const std::string written = ReadFileBytes(chosen);
    EXPECT_NE(written.find("<title>" + kAnyScriptName + "</title>"), std::string::npos) << written;

    const std::string byTool = named + "\\" + kAnyScriptName + ".html";
    ASSERT_EQ(RunTool("export \"" + diaryPath + "\" --format html -o \"" + byTool + "\""), 0u);
    EXPECT_EQ(ReadFileBytes(byTool), written);
}

TEST_F(ExportCommand, TakesWhatIsTypedButNotYetStored) {
    SetDlgItemTextA(dlg.m_hWnd, IDC_ENTRY_EDIT, "typed just now");
    chosen = folder.File("typed.txt");
    fake::chosenFilterIndex = 3;
    Export();
    EXPECT_NE(ReadFileBytes(chosen).find("Tuesday 5 March 2002\r\ntyped just now\r\n"),
              std::string::npos);
    ASSERT_EQ(fake::fileDialogs.size(), 1u);
    EXPECT_EQ(fake::fileDialogs[0].initialFileName, "Untitled");
}

TEST_F(ExportCommand, AFailingWriteKeepsTheOldFileAndSaysSo) {
    OpenFixture();
    chosen = folder.File("old.html");
    WriteFileBytes(chosen, "the old export");
    fake::failWrite = fake::FailWrite{"old.html", 100};
    Export();
    ASSERT_EQ(fake::writeFaults.size(), 1u);
    EXPECT_EQ(ReadFileBytes(chosen), "the old export");
    ASSERT_EQ(fake::messageBoxes.size(), 1u);
    EXPECT_EQ(fake::messageBoxes[0].text, "Error Writing To Disk");
    EXPECT_EQ(fake::messageBoxes[0].type, static_cast<UINT>(MB_ICONERROR));
    EXPECT_FALSE(dlg.m_bModified);
    EXPECT_EQ(g_strFileName, diaryPath.c_str());
}

TEST_F(ExportCommand, CancellingWritesNothing) {
    OpenFixture();
    chosen.clear();
    Export();
    EXPECT_EQ(fake::fileDialogs.size(), 1u);
    EXPECT_TRUE(fake::messageBoxes.empty());
    EXPECT_FALSE(dlg.m_bModified);
}

} // namespace
