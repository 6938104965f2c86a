// "Diary Password": sets, changes or removes the diary's password, or makes
// a new recovery key. The current password is asked while the diary has
// one, unless the diary was just opened by its recovery key; the new one
// twice.
#pragma once

#include <functional>
#include <string_view>

#include "base/Secret.h"
#include "framework/Afx.h"
#include "framework/DpiLayout.h"

class CPasswordDlg : public CDialog {
public:
    // What a typed current password turned out to be; kNoMemory when its
    // key could not be derived to tell.
    enum class Check { kRight, kWrong, kNoMemory };
    // isCurrent checks a password against the diary's; null while the
    // diary has none.
    explicit CPasswordDlg(std::function<Check(std::string_view)> isCurrent, CWnd* parent = nullptr);

    // The diary was opened by its recovery key: the current password is
    // not asked (its field disabled), as the key proved the user.
    void TakeCurrentAsProven() { m_bCurrentProven = true; }

    BOOL OnInitDialog() override;
    // Both empty the three edits as the dialog goes, so that no password
    // typed is left in the controls' memory.
    void OnOK() override;
    void OnCancel() override;

    enum class Change { None, Set, Remove };
    // What OK decided, and the new password for Set.
    Change Result() const { return m_change; }
    const Secret& NewPassword() const { return m_new; }
    // Whether "New Recovery Key..." closed the dialog: a new recovery key
    // is wanted too (a password typed is set as by OK).
    bool NewRecoveryKey() const { return m_bNewRecoveryKey; }

    // "Lock after [n] minutes without use": shown, and read back at OK.
    int m_nLockMinutes = 10;

private:
    // Moved to a screen of another scale: laid out again in a scaled font.
    void OnDpiChanged(WPARAM dpi, LPARAM suggested);
    void ClearEdits() const;
    void OnNewRecoveryKey();
    // OK's work; with newRecoveryKey, empty new fields keep the password.
    void Finish(bool newRecoveryKey);

    std::function<Check(std::string_view)> m_isCurrent;
    bool m_bCurrentProven = false;
    bool m_bNewRecoveryKey = false;
    Change m_change = Change::None;
    Secret m_new;
    CDpiLayout m_dpiLayout;

    DECLARE_MESSAGE_MAP()
};
