// "Diary Password": sets, changes or removes the diary's password. The
// current password is asked while the diary has one; the new one twice.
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

    BOOL OnInitDialog() override;
    // Both empty the three edits as the dialog goes, so that no password
    // typed is left in the controls' memory.
    void OnOK() override;
    void OnCancel() override;

    enum class Change { None, Set, Remove };
    // What OK decided, and the new password for Set.
    Change Result() const { return m_change; }
    const Secret& NewPassword() const { return m_new; }

    // "Lock after [n] minutes without use": shown, and read back at OK.
    int m_nLockMinutes = 10;

private:
    // Moved to a screen of another scale: laid out again in a scaled font.
    void OnDpiChanged(WPARAM dpi, LPARAM suggested);
    void ClearEdits() const;

    std::function<Check(std::string_view)> m_isCurrent;
    Change m_change = Change::None;
    Secret m_new;
    CDpiLayout m_dpiLayout;

    DECLARE_MESSAGE_MAP()
};
