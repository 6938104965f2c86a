/*
 * Lists the languages and keeps the chosen one as an index into m_lines, so the list box must hold
 * the lines in the order they were added. The index goes in through the constructor and is
 * replaced in OnOK.
 */
#include "dialogs/SpellLanguageDlg.h"

#include "platform/WideText.h"
#include "res/resource.h"

// clang-format off
BEGIN_MESSAGE_MAP(CSpellLanguageDlg, CDialog)
    ON_CONTROL(LBN_DBLCLK, IDC_SPELL_LANGUAGES, OnDoubleClick)
END_MESSAGE_MAP()
// clang-format on

CSpellLanguageDlg::CSpellLanguageDlg(std::vector<std::string> lines, size_t selected, CWnd* parent)
    : CDialog(IDD_SPELL_LANGUAGE, parent), m_lines(std::move(lines)), m_selected(selected) {}

BOOL CSpellLanguageDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const HWND list = ::GetDlgItem(m_hWnd, IDC_SPELL_LANGUAGES);
    for (const std::string& line : m_lines)
        ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFromUtf8(line).c_str()));
    if (m_selected < m_lines.size())
        ::SendMessageW(list, LB_SETCURSEL, m_selected, 0);
    ::SetFocus(list);
    // The focus was set here.
    return FALSE;
}

void CSpellLanguageDlg::OnOK() {
    const LRESULT selected = ::SendDlgItemMessageW(m_hWnd, IDC_SPELL_LANGUAGES, LB_GETCURSEL, 0, 0);
    // With no line selected the answer is LB_ERR, and the index given to the constructor stays the
    // choice.
    if (selected != LB_ERR)
        m_selected = static_cast<size_t>(selected);
    CDialog::OnOK();
}

void CSpellLanguageDlg::OnDoubleClick() {
    OnOK();
}
