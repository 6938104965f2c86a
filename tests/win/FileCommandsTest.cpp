// New, Load, Save, Save As, the save prompt and the start-up load, through
// the real main window with the message boxes, file dialogs and clock
// answered by the test, on real files in a fresh folder.
#include "tests/win/FileCommandsFixture.h"

#include "platform/FileIo.h"

namespace {

// The setting starts out without this path and the window opens unnamed, so the name, the entries
// and LoadPath checked below all come from the Load click.
TEST_F(FileCommands, LoadReadsTheFileNamesTheDiaryAndUpdatesTheLastFile) {
    const std::string path = folder.File("fixture.tmb");
    WriteFileBytes(path, kDiaryBytes);
    Open();
    chosen = path;
    Click(IDC_LOAD);
    EXPECT_EQ(g_strFileName, path.c_str());
    EXPECT_FALSE(dlg.m_bModified);
    EXPECT_EQ(dlg.GetEntry(5, 3, 2002), "Hi");
    EXPECT_EQ(dlg.GetEntry(98, 98, 9999), "milk");
    EXPECT_EQ(EditText(), "Hi"); // the calendar stands on the clock's day
    EXPECT_EQ(Setting("LoadPath"), path.c_str());
    ASSERT_EQ(fake::fileDialogs.size(), 1u);
    const fake::FileDialogCall& call = fake::fileDialogs[0];
    EXPECT_TRUE(call.open);
    EXPECT_EQ(call.filter, "Tamsel Diary Files (*.tmb)|*.tmb|");
    EXPECT_EQ(call.defaultExtension, "");
    EXPECT_EQ(call.initialFileName, "");
    // Masked, so that other flags may be set without failing the test.
    EXPECT_EQ(call.flags & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT),
              static_cast<DWORD>(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
    EXPECT_TRUE(fake::messageBoxes.empty());
}

TEST_F(FileCommands, LoadThatCannotOpenKeepsTheContentButUnnamesIt) {
    const std::string path = OpenFixture();
    dlg.SetEntry(6, 3, 2002, "unsaved");
    chosen = folder.File("missing.tmb");
    answer = IDNO;
    Click(IDC_LOAD);
    // The first box is the question about the unsaved entry, answered No; the second reports the
    // file that could not be opened.
    ASSERT_EQ(fake::messageBoxes.size(), 2u);
    EXPECT_EQ(fake::messageBoxes[1].text, "Error Reading From Disk");
    EXPECT_EQ(fake::messageBoxes[1].type, static_cast<UINT>(MB_ICONERROR));
    // The old name is dropped while the entries and the modified mark stay, so a later Save cannot
    // write over the old file without asking for a name.
    EXPECT_EQ(g_strFileName, "");
    EXPECT_TRUE(dlg.m_bModified);
    EXPECT_EQ(dlg.GetEntry(5, 3, 2002), "Hi");
    EXPECT_EQ(dlg.GetEntry(6, 3, 2002), "unsaved");
    EXPECT_EQ(EditText(), "Hi");
    // The failed load leaves the setting on the last file that did open.
    EXPECT_EQ(Setting("LoadPath"), path.c_str());

    // The mark left standing shows here: closing asks again, now about a diary without a name.
    dlg.DestroyWindow();
    ASSERT_EQ(fake::messageBoxes.size(), 3u);
    EXPECT_EQ(fake::messageBoxes[2].text, "Save Changes To Unnamed Diary File ?");
}

TEST_F(FileCommands, LoadAsksFirstAndCancellingTheDialogChangesNothingElse) {
    const std::string path = OpenFixture();
    dlg.SetEntry(6, 3, 2002, "more");
    answer = IDYES;
    chosen.clear();
    Click(IDC_LOAD);
    // The shared event list proves the order, which the separate lists of boxes and dialogs could
    // not: the question comes first, then the dialog.
    EXPECT_EQ(events,
              (std::vector<std::string>{"box: Save Changes To " + path + " ?", "open dialog"}));
    EXPECT_EQ(fake::messageBoxes[0].type, static_cast<UINT>(MB_ICONQUESTION | MB_YESNO));
    // The Yes was carried out before the dialog came, so cancelling the dialog does not undo the
    // save.
    EXPECT_FALSE(dlg.m_bModified);
    EXPECT_EQ(g_strFileName, path.c_str());
    EXPECT_NE(ReadFileBytes(path).find("more"), std::string::npos);
    EXPECT_EQ(dlg.GetEntry(6, 3, 2002), "more");
}

TEST_F(FileCommands, NewAsksOnlyWithChangesAndEmptiesTheDiary) {
    const std::string path = OpenFixture();
    Click(IDC_NEW);
    EXPECT_TRUE(events.empty());
    // The window must go before OpenFixture opens it a second time. The folder is the same, so
    // path names the second fixture too.
    dlg.DestroyWindow();

    OpenFixture();
    // The alarm record is kept as the entry of day 97, month 97, year 9999, just as the to-do list
    // sits under 98, 98, 9999.
    dlg.SetEntry(97, 97, 9999, "05032002100010Wake up");
    // Armed by hand, so that the last check of the test shows that New stopped a pending alarm.
    dlg.ArmAlarm();
    answer = IDNO;
    Click(IDC_NEW);
    EXPECT_EQ(events, (std::vector<std::string>{"box: Save Changes To " + path + " ?"}));
    // The No threw the changes away: the file still holds its first bytes.
    EXPECT_EQ(ReadFileBytes(path), kDiaryBytes);
    EXPECT_EQ(g_strFileName, "");
    EXPECT_FALSE(dlg.m_bModified);
    EXPECT_EQ(dlg.GetEntry(5, 3, 2002), "");
    EXPECT_EQ(dlg.GetEntry(98, 98, 9999), "");
    EXPECT_EQ(dlg.GetEntry(97, 97, 9999), "");
    EXPECT_EQ(EditText(), "");
    EXPECT_EQ(Setting("LoadPath"), "");
    EXPECT_FALSE(dlg.m_alarm.IsPending());
}

TEST_F(FileCommands, SaveWritesOnlyWhatChanged) {
    const std::string path = OpenFixture();
    // With the file gone, a save that wrote anything would show by bringing it back.
    DeleteFileA(path.c_str());
    Click(IDC_SAVE);
    EXPECT_FALSE(FileExists(path)); // nothing modified: nothing written

    dlg.SetEntry(5, 3, 2002, "Hello");
    // Moved away from the real path, so that the check below can tell that Save sets it again.
    WriteRawSetting("LoadPath", "elsewhere");
    Click(IDC_SAVE);
    EXPECT_EQ(ReadFileBytes(path), "2\x80"
                                   "5\x80"
                                   "3\x80"
                                   "2002\x80"
                                   "Hello\x80"
                                   "98\x80"
                                   "98\x80"
                                   "9999\x80"
                                   "milk\x80");
    EXPECT_FALSE(dlg.m_bModified);
    EXPECT_EQ(g_strFileName, path.c_str());
    EXPECT_EQ(Setting("LoadPath"), path.c_str());
    // A diary with a name is saved without asking for one.
    EXPECT_TRUE(fake::fileDialogs.empty());
}

// The diary is unmodified here, the case in which plain Save writes nothing.
TEST_F(FileCommands, SaveAsAlwaysWritesAndNamesTheDiary) {
    OpenFixture();
    const std::string copy = folder.File("copy.tmb");
    chosen = copy;
    Click(IDC_SAVE_AS);
    EXPECT_EQ(ReadFileBytes(copy), kDiaryBytes);
    EXPECT_EQ(g_strFileName, copy.c_str());
    EXPECT_FALSE(dlg.m_bModified);
    EXPECT_EQ(Setting("LoadPath"), copy.c_str());
    ASSERT_EQ(fake::fileDialogs.size(), 1u);
    const fake::FileDialogCall& call = fake::fileDialogs[0];
    EXPECT_FALSE(call.open);
    EXPECT_EQ(call.filter, "Tamsel Diary Files (*.tmb)|*.tmb|");
    // Only the save dialog gets a default extension; the one for loading has an empty one.
    EXPECT_EQ(call.defaultExtension, "tmb");
    EXPECT_EQ(call.initialFileName, "Untitled"); // not the current name
    EXPECT_EQ(call.flags & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT),
              static_cast<DWORD>(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
}

TEST_F(FileCommands, SaveOfAnUnnamedDiaryIsSaveAsAndCancellingKeepsItAsItWas) {
    Open();
    dlg.SetEntry(5, 3, 2002, "Hi");
    chosen.clear();
    Click(IDC_SAVE);
    // No question box comes first, just the dialog.
    EXPECT_EQ(events, (std::vector<std::string>{"save dialog"}));
    EXPECT_EQ(g_strFileName, "");
    // After the cancel the diary is still unnamed and modified, so the second Save below takes the
    // same way through the dialog.
    EXPECT_TRUE(dlg.m_bModified);

    chosen = folder.File("new.tmb");
    Click(IDC_SAVE);
    EXPECT_EQ(g_strFileName, chosen.c_str());
    EXPECT_FALSE(dlg.m_bModified);
    // The fields are the number of entries, then day, month, year and text, each ended by the byte
    // 0x80.
    EXPECT_EQ(ReadFileBytes(chosen), "1\x80"
                                     "5\x80"
                                     "3\x80"
                                     "2002\x80"
                                     "Hi\x80");
}

// Every way a save can fail leaves the old file as it was, no stray file
// beside it, and the diary as the failed command found it.
TEST_F(FileCommands, FailedSavesLeaveTheOldFileIntact) {
    // Write and Close are set through the seams, Rename by holding the old file open, and None
    // leaves the failure to the folder that does not exist.
    enum class Fault { None, Write, Close, Rename };
    struct Case {
        const char* name;
        Fault fault;
        long long failAfter; // bytes of the new file
        bool laterWrite;     // the failing write comes after one that went through
        bool missingFolder;
        bool saveAs;
        int texts = 1; // of 5000 bytes each: 20 fill more than one written chunk
    };
    // 20 texts go out in two chunks, the first of some 70 000 bytes.
    const Case cases[] = {
        {"write fails at once", Fault::Write, 0, false, false, false},
        {"write fails midway", Fault::Write, 10, false, false, false},
        {"write fails in a later chunk", Fault::Write, 80000, true, false, false, 20},
        {"close fails", Fault::Close, 0, false, false, false},
        {"close fails after many chunks", Fault::Close, 0, false, false, false, 20},
        {"the final rename fails", Fault::Rename, 0, false, false, false},
        {"save as into a missing folder", Fault::None, 0, false, true, true},
        {"save as, write fails midway", Fault::Write, 7, false, false, true},
    };
    // Each row writes the fixture afresh and opens a window of its own, so a row does not build on
    // what the one before it left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = OpenFixture();
        for (int day = 1; day <= c.texts; ++day)
            dlg.SetEntry(static_cast<short>(day), 3, 2002, std::string(5000, 'x').c_str());
        // Set after OpenFixture, whose load changes the setting; a failed save that touched it
        // would then show.
        WriteRawSetting("LoadPath", "before");
        // OpenFixture does not empty this list, so the faults of earlier rows would be counted
        // too.
        fake::writeFaults.clear();
        if (c.fault == Fault::Write)
            fake::failWrite = fake::FailWrite{"fixture.tmb", c.failAfter};
        if (c.fault == Fault::Close)
            fake::failClose = "fixture.tmb";
        // Another file written meanwhile is not hit and does not move the count.
        ASSERT_TRUE(WriteFileSafely(folder.File("elsewhere.txt"), std::string(100000, 'e')));
        // Open without leave to delete, the old file cannot be replaced.
        const HANDLE held = c.fault == Fault::Rename
                                ? CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                              OPEN_EXISTING, 0, nullptr)
                                : INVALID_HANDLE_VALUE;
        if (c.fault == Fault::Rename) {
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
        }
        if (c.saveAs) {
            // Save As without the bad folder aims at the fixture itself, so it too has an old file
            // that must survive.
            chosen = c.missingFolder ? folder.File("no such folder\\x.tmb") : path;
            Click(IDC_SAVE_AS);
        } else {
            Click(IDC_SAVE);
        }
        // The faults go before the checks and the closing of the window, so that they strike
        // nothing but the save under test.
        fake::failWrite.reset();
        fake::failClose.reset();
        // The handle shares reading but not writing, so the next row could not write its fixture
        // while it stays open.
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
        // Removed so that the folder listing below can ask for the fixture alone; a temporary file
        // left behind would show there.
        DeleteFileA(folder.File("elsewhere.txt").c_str());
        if (c.fault == Fault::Write) {
            // The fault struck the save's own file where the row says.
            ASSERT_EQ(fake::writeFaults.size(), 1u);
            EXPECT_TRUE(fake::NamesFile("fixture.tmb", fake::writeFaults[0].file))
                << fake::writeFaults[0].file;
            // Twenty texts make some 100 000 bytes. The first chunk of about 70 000 stays under
            // the limit of 80 000 and the second crosses it, so the bytes before the fault lie
            // between 0 and 80 000.
            if (c.laterWrite) {
                EXPECT_GT(fake::writeFaults[0].bytesBefore, 0);
                EXPECT_LT(fake::writeFaults[0].bytesBefore, c.failAfter);
            } else {
                // The limits 0, 10 and 7 are all crossed by the first write, which starts at byte
                // 0.
                EXPECT_EQ(fake::writeFaults[0].bytesBefore, 0);
            }
        } else {
            EXPECT_TRUE(fake::writeFaults.empty());
        }
        ASSERT_FALSE(fake::messageBoxes.empty());
        EXPECT_EQ(fake::messageBoxes.back().text, "Error Writing To Disk");
        EXPECT_EQ(fake::messageBoxes.back().type, static_cast<UINT>(MB_ICONERROR));
        EXPECT_EQ(ReadFileBytes(path), kDiaryBytes);
        EXPECT_EQ(FolderFiles(folder.Path()), (std::vector<std::string>{"fixture.tmb"}));
        EXPECT_TRUE(dlg.m_bModified);
        EXPECT_EQ(g_strFileName, path.c_str());
        EXPECT_EQ(Setting("LoadPath"), "before");
        // The diary is still modified, so closing may ask; the fixture's default answer of No lets
        // the window go without a save.
        dlg.DestroyWindow();
    }
}

TEST_F(FileCommands, ClosingWithChangesAsksWithTheFullPathAndSavesOnYes) {
    const std::string path = OpenFixture();
    const HWND edit = GetDlgItem(dlg.m_hWnd, IDC_ENTRY_EDIT);
    SetFocus(edit);
    Pump();
    // Puts the caret behind the two letters of "Hi", so that the typed mark makes "Hi!".
    SendMessageA(edit, EM_SETSEL, 2, 2);
    TypeText(edit, "!");
    answer = IDYES;
    PressKey(dlg.m_hWnd, edit, VK_ESCAPE);
    // The question comes before the window ends, about the text typed last.
    EXPECT_EQ(events, (std::vector<std::string>{"box: Save Changes To " + path + " ?"}));
    // The typed text was still in the edit when Escape came, so finding it in the file shows that
    // it was committed before the save.
    EXPECT_NE(ReadFileBytes(path).find("Hi!"), std::string::npos);
    EXPECT_TRUE(dlg.IsEnded());
    dlg.DestroyWindow();
    EXPECT_EQ(events.size(), 1u); // not asked a second time
}

TEST_F(FileCommands, StartUpLoadsTheFileThatTheSettingsName) {
    // The window opens on the real day, whose entry it shows.
    const SYSTEMTIME today = *fake::now;
    CString bytes;
    // On the fixture's day the fields are 1, 5, 3, 2002 and the text: one entry, for the day the
    // window opens on.
    bytes.Format("1\x80%d\x80%d\x80%d\x80today's entry\x80", today.wDay, today.wMonth, today.wYear);
    const std::string path = folder.File("start.tmb");
    WriteFileBytes(path, bytes.Str());
    WriteRawSetting("LoadPath", path);
    LiveMainWindow::Open();
    EXPECT_EQ(g_strFileName, path.c_str());
    EXPECT_FALSE(dlg.m_bModified);
    EXPECT_EQ(EditText(), "today's entry");
    EXPECT_EQ(Setting("LoadPath"), path.c_str());
}

TEST_F(FileCommands, StartUpFileThatCannotOpenIsForgottenOnlyUnderLast) {
    struct Case {
        const char* loadType;
        bool kept;
    };
    // The file is not created in any row. Each load type tries the path and reports the error, but
    // only "Last" empties the setting.
    for (const Case& c : {Case{"Last", false}, Case{"Specify", true}, Case{"New", true}}) {
        SCOPED_TRACE(c.loadType);
        const std::string path = folder.File("gone.tmb");
        WriteRawSetting("LoadType", c.loadType);
        WriteRawSetting("LoadPath", path);
        // Open clears the recorded boxes once the window is up, so those of the start are kept
        // here.
        std::vector<std::string> seen;
        // Replaces the fixture's answer. It refers to locals of this round, so the window is
        // destroyed before the round ends.
        fake::answerMessageBox = [&](const fake::MessageBoxCall& call) {
            seen.push_back(call.text);
            EXPECT_FALSE(IsWindowVisible(call.owner)); // before the window shows
            return IDOK;
        };
        Open();
        EXPECT_EQ(seen, (std::vector<std::string>{"Error Reading From Disk"}));
        EXPECT_EQ(g_strFileName, "");
        EXPECT_FALSE(dlg.m_bModified);
        EXPECT_EQ(Setting("LoadPath"), c.kept ? path.c_str() : "");
        dlg.DestroyWindow();
    }
}

TEST_F(FileCommands, LoadReArmsTheAlarmFromTheNewFile) {
    const std::string withAlarm = folder.File("alarm.tmb");
    WriteFileBytes(withAlarm, "1\x80"
                              "97\x80"
                              "97\x80"
                              "9999\x80"
                              "05032002100010Meeting\x80");
    Open();
    chosen = withAlarm;
    Click(IDC_LOAD);
    EXPECT_TRUE(dlg.m_alarm.IsPending());
    // The message is what follows the fourteen digits of the record.
    EXPECT_EQ(dlg.m_alarm.Record().message, "Meeting");

    const std::string without = folder.File("plain.tmb");
    WriteFileBytes(without, kDiaryBytes);
    chosen = without;
    // The second file has no entry under 97, 97, 9999, so loading it must stop the alarm the first
    // one armed.
    Click(IDC_LOAD);
    EXPECT_FALSE(dlg.m_alarm.IsPending());
}

} // namespace
