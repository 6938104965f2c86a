// The lock of a protected diary through the real window: a session lock
// and the idle minutes lock it, over whatever dialog or message box is
// open, the window then shows nothing and no other window of the program
// shows or hands out a text, the right password brings back all it showed
// with the dialogs where they were, and a locked window closes without a
// question, its changes offered at the next start.
#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/protect/DiaryKey.h"
#include "platform/WideText.h"
#include "tests/win/FileCommandsFixture.h"

namespace {

const char* const kPasswordCaption = "Diary Password";
const char* const kOpenCaption = "Open Diary";
const char* const kTodoCaption = "A Tamsel To-Do List";
const char* const kAlarmCaption = "A Tamsel Alarm";
const char* const kVersionsCaption = "Diary Versions";
const char* const kFindCaption = "Find In Diary";
const std::string kPassword = "s3cret";
const std::string kMarker = "MARKER-4c2a unsaved words";

void SetEdit(HWND dialog, int id, const std::string& utf8) {
    SetDlgItemTextW(dialog, id, WideFromUtf8(utf8).c_str());
}

bool HasClass(HWND window, const wchar_t* name) {
    wchar_t found[64] = L"";
    GetClassNameW(window, found, 64);
    return lstrcmpiW(found, name) == 0;
}

// Every text a window and the controls in it hand out through messages, as
// another program or a screen reader asks for them: window texts and the
// lines of list and combo boxes (those that hold strings); the empty ones
// left out.
std::vector<std::string> TextsOf(HWND top) {
    std::vector<HWND> windows{top};
    EnumChildWindows(
        top,
        [](HWND child, LPARAM all) {
            reinterpret_cast<std::vector<HWND>*>(all)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    std::vector<std::string> texts;
    const auto add = [&texts](const std::wstring& text) {
        if (!text.empty() && text[0] != L'\0')
            texts.push_back(Utf8FromWide(text.c_str()));
    };
    for (const HWND window : windows) {
        std::wstring text(8192, L'\0');
        SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
        add(text);
        const LONG style = GetWindowLongW(window, GWL_STYLE);
        const bool list =
            HasClass(window, L"ListBox") &&
            (!(style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (style & LBS_HASSTRINGS));
        const bool combo =
            HasClass(window, L"ComboBox") &&
            (!(style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (style & CBS_HASSTRINGS));
        if (!list && !combo)
            continue;
        const LRESULT count = SendMessageW(window, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            const LRESULT length =
                SendMessageW(window, list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, i, 0);
            if (length <= 0)
                continue;
            std::wstring line(static_cast<size_t>(length) + 1, L'\0');
            SendMessageW(window, list ? LB_GETTEXT : CB_GETLBTEXT, i,
                         reinterpret_cast<LPARAM>(line.data()));
            add(line);
        }
    }
    return texts;
}

bool AnyHolds(const std::vector<std::string>& texts, const std::string& piece) {
    for (const std::string& text : texts) {
        if (text.find(piece) != std::string::npos)
            return true;
    }
    return false;
}

// The control of the window, at any depth, with the id and class.
HWND Descendant(HWND top, int id, const wchar_t* className) {
    struct Search {
        int id;
        const wchar_t* className;
        HWND found;
    } search{id, className, nullptr};
    EnumChildWindows(
        top,
        [](HWND child, LPARAM param) {
            Search* const s = reinterpret_cast<Search*>(param);
            if (GetDlgCtrlID(child) == s->id && HasClass(child, s->className)) {
                s->found = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

class Lock : public FileCommands {
protected:
    // A protected diary, saved, with unsaved words typed in today's edit
    // and part of them selected.
    std::string OpenProtected() { return OpenProtectedAt(folder.File("fixture.tmb")); }
    std::string OpenProtectedAt(const std::string& path) {
        WriteFileBytes(path, kDiaryBytes);
        Open();
        chosen = path;
        Click(IDC_LOAD);
        fake::fileDialogs.clear();
        const DialogAnswers answers(kPasswordCaption, {[](HWND dialog) {
                                        SetEdit(dialog, IDC_PASSWORD_NEW, kPassword);
                                        SetEdit(dialog, IDC_PASSWORD_AGAIN, kPassword);
                                        SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
                                    }});
        const std::unique_ptr<DialogAnswers> keyShown = AnswerRecoveryKeyShown(&recoveryKey);
        SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, IDM_PASSWORD, 0);
        EXPECT_TRUE(answers.AllTaken());
        EXPECT_TRUE(keyShown->AllTaken());
        Click(IDC_SAVE);
        EXPECT_FALSE(dlg.m_bModified);
        // The first protected Save asks about the plain version it kept;
        // each row counts its own messages from here.
        fake::messageBoxes.clear();
        TypeInEdit(kMarker);
        typed = EditText();
        SendMessageA(edit, EM_SETSEL, 3, 9);
        return path;
    }

    // The Open Diary answers: a password each, or nullopt for Cancel; what
    // the window showed while each was asked is kept.
    std::unique_ptr<DialogAnswers> AnswerOpenDiary(std::vector<std::optional<std::string>> typed) {
        std::vector<DialogAnswers::Answer> steps;
        for (const std::optional<std::string>& answer : typed) {
            steps.push_back([this, answer](HWND dialog) {
                prompts.push_back(WindowText(GetDlgItem(dialog, IDC_OPEN_PROMPT)));
                whileLocked.push_back({dlg.IsLocked(), EditText(), IsWindowEnabled(edit) != FALSE,
                                       IsWindowEnabled(GetDlgItem(dlg.m_hWnd, IDC_SAVE)) != FALSE,
                                       BoldDays(), UndoneText()});
                // Another lock while the password is asked asks no second
                // time; a second prompt would be answered here, so that the
                // first can end.
                if (dlg.m_hWnd) {
                    RunInModalLoop(
                        [this, dialog] {
                            const HWND again = FindOwnWindow(kOpenCaption);
                            if (!again || again == dialog)
                                return;
                            ++promptsAgain;
                            SetEdit(again, IDC_OPEN_PASSWORD, kPassword);
                            SendDlgItemMessageA(again, IDOK, BM_CLICK, 0, 0);
                        },
                        20);
                    PostSessionLock();
                    Pump(50);
                }
                if (answer) {
                    SetEdit(dialog, IDC_OPEN_PASSWORD, *answer);
                    SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
                } else {
                    SendDlgItemMessageA(dialog, IDCANCEL, BM_CLICK, 0, 0);
                }
            });
        }
        return std::make_unique<DialogAnswers>(kOpenCaption, std::move(steps));
    }

    int BoldDays() const {
        int bold = 0;
        for (const MONTHDAYSTATE state : dlg.m_dayStates)
            for (MONTHDAYSTATE bits = state; bits; bits &= bits - 1)
                ++bold;
        return bold;
    }

    void PostSessionLock() { PostMessageA(dlg.m_hWnd, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0); }

    // What an open window showed and handed out while the password was
    // asked, with the recovery copy as the lock wrote it.
    struct Over {
        bool shown = true;
        std::vector<std::string> texts;
        std::string edit;
        std::string copy;
    };
    // Locks the window from inside the loop that is running (the open
    // dialog's, when the test's answer to it calls this), by the session's
    // lock or, given the minutes, by that long without input on the test's
    // clock; the password then unlocks it. What the window showed meanwhile.
    Over LockOver(HWND window, std::optional<int> idleMinutes = std::nullopt) {
        Over over;
        const DialogAnswers unlock(kOpenCaption, {[&](HWND prompt) {
                                       over.shown = IsWindowVisible(window) != FALSE;
                                       over.texts = TextsOf(window);
                                       over.edit = EditText();
                                       over.copy = ReadFileBytes(dlg.RecoveryCopyPath().Str());
                                       SetEdit(prompt, IDC_OPEN_PASSWORD, kPassword);
                                       SendDlgItemMessageA(prompt, IDOK, BM_CLICK, 0, 0);
                                   }});
        if (idleMinutes)
            fake::AdvanceTicks(static_cast<ULONGLONG>(*idleMinutes) * 60000 + 5000);
        else
            PostSessionLock();
        EXPECT_TRUE(PumpUntil([&] { return unlock.Came() == 1 && !dlg.IsLocked(); }))
            << "no lock came over the open window";
        EXPECT_TRUE(unlock.AllTaken());
        return over;
    }
    // Hidden, every text held back, while locked; shown again after with
    // its texts, among them the piece.
    void ExpectHiddenThenBack(const Over& over, HWND window, const std::string& piece) {
        EXPECT_FALSE(over.shown) << "the lock left the window shown";
        EXPECT_EQ(over.texts, std::vector<std::string>{}) << "a text came out while locked";
        EXPECT_EQ(over.edit, "");
        EXPECT_TRUE(IsWindowVisible(window)) << "the window did not come back";
        EXPECT_TRUE(AnyHolds(TextsOf(window), piece)) << piece;
    }

    std::pair<DWORD, DWORD> Selection() const {
        DWORD start = 0;
        DWORD end = 0;
        SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }

    // The edit's text once Undo was asked of it.
    std::string UndoneText() const {
        SendMessageW(edit, EM_UNDO, 0, 0);
        return EditText();
    }

    struct Shown {
        bool locked;
        std::string text;
        bool editEnabled;
        bool saveEnabled;
        int boldDays;
        std::string afterUndo;
    };
    std::vector<std::string> prompts;
    std::vector<Shown> whileLocked;
    int promptsAgain = 0;    // asked while the password was asked already
    std::string typed;       // the edit's text once the words were typed
    std::string recoveryKey; // shown as the password was set
};

// The session lock hides the diary, Undo included; a wrong password keeps
// it hidden, and a lock that comes again meanwhile asks nothing more; the
// right one brings back the text, the caret and selection, the bold days
// and the unsaved state exactly.
TEST_F(Lock, SessionLockHidesAllUntilTheRightPassword) {
    const std::string path = OpenProtected();
    const int boldBefore = BoldDays();
    ASSERT_GT(boldBefore, 0);
    const BOOL modifiedBefore = dlg.m_bModified;
    const auto answers = AnswerOpenDiary({"wrong", kPassword});
    PostSessionLock();
    ASSERT_TRUE(PumpUntil([&] { return answers->Came() == 2 && !dlg.IsLocked(); }))
        << "the lock was not asked for twice";
    EXPECT_TRUE(answers->AllTaken());
    EXPECT_EQ(promptsAgain, 0) << "a lock asked again while the password was asked";

    ASSERT_EQ(whileLocked.size(), 2u);
    for (const Shown& shown : whileLocked) {
        EXPECT_TRUE(shown.locked);
        EXPECT_EQ(shown.text, "");
        EXPECT_EQ(shown.afterUndo, "") << "Undo brought the words back";
        EXPECT_FALSE(shown.editEnabled);
        EXPECT_FALSE(shown.saveEnabled);
        EXPECT_EQ(shown.boldDays, 0);
    }
    EXPECT_EQ(prompts.at(0), "Password for " + path + ":");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Wrong Password"});

    EXPECT_EQ(EditText(), typed);
    EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{3, 9}));
    EXPECT_TRUE(IsWindowEnabled(edit));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg.m_hWnd, IDC_SAVE)));
    EXPECT_EQ(BoldDays(), boldBefore);
    EXPECT_EQ(dlg.m_bModified, modifiedBefore);
    // The words are still the edit's, stored where they would have been.
    LeaveEdit();
    EXPECT_TRUE(dlg.m_bModified);
}

// The recovery key unlocks as the password does, and then "Diary Password"
// asks for a new one without the current: Cancel keeps the old password.
TEST_F(Lock, TheRecoveryKeyUnlocksAndOffersANewPassword) {
    const std::string path = OpenProtected();
    ASSERT_FALSE(recoveryKey.empty());
    std::string keyPrompt;
    bool currentEnabled = true;
    const DialogAnswers unlock(kOpenCaption, {[this](HWND dialog) {
                                   whileLocked.push_back({dlg.IsLocked(), EditText(),
                                                          IsWindowEnabled(edit) != FALSE, false,
                                                          BoldDays(), UndoneText()});
                                   SendDlgItemMessageA(dialog, IDC_OPEN_RECOVERY, BM_CLICK, 0, 0);
                               }});
    const DialogAnswers key("Recovery Key", {[&](HWND dialog) {
                                keyPrompt = WindowText(GetDlgItem(dialog, IDC_RECOVERY_PROMPT));
                                SetEdit(dialog, IDC_RECOVERY_KEY, recoveryKey);
                                SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
                            }});
    const DialogAnswers password(kPasswordCaption, {[&](HWND dialog) {
                                     currentEnabled =
                                         IsWindowEnabled(GetDlgItem(dialog, IDC_PASSWORD_CURRENT));
                                     SendDlgItemMessageA(dialog, IDCANCEL, BM_CLICK, 0, 0);
                                 }});
    PostSessionLock();
    ASSERT_TRUE(PumpUntil([&] { return password.Came() == 1; })) << "no new password was asked";
    EXPECT_TRUE(unlock.AllTaken());
    EXPECT_TRUE(key.AllTaken());
    EXPECT_TRUE(password.AllTaken());
    ASSERT_EQ(whileLocked.size(), 1u);
    EXPECT_TRUE(whileLocked[0].locked);
    EXPECT_EQ(whileLocked[0].text, "");
    EXPECT_EQ(keyPrompt, "Recovery key for " + path + ":");
    EXPECT_FALSE(currentEnabled);
    EXPECT_FALSE(dlg.IsLocked());
    EXPECT_EQ(EditText(), typed);
    EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{3, 9}));
    EXPECT_EQ(Boxes(), std::vector<std::string>{});

    LeaveEdit();
    Click(IDC_SAVE);
    std::unique_ptr<protect::DiaryKey> opened;
    EXPECT_EQ(protect::DiaryKey::Open(ReadFileBytes(path), kPassword, opened),
              protect::OpenResult::Opened);
}

// A diary without a password has nothing to lock.
TEST_F(Lock, ADiaryWithoutAPasswordDoesNotLock) {
    OpenFixture();
    TypeInEdit(kMarker);
    typed = EditText();
    const DialogAnswers answers(kOpenCaption, {});
    PostSessionLock();
    Pump(200);
    EXPECT_EQ(answers.Came(), 0);
    EXPECT_FALSE(dlg.IsLocked());
    EXPECT_EQ(EditText(), typed);
}

// The idle minutes, by the tick count: stored text that is no number of
// minutes counts as the default; input starts the minutes anew.
class IdleLock : public Lock {
protected:
    // Runs the window for the minutes without input and says whether it
    // locked; input comes a minute before they are up, and then the full
    // minutes again.
    bool LocksAfter(const char* stored, int minutes) {
        WriteRawSetting("LockMinutes", stored);
        fake::ticks = 1000000;
        OpenProtected();
        const auto answers = AnswerOpenDiary({kPassword});
        const ULONGLONG minute = 60000;
        fake::AdvanceTicks((minutes - 1) * minute);
        PostMessageA(edit, WM_KEYUP, VK_SHIFT, 0xC0000001);
        Pump(50);
        fake::AdvanceTicks(2 * minute);
        Pump(50);
        EXPECT_EQ(answers->Came(), 0) << "locked despite the input";
        fake::AdvanceTicks(minutes * minute);
        const bool locked = PumpUntil([&] { return answers->Came() == 1; }, 1000);
        if (locked) {
            EXPECT_FALSE(dlg.IsLocked());
            EXPECT_EQ(EditText(), typed);
        }
        return locked;
    }
};

TEST_F(IdleLock, TheDefaultTenMinutes) {
    EXPECT_TRUE(LocksAfter("ten", 10));
}

TEST_F(IdleLock, ASetNumberOfMinutes) {
    EXPECT_TRUE(LocksAfter("3", 3));
}

// The minutes pass while a dialog is open and nothing is typed: the lock
// comes over the dialog all the same.
TEST_F(IdleLock, TheMinutesCountWhileADialogIsOpen) {
    WriteRawSetting("LockMinutes", "3");
    fake::ticks = 1000000;
    OpenProtected();
    const DialogAnswers versions(kVersionsCaption, {[&](HWND shown) {
                                     ExpectHiddenThenBack(LockOver(shown, 3), shown, "Hi");
                                     // Closed even when the lock left it hidden.
                                     SendDlgItemMessageA(shown, IDCANCEL, BM_CLICK, 0, 0);
                                 }});
    SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, IDM_VERSIONS, 0);
    EXPECT_TRUE(versions.AllTaken());
}

TEST_F(IdleLock, ZeroIsNever) {
    const DialogAnswers none(kOpenCaption, {});
    WriteRawSetting("LockMinutes", "0");
    fake::ticks = 1000000;
    OpenProtected();
    fake::AdvanceTicks(24 * 60 * 60000);
    Pump(100);
    EXPECT_EQ(none.Came(), 0);
}

// A window closed while locked asks nothing; its recovery copy holds the
// unsaved words, offered after the password at the next start.
TEST_F(Lock, ClosedWhileLockedTheNextStartOffersTheChanges) {
    const std::string path = OpenProtected();
    const std::string copy = dlg.RecoveryCopyPath().Str();
    {
        const auto answers = AnswerOpenDiary({std::nullopt});
        PostSessionLock();
        ASSERT_TRUE(PumpUntil([&] { return answers->Came() == 1; }));
    }
    EXPECT_TRUE(dlg.IsLocked());
    EXPECT_FALSE(IsWindowVisible(dlg.m_hWnd));
    dlg.DestroyWindow();
    EXPECT_EQ(Boxes(), std::vector<std::string>{}) << "a locked window asked";
    ASSERT_TRUE(FileExists(copy));
    EXPECT_EQ(ReadFileBytes(copy).find("MARKER-4c2a"), std::string::npos);

    answer = IDYES;
    CDiaryDlg next;
    MainWindowGuard nextGuard(next);
    const auto answers = AnswerOpenDiary({kPassword});
    ASSERT_TRUE(OpenMainWindow(next));
    EXPECT_TRUE(answers->AllTaken());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].rfind("Recover Unsaved Changes To " + path, 0), 0u) << Boxes()[0];
    EXPECT_EQ(WindowText(GetDlgItem(next.m_hWnd, IDC_ENTRY_EDIT)), typed);
    EXPECT_TRUE(next.m_bModified);
}

// The "Merge Its Changes" question at Save, a real message box, when the
// lock comes: hidden with its text held back, shown again after the
// password, and its answer then goes on with the Save.
TEST_F(Lock, TheMergeQuestionIsHiddenAndItsSaveGoesOnAfter) {
    const std::string path = OpenProtected();
    // Another program wrote the file since it was saved.
    Sleep(20);
    WriteFileBytes(path, ReadFileBytes(path));
    Over over;
    HWND box = nullptr;
    fake::answerMessageBox = [&](const fake::MessageBoxCall& call) {
        events.push_back("box: " + call.text);
        if (call.text.find("Merge Its Changes With Yours ?") == std::string::npos)
            return IDOK;
        const DialogAnswers question(call.caption, {[&](HWND shown) {
                                         box = shown;
                                         over = LockOver(shown);
                                         ExpectHiddenThenBack(over, shown, "Has Changed Since");
                                         // No: the Save writes over the file.
                                         SendDlgItemMessageA(shown, IDNO, BM_CLICK, 0, 0);
                                     }});
        return MessageBoxW(call.owner, WideFromUtf8(call.text).c_str(),
                           WideFromUtf8(call.caption).c_str(), call.type);
    };
    Click(IDC_SAVE);
    ASSERT_NE(box, nullptr) << "the question did not come";
    EXPECT_FALSE(dlg.m_bModified) << "the Save did not go on after the unlock";
    EXPECT_EQ(EditText(), typed);
    EXPECT_TRUE(IsWindowEnabled(dlg.m_hWnd));
}

// Save As's file dialog, the system's own, when the lock comes: hidden with
// its texts held back, shown again, and the name chosen after the password
// is the one saved to.
TEST_F(Lock, TheSaveAsDialogIsHiddenAndSavesAfter) {
    OpenProtected();
    const std::string other = folder.File("other.tmb");
    Over over;
    fake::answerFileDialog = [&](const fake::FileDialogCall& call) {
        std::wstring name(MAX_PATH, L'\0');
        const std::wstring initial = WideFromUtf8(call.initialFileName);
        initial.copy(name.data(), initial.size());
        OPENFILENAMEW ofn = {};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = call.owner;
        ofn.lpstrFile = name.data();
        ofn.nMaxFile = MAX_PATH;
        ofn.Flags = call.flags | OFN_EXPLORER;
        const DialogAnswers saveAs("Save As", {[&](HWND shown) {
                                       over = LockOver(shown);
                                       ExpectHiddenThenBack(over, shown, call.initialFileName);
                                       const HWND nameEdit = Descendant(shown, 1148, L"Edit");
                                       ASSERT_NE(nameEdit, nullptr);
                                       SetWindowTextW(nameEdit, WideFromUtf8(other).c_str());
                                       SendDlgItemMessageA(shown, IDOK, BM_CLICK, 0, 0);
                                   }});
        return GetSaveFileNameW(&ofn) ? Utf8FromWide(name.c_str()) : std::string();
    };
    Click(IDC_SAVE_AS);
    EXPECT_EQ(fake::fileDialogs.size(), 1u);
    EXPECT_TRUE(FileExists(other)) << "the Save As did not go on after the unlock";
    EXPECT_EQ(g_strFileName.Str(), other);
    EXPECT_FALSE(dlg.m_bModified);
}

// The Versions dialog, which shows a day's text as a version held it:
// hidden with its list and text held back, and back as it was.
TEST_F(Lock, TheVersionsAndStatisticsDialogsAreHiddenAndBackAsTheyWere) {
    const struct {
        const char* caption;
        UINT command;
        const char* piece; // a text the dialog shows of the diary
    } rows[] = {
        {kVersionsCaption, IDM_VERSIONS, "Hi"},
        {"Diary Statistics", IDM_STATISTICS, "2002"},
    };
    OpenProtected();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.caption);
        const DialogAnswers dialog(row.caption, {[&](HWND shown) {
                                       ASSERT_TRUE(AnyHolds(TextsOf(shown), row.piece));
                                       ExpectHiddenThenBack(LockOver(shown), shown, row.piece);
                                       // Closed even when the lock left it hidden.
                                       SendMessageA(shown, WM_CLOSE, 0, 0);
                                   }});
        SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, row.command, 0);
        EXPECT_TRUE(dialog.AllTaken());
        EXPECT_EQ(EditText(), typed);
    }
}

// The Find window, open or closed: no line of it is handed out while
// locked, and it comes back as it stood.
TEST_F(Lock, TheFindWindowHoldsBackItsLines) {
    OpenProtected();
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, IDM_FIND, 0);
        Pump();
        const HWND find = FindOwnWindow(kFindCaption);
        ASSERT_NE(find, nullptr);
        SetEdit(find, IDC_FIND_WORDS, "MARKER-4c2a");
        ClickButton(find, IDOK);
        ASSERT_TRUE(AnyHolds(TextsOf(find), "unsaved words"));
        if (closed)
            ClickButton(find, IDCANCEL);
        const Over over = LockOver(find);
        EXPECT_FALSE(over.shown);
        EXPECT_EQ(over.texts, std::vector<std::string>{});
        EXPECT_EQ(IsWindowVisible(find) != FALSE, !closed);
        EXPECT_TRUE(AnyHolds(TextsOf(find), "unsaved words"));
    }
}

// The To-Do and Alarm dialogs stay open under the lock with the text the
// user changed: hidden and held back, kept in the recovery copy the lock
// writes, and there to OK once the password is typed.
struct OpenDialogCase {
    const char* name;
    int button;
    const char* caption;
    int textId;
    int okId;
    CString (CDiaryData::*stored)() const;
};
const OpenDialogCase kOpenDialogs[] = {
    {"ToDo", IDC_TODO, kTodoCaption, IDC_TODO_EDIT, IDOK, &CDiaryData::GetTodo},
    {"Alarm", IDC_ALARM, kAlarmCaption, IDC_ALARM_MESSAGE, IDC_ALARM_OK,
     &CDiaryData::GetAlarmRecord},
};

void PrintTo(const OpenDialogCase& row, std::ostream* out) {
    *out << row.name;
}

class LockOverOpenDialog : public Lock, public ::testing::WithParamInterface<OpenDialogCase> {};

TEST_P(LockOverOpenDialog, KeepsTheChangedText) {
    const OpenDialogCase& row = GetParam();
    const std::string changed = "changed 7d1e text";
    OpenProtected();
    Over over;
    HWND opened = nullptr;
    const DialogAnswers dialog(row.caption, {[&](HWND shown) {
                                   opened = shown;
                                   SetEdit(shown, row.textId, changed);
                                   over = LockOver(shown);
                                   ExpectHiddenThenBack(over, shown, changed);
                                   SendDlgItemMessageA(shown, row.okId, BM_CLICK, 0, 0);
                               }},
                               row.okId);
    Click(row.button);
    ASSERT_TRUE(dialog.AllTaken());
    EXPECT_EQ(CountOwnWindows(row.caption), 0);
    EXPECT_NE((dlg.*row.stored)().Str().find(changed), std::string::npos);

    // The copy the lock wrote holds the text, for a window that never
    // comes back from the lock.
    const std::string copy = dlg.RecoveryCopyPath().Str();
    ASSERT_FALSE(over.copy.empty());
    dlg.m_bModified = FALSE;
    dlg.DestroyWindow();
    WriteFileBytes(copy, over.copy);
    answer = IDYES;
    CDiaryDlg next;
    MainWindowGuard nextGuard(next);
    const auto unlock = AnswerOpenDiary({kPassword});
    ASSERT_TRUE(OpenMainWindow(next));
    EXPECT_TRUE(unlock->AllTaken());
    EXPECT_NE((next.*row.stored)().Str().find(changed), std::string::npos)
        << "the copy lost the dialog's text";
    EXPECT_EQ(WindowText(GetDlgItem(next.m_hWnd, IDC_ENTRY_EDIT)), typed);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, LockOverOpenDialog, ::testing::ValuesIn(kOpenDialogs),
                         [](const ::testing::TestParamInfo<OpenDialogCase>& info) {
                             return std::string(info.param.name);
                         });

// Cancel at the password over an open dialog: no answer given to the
// hidden dialog would be safe for what asked, so the program ends, and the
// next start offers every change, the dialog's text among them.
class LockDeathTest : public Lock {};

TEST_F(LockDeathTest, CancelOverAnOpenDialogEndsTheProgramWithItsChangesKept) {
    // The program ends in a child process that runs this test again from
    // its start: the folder for its files is the one this process names.
    const wchar_t* const variable = L"DIARY_LOCK_TEST_FOLDER";
    wchar_t named[MAX_PATH] = L"";
    const bool child = GetEnvironmentVariableW(variable, named, MAX_PATH) != 0;
    std::optional<TempFolder> shared;
    if (!child) {
        shared.emplace();
        SetEnvironmentVariableW(variable, WideFromUtf8(shared->Path()).c_str());
    }
    const std::string sharedPath = child ? Utf8FromWide(named) : shared->Path();
    const std::string ownRecovery = fake::recoveryFolder;
    const std::string diary = sharedPath + "\\fixture.tmb";
    const std::string changed = "changed 7d1e text";
    EXPECT_EXIT(
        {
            // The child's own folders stay empty: gone before it ends.
            RemoveDirectoryW(WideFromUtf8(ownRecovery).c_str());
            RemoveDirectoryW(WideFromUtf8(ownRecovery.substr(0, ownRecovery.rfind('\\'))).c_str());
            RemoveDirectoryW(WideFromUtf8(folder.Path()).c_str());
            fake::recoveryFolder = sharedPath + "\\Recovery";
            CreateDirectoryW(WideFromUtf8(fake::recoveryFolder).c_str(), nullptr);
            OpenProtectedAt(diary);
            const auto cancel = AnswerOpenDiary({std::nullopt});
            const DialogAnswers todo(kTodoCaption, {[&](HWND shown) {
                                         SetEdit(shown, IDC_TODO_EDIT, changed);
                                         PostSessionLock();
                                         PumpUntil([&] { return cancel->Came() == 1; });
                                         Pump(500);
                                         // Still here: the hidden list would wait for ever.
                                         SendDlgItemMessageA(shown, IDOK, BM_CLICK, 0, 0);
                                     }},
                                     IDOK);
            Click(IDC_TODO);
        },
        ::testing::ExitedWithCode(0), "");
    SetEnvironmentVariableW(variable, nullptr);

    // The window goes before the folder does (it holds its copy's file
    // open), and the test's own recovery folder comes back, however the
    // test ends.
    struct Restore {
        CDiaryDlg& window;
        std::string recovery;
        ~Restore() {
            window.m_bModified = FALSE;
            window.DestroyWindow();
            fake::recoveryFolder = recovery;
        }
    } restore{dlg, ownRecovery};
    fake::recoveryFolder = sharedPath + "\\Recovery";
    answer = IDYES;
    {
        const auto unlock = AnswerOpenDiary({kPassword});
        LiveMainWindow::Open();
        EXPECT_TRUE(unlock->AllTaken());
    }
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes()[0].rfind("Recover Unsaved Changes To " + diary, 0), 0u) << Boxes()[0];
    EXPECT_NE(dlg.GetTodo().Str().find(changed), std::string::npos);
    EXPECT_NE(EditText().find(kMarker), std::string::npos);
    EXPECT_TRUE(FileExists(diary));
}

} // namespace
