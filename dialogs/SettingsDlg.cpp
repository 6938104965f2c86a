#include "dialogs/SettingsDlg.h"

#include "res/resource.h"
#include "settings/SettingsStore.h"

namespace {
const char kDateTimeControlPanel[] = "control date/time";
} // namespace

CSettingsDlg::CSettingsDlg(const CString& currentFile, CWnd* parent)
    : CDialog(IDD_SETTINGS, parent), m_strCurrentFile(currentFile) {}

// clang-format off
BEGIN_MESSAGE_MAP(CSettingsDlg, CDialog)
    ON_BN_CLICKED(IDC_NEW, OnLoadNew)
    ON_BN_CLICKED(IDC_LOAD_LAST, OnLoadLast)
    ON_BN_CLICKED(IDC_LOAD_SPECIFY, OnLoadSpecify)
    ON_BN_CLICKED(IDCANCEL, OnAdjustDateTime)
END_MESSAGE_MAP()
// clang-format on

BOOL CSettingsDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    m_pLoadLast = GetDlgItem(IDC_LOAD_LAST);
    m_pLoadNew = GetDlgItem(IDC_NEW);
    m_pLoadSpecify = GetDlgItem(IDC_LOAD_SPECIFY);
    m_pLoadPath = GetDlgItem(IDC_LOAD_PATH);

    CString loadType;
    ReadSetting(kSettingLoadType, &loadType);
    CWnd* chosen = m_pLoadNew; // also for an absent or unknown choice
    if (loadType == kLoadTypeLast)
        chosen = m_pLoadLast;
    else if (loadType == kLoadTypeSpecify)
        chosen = m_pLoadSpecify;
    chosen->SendMessage(BM_SETCHECK, BST_CHECKED);

    CString loadPath;
    ReadSetting(kSettingLoadPath, &loadPath);
    SetDlgItemTextUtf8(IDC_LOAD_PATH, loadPath);
    // Only a path the user names is typed here.
    if (m_pLoadSpecify->SendMessage(BM_GETCHECK) != BST_CHECKED)
        m_pLoadPath->SendMessage(EM_SETREADONLY, TRUE);
    return TRUE;
}

void CSettingsDlg::OnLoadNew() {
    m_pLoadPath->SendMessage(EM_SETREADONLY, TRUE);
    WriteSetting(kSettingLoadType, kLoadTypeNew);
    WriteSetting(kSettingLoadPath, "");
}

void CSettingsDlg::OnLoadLast() {
    m_pLoadPath->SendMessage(EM_SETREADONLY, TRUE);
    WriteSetting(kSettingLoadType, kLoadTypeLast);
    WriteSetting(kSettingLoadPath, m_strCurrentFile);
}

void CSettingsDlg::OnLoadSpecify() {
    m_pLoadPath->SendMessage(EM_SETREADONLY, FALSE);
    WriteSetting(kSettingLoadType, kLoadTypeSpecify);
    CString path;
    GetDlgItemTextUtf8(IDC_LOAD_PATH, path);
    WriteSetting(kSettingLoadPath, path);
}

void CSettingsDlg::OnOK() {
    CString loadType;
    ReadSetting(kSettingLoadType, &loadType);
    // The typed path counts only under "Specify"; the other choices stored
    // their path when they were clicked.
    if (loadType == kLoadTypeSpecify) {
        CString path;
        GetDlgItemTextUtf8(IDC_LOAD_PATH, path);
        WriteSetting(kSettingLoadPath, path);
    }
    CDialog::OnOK();
}

// The control panel runs on its own; the dialog neither waits nor closes.
void CSettingsDlg::OnAdjustDateTime() {
    AfxWinExec(kDateTimeControlPanel, SW_SHOWNORMAL);
}
