// The lock of a protected diary through the real window: a session lock
// and the idle minutes lock it, the window then shows nothing, the right
// password brings back all it showed, and a locked window closes without a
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
const std::string kPassword = "s3cret";
const std::string kMarker = "MARKER-4c2a unsaved words";

void SetEdit(HWND dialog, int id, const std::string& utf8) {
    SetDlgItemTextW(dialog, id, WideFromUtf8(utf8).c_str());
}

class Lock : public FileCommands {
protected:
    // A protected diary, saved, with unsaved words typed in today's edit
    // and part of them selected.
    std::string OpenProtected() {
        const std::string path = OpenFixture();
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

    // The Open Diary answers (see AnswerOpenDiary), with what the window
    // showed while each was asked.
    std::unique_ptr<DialogAnswers>
    AnswerLocked(const std::vector<std::optional<std::string>>& typed) {
        return AnswerOpenDiary(typed, [this](size_t) {
            whileLocked.push_back({dlg.IsLocked(), EditText(), IsWindowEnabled(edit) != FALSE,
                                   IsWindowEnabled(GetDlgItem(dlg.m_hWnd, IDC_SAVE)) != FALSE,
                                   BoldDays()});
        });
    }

    int BoldDays() const {
        int bold = 0;
        for (const MONTHDAYSTATE state : dlg.m_dayStates)
            for (MONTHDAYSTATE bits = state; bits; bits &= bits - 1)
                ++bold;
        return bold;
    }

    void PostSessionLock() { PostMessageA(dlg.m_hWnd, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0); }

    std::pair<DWORD, DWORD> Selection() const {
        DWORD start = 0;
        DWORD end = 0;
        SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }

    struct Shown {
        bool locked;
        std::string text;
        bool editEnabled;
        bool saveEnabled;
        int boldDays;
    };
    std::vector<Shown> whileLocked;
    std::string typed;       // the edit's text once the words were typed
    std::string recoveryKey; // shown as the password was set
};

// The session lock hides the diary; a wrong password keeps it hidden; the
// right one brings back the text, the caret and selection, the bold days
// and the unsaved state exactly.
TEST_F(Lock, SessionLockHidesAllUntilTheRightPassword) {
    const std::string path = OpenProtected();
    const int boldBefore = BoldDays();
    ASSERT_GT(boldBefore, 0);
    const BOOL modifiedBefore = dlg.m_bModified;
    const auto answers = AnswerLocked({"wrong", kPassword});
    PostSessionLock();
    ASSERT_TRUE(PumpUntil([&] { return answers->Came() == 2 && !dlg.IsLocked(); }))
        << "the lock was not asked for twice";
    EXPECT_TRUE(answers->AllTaken());

    ASSERT_EQ(whileLocked.size(), 2u);
    for (const Shown& shown : whileLocked) {
        EXPECT_TRUE(shown.locked);
        EXPECT_EQ(shown.text, "");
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
                                                          BoldDays()});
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
        const auto answers = AnswerLocked({kPassword});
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
        const auto answers = AnswerLocked({std::nullopt});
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
    const auto answers = AnswerLocked({kPassword});
    ASSERT_TRUE(OpenMainWindow(next));
    EXPECT_TRUE(answers->AllTaken());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].rfind("Recover Unsaved Changes To " + path, 0), 0u) << Boxes()[0];
    EXPECT_EQ(WindowText(GetDlgItem(next.m_hWnd, IDC_ENTRY_EDIT)), typed);
    EXPECT_TRUE(next.m_bModified);
}

// An open To-Do list closes for the lock with its unsaved text kept, and
// opens again with it once the password is typed.
TEST_F(Lock, AnOpenToDoListComesBackWithItsText) {
    OpenProtected();
    const auto unlock = AnswerLocked({kPassword});
    std::string reopened;
    const DialogAnswers todo(
        kTodoCaption,
        {[&](HWND first) {
             SetEdit(first, IDC_TODO_EDIT, "buy bread");
             PostSessionLock();
             EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(first); }, 3000))
                 << "the lock left the list open";
         },
         [&](HWND second) { reopened = WindowText(GetDlgItem(second, IDC_TODO_EDIT)); }},
        IDOK);
    Click(IDC_TODO);
    EXPECT_TRUE(todo.AllTaken());
    EXPECT_TRUE(unlock->AllTaken());
    EXPECT_EQ(whileLocked.size(), 1u);
    EXPECT_EQ(reopened, "buy bread");
}

// "Diary Statistics" shows what the diary holds: the lock closes it, and
// then comes.
TEST_F(Lock, DiaryStatisticsCloseForTheLock) {
    OpenProtected();
    const auto unlock = AnswerLocked({kPassword});
    const DialogAnswers statistics(
        "Diary Statistics", {[&](HWND dialog) {
            PostSessionLock();
            EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(dialog); }, 3000))
                << "the lock left the statistics open";
        }});
    SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, IDM_STATISTICS, 0);
    EXPECT_TRUE(statistics.AllTaken());
    ASSERT_TRUE(PumpUntil([&] { return unlock->Came() == 1 && !dlg.IsLocked(); }))
        << "the lock never came";
    EXPECT_TRUE(unlock->AllTaken());
    ASSERT_EQ(whileLocked.size(), 1u);
    EXPECT_TRUE(whileLocked[0].locked);
    EXPECT_EQ(EditText(), typed);
}

// A lock that comes while a message box is open waits until it has gone.
TEST_F(Lock, ALockDuringAMessageBoxWaitsForIt) {
    OpenProtected();
    const auto answers = AnswerLocked({kPassword});
    bool lockedInBox = true;
    fake::answerMessageBox = [&](const fake::MessageBoxCall&) {
        // As the system's box does: the window waits under it.
        EnableWindow(dlg.m_hWnd, FALSE);
        PostSessionLock();
        Pump(100);
        lockedInBox = dlg.IsLocked() || answers->Came() != 0;
        EnableWindow(dlg.m_hWnd, TRUE);
        return IDOK;
    };
    AfxMessageBox("Any Message", MB_OK);
    EXPECT_FALSE(lockedInBox);
    ASSERT_TRUE(PumpUntil([&] { return answers->Came() == 1; })) << "the lock never came";
    EXPECT_TRUE(answers->AllTaken());
    EXPECT_EQ(EditText(), typed);
}

} // namespace
