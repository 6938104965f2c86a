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

    // Settings.
    long OpenSettingsKey();
    void UpdateLastFileSetting();

    // Diary files.
    void PromptSaveChanges();
    void OpenDiaryFile(const CString& path);

    // Alarm.
    void ArmAlarm();

    CWnd* m_pEdit = nullptr;
    CWnd* m_pCalendar = nullptr;
    short m_nCurDay = 0;
    short m_nCurMonth = 0;
    short m_nCurYear = 0;
    // The armed alarm, set from the alarm record by ArmAlarm.
    short m_nAlarmYear = 0;
    short m_nAlarmMonth = 0;
    short m_nAlarmDay = 0;
    short m_nAlarmHour = 0;
    short m_nAlarmMinute = 0;
    short m_bAlarmDisabled = 1; // 1 = nothing pending; any other value = armed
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
    void OnNew();
    void OnLoad();
    void OnSave();
    void OnSaveAs();
    void OnAbout();
    void OnCleanUp();
    void OnSettings();
    void OnTimer(UINT_PTR id);
    void OnTodo();
    void OnAlarm();

private:
    // Reads g_strFileName into the list; false when it cannot be opened.
    bool LoadDiaryFile();
    // Writes the whole diary to the path; tells the user when that fails.
    bool SaveDiaryFile(const CString& path);

protected:
    // A diary file ended before its last field: the user is told, and the
    // program ends at once without any other prompt.
    void OnUnexpectedEndOfFile() override;

    DECLARE_MESSAGE_MAP()
};
