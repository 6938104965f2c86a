#include "dialogs/AboutDlg.h"

#include "platform/ExecutableVersion.h"
#include "res/resource.h"

namespace {
// The product's web page: shown in the text and opened in the browser.
const char kWebPage[] = "www.example.com/tamsel-diary/";
const char kBrowser[] = "C:\\Program Files\\Internet Explorer\\iexplore.exe";

const char kNotice[] = "Copyright (C) 2026 R. Tamsel, Corvane Software\n"
                       "All rights reserved.\n"
                       "\n";
} // namespace

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

// clang-format off
BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
    ON_WM_DPICHANGED()
END_MESSAGE_MAP()
// clang-format on

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_dpiLayout.Attach(m_hWnd);

    const CString version = ReadFileVersion(AfxGetProgramPath());

    CString text;
    text.Format("A Tamsel Diary v %s", version.GetString());
    text += "\n";
    text += kNotice;
    text += kWebPage;
    SetDlgItemText(IDC_ABOUT_TEXT, text);

    CString browser;
    // Quoted: unquoted, Windows would try "C:\Program.exe" first.
    browser.Format("\"%s\" https://%s", kBrowser, kWebPage);
    AfxWinExec(browser, SW_SHOWMINIMIZED);
    return TRUE;
}

void CAboutDlg::OnDpiChanged(WPARAM dpi, LPARAM suggested) {
    m_dpiLayout.Apply(LOWORD(dpi), reinterpret_cast<const RECT*>(suggested));
}
