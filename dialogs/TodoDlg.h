// The to-do list dialog: one free-form text, stored as the diary's to-do
// record when the dialog is closed with OK.
#pragma once

#include <functional>

#include "data/diary/DiaryData.h"
#include "framework/Afx.h"

class CTodoDlg : public CDialog {
public:
    // Reads and stores the to-do record of this diary.
    explicit CTodoDlg(CDiaryData& diary, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    // Esc and a close request leave the list open; OK is the way out.
    void OnCancel() override {}

    // The list as OK would store it; "" while the dialog has no window.
    CString Text() const;
    // Stores the list as OK does, leaving the dialog open.
    void StoreText();

    // Called after every change to the list's text.
    std::function<void()> m_onChange;

    CDiaryData& m_diary;
    CWnd* m_pTodoEdit = nullptr;

private:
    // A paste or key cut by the limit leaves no half character.
    void OnChangeTodoEdit();

    DECLARE_MESSAGE_MAP()
};
