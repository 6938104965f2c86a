// The start-up choice: a new diary, the last diary file used, or a file the
// user names. Each radio click is stored at once; OK stores the typed path.
// There is no way to cancel: the cancel button and Esc start the date and
// time control panel instead.
#pragma once

#include "framework/Afx.h"

class CSettingsDlg : public CDialog {
public:
    // currentFile: the diary file now open ("" when unnamed), which "Last"
    // stores as the file to open at the next start.
    explicit CSettingsDlg(const CString& currentFile, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    // IDCANCEL goes to OnAdjustDateTime; nothing ends this dialog but OK.
    void OnCancel() override {}

    CWnd* m_pLoadLast = nullptr;
    CWnd* m_pLoadNew = nullptr;
    CWnd* m_pLoadSpecify = nullptr;
    CWnd* m_pLoadPath = nullptr;

private:
    // Message handlers, reached through the message map.
    void OnLoadNew();
    void OnLoadLast();
    void OnLoadSpecify();
    void OnAdjustDateTime();

    const CString m_strCurrentFile;

    DECLARE_MESSAGE_MAP()
};
