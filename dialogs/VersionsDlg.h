// "Diary Versions": the kept versions of the diary, newest first, with the
// selected day's entry as it stood in the version chosen in the list. It
// closes with the choice made: restore that day, or open the whole version.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "framework/Afx.h"

// What the dialog asks of the window whose diary's versions it lists.
class CVersionsTarget {
public:
    enum class DayRead { Entry, NoEntry, Damaged, NotOpened };
    // The day's text in the version on the list's line index; NotOpened
    // when its password was not given.
    virtual DayRead ReadVersionDay(size_t index, CString& text) = 0;

protected:
    ~CVersionsTarget() = default;
};

class CVersionsDlg : public CDialog {
public:
    // lines: each version's time and size, newest first (UTF-8).
    CVersionsDlg(std::vector<std::string> lines, CVersionsTarget& target, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;

    // DoModal returns IDC_VERSIONS_RESTORE or IDC_VERSIONS_OPEN for those
    // buttons, with the version's line here; IDCANCEL for Close.
    size_t Chosen() const { return m_chosen; }

private:
    void OnSelChange();
    void OnRestore();
    void OnOpen();
    // Shows the selected version's day and lets the buttons act on it only
    // when it could be read.
    void ShowSelected();
    void Choose(int button);

    std::vector<std::string> m_lines;
    std::vector<bool> m_damaged;
    CVersionsTarget& m_target;
    size_t m_chosen = 0;

    DECLARE_MESSAGE_MAP()
};
