// The main window's "To-Do .." button.
#include "app/DiaryDlg.h"

#include "dialogs/TodoDlg.h"

void CDiaryDlg::OnTodo() {
    CTodoDlg dialog(*this, this);
    dialog.DoModal();
}
