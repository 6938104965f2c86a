// No way of leaving the diary drops what the user typed without a No: a
// save that fails or is cancelled stops New, Load and the close; the end of
// the Windows session asks first; a damaged file leaves a usable window;
// a file changed by someone else is not overwritten without asking.
#include "tests/win/FileCommandsFixture.h"

namespace {

// Prepare stores this text as the 97/97/9999 entry and then calls ArmAlarm, so a row starts with
// an alarm pending that a stopped command must leave alone.
const char kAlarmRecord[] = "05032002110010Wake up";

// Each test steers the fakes through answer, the reply to a message box, and chosen, the path a
// file dialog returns, where an empty path is a cancel. What happened is then read from events,
// which keeps questions and dialogs in the order they came up. One dlg serves all rows of a table,
// so a row opens the window, runs its command, destroys the window and clears the logs; whatever a
// row leaves behind would be counted in the next.
class LeaveSafely : public FileCommands {
protected:
    // The diary as a stopped command must leave it.
    struct Snapshot {
        // The entry of 6 March 2002, the one Prepare changes without saving.
        std::string entry;
        std::string name;
        BOOL modified;
        bool alarmPending;
        std::string alarmMessage;
        // The setting as stored, not the diary's own name: a command can leave one alone and still
        // change the other.
        std::string loadPath;
    };
    // Copies the values out of the dialog, the global file name and the settings, so a snapshot
    // taken before a command does not move with them.
    Snapshot Take() const {
        return {dlg.GetEntry(6, 3, 2002).Str(),
                g_strFileName.Str(),
                dlg.m_bModified,
                dlg.m_alarm.IsPending(),
                dlg.m_alarm.Record().message.Str(),
                Setting("LoadPath").Str()};
    }
    // Compares field by field, so a failure names the part of the diary that the command changed.
    static void ExpectSame(const Snapshot& a, const Snapshot& b) {
        EXPECT_EQ(a.entry, b.entry);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.modified, b.modified);
        EXPECT_EQ(a.alarmPending, b.alarmPending);
        EXPECT_EQ(a.alarmMessage, b.alarmMessage);
        EXPECT_EQ(a.loadPath, b.loadPath);
    }
    // Unsaved changes and an armed alarm, in a named or an unnamed diary.
    void Prepare(bool named) {
        if (named)
            OpenFixture();
        else
            Open();
        // Goes straight into the diary rather than through the edit, so the change is already
        // stored when the command comes.
        dlg.SetEntry(6, 3, 2002, "unsaved");
        dlg.SetEntry(97, 97, 9999, kAlarmRecord);
        dlg.ArmAlarm();
        // Written once the window is open, so it replaces whatever opening left there. A stopped
        // Load that stored its path would then show up against "before".
        WriteRawSetting("LoadPath", "before");
    }
};

// The last four are all ways to close the window: two by key, one by the system command SC_CLOSE
// and one by a bare WM_CLOSE. Each has to come to the same question.
enum class Command { New, Load, Esc, EnterOnCalendar, AltF4, CloseMessage };

struct CommandCase {
    const char* name;
    Command command;
};

const CommandCase kCommands[] = {
    {"New", Command::New},      {"Load", Command::Load},
    {"Esc", Command::Esc},      {"Enter on the calendar", Command::EnterOnCalendar},
    {"Alt+F4", Command::AltF4}, {"WM_CLOSE from outside", Command::CloseMessage},
};

TEST_F(LeaveSafely, AYesThatDidNotSaveStopsTheCommand) {
    const std::string other = folder.File("other.tmb");
    WriteFileBytes(other, kDiaryBytes);
    struct Outcome {
        const char* name;
        bool named;
        bool failWrite; // else Save As is cancelled
    };
    // The two ways a Yes can end without a save. A named diary is written to its own file, where
    // the write fails; an unnamed one has no file yet, so Save has to ask for one and gets none.
    const Outcome outcomes[] = {{"Yes, the write fails", true, true},
                                {"Yes, Save As cancelled", false, false}};
    for (const CommandCase& c : kCommands) {
        for (const Outcome& o : outcomes) {
            SCOPED_TRACE(std::string(c.name) + ", " + o.name);
            Prepare(o.named);
            const Snapshot before = Take();
            // Read before the fault is set, to show later that a failed write left the old file
            // whole.
            const std::string bytesBefore =
                o.named ? ReadFileBytes(folder.File("fixture.tmb")) : "";
            answer = IDYES;
            // In the failing row a readable file is on offer, so a Load that wrongly went on would
            // really replace the diary and the snapshots would differ.
            chosen = o.failWrite ? other : "";
            if (o.failWrite)
                fake::failWrite = fake::FailWrite{"fixture.tmb", 0};
            switch (c.command) {
            case Command::New:
                Click(IDC_NEW);
                break;
            case Command::Load:
                Click(IDC_LOAD);
                break;
            case Command::Esc:
                // The key goes to the control with the focus, so the focus is moved and its
                // messages are handled before the key is pressed.
                SetFocus(edit);
                Pump();
                PressKey(dlg.m_hWnd, edit, VK_ESCAPE);
                break;
            case Command::EnterOnCalendar:
                SetFocus(calendar);
                Pump();
                PressKey(dlg.m_hWnd, calendar, VK_RETURN);
                break;
            case Command::AltF4:
                SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
                Pump();
                break;
            case Command::CloseMessage:
                SendMessageA(dlg.m_hWnd, WM_CLOSE, 0, 0);
                Pump();
                break;
            }
            // Lifted before the checks and the teardown, so the fault cannot reach into the next
            // row.
            fake::failWrite.reset();
            // Nothing may have moved, the modified flag included: were it cleared, the next close
            // would drop the text without a question.
            ExpectSame(Take(), before);
            EXPECT_EQ(events.front(),
                      o.named ? "box: Save Changes To " + folder.File("fixture.tmb") + " ?"
                              : "box: Save Changes To Unnamed Diary File ?");
            // Load asks about the changes before it shows its own dialog, so a stopped Load never
            // gets that far. The Save As dialog of the unnamed row is logged under another name
            // and does not count here.
            EXPECT_EQ(std::count(events.begin(), events.end(), "open dialog"), 0);
            if (o.named) {
                EXPECT_EQ(ReadFileBytes(folder.File("fixture.tmb")), bytesBefore);
            }
            // The window is still there and in use.
            EXPECT_FALSE(dlg.IsEnded());
            EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
            EXPECT_TRUE(IsWindowEnabled(dlg.m_hWnd));
            // The diary still has unsaved changes, so destroying the window asks again; No lets it
            // go without writing.
            answer = IDNO;
            dlg.DestroyWindow();
            events.clear();
        }
    }
}

TEST_F(LeaveSafely, NoLetsEveryCommandGoOn) {
    const std::string other = folder.File("other.tmb");
    // A whole diary file: the number of entries, then day, month, year and text, each closed by
    // the byte 0x80. Here that is one entry, "other" on 1 January 2001.
    WriteFileBytes(other, "1\x80"
                          "1\x80"
                          "1\x80"
                          "2001\x80"
                          "other\x80");
    for (const CommandCase& c : kCommands) {
        SCOPED_TRACE(c.name);
        Prepare(true);
        answer = IDNO;
        chosen = other;
        switch (c.command) {
        case Command::New:
            Click(IDC_NEW);
            // The change is gone because the answer was No, and with the name empty a later Save
            // cannot write into the old file.
            EXPECT_EQ(dlg.GetEntry(6, 3, 2002), "");
            EXPECT_EQ(g_strFileName, "");
            break;
        case Command::Load:
            Click(IDC_LOAD);
            EXPECT_EQ(dlg.GetEntry(1, 1, 2001), "other");
            EXPECT_EQ(g_strFileName, other.c_str());
            break;
        case Command::Esc:
            SetFocus(edit);
            Pump();
            PressKey(dlg.m_hWnd, edit, VK_ESCAPE);
            EXPECT_TRUE(dlg.IsEnded());
            break;
        case Command::EnterOnCalendar:
            SetFocus(calendar);
            Pump();
            PressKey(dlg.m_hWnd, calendar, VK_RETURN);
            EXPECT_TRUE(dlg.IsEnded());
            break;
        case Command::AltF4:
        case Command::CloseMessage:
            // Both messages ask for the same close; SC_CLOSE is the wParam that WM_SYSCOMMAND
            // needs, while WM_CLOSE takes none.
            SendMessageA(dlg.m_hWnd, c.command == Command::AltF4 ? WM_SYSCOMMAND : WM_CLOSE,
                         c.command == Command::AltF4 ? SC_CLOSE : 0, 0);
            Pump();
            EXPECT_TRUE(dlg.IsEnded());
            break;
        }
        // Counts message boxes only, as Load also logs its file dialog in events.
        EXPECT_EQ(fake::messageBoxes.size(), 1u);
        dlg.DestroyWindow();
        EXPECT_EQ(fake::messageBoxes.size(), 1u); // asked once
        fake::messageBoxes.clear();
        events.clear();
    }
}

TEST_F(LeaveSafely, TheEndOfTheSessionAsksFirstAndIsRefusedUnlessSafe) {
    struct Case {
        const char* name;
        // Typed text reaches the diary only when something stores it, so these rows also show that
        // the question takes the edit's text into account.
        bool typed; // a change still in the edit, not yet stored
        int answer;
        bool failWrite;
        // The reply to WM_QUERYENDSESSION: TRUE lets the session end, FALSE refuses.
        BOOL result;
        bool asked;
    };
    const Case cases[] = {
        {"no changes", false, IDYES, false, TRUE, false},
        {"changes still in the edit, Yes", true, IDYES, false, TRUE, true},
        {"changes, No", true, IDNO, false, TRUE, true},
        {"changes, Yes, the write fails", true, IDYES, true, FALSE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = OpenFixture();
        if (c.typed) {
            SetFocus(edit);
            Pump();
            // Puts the caret before the first character, so the typed "!" turns "Hi" into "!Hi",
            // the text looked for in the file below.
            SendMessageA(edit, EM_SETSEL, 0, 0);
            TypeText(edit, "!"); // the edit keeps the focus: nothing is stored yet
        }
        answer = c.answer;
        // Emptied for each row, so the count of one below belongs to this row's save alone.
        fake::writeFaults.clear();
        if (c.failWrite)
            fake::failWrite = fake::FailWrite{"fixture.tmb", 0};
        const LRESULT result = SendMessageA(dlg.m_hWnd, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
        fake::failWrite.reset();
        EXPECT_EQ(result, c.result);
        // Counted from the failed save's first byte, whatever was saved before.
        if (c.failWrite) {
            ASSERT_EQ(fake::writeFaults.size(), 1u);
            EXPECT_EQ(fake::writeFaults[0].bytesBefore, 0);
        }
        EXPECT_EQ(!events.empty(), c.asked);
        // Only a Yes whose write succeeds puts the text in the file, and finding it there proves
        // that the edit was stored before the save.
        if (c.typed && c.answer == IDYES && !c.failWrite) {
            EXPECT_NE(ReadFileBytes(path).find("!Hi"), std::string::npos);
        }
        // Windows follows the query with WM_ENDSESSION, TRUE when the session really ends. The
        // refused row skips it and must keep both the window and the changes.
        if (result) {
            SendMessageA(dlg.m_hWnd, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
            EXPECT_TRUE(dlg.IsEnded());
        } else {
            EXPECT_FALSE(dlg.IsEnded());
            EXPECT_TRUE(dlg.m_bModified);
        }
        // Taken before the window goes, so the check below sees only what destroying it adds:
        // nothing after an accepted end, one question after a refused one.
        const size_t asked = events.size();
        answer = IDNO;
        dlg.DestroyWindow();
        // Ending after the answer does not ask a second time; a refused end
        // leaves the question for the close.
        EXPECT_EQ(events.size(), asked + (result ? 0 : 1));
        events.clear();
    }
}

TEST_F(LeaveSafely, AnEndOfSessionCancelledElsewhereAsksAgainOnClose) {
    OpenFixture();
    dlg.SetEntry(6, 3, 2002, "unsaved");
    answer = IDNO;
    EXPECT_EQ(SendMessageA(dlg.m_hWnd, WM_QUERYENDSESSION, 0, 0), TRUE);
    // FALSE says that the session goes on after all. The No given to the query must not count for
    // later, as the changes are still unsaved.
    SendMessageA(dlg.m_hWnd, WM_ENDSESSION, FALSE, 0);
    EXPECT_FALSE(dlg.IsEnded());
    SendMessageA(dlg.m_hWnd, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_TRUE(dlg.IsEnded());
    // One question for the query and one for the close.
    EXPECT_EQ(events.size(), 2u);
}

// Announces two entries but holds one: "Hi" on 5 March 2002 is complete, and the second breaks off
// after its day, 98. The reader thus meets a good entry before the end of the file.
const std::string kDamaged = "2\x80"
                             "5\x80"
                             "3\x80"
                             "2002\x80"
                             "Hi\x80"
                             "98\x80";

TEST_F(LeaveSafely, ADamagedStartUpFileLeavesAnEmptyUnnamedDiary) {
    struct Case {
        const char* loadType;
        bool kept;
    };
    // Under Last the path of the damaged file is cleared from the settings; under Specify the path
    // is the user's own choice and stays.
    for (const Case& c : {Case{"Last", false}, Case{"Specify", true}}) {
        SCOPED_TRACE(c.loadType);
        const std::string path = folder.File("damaged.tmb");
        WriteFileBytes(path, kDamaged);
        // The settings have to be in place before the window opens, as the start-up file is read
        // during opening.
        WriteRawSetting("LoadType", c.loadType);
        WriteRawSetting("LoadPath", path);
        fake::messageBoxes.clear();
        LiveMainWindow::Open();
        ASSERT_EQ(fake::messageBoxes.size(), 1u);
        EXPECT_EQ(fake::messageBoxes[0].text, "Unexpected End Of File");
        EXPECT_EQ(fake::messageBoxes[0].type, static_cast<UINT>(MB_ICONERROR));
        EXPECT_EQ(g_strFileName, "");
        EXPECT_FALSE(dlg.m_bModified);
        EXPECT_EQ(dlg.GetEntry(5, 3, 2002), ""); // nothing half-read
        EXPECT_EQ(Setting("LoadPath"), c.kept ? path.c_str() : "");
        // The damaged file itself is left byte for byte, so what is in it can still be rescued.
        EXPECT_EQ(ReadFileBytes(path), kDamaged);
        EXPECT_TRUE(IsWindow(dlg.m_hWnd));
        dlg.DestroyWindow();
    }
}

TEST_F(LeaveSafely, ADamagedFileOnLoadKeepsTheDiaryExactlyAsItWas) {
    const std::string path = folder.File("damaged.tmb");
    WriteFileBytes(path, kDamaged);
    Prepare(true);
    const Snapshot before = Take();
    answer = IDNO; // the changes are not saved, and must still not be lost
    chosen = path;
    Click(IDC_LOAD);
    // The order matters: the question, then the choice of file, then the error. The file is found
    // damaged only after the No, when the old diary must still be there to keep.
    EXPECT_EQ(events,
              (std::vector<std::string>{"box: Save Changes To " + folder.File("fixture.tmb") + " ?",
                                        "open dialog", "box: Unexpected End Of File"}));
    ExpectSame(Take(), before);
    // The to-do list is not part of the snapshot, so it is checked on its own.
    EXPECT_EQ(dlg.GetEntry(98, 98, 9999), "milk");
    EXPECT_EQ(ReadFileBytes(path), kDamaged);

    // A later Save writes the diary's own file, never the damaged one.
    Click(IDC_SAVE);
    EXPECT_EQ(ReadFileBytes(path), kDamaged);
    EXPECT_NE(ReadFileBytes(folder.File("fixture.tmb")).find("unsaved"), std::string::npos);
}

const std::string kTheirs = "1\x80"
                            "1\x80"
                            "1\x80"
                            "2001\x80"
                            "theirs\x80";

// Another program writes the file, some minutes after this one last did.
void WriteAsAnotherProgram(const std::string& path, const std::string& bytes) {
    WriteFileBytes(path, bytes);
    // The right to write attributes is enough to set the file's time; the contents stay as just
    // written.
    const HANDLE file =
        CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME later;
    GetSystemTimeAsFileTime(&later);
    // One step of the high half is 2^32 units of 100 ns, about 429 seconds or seven minutes.
    // Without it both writes could fall so close together that their times do not differ.
    later.dwHighDateTime += 1; // some minutes on
    SetFileTime(file, nullptr, nullptr, &later);
    CloseHandle(file);
}

TEST_F(LeaveSafely, SaveAsksBeforeWritingOverAFileChangedSinceItWasRead) {
    struct Case {
        const char* name;
        // A changed file of the same length can be told only by its time, so this row fails if
        // sizes alone are compared.
        bool sameSize; // else bytes are added
        int answer;
    };
    const Case cases[] = {{"size changed, Cancel", false, IDCANCEL},
                          {"time changed, Cancel", true, IDCANCEL},
                          {"size changed, No", false, IDNO}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = OpenFixture();
        dlg.SetEntry(6, 3, 2002, "mine");
        std::string theirs = kDiaryBytes;
        // Swaps one letter, "Hi" to "hi", which keeps the length and the days, so the question has
        // no deletions to announce.
        if (c.sameSize)
            theirs[theirs.find("Hi")] = 'h';
        else
            theirs = kTheirs;
        WriteAsAnotherProgram(path, theirs);

        answer = c.answer;
        Click(IDC_SAVE);
        ASSERT_EQ(fake::messageBoxes.size(), 1u);
        // Theirs holds none of the fixture's days: the merge would delete one.
        EXPECT_EQ(fake::messageBoxes[0].text,
                  "File " + path +
                      " Has Changed Since It Was Opened. Merge Its Changes With Yours ?" +
                      (c.sameSize ? "" : " The Merge Deletes 1 Days."));
        EXPECT_EQ(fake::messageBoxes[0].type, static_cast<UINT>(MB_ICONWARNING | MB_YESNOCANCEL));
        // Cancel writes nothing and leaves the changes unsaved; No declines the merge and writes
        // this diary over the other program's file.
        if (c.answer == IDCANCEL) {
            EXPECT_EQ(ReadFileBytes(path), theirs);
            EXPECT_TRUE(dlg.m_bModified);
        } else {
            EXPECT_NE(ReadFileBytes(path).find("mine"), std::string::npos);
            EXPECT_FALSE(dlg.m_bModified);
            // What this program wrote is not someone else's change.
            dlg.SetEntry(7, 3, 2002, "more");
            // After its own write the program must remember the file's new state, or this second
            // Save would ask about its own change.
            Click(IDC_SAVE);
            EXPECT_EQ(fake::messageBoxes.size(), 1u);
            EXPECT_NE(ReadFileBytes(path).find("more"), std::string::npos);
        }
        answer = IDNO;
        dlg.DestroyWindow();
        fake::messageBoxes.clear();
    }
}

// The file Save As wrote is the one whose changes count from then on.
TEST_F(LeaveSafely, SaveAfterSaveAsAsksOnlyWhenTheNewFileChanged) {
    struct Case {
        const char* name;
        bool named;   // else the diary had no file before
        bool changed; // another program writes the new file before the Save
    };
    const Case cases[] = {
        {"unnamed before, changed", false, true},
        {"named before, changed", true, true},
        {"unnamed before, unchanged", false, false},
        {"named before, unchanged", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.named) {
            OpenFixture();
        } else {
            Open();
            Click(IDC_NEW); // not the file the row before saved
        }
        ASSERT_EQ(g_strFileName, c.named ? folder.File("fixture.tmb").c_str() : "");
        const std::string copy = folder.File("copy.tmb");
        // Removes the copy left by the row before, so each Save As makes a new file.
        DeleteFileA(copy.c_str());
        dlg.SetEntry(6, 3, 2002, "mine");
        chosen = copy;
        Click(IDC_SAVE_AS);
        ASSERT_EQ(g_strFileName, copy.c_str());
        if (c.changed)
            WriteAsAnotherProgram(copy, kTheirs);

        dlg.SetEntry(7, 3, 2002, "more");
        // In the unchanged rows no box should appear; if one did, Cancel would stop the save and
        // "more" would be missing from the file.
        answer = IDCANCEL;
        Click(IDC_SAVE);
        // The one dialog is from Save As. The Save after it already has a name and opens none.
        std::vector<std::string> expected = {"save dialog"};
        if (c.changed)
            expected.push_back(
                "box: File " + copy +
                " Has Changed Since It Was Opened. Merge Its Changes With Yours ?" +
                (c.named ? " The Merge Deletes 2 Days." : " The Merge Deletes 1 Days."));
        EXPECT_EQ(events, expected);
        if (c.changed) {
            EXPECT_EQ(ReadFileBytes(copy), kTheirs);
            EXPECT_TRUE(dlg.m_bModified);
        } else {
            EXPECT_NE(ReadFileBytes(copy).find("more"), std::string::npos);
            EXPECT_FALSE(dlg.m_bModified);
        }
        dlg.DestroyWindow();
        events.clear();
    }
}

TEST_F(LeaveSafely, SaveOverADeletedFileSimplyWritesIt) {
    const std::string path = OpenFixture();
    dlg.SetEntry(6, 3, 2002, "mine");
    // A missing file holds no one else's changes that could be lost, so Save creates it again
    // without a question.
    DeleteFileA(path.c_str());
    Click(IDC_SAVE);
    EXPECT_TRUE(fake::messageBoxes.empty());
    EXPECT_NE(ReadFileBytes(path).find("mine"), std::string::npos);
}

TEST_F(LeaveSafely, AStartUpPathWithoutAFolderIsTakenAsAFullPath) {
    WriteFileBytes(folder.File("relative.tmb"), kDiaryBytes);
    WriteRawSetting("LoadType", "Specify");
    WriteRawSetting("LoadPath", "relative.tmb");
    char previous[MAX_PATH];
    // The current directory belongs to the whole process, so it is kept here and put back after
    // opening.
    GetCurrentDirectoryA(MAX_PATH, previous);
    SetCurrentDirectoryA(folder.Path().c_str());
    Open();
    SetCurrentDirectoryA(previous); // as a file dialog would move it
    // The name was made a full path while the folder was still current. Had it stayed
    // "relative.tmb", the Save below would write into whatever directory is current by then.
    EXPECT_EQ(g_strFileName, folder.File("relative.tmb").c_str());
    dlg.SetEntry(6, 3, 2002, "saved where it was read");
    Click(IDC_SAVE);
    EXPECT_NE(ReadFileBytes(folder.File("relative.tmb")).find("saved where"), std::string::npos);
    EXPECT_EQ(Setting("LoadPath"), "relative.tmb"); // the setting under Specify is the user's
}

} // namespace
