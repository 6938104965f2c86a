// "Recovery Key": the recovery key of a protected diary, typed or pasted,
// its groups checked before any key work.
#pragma once

#include "base/CString.h"
#include "base/SecureBuffer.h"
#include "framework/Afx.h"
#include "framework/DpiLayout.h"

class CRecoveryKeyDlg : public CDialog {
public:
    // The prompt (UTF-8) names what is opened: "Recovery key for <path>:".
    explicit CRecoveryKeyDlg(const CString& prompt, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    // OK stays open with a message while the text is no recovery key; both
    // empty the edit as the dialog goes.
    void OnOK() override;
    void OnCancel() override;

    // The key's bytes, once OK closed the dialog.
    SecureBuffer TakeKey() { return std::move(m_key); }

private:
    void OnDpiChanged(WPARAM dpi, LPARAM suggested);

    CString m_prompt;
    SecureBuffer m_key;
    CDpiLayout m_dpiLayout;

    DECLARE_MESSAGE_MAP()
};
