// The alarm dialog: date, time to the minute, alert message and "Disable",
// read from and stored as the diary's alarm record.
#pragma once

#include "framework/Afx.h"

class CDiaryDlg;

class CAlarmDlg : public CDialog {
public:
    explicit CAlarmDlg(CDiaryDlg* diary, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    // Enter, Esc and a close request leave the dialog open: only the
    // dialog's own OK button stores the record and closes it.
    void OnOK() override {}
    void OnCancel() override {}

    void OnAlarmOK();
    // The message edit is read-only while "Disable" is checked.
    void OnDisable();

    CWnd* m_pDisableCheck = nullptr;
    CWnd* m_pDatePicker = nullptr;
    CWnd* m_pTimePicker = nullptr;
    CWnd* m_pMessageEdit = nullptr;
    CDiaryDlg* m_pParent;

protected:
    DECLARE_MESSAGE_MAP()
};
