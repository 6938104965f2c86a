// "Open Diary": the password of a protected diary, asked before it is read.
#pragma once

#include "base/Secret.h"
#include "framework/Afx.h"
#include "framework/DpiLayout.h"

class COpenDiaryDlg : public CDialog {
public:
    // The prompt (UTF-8) names what is opened: "Password for <path>:".
    explicit COpenDiaryDlg(const CString& prompt, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    // Both empty the password's edit before it goes, so that the typed
    // password is not left in the control's memory.
    void OnOK() override;
    void OnCancel() override;

    // The password typed, once OK closed the dialog.
    const Secret& Password() const { return m_password; }

private:
    // Moved to a screen of another scale: laid out again in a scaled font.
    void OnDpiChanged(WPARAM dpi, LPARAM suggested);

    CString m_prompt;
    Secret m_password;
    CDpiLayout m_dpiLayout;

    DECLARE_MESSAGE_MAP()
};
