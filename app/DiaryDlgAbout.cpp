// The main window's "About" button; the system menu's About item comes here too.
#include "app/DiaryDlg.h"

#include "dialogs/AboutDlg.h"

void CDiaryDlg::OnAbout() {
    CAboutDlg dialog;
    dialog.DoModal();
}
