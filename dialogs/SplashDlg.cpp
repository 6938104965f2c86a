#include "dialogs/SplashDlg.h"

#include <utility>

#include "res/resource.h"
#include "settings/SettingsStore.h"

CSplashDlg::CSplashDlg(CWnd* parent) : CDialog(IDD_SPLASH, parent) {}

// clang-format off
BEGIN_MESSAGE_MAP(CSplashDlg, CDialog)
    ON_BN_CLICKED(IDC_SPLASH_OK, OnSplashOK)
    ON_WM_DPICHANGED()
END_MESSAGE_MAP()
// clang-format on

BOOL CSplashDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_dpiLayout.Attach(m_hWnd);
    ScalePicture();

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

void CSplashDlg::OnDpiChanged(WPARAM dpi, LPARAM suggested) {
    m_dpiLayout.Apply(LOWORD(dpi), reinterpret_cast<const RECT*>(suggested));
    ScalePicture();
}

void CSplashDlg::ScalePicture() {
    OwnedBitmap picture = LoadScaledBitmap(IDB_SPLASH, m_dpiLayout.Dpi());
    if (!picture)
        return;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[16] = L"";
        ::GetClassNameW(child, className, 16);
        if (::lstrcmpiW(className, L"Static") != 0 ||
            (::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_BITMAP)
            continue;
        // The control keeps its place and centres the picture in it.
        ::SendMessageW(child, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture.get()));
        // Our last picture goes once the control holds the new one.
        m_picture = std::move(picture);
        return;
    }
}
