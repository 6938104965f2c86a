// The to-do list dialog: one free-form text, stored as the diary's to-do
// record when the dialog is closed with OK.
#pragma once

#include "framework/Afx.h"

class CDiaryDlg;

class CTodoDlg : public CDialog {
public:
    explicit CTodoDlg(CDiaryDlg* diary, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    // Esc and a close request leave the list open; OK is the way out.
    void OnCancel() override {}

    CDiaryDlg* m_pParent;
    CWnd* m_pTodoEdit = nullptr;
};
