// The alarm dialog: date, time to the minute, alert message and "Disable",
// read from and stored as the diary's alarm record.
#pragma once

#include "data/DiaryData.h"
#include "framework/Afx.h"

class CAlarmDlg : public CDialog {
public:
    // Reads and stores the alarm record of this diary.
    explicit CAlarmDlg(CDiaryData& diary, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    // Enter, Esc and a close request leave the dialog open: only the
    // dialog's own OK button stores the record and closes it.
    void OnOK() override {}
    void OnCancel() override {}

    CWnd* m_pDisableCheck = nullptr;
    CWnd* m_pDatePicker = nullptr;
    CWnd* m_pTimePicker = nullptr;
    CWnd* m_pMessageEdit = nullptr;
    CDiaryData& m_diary;

private:
    // Message handlers, reached through the message map.
    void OnAlarmOK();
    // The message edit is read-only while "Disable" is checked.
    void OnDisable();
    // A paste or key cut by the limit leaves no half character.
    void OnChangeMessageEdit();

    // The stored message, and the edit's text right after it was shown: a
    // message the user left as it was is stored again whole, even when it
    // is longer than the edit takes.
    CString m_strStoredMessage;
    CString m_strShownMessage;

    DECLARE_MESSAGE_MAP()
};
