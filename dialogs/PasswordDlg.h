// "Diary Password": sets, changes or removes the diary's password. The
// current password is asked while the diary has one; the new one twice.
#pragma once

#include <functional>
#include <string_view>

#include "base/Secret.h"
#include "framework/Afx.h"

class CPasswordDlg : public CDialog {
public:
    // isCurrent tells whether a password is the diary's; null while the
    // diary has none.
    explicit CPasswordDlg(std::function<bool(std::string_view)> isCurrent, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    enum class Change { None, Set, Remove };
    // What OK decided, and the new password for Set.
    Change Result() const { return m_change; }
    const Secret& NewPassword() const { return m_new; }

private:
    void ClearEdits() const;

    std::function<bool(std::string_view)> m_isCurrent;
    Change m_change = Change::None;
    Secret m_new;
};
