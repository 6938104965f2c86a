// The main window: a month calendar beside the entry edit, whose text is
// stored under the date it shows whenever the date changes or the edit
// loses the focus.
#pragma once

#include "data/DiaryData.h"
#include "framework/Afx.h"
#include "res/resource.h"

// The full path of the diary file the content belongs to; empty while the
// diary is unnamed.
extern CString g_strFileName;

class CDiaryDlg : public CDialog, public CDiaryData {
public:
    explicit CDiaryDlg(CWnd* parent = nullptr);
    ~CDiaryDlg() override;

    BOOL OnInitDialog() override;

    void ShowSelectedEntry();
    void CommitEntry(short day, short month, short year);

    CWnd* m_pEdit = nullptr;
    CWnd* m_pCalendar = nullptr;
    short m_nCurDay = 0;
    short m_nCurMonth = 0;
    short m_nCurYear = 0;
    CString m_strAlarmMessage;
    HICON m_hIcon;

    // Message handlers.
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnSelChangeCalendar(NMHDR* header, LRESULT* result);
    void OnKillFocusEntryEdit();
    BOOL OnHelpInfo(HELPINFO* info);
    void OnDestroy();
    void OnToday();
    void OnTimer(UINT_PTR id);

protected:
    // A diary file ended before its last field: the user is told, and the
    // program ends at once without any other prompt.
    void OnUnexpectedEndOfFile() override;

    DECLARE_MESSAGE_MAP()
};
