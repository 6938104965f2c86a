#include "dialogs/SplashDlg.h"

#include "res/resource.h"
#include "settings/SettingsStore.h"

CSplashDlg::CSplashDlg(CWnd* parent) : CDialog(IDD_SPLASH, parent) {}

// clang-format off
BEGIN_MESSAGE_MAP(CSplashDlg, CDialog)
    ON_BN_CLICKED(IDC_SPLASH_OK, OnSplashOK)
END_MESSAGE_MAP()
// clang-format on

BOOL CSplashDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    m_pShowCheck = GetDlgItem(IDC_SPLASH_SHOW);
    // The screen only shows while it is switched on, so the box starts checked.
    m_pShowCheck->SendMessage(BM_SETCHECK, BST_CHECKED);
    return TRUE;
}

void CSplashDlg::OnSplashOK() {
    if (m_pShowCheck->SendMessage(BM_GETCHECK) == BST_UNCHECKED)
        WriteSetting(kSettingSplashScreen, kSplashScreenOff);
    // The class's own OnOK ignores Enter; the button ends the screen.
    CDialog::OnOK();
}
