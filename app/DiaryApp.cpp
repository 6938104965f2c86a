#include "app/DiaryApp.h"

#include "app/DiaryDlg.h"
#include "settings/SettingsStore.h"

CDiaryApp theApp;

BOOL CDiaryApp::InitInstance() {
    Enable3dControlsStatic();
    CDiaryDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    // The settings key was opened once, by the main window, for the whole run.
    CloseSettingsRegistryKey();
    // The main window was the whole program: no message loop follows.
    return FALSE;
}
