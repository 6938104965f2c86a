// The main window's use of the settings store, and its "Settings" button.
#include "app/DiaryDlg.h"

#include "dialogs/SettingsDlg.h"
#include "settings/SettingsStore.h"

long CDiaryDlg::OpenSettingsKey() {
    return OpenSettingsRegistryKey();
}

void CDiaryDlg::UpdateLastFileSetting() {
    ApplyLastFileRule(g_strFileName);
}

// The choices are stored as they are made and take effect at the next
// start-up and file command, so nothing here is refreshed afterwards.
void CDiaryDlg::OnSettings() {
    CSettingsDlg dialog(g_strFileName);
    dialog.DoModal();
}
