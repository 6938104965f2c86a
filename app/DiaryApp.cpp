#include "app/DiaryApp.h"

#include "app/DiaryDlg.h"

CDiaryApp theApp;

BOOL CDiaryApp::InitInstance() {
    Enable3dControlsStatic();
    CDiaryDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    // The main window was the whole program: no message loop follows.
    return FALSE;
}
