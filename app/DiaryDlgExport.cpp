// The system menu's Export: the diary written as a web page, Markdown,
// plain text or JSON, without touching the diary itself.
#include "app/DiaryDlg.h"

#include <string>

#include "data/exchange/DiaryExport.h"
#include "platform/FileIo.h"

namespace {

// In the order of ExportFormat's choices below.
const char* const kExportFilter =
    "Web page (*.html)|*.html|Markdown (*.md)|*.md|Plain text (*.txt)|*.txt|JSON (*.json)|*.json|";
const ExportFormat kFilterFormats[] = {ExportFormat::Html, ExportFormat::Markdown,
                                       ExportFormat::Text, ExportFormat::Json};

} // namespace

void CDiaryDlg::OnExport() {
    // What is typed but not yet stored belongs in the export.
    CommitEntry(m_nCurDay, m_nCurMonth, m_nCurYear);
    // The export is the diary in plain: the user of a protected one says so.
    if (m_pKey && AfxMessageBox("The Exported File Will Not Be Protected By The Password. Export "
                                "Anyway ?",
                                MB_ICONWARNING | MB_YESNO) != IDYES)
        return;

    // The diary's name, UTF-8 as the path is: the suggested file name and
    // the export's title.
    const std::string name = DiaryTitle(g_strFileName.Str());
    CFileDialog dialog(FALSE, ".html", name.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       kExportFilter);
    dialog.m_ofn.lpstrTitle = L"Export Diary";
    if (dialog.DoModal() != IDOK)
        return;
    const DWORD choice = dialog.m_ofn.nFilterIndex;
    const ExportFormat format =
        choice >= 1 && choice <= 4 ? kFilterFormats[choice - 1] : ExportFormat::Html;

    DiaryContent content;
    ContentFromList(*this, content);
    // A protected diary's words, now in plain, are for its owner alone.
    const std::string exported = ExportDiary(content, format, name);
    const bool written = WriteFileSafely(
        dialog.GetPathName(), [&exported](ByteSink& sink) { return sink.Write(exported); },
        m_pKey ? FileReaders::OwnerOnly : FileReaders::Usual);
    if (!written)
        AfxMessageBox("Error Writing To Disk", MB_ICONERROR);
}
