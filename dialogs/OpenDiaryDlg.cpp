/*
 * Asks for a diary's password or, through a nested modal dialog, for its recovery key, and closes
 * with OK on either route. The password route fills m_password; the key route fills m_recoveryKey
 * and empties m_password, so a valid key tells the caller which one was given. EndAll can end both
 * dialogs while the nested one is still running.
 */
#include "dialogs/OpenDiaryDlg.h"

#include <utility>

#include "dialogs/RecoveryKeyDlg.h"
#include "framework/SecretText.h"
#include "res/resource.h"

COpenDiaryDlg::COpenDiaryDlg(const CString& prompt, const CString& recoveryPrompt, CWnd* parent)
    : CDialog(IDD_OPEN_DIARY, parent), m_prompt(prompt), m_recoveryPrompt(recoveryPrompt) {}

CString COpenDiaryDlg::RecoveryPrompt(const CString& path) {
    CString prompt;
    prompt.Format("Recovery key for %s:", path.GetString());
    return prompt;
}

// clang-format off
BEGIN_MESSAGE_MAP(COpenDiaryDlg, CDialog)
    ON_BN_CLICKED(IDC_OPEN_RECOVERY, OnUseRecoveryKey)
    ON_WM_DPICHANGED()
END_MESSAGE_MAP()
// clang-format on

BOOL COpenDiaryDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_dpiLayout.Attach(m_hWnd);
    SetDlgItemTextUtf8(IDC_OPEN_PROMPT, m_prompt);
    return TRUE;
}

void COpenDiaryDlg::OnOK() {
    const HWND edit = ::GetDlgItem(m_hWnd, IDC_OPEN_PASSWORD);
    m_password = SecretTextOf(edit);
    ::SetWindowTextW(edit, L"");
    CDialog::OnOK();
}

void COpenDiaryDlg::OnCancel() {
    ::SetDlgItemTextW(m_hWnd, IDC_OPEN_PASSWORD, L"");
    CDialog::OnCancel();
}

void COpenDiaryDlg::OnUseRecoveryKey() {
    CRecoveryKeyDlg dialog(m_recoveryPrompt, this);
    // Points at a local object, so it is set only while DoModal runs.
    m_pRecoveryDlg = &dialog;
    const INT_PTR result = dialog.DoModal();
    m_pRecoveryDlg = nullptr;
    // After EndAll this dialog already has its result, and no key is taken any more.
    if (IsEnded() || result != IDOK)
        return;
    m_recoveryKey = dialog.TakeKey();
    m_password.clear();
    ::SetDlgItemTextW(m_hWnd, IDC_OPEN_PASSWORD, L"");
    CDialog::OnOK();
}

void COpenDiaryDlg::EndAll(int result) {
    // The inner DoModal has to return before OnUseRecoveryKey, and this dialog's own loop beneath
    // it, can go on.
    if (m_pRecoveryDlg)
        m_pRecoveryDlg->EndDialog(IDCANCEL);
    EndDialog(result);
}

void COpenDiaryDlg::OnDpiChanged(WPARAM dpi, LPARAM suggested) {
    m_dpiLayout.Apply(LOWORD(dpi), reinterpret_cast<const RECT*>(suggested));
}
