// The system menu's Import: another diary's export (a file, or a folder
// through the "Folder..." choice) read, its days counted against the open
// diary in a preview, and on Yes added to the diary, which is then modified
// and not yet saved.
#include "app/DiaryDlg.h"

#include <string>

#include "base/PathParts.h"
#include "data/diary/Dates.h"
#include "data/exchange/ImportMerge.h"
#include "data/exchange/ImportSource.h"
#include "platform/WindowsTimeZones.h"

namespace {

// The last choice takes the folder that holds the file chosen: the dialog
// opens files, and a folder of dated files or RedNotebook's data folder is
// chosen through any file in it (see ImportFolderOf).
const char* const kImportFilter =
    "Diary exports (*.zip;*.json;*.txt;*.md)|*.zip;*.json;*.txt;*.md|All files (*.*)|*.*|"
    "Folder... (any file in it)|*.*|";
constexpr DWORD kFolderChoice = 3;

bool IsDateFolderName(const std::string& name) {
    return (name.size() == 2 || name.size() == 4) &&
           name.find_first_not_of("0123456789") == std::string::npos;
}

// The folder of the chosen file, above the folders named by a year or a
// month ("2026\12\14.md"), so that any day's file brings the whole tree.
std::string ImportFolderOf(const std::string& file) {
    std::string folder = file;
    PathParts parts = SplitPath(file);
    while (!parts.folder.empty()) {
        folder = parts.folder.substr(0, parts.folder.size() - 1); // without its separator
        parts = SplitPath(folder);
        if (!IsDateFolderName(parts.Name()))
            break;
    }
    return folder.back() == ':' ? folder + "\\" : folder;
}

} // namespace

void CDiaryDlg::OnImport() {
    // What is typed but not yet stored counts as the diary's text.
    CommitEntry(m_nCurDay, m_nCurMonth, m_nCurYear);
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kImportFilter);
    dialog.m_ofn.lpstrTitle = L"Import Diary";
    if (dialog.DoModal() != IDOK)
        return;
    std::string path = dialog.GetPathName().Str();
    if (dialog.m_ofn.nFilterIndex == kFolderChoice)
        path = ImportFolderOf(path);

    WindowsTimeZones zones;
    ImportedDays days;
    std::string error;
    if (!ReadImport(path, zones, days, error)) {
        AfxMessageBox(("Cannot Import " + path + ":\n" + error).c_str(), MB_ICONERROR);
        return;
    }
    ImportPlan plan;
    PlanImport(*this, days, plan);
    if (AfxMessageBox(ImportQuestion(plan).c_str(), MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    DatedText first;
    if (!ApplyImport(*this, plan, &first))
        return;
    NoteChange();
    RefreshDayState();
    if (first.day == 0)
        return;
    SelectDay(first.day, first.month, first.year);
}
