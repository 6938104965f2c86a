/*
 * Shows the day's entry from whichever version is selected in a list box and closes with the
 * version the user picks. The list box, m_lines and m_damaged share one index, which is also the
 * number handed to the target's ReadVersionDay and returned by Chosen. Every selection goes
 * through ShowSelected, which reads the day and sets the buttons; both buttons end in Choose,
 * which records the index and ends the dialog.
 */
#include "dialogs/VersionsDlg.h"

#include "platform/WideText.h"
#include "res/resource.h"

namespace {

const char* const kNoVersions = "No Earlier Versions Of This Diary Are Kept Yet";
const char* const kNoEntry = "No entry that day";
const char* const kDamaged = " (damaged)";

} // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CVersionsDlg, CDialog)
    ON_CONTROL(LBN_SELCHANGE, IDC_VERSIONS_LIST, OnSelChange)
    ON_BN_CLICKED(IDC_VERSIONS_RESTORE, OnRestore)
    ON_BN_CLICKED(IDC_VERSIONS_OPEN, OnOpen)
END_MESSAGE_MAP()
// clang-format on

CVersionsDlg::CVersionsDlg(std::vector<std::string> lines, CVersionsTarget& target, CWnd* parent)
    : CDialog(IDD_VERSIONS, parent), m_lines(std::move(lines)), m_damaged(m_lines.size(), false),
      m_target(target) {}

BOOL CVersionsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const HWND list = ::GetDlgItem(m_hWnd, IDC_VERSIONS_LIST);
    // The size in a column of its own.
    const INT tabStop = 130;
    ::SendMessageW(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tabStop));
    for (const std::string& line : m_lines)
        ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFromUtf8(line).c_str()));
    SetDlgItemTextUtf8(IDC_VERSIONS_NONE, m_lines.empty() ? kNoVersions : "");
    if (!m_lines.empty())
        ::SendMessageW(list, LB_SETCURSEL, 0, 0);
    // LB_SETCURSEL sent from code raises no LBN_SELCHANGE, so the first version's day has to be
    // shown by hand. With an empty list this clears the text and disables both buttons.
    ShowSelected();
    return TRUE;
}

void CVersionsDlg::OnSelChange() {
    ShowSelected();
}

void CVersionsDlg::ShowSelected() {
    const HWND list = ::GetDlgItem(m_hWnd, IDC_VERSIONS_LIST);
    const LRESULT selected = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
    bool readable = false;
    CString text;
    if (selected != LB_ERR && static_cast<size_t>(selected) < m_lines.size()) {
        const size_t index = static_cast<size_t>(selected);
        switch (m_target.ReadVersionDay(index, text)) {
        case CVersionsTarget::DayRead::Entry:
            readable = true;
            break;
        // A day without an entry is still a successful read, so both buttons stay enabled.
        case CVersionsTarget::DayRead::NoEntry:
            text = kNoEntry;
            readable = true;
            break;
        case CVersionsTarget::DayRead::Damaged:
            text.Empty();
            if (!m_damaged[index]) {
                // The line says so from now on, in its place in the list.
                m_damaged[index] = true;
                // A list box cannot change a line's text, so the line is deleted and inserted
                // again at the same index, which keeps the indices in step. Deleting it drops the
                // selection, hence the LB_SETCURSEL after it.
                const std::wstring line = WideFromUtf8(m_lines[index] + kDamaged);
                ::SendMessageW(list, LB_DELETESTRING, index, 0);
                ::SendMessageW(list, LB_INSERTSTRING, index,
                               reinterpret_cast<LPARAM>(line.c_str()));
                ::SendMessageW(list, LB_SETCURSEL, index, 0);
            }
            break;
        case CVersionsTarget::DayRead::NotOpened:
            text.Empty();
            break;
        }
    }
    SetDlgItemTextUtf8(IDC_VERSIONS_TEXT, text);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_VERSIONS_RESTORE), readable);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_VERSIONS_OPEN), readable);
}

// Leaves the dialog open when nothing is selected or the version is marked damaged. m_chosen is
// set before EndDialog, so it is ready once DoModal returns.
void CVersionsDlg::Choose(int button) {
    const LRESULT selected = ::SendDlgItemMessageW(m_hWnd, IDC_VERSIONS_LIST, LB_GETCURSEL, 0, 0);
    if (selected == LB_ERR || static_cast<size_t>(selected) >= m_lines.size() ||
        m_damaged[static_cast<size_t>(selected)])
        return;
    m_chosen = static_cast<size_t>(selected);
    EndDialog(button);
}

void CVersionsDlg::OnRestore() {
    Choose(IDC_VERSIONS_RESTORE);
}

void CVersionsDlg::OnOpen() {
    Choose(IDC_VERSIONS_OPEN);
}
