// The start-up screen with the product's picture and the maker's notice.
// Clearing its check box before OK switches it off for every later start;
// nothing switches it on again.
#pragma once

#include "framework/Afx.h"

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

    DECLARE_MESSAGE_MAP()
};
