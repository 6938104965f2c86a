// The main window's file commands: New, Load, Save, Save As, the prompt
// before changes would be lost, and the start-up load.
#include "app/DiaryDlg.h"

#include <string>

#include "dialogs/OpenDiaryDlg.h"
#include "framework/FileIo.h"
#include "framework/SystemCodePage.h"

namespace {

const char* const kFilter = "Tamsel Diary Files (*.tmb)|*.tmb|";
const DWORD kFileDialogFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;

} // namespace

CDiaryDlg::LoadResult CDiaryDlg::AskDiaryKey(const std::string& fileStart, const CString& prompt,
                                             std::unique_ptr<protect::DiaryKey>& key) {
    for (;;) {
        COpenDiaryDlg dialog(prompt, this);
        if (dialog.DoModal() != IDOK)
            return LoadResult::Cancelled;
        switch (protect::DiaryKey::Open(fileStart, View(dialog.Password()), key)) {
        case protect::OpenResult::Opened:
            return LoadResult::Loaded;
        case protect::OpenResult::WrongPassword:
            AfxMessageBox("Wrong Password", MB_ICONERROR);
            break;
        case protect::OpenResult::DamagedHeader:
        case protect::OpenResult::LimitsRefused:
            return LoadResult::Damaged;
        }
    }
}

bool CDiaryDlg::WriteDiaryBytes(ByteSink& sink, const std::vector<UnstoredText>& unstored) const {
    const SystemCodePage codePage;
    if (!m_pKey)
        return WriteDiary(sink, codePage, unstored);
    protect::ProtectedSink protectedSink(sink, *m_pKey);
    return WriteDiary(protectedSink, codePage, unstored) && protectedSink.Finish();
}

bool CDiaryDlg::ReadDiaryBytes(ByteSource& source, const protect::DiaryKey* key) {
    if (!key) {
        DiaryStream stream(source);
        return ReadDiary(stream, SystemCodePage());
    }
    protect::ProtectedSource plain(source, *key);
    DiaryStream stream(plain);
    return ReadDiary(stream, SystemCodePage());
}

bool CDiaryDlg::PromptSaveChanges() {
    if (!m_bModified)
        return true;
    CString question;
    if (g_strFileName.IsEmpty())
        question = "Save Changes To Unnamed Diary File ?";
    else
        question.Format("Save Changes To %s ?", g_strFileName.GetString());
    // The name is UTF-8, in whatever script.
    if (AfxMessageBoxUtf8(question, MB_ICONQUESTION | MB_YESNO) != IDYES)
        return true;
    // A save that failed or was cancelled must stop whatever would drop the
    // diary next.
    return SaveDiary();
}

void CDiaryDlg::OnNew() {
    if (!PromptSaveChanges())
        return;
    ClearEntries();
    ShowSelectedEntry();
    m_pKey.reset();
    m_bAskPlainCopiesAtSave = false;
    g_strFileName.Empty();
    m_fileStamp = FileStamp();
    UpdateLastFileSetting();
    m_bModified = FALSE;
    RemoveRecoveryCopy();
    ArmAlarm();
}

CDiaryDlg::LoadResult CDiaryDlg::LoadDiaryFile(const CString& path) {
    FileStamp stamp;
    bool complete = false;
    std::unique_ptr<protect::DiaryKey> key;
    std::string start;
    {
        FileSource file(path);
        if (!file.IsOpen())
            return LoadResult::CannotOpen;
        start = protect::ReadFileStart(file);
    }
    if (protect::IsProtected(start)) {
        CString prompt;
        prompt.Format("Password for %s:", path.GetString());
        const LoadResult asked = AskDiaryKey(start, prompt, key);
        if (asked == LoadResult::Cancelled)
            return asked;
        if (asked == LoadResult::Damaged) {
            AfxMessageBox("Unexpected End Of File", MB_ICONERROR);
            return asked;
        }
    }
    {
        // Read from the start again: the stamp is that of the bytes read.
        FileSource file(path);
        if (!file.IsOpen())
            return LoadResult::CannotOpen;
        stamp = file.Stamp();
        complete = ReadDiaryBytes(file, key.get());
    }
    // The file is closed before the user is told, so nothing holds it while
    // the message waits.
    if (!complete) {
        AfxMessageBox("Unexpected End Of File", MB_ICONERROR);
        return LoadResult::Damaged;
    }
    g_strFileName = path;
    m_fileStamp = stamp;
    // The key of the diary before is wiped as it goes.
    m_pKey = std::move(key);
    m_bAskPlainCopiesAtSave = false;
    ShowSelectedEntry();
    m_bModified = FALSE;
    RemoveRecoveryCopy();
    UpdateLastFileSetting();
    ArmAlarm();
    return LoadResult::Loaded;
}

void CDiaryDlg::OnLoad() {
    if (!PromptSaveChanges())
        return;
    CFileDialog dialog(TRUE, nullptr, nullptr, kFileDialogFlags, kFilter);
    if (dialog.DoModal() != IDOK)
        return;
    OpenDiaryFile(dialog.GetPathName(), LoadPathOnFailure::Keep);
}

CDiaryDlg::LoadResult CDiaryDlg::OpenDiaryFile(const CString& path, LoadPathOnFailure onFailure) {
    // A path typed without its folder would follow the file dialogs' moves.
    const LoadResult result = LoadDiaryFile(FullPathOf(path));
    // A cancelled password leaves everything as it was, the setting too, so
    // that the next start asks again.
    if (result == LoadResult::Loaded || result == LoadResult::Cancelled)
        return result;
    // A file that cannot be opened unnames the diary; a damaged one has had
    // its own message and leaves the diary, name included, as it was.
    if (result == LoadResult::CannotOpen) {
        AfxMessageBox("Error Reading From Disk", MB_ICONERROR);
        g_strFileName.Empty();
        m_fileStamp = FileStamp();
    }
    if (onFailure == LoadPathOnFailure::Forget)
        UpdateLastFileSetting();
    return result;
}

bool CDiaryDlg::SaveDiaryFile(const CString& path) {
    if (WriteFileSafely(path, [&](ByteSink& sink) { return WriteDiaryBytes(sink, {}); }))
        return true;
    AfxMessageBox("Error Writing To Disk", MB_ICONERROR);
    return false;
}

bool CDiaryDlg::MayOverwrite(const CString& path) {
    const FileStamp now = StampOfFile(path);
    // A file that is gone is simply written again.
    if (!now.known || !m_fileStamp.known || now == m_fileStamp)
        return true;
    CString question;
    question.Format("File %s Has Changed Since It Was Opened. Overwrite It ?", path.GetString());
    return AfxMessageBoxUtf8(question, MB_ICONWARNING | MB_YESNO) == IDYES;
}

bool CDiaryDlg::SaveDiary() {
    if (!m_bModified)
        return true;
    if (g_strFileName.IsEmpty())
        return SaveDiaryAs();
    if (!MayOverwrite(g_strFileName) || !SaveDiaryFile(g_strFileName))
        return false;
    m_fileStamp = StampOfFile(g_strFileName);
    m_bModified = FALSE;
    RemoveRecoveryCopy();
    UpdateLastFileSetting();
    AfterSave();
    return true;
}

bool CDiaryDlg::SaveDiaryAs() {
    CFileDialog dialog(FALSE, ".tmb", "Untitled", kFileDialogFlags, kFilter);
    if (dialog.DoModal() != IDOK)
        return false;
    const CString path = dialog.GetPathName();
    if (!SaveDiaryFile(path))
        return false;
    g_strFileName = path;
    m_fileStamp = StampOfFile(path);
    m_bModified = FALSE;
    RemoveRecoveryCopy();
    UpdateLastFileSetting();
    AfterSave();
    return true;
}

void CDiaryDlg::OnSave() {
    SaveDiary();
}

void CDiaryDlg::OnSaveAs() {
    SaveDiaryAs();
}
