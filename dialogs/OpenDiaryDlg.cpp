#include "dialogs/OpenDiaryDlg.h"

#include "framework/SecretText.h"
#include "res/resource.h"

COpenDiaryDlg::COpenDiaryDlg(const CString& prompt, CWnd* parent)
    : CDialog(IDD_OPEN_DIARY, parent), m_prompt(prompt) {}

BOOL COpenDiaryDlg::OnInitDialog() {
    CDialog::OnInitDialog();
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
