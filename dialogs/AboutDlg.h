// The About box: the product's name with the running executable's file
// version and the maker's notice. Each opening also starts the web browser,
// minimised, on the product's web page.
#pragma once

#include "framework/Afx.h"
#include "framework/DpiLayout.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();

    BOOL OnInitDialog() override;
    // Esc leaves the box open; OK and Enter close it.
    void OnCancel() override {}

private:
    // Moved to a screen of another scale: laid out again in a scaled font.
    void OnDpiChanged(WPARAM dpi, LPARAM suggested);

    CDpiLayout m_dpiLayout;

    DECLARE_MESSAGE_MAP()
};
