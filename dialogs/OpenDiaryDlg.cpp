#include "dialogs/OpenDiaryDlg.h"

#include "framework/SecretText.h"
#include "res/resource.h"

COpenDiaryDlg::COpenDiaryDlg(const CString& prompt, CWnd* parent)
    : CDialog(IDD_OPEN_DIARY, parent), m_prompt(prompt) {}

// clang-format off
BEGIN_MESSAGE_MAP(COpenDiaryDlg, CDialog)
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

void COpenDiaryDlg::OnDpiChanged(WPARAM dpi, LPARAM suggested) {
    m_dpiLayout.Apply(LOWORD(dpi), reinterpret_cast<const RECT*>(suggested));
}
