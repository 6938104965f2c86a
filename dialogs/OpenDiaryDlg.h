// "Open Diary": the password of a protected diary, asked before it is read,
// or its recovery key instead.
#pragma once

#include <utility>

#include "base/Secret.h"
#include "base/SecureBuffer.h"
#include "framework/Afx.h"
#include "framework/DpiLayout.h"

class COpenDiaryDlg : public CDialog {
public:
    // The prompt (UTF-8) names what is opened: "Password for <path>:";
    // recoveryPrompt the same for "Use Recovery Key...".
    COpenDiaryDlg(const CString& prompt, const CString& recoveryPrompt, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    // Both empty the password's edit before it goes, so that the typed
    // password is not left in the control's memory.
    void OnOK() override;
    void OnCancel() override;

    // Ends the dialog, and the recovery key's above it if that is open.
    void EndAll(int result);

    // The password typed, once OK closed the dialog; unless the recovery
    // key was given instead, when the key taken is valid.
    const Secret& Password() const { return m_password; }
    SecureBuffer TakeRecoveryKey() { return std::move(m_recoveryKey); }

    // "Recovery key for <path>:".
    static CString RecoveryPrompt(const CString& path);

private:
    // Moved to a screen of another scale: laid out again in a scaled font.
    void OnDpiChanged(WPARAM dpi, LPARAM suggested);
    void OnUseRecoveryKey();

    CString m_prompt;
    CString m_recoveryPrompt;
    Secret m_password;
    SecureBuffer m_recoveryKey;
    CDialog* m_pRecoveryDlg = nullptr; // while "Recovery Key" is open
    CDpiLayout m_dpiLayout;

    DECLARE_MESSAGE_MAP()
};
