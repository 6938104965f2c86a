// The alarm dialog: date, time to the minute, alert message and "Disable",
// read from and stored as the diary's alarm record.
#pragma once

#include <functional>

#include "data/diary/DiaryData.h"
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

    // Whether the user has changed anything since the dialog opened.
    bool Touched() const { return m_bTouched; }
    // The record as OK would store it.
    CString RecordText() const;
    // Stores the record as OK does, leaving the dialog open.
    void StoreRecord();

    // Called after every change the user makes in the dialog.
    std::function<void()> m_onChange;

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
    void OnChangeDateTime(NMHDR* header, LRESULT* result);
    void NoteTouched();

    // The stored message, and the edit's text right after it was shown: a
    // message the user left as it was is stored again whole, even when it
    // is longer than the edit takes.
    CString m_strStoredMessage;
    CString m_strShownMessage;
    // Changes count from the end of OnInitDialog: showing the record is none.
    bool m_bShown = false;
    bool m_bTouched = false;

    DECLARE_MESSAGE_MAP()
};
