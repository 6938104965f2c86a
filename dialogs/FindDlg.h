// The Find window: the words to look for, how many days hold them, one line
// per entry that holds them, and a jump to any of them. It is modeless and
// stays open beside the main window, which owns it and closes it with it.
#pragma once

#include <vector>

#include "data/DiarySearch.h"
#include "framework/Afx.h"

class CDiaryDlg;

class CFindDlg : public CDialog {
public:
    explicit CFindDlg(CDiaryDlg* diary);

    BOOL OnInitDialog() override;
    // The Find button, and Enter: on the list Enter chooses the line instead.
    void OnOK() override;
    // Close and Esc hide the window; the words and the list stay for the next time.
    void OnCancel() override;

    // Makes the window the first time, then brings it to the front with its
    // words selected.
    void Present();
    void OnFind();
    // Shows the entry of the list's selected line in the main window.
    void OnChoose();

private:
    void PlaceBesideOwner() const;
    void FillList();

    CDiaryDlg* m_pDiary;
    std::vector<FoundEntry> m_found; // what the list shows, line by line
    CString m_words;                 // the words they were found by

    DECLARE_MESSAGE_MAP()
};
