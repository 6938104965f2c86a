#include "dialogs/AlarmDlg.h"

#include "data/diary/AlarmRecord.h"
#include "res/resource.h"

CAlarmDlg::CAlarmDlg(CDiaryData& diary, CWnd* parent)
    : CDialog(IDD_ALARM, parent), m_diary(diary) {}

// clang-format off
BEGIN_MESSAGE_MAP(CAlarmDlg, CDialog)
    ON_BN_CLICKED(IDC_ALARM_OK, OnAlarmOK)
    ON_BN_CLICKED(IDC_ALARM_DISABLE, OnDisable)
    ON_EN_CHANGE(IDC_ALARM_MESSAGE, OnChangeMessageEdit)
    ON_NOTIFY(DTN_DATETIMECHANGE, IDC_ALARM_DATE, OnChangeDateTime)
    ON_NOTIFY(DTN_DATETIMECHANGE, IDC_ALARM_TIME, OnChangeDateTime)
END_MESSAGE_MAP()
// clang-format on

BOOL CAlarmDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    m_pDisableCheck = GetDlgItem(IDC_ALARM_DISABLE);
    m_pDatePicker = GetDlgItem(IDC_ALARM_DATE);
    m_pTimePicker = GetDlgItem(IDC_ALARM_TIME);
    m_pMessageEdit = GetDlgItem(IDC_ALARM_MESSAGE);

    const CString record = m_diary.GetEntry(kAlarmKey, kAlarmKey, kPseudoYear);
    if (record.GetLength() == 0) {
        // No alarm yet: the pickers keep the current date and time they
        // were created with.
        m_pDisableCheck->SendMessage(BM_SETCHECK, BST_CHECKED);
        m_pMessageEdit->SetWindowTextUtf8("");
    } else {
        const AlarmRecord alarm = ParseAlarmRecord(record);
        if (alarm.flag == 1)
            m_pDisableCheck->SendMessage(BM_SETCHECK, BST_CHECKED);
        SYSTEMTIME time = {};
        time.wYear = static_cast<WORD>(alarm.year);
        time.wMonth = static_cast<WORD>(alarm.month);
        time.wDay = static_cast<WORD>(alarm.day);
        time.wHour = static_cast<WORD>(alarm.hour);
        time.wMinute = static_cast<WORD>(alarm.minute);
        // An impossible date or time is refused by the picker, which then
        // keeps what it showed.
        m_pDatePicker->SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
        m_pTimePicker->SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
        m_pMessageEdit->SetWindowTextUtf8(alarm.message);
        m_strStoredMessage = alarm.message;
    }
    m_pMessageEdit->GetWindowTextUtf8(m_strShownMessage);
    if (m_pDisableCheck->SendMessage(BM_GETCHECK) == BST_CHECKED)
        m_pMessageEdit->SendMessage(EM_SETREADONLY, TRUE);
    // Binds typing only: a longer message from a file shows whole.
    m_pMessageEdit->SendMessage(EM_LIMITTEXT, kMaxAlarmMessage);
    m_bShown = true;
    return TRUE;
}

CString CAlarmDlg::RecordText() const {
    if (!m_pMessageEdit)
        return m_diary.GetAlarmRecord();
    SYSTEMTIME date = {};
    m_pDatePicker->SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&date));
    SYSTEMTIME time = {};
    m_pTimePicker->SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
    CString message;
    m_pMessageEdit->GetWindowTextUtf8(message);
    if (message == m_strShownMessage)
        message = m_strStoredMessage;
    else
        m_pMessageEdit->GetWindowTextUtf8(message, kMaxAlarmMessage);
    const int disabled = m_pDisableCheck->SendMessage(BM_GETCHECK) == BST_CHECKED ? 1 : 0;

    // Seconds are not kept: the alarm goes off at the start of its minute.
    return ComposeAlarmRecord(date.wDay, date.wMonth, date.wYear, time.wHour, time.wMinute,
                              disabled, message);
}

void CAlarmDlg::StoreRecord() {
    m_diary.SetEntry(kAlarmKey, kAlarmKey, kPseudoYear, RecordText());
}

void CAlarmDlg::OnAlarmOK() {
    StoreRecord();
    // This dialog's own OnOK ignores Enter; the button closes it.
    CDialog::OnOK();
}

void CAlarmDlg::NoteTouched() {
    if (!m_bShown)
        return;
    m_bTouched = true;
    if (m_onChange)
        m_onChange();
}

void CAlarmDlg::OnChangeDateTime(NMHDR*, LRESULT* result) {
    NoteTouched();
    *result = 0;
}

void CAlarmDlg::OnDisable() {
    // The box has toggled itself before the click arrives.
    const BOOL checked = m_pDisableCheck->SendMessage(BM_GETCHECK) == BST_CHECKED;
    m_pMessageEdit->SendMessage(EM_SETREADONLY, checked);
    NoteTouched();
}

void CAlarmDlg::OnChangeMessageEdit() {
    DropHalfCharacterAtLimit(::GetDlgItem(m_hWnd, IDC_ALARM_MESSAGE));
    NoteTouched();
}
