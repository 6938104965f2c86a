/*
 * Checks the typed passwords and turns them into a result the caller reads once the dialog has
 * closed; the diary itself is not changed here. OK and the recovery key button share Finish and
 * differ in what empty new fields mean. A failed check or a declined question returns early, with
 * the dialog open and the edits as they were.
 */
#include "dialogs/PasswordDlg.h"

#include <utility>

#include "framework/SecretText.h"
#include "settings/LockMinutes.h"
#include "res/resource.h"

CPasswordDlg::CPasswordDlg(std::function<Check(std::string_view)> isCurrent, CWnd* parent)
    : CDialog(IDD_PASSWORD, parent), m_isCurrent(std::move(isCurrent)) {}

// clang-format off
BEGIN_MESSAGE_MAP(CPasswordDlg, CDialog)
    ON_BN_CLICKED(IDC_PASSWORD_RECOVERY, OnNewRecoveryKey)
    ON_WM_DPICHANGED()
END_MESSAGE_MAP()
// clang-format on

BOOL CPasswordDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_dpiLayout.Attach(m_hWnd);
    const bool askCurrent = m_isCurrent && !m_bCurrentProven;
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PASSWORD_CURRENT), askCurrent ? TRUE : FALSE);
    // Only a protected diary has a recovery key to replace.
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PASSWORD_RECOVERY), m_isCurrent ? TRUE : FALSE);
    SetDlgItemTextUtf8(IDC_LOCK_MINUTES, FormatLockMinutes(m_nLockMinutes));
    // The first field that takes typing has the focus.
    ::SetFocus(::GetDlgItem(m_hWnd, askCurrent ? IDC_PASSWORD_CURRENT : IDC_PASSWORD_NEW));
    // FALSE keeps the focus set above; after TRUE the dialog manager would set its own.
    return FALSE;
}

void CPasswordDlg::ClearEdits() const {
    for (const int id : {IDC_PASSWORD_CURRENT, IDC_PASSWORD_NEW, IDC_PASSWORD_AGAIN})
        ::SetDlgItemTextW(m_hWnd, id, L"");
}

void CPasswordDlg::OnOK() {
    Finish(false);
}

void CPasswordDlg::OnNewRecoveryKey() {
    Finish(true);
}

void CPasswordDlg::Finish(bool newRecoveryKey) {
    const Secret typed = SecretTextOf(::GetDlgItem(m_hWnd, IDC_PASSWORD_NEW));
    const Secret again = SecretTextOf(::GetDlgItem(m_hWnd, IDC_PASSWORD_AGAIN));
    // Compared first, so that a mismatch is reported without the key derivation that checking the
    // current password takes.
    if (View(typed) != View(again)) {
        AfxMessageBox("The Passwords Do Not Match", MB_ICONERROR);
        return;
    }
    // An empty std::function throws when called, so m_isCurrent is tested before its use below.
    if (m_isCurrent && !m_bCurrentProven) {
        const Secret current = SecretTextOf(::GetDlgItem(m_hWnd, IDC_PASSWORD_CURRENT));
        switch (m_isCurrent(View(current))) {
        case Check::kRight:
            break;
        case Check::kWrong:
            AfxMessageBox("Wrong Password", MB_ICONERROR);
            return;
        case Check::kNoMemory:
            AfxMessageBox("Not Enough Memory To Set The Password", MB_ICONERROR);
            return;
        }
    }
    // Stays None when both new fields are empty and the diary has no password, or only a new
    // recovery key is wanted.
    m_change = Change::None;
    if (typed.empty()) {
        // Two empty fields match each other and so get this far; with OK on a protected diary they
        // mean removal, which has to be confirmed.
        if (m_isCurrent && !newRecoveryKey) {
            if (AfxMessageBox("Remove The Password From This Diary ?", MB_ICONWARNING | MB_YESNO) !=
                IDYES)
                return;
            m_change = Change::Remove;
        }
    } else {
        m_change = Change::Set;
        m_new = typed;
    }
    CString minutes;
    GetDlgItemTextUtf8(IDC_LOCK_MINUTES, minutes);
    m_nLockMinutes = ParseLockMinutes(minutes);
    m_bNewRecoveryKey = newRecoveryKey;
    // The new password and the minutes have been copied out by now, so the edits can be emptied.
    ClearEdits();
    CDialog::OnOK();
}

void CPasswordDlg::OnCancel() {
    ClearEdits();
    CDialog::OnCancel();
}

void CPasswordDlg::OnDpiChanged(WPARAM dpi, LPARAM suggested) {
    m_dpiLayout.Apply(LOWORD(dpi), reinterpret_cast<const RECT*>(suggested));
}
