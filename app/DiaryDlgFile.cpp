// The main window's file commands: New, Load, Save, Save As, the prompt
// before changes would be lost, and the start-up load.
#include "app/DiaryDlg.h"

#include <string>

#include "app/DiaryFileIo.h"

namespace {

const char* const kFilter = "Tamsel Diary Files (*.tmb)|*.tmb|";
const DWORD kFileDialogFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;

} // namespace

void CDiaryDlg::PromptSaveChanges() {
    if (!m_bModified)
        return;
    CString question;
    if (g_strFileName.IsEmpty())
        question = "Save Changes To Unnamed Diary File ?";
    else
        question.Format("Save Changes To %s ?", g_strFileName.GetString());
    if (AfxMessageBox(question, MB_ICONQUESTION | MB_YESNO) == IDYES)
        OnSave();
}

void CDiaryDlg::OnNew() {
    PromptSaveChanges();
    ClearEntries();
    ShowSelectedEntry();
    g_strFileName.Empty();
    UpdateLastFileSetting();
    m_bModified = FALSE;
    ArmAlarm();
}

bool CDiaryDlg::LoadDiaryFile() {
    std::string bytes;
    if (!ReadWholeFile(g_strFileName, bytes))
        return false;
    DiaryStream stream(std::move(bytes));
    // An unexpected end has ended the program inside the reader.
    if (!ReadDiary(stream))
        return true;
    ShowSelectedEntry();
    m_bModified = FALSE;
    UpdateLastFileSetting();
    ArmAlarm();
    return true;
}

void CDiaryDlg::OnLoad() {
    PromptSaveChanges();
    CFileDialog dialog(TRUE, nullptr, nullptr, kFileDialogFlags, kFilter);
    if (dialog.DoModal() != IDOK)
        return;
    g_strFileName = dialog.GetPathName();
    if (!LoadDiaryFile()) {
        AfxMessageBox("Error Reading From Disk", MB_ICONERROR);
        g_strFileName.Empty();
    }
}

void CDiaryDlg::OpenDiaryFile(const CString& path) {
    g_strFileName = path;
    if (!LoadDiaryFile()) {
        AfxMessageBox("Error Reading From Disk", MB_ICONERROR);
        g_strFileName.Empty();
        UpdateLastFileSetting();
    }
}

bool CDiaryDlg::SaveDiaryFile(const CString& path) {
    std::string bytes;
    WriteDiary(bytes);
    if (WriteFileSafely(path, bytes))
        return true;
    AfxMessageBox("Error Writing To Disk", MB_ICONERROR);
    return false;
}

void CDiaryDlg::OnSave() {
    if (!m_bModified)
        return;
    if (g_strFileName.IsEmpty()) {
        OnSaveAs();
        return;
    }
    if (!SaveDiaryFile(g_strFileName))
        return;
    m_bModified = FALSE;
    UpdateLastFileSetting();
}

void CDiaryDlg::OnSaveAs() {
    CFileDialog dialog(FALSE, ".tmb", "Untitled", kFileDialogFlags, kFilter);
    if (dialog.DoModal() != IDOK)
        return;
    const CString path = dialog.GetPathName();
    if (!SaveDiaryFile(path))
        return;
    g_strFileName = path;
    m_bModified = FALSE;
    UpdateLastFileSetting();
}
