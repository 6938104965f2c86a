// "Spelling Language": the languages the spelling engine has, the one the
// entry is checked in selected; OK takes the one selected.
#pragma once

#include <string>
#include <vector>

#include "framework/Afx.h"

class CSpellLanguageDlg : public CDialog {
public:
    // lines: each language as the user reads it (UTF-8); selected: the
    // line of the current one.
    CSpellLanguageDlg(std::vector<std::string> lines, size_t selected, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // After OK: the line chosen.
    size_t Chosen() const { return m_selected; }

private:
    void OnDoubleClick();

    std::vector<std::string> m_lines;
    size_t m_selected;

    DECLARE_MESSAGE_MAP()
};
