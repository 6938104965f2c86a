// The lock of a protected diary: when the session locks, when the machine
// suspends and after the set minutes without input, the window hides what
// the diary holds until its password is typed again. It comes at once,
// whatever is open: every other window of the program, a message box, a
// file dialog or any dialog, is hidden where it stands and shown again
// after the password, so that the code that opened it goes on as if
// nothing had happened. Nothing is lost on the way: the recovery copy is
// written first, and the edit and its caret come back as they were.
#include "app/DiaryDlg.h"

#include "dialogs/AlarmDlg.h"
#include "dialogs/OpenDiaryDlg.h"
#include "dialogs/TodoDlg.h"
#include "platform/Seams.h"
#include "settings/LockMinutes.h"
#include "settings/SettingsStore.h"

namespace {
// How often the idle time is looked at; the lock comes at most this late.
const UINT kIdleCheckMilliseconds = 5000;
} // namespace

void CDiaryDlg::StartLockWatch() {
    m_sessionNotice.Register(m_hWnd);
    m_inputWatch.Start();
    m_nIdleFrom = AfxGetTickCount64();
    SetTimer(IDT_LOCK, kIdleCheckMilliseconds, nullptr);
}

int CDiaryDlg::LockMinutes() const {
    CString stored;
    ReadSetting(kSettingLockMinutes, &stored);
    return ParseLockMinutes(stored);
}

void CDiaryDlg::SetLockMinutes(int minutes) {
    WriteSetting(kSettingLockMinutes, FormatLockMinutes(minutes));
}

void CDiaryDlg::RequestLock() {
    if (!m_pKey || m_bLocked)
        return;
    // Never inside the notice itself: a suspend or a session change must
    // not wait for the password.
    m_bLockWaiting = true;
    PostMessage(kLockMessage, 0, 0);
}

bool CDiaryDlg::PostWaitingLock() {
    if (!m_bLockWaiting || m_bLocked)
        return false;
    PostMessage(kLockMessage, 0, 0);
    return true;
}

void CDiaryDlg::OnIdleCheck() {
    if (PostWaitingLock())
        return;
    const int minutes = LockMinutes();
    if (minutes == 0 || !m_pKey || m_bLocked)
        return;
    const CWinApp* const app = AfxGetApp();
    const ULONGLONG lastInput = app ? app->m_nLastInputTick : 0;
    const ULONGLONG since = lastInput > m_nIdleFrom ? lastInput : m_nIdleFrom;
    const ULONGLONG now = AfxGetTickCount64();
    if (now >= since && now - since >= static_cast<ULONGLONG>(minutes) * 60000)
        RequestLock();
}

void CDiaryDlg::OnLockMessage(WPARAM, LPARAM) {
    if (!m_bLockWaiting || m_bLocked)
        return;
    if (!m_pKey) {
        m_bLockWaiting = false;
        return;
    }
    if (!LockUntilUnlocked())
        CloseLocked();
}

bool CDiaryDlg::EndLockPrompt() {
    // A close while the password is asked: the lock closes the window.
    if (!m_pLockPrompt)
        return false;
    m_pLockPrompt->EndAll(IDCANCEL);
    return true;
}

void CDiaryDlg::CloseLocked() {
    // Asks nothing: the recovery copy keeps every change for the next start.
    if (m_bLockedOverDialog) {
        // A hidden dialog or message box still waits in its loop, and no
        // answer given to it now is safe for what asked ("Save Changes To
        // ... ?" answered No would drop the diary): the program ends here, as
        // when Windows ends it with the session, the copy written.
        WriteRecoveryCopy();
        ::ExitProcess(0);
    }
    CDialog::OnCancel();
}

void CDiaryDlg::HideForLock() {
    const HWND edit = m_pEdit->m_hWnd;
    m_lockedEdit.text.Empty();
    GetDlgItemTextUtf8(IDC_ENTRY_EDIT, m_lockedEdit.text);
    DWORD start = 0;
    DWORD end = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    m_lockedEdit.selStart = start;
    m_lockedEdit.selEnd = end;
    m_lockedEdit.firstLine = static_cast<int>(::SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    // The open To-Do and Alarm dialogs' texts, which the copy takes from
    // here on: hidden, the dialogs give nothing away.
    m_keptTodo.reset();
    m_keptAlarm.reset();
    if (m_pOpenTodo && m_pOpenTodo->m_hWnd)
        m_keptTodo = m_pOpenTodo->Text();
    if (m_pOpenAlarm && m_pOpenAlarm->m_hWnd && m_pOpenAlarm->Touched())
        m_keptAlarm = m_pOpenAlarm->RecordText();
    // A modal loop holds the window disabled: it waits under the lock.
    m_bLockedOverDialog = !::IsWindowEnabled(m_hWnd);
    m_bLocked = true;
    m_bLockWaiting = false;
    // First the copy, from what was just kept, then nothing is shown.
    WriteRecoveryCopy();

    m_hiddenWindows.Hide(m_hWnd);
    ::SetWindowTextW(edit, L"");
    // Undo would bring the text back.
    ::SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
    m_lockedControls.clear();
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::IsWindowEnabled(child)) {
            m_lockedControls.push_back(child);
            ::EnableWindow(child, FALSE);
        }
    }
    RefreshDayState();
}

void CDiaryDlg::ShowAfterUnlock() {
    const HWND edit = m_pEdit->m_hWnd;
    for (const HWND control : m_lockedControls)
        ::EnableWindow(control, TRUE);
    m_lockedControls.clear();
    // Still locked while the text goes back, so that it counts as no change.
    SetDlgItemTextUtf8(IDC_ENTRY_EDIT, m_lockedEdit.text);
    m_bLocked = false;
    ::SendMessageW(edit, EM_SETSEL, m_lockedEdit.selStart, m_lockedEdit.selEnd);
    ::SendMessageW(edit, EM_LINESCROLL, 0, m_lockedEdit.firstLine);
    m_lockedEdit.text.Empty();
    m_keptTodo.reset();
    m_keptAlarm.reset();
    m_bLockedOverDialog = false;
    RefreshDayState();
    // The focus goes back where it was, the edit's caret with it.
    m_hiddenWindows.Show();
    m_nIdleFrom = AfxGetTickCount64();
}

bool CDiaryDlg::AskToUnlock(bool& byRecoveryKey) {
    const CString name = g_strFileName.IsEmpty() ? CString("Unnamed Diary File") : g_strFileName;
    for (;;) {
        COpenDiaryDlg prompt(PasswordPrompt(name), COpenDiaryDlg::RecoveryPrompt(name), this);
        m_pLockPrompt = &prompt;
        const INT_PTR result = prompt.DoModal();
        m_pLockPrompt = nullptr;
        if (result != IDOK || !m_pKey)
            return false;
        const SecureBuffer recovery = prompt.TakeRecoveryKey();
        byRecoveryKey = recovery.Valid();
        std::unique_ptr<protect::DiaryKey> opened;
        const protect::OpenResult opening =
            byRecoveryKey
                ? protect::DiaryKey::OpenWithRecoveryKey(m_pKey->Header(), recovery, opened)
                : protect::DiaryKey::Open(m_pKey->Header(), View(prompt.Password()), opened);
        switch (opening) {
        case protect::OpenResult::Opened:
            return true;
        case protect::OpenResult::NoMemory:
            AfxMessageBox("Not Enough Memory To Open This Diary", MB_ICONERROR);
            break;
        default:
            AfxMessageBox(byRecoveryKey ? "Wrong Recovery Key" : "Wrong Password", MB_ICONERROR);
            break;
        }
    }
}

bool CDiaryDlg::LockUntilUnlocked() {
    HideForLock();
    bool byRecoveryKey = false;
    if (!AskToUnlock(byRecoveryKey))
        return false;
    ShowAfterUnlock();
    // Whoever forgot the password sets a new one now; Cancel keeps the old.
    if (byRecoveryKey)
        ChangePassword(true);
    return true;
}
