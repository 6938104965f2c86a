#include "dialogs/AboutDlg.h"

#include <string>

#include "framework/FileVersion.h"
#include "framework/WideText.h"
#include "res/resource.h"

namespace {
// The product's web page: shown in the text and opened in the browser.
const char kWebPage[] = "www.example.com/tamsel-diary/";
const char kBrowser[] = "C:\\Program Files\\Internet Explorer\\iexplore.exe";

const char kNotice[] = "Copyright (C) 2026 R. Tamsel, Corvane Software\n"
                       "All rights reserved.\n"
                       "\n";
// This program's own path in UTF-8, however long; "" when the system does
// not give it.
std::string ProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return std::string();
        // A full buffer may hold a cut path: it grows and the call is repeated.
        if (length < path.size()) {
            path.resize(length);
            return Utf8FromWide(path);
        }
        path.resize(path.size() * 2);
    }
}

} // namespace

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    const CString version = ReadFileVersion(ProgramPath().c_str());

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
