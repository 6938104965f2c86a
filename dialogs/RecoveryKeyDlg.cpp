/*
 * Turns a typed recovery key into its bytes. OnOK parses the text: a problem keeps the dialog open
 * with a message and the text selected, while a sound key moves into m_key, where TakeKey finds it
 * after the dialog has closed. Both ways out empty the edit before the base class ends the dialog.
 */
#include "dialogs/RecoveryKeyDlg.h"

#include <utility>

#include "base/Secret.h"
#include "data/protect/RecoveryKeyText.h"
#include "framework/SecretText.h"
#include "res/resource.h"

CRecoveryKeyDlg::CRecoveryKeyDlg(const CString& prompt, CWnd* parent)
    : CDialog(IDD_RECOVERY_KEY, parent), m_prompt(prompt) {}

// clang-format off
BEGIN_MESSAGE_MAP(CRecoveryKeyDlg, CDialog)
    ON_WM_DPICHANGED()
END_MESSAGE_MAP()
// clang-format on

BOOL CRecoveryKeyDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_dpiLayout.Attach(m_hWnd);
    SetDlgItemTextUtf8(IDC_RECOVERY_PROMPT, m_prompt);
    return TRUE;
}

void CRecoveryKeyDlg::OnOK() {
    const HWND edit = ::GetDlgItem(m_hWnd, IDC_RECOVERY_KEY);
    const Secret typed = SecretTextOf(edit);
    SecureBuffer key;
    int group = 0;
    CString problem;
    switch (protect::ParseRecoveryKey(View(typed), key, group)) {
    case protect::RecoveryKeyParse::kOk:
        // The digits parsed, but the buffer for the key's bytes could not be had, so the message
        // speaks of memory and not of a mistyped key.
        if (!key.Valid())
            problem = "Not Enough Memory To Open This Diary";
        break;
    case protect::RecoveryKeyParse::kNotDigits:
        problem = "The Recovery Key Holds A Sign Other Than Digits, Dashes And Spaces";
        break;
    case protect::RecoveryKeyParse::kWrongLength:
        problem = "The Recovery Key Is Not 48 Digits";
        break;
    case protect::RecoveryKeyParse::kMistypedGroup:
        problem.Format("Group %d Of The Recovery Key Is Mistyped", group);
        break;
    }
    if (!problem.IsEmpty()) {
        AfxMessageBox(problem.GetString(), MB_ICONERROR);
        // Back to the key, ready to be corrected.
        ::SetFocus(edit);
        ::SendMessageW(edit, EM_SETSEL, 0, -1);
        return;
    }
    // Reached only without a problem: a refused attempt or Cancel leaves m_key untouched.
    m_key = std::move(key);
    ::SetWindowTextW(edit, L"");
    CDialog::OnOK();
}

void CRecoveryKeyDlg::OnCancel() {
    ::SetDlgItemTextW(m_hWnd, IDC_RECOVERY_KEY, L"");
    CDialog::OnCancel();
}

void CRecoveryKeyDlg::OnDpiChanged(WPARAM dpi, LPARAM suggested) {
    m_dpiLayout.Apply(LOWORD(dpi), reinterpret_cast<const RECT*>(suggested));
}
