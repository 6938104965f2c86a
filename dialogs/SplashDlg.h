// The start-up screen with the product's picture and the maker's notice.
// Clearing its check box before OK switches it off for every later start;
// nothing switches it on again.
#pragma once

#include "framework/Afx.h"
#include "framework/DpiLayout.h"
#include "framework/ScaledBitmap.h"

class CSplashDlg : public CDialog {
public:
    explicit CSplashDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    // Enter and Esc leave the screen open: its own OK button ends it.
    void OnOK() override {}
    void OnCancel() override {}

    CWnd* m_pShowCheck = nullptr;

private:
    // Message handlers, reached through the message map.
    void OnSplashOK();
    // Moved to a screen of another scale: laid out again, the picture drawn
    // at the new scale.
    void OnDpiChanged(WPARAM dpi, LPARAM suggested);

    // The picture at the window's scale, so that it fills its place as at 100%.
    void ScalePicture();

    CDpiLayout m_dpiLayout;
    OwnedBitmap m_picture;

    DECLARE_MESSAGE_MAP()
};
