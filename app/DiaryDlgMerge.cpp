// The main window's merge with another copy of its diary: the file changed
// on disk since it was read (another machine saved it through a synced
// folder), merged record by record at Save.
#include "app/DiaryDlg.h"

#include <string>

#include "data/protect/ProtectedStream.h"
#include "dialogs/OpenDiaryDlg.h"
#include "platform/SystemCodePage.h"

CDiaryDlg::ChangedFile CDiaryDlg::AskAboutChangedFile(const CString& path) {
    const FileStamp now = StampOfFile(path);
    // A file that is gone is simply written again.
    if (!now.known || !m_fileStamp.known || now == m_fileStamp)
        return ChangedFile::Unchanged;
    CString question;
    question.Format("File %s Has Changed Since It Was Opened. Merge Its Changes With Yours ?",
                    path.GetString());
    switch (AfxMessageBoxUtf8(question, MB_ICONWARNING | MB_YESNOCANCEL)) {
    case IDYES:
        return ChangedFile::Merge;
    case IDNO:
        return ChangedFile::Overwrite;
    default:
        return ChangedFile::Cancel;
    }
}

CDiaryDlg::LoadResult CDiaryDlg::ReadOtherCopy(const CString& path, DiaryRecords& records,
                                               FileStamp& stamp) {
    std::unique_ptr<protect::DiaryKey> key;
    const SystemCodePage codePage;
    return ReadAskingPassword(
        PasswordPrompt(path), COpenDiaryDlg::RecoveryPrompt(path), FileOpener(path, &stamp),
        [&](ByteSource& source, const protect::DiaryKey* withKey) {
            records.clear();
            if (withKey) {
                protect::ProtectedSource plain(source, *withKey);
                DiaryStream stream(plain);
                DiaryReader reader(stream, codePage);
                return ReadDiaryRecords(reader, records);
            }
            DiaryStream stream(source);
            DiaryReader reader(stream, codePage);
            return ReadDiaryRecords(reader, records);
        },
        key, nullptr, HeldKeys::kUse);
}

bool CDiaryDlg::MergeChangedFile(const CString& path, MergeSummary& summary) {
    // Mine includes what is being typed.
    CommitEntry(m_nCurDay, m_nCurMonth, m_nCurYear);
    DiaryRecords theirs;
    FileStamp stamp;
    const LoadResult read = ReadOtherCopy(path, theirs, stamp);
    switch (read) {
    case LoadResult::Loaded:
        break;
    case LoadResult::Cancelled:
        return false;
    case LoadResult::NewerVersion:
    case LoadResult::NoMemory:
        TellLoadFailure(read);
        return false;
    case LoadResult::CannotOpen:
        AfxMessageBox("Error Reading From Disk", MB_ICONERROR);
        return false;
    case LoadResult::Damaged: {
        CString message;
        message.Format("File %s Is Damaged And Cannot Be Merged. Nothing Was Saved.",
                       path.GetString());
        AfxMessageBoxUtf8(message, MB_ICONERROR);
        return false;
    }
    }
    DiaryBase theirsBase;
    const MergeSummary merged =
        MergeIntoDiary(*this, std::move(theirs), CurrentBase(), &theirsBase);
    summary.daysTaken += merged.daysTaken;
    summary.daysJoined += merged.daysJoined;
    summary.todoJoined = summary.todoJoined || merged.todoJoined;
    // A later merge whose alarm is the one dropped before drops nothing new.
    if (!merged.theirAlarmNotTaken.IsEmpty())
        summary.theirAlarmNotTaken = merged.theirAlarmNotTaken;
    // The file as now read is what the next change to it is measured from.
    m_fileStamp = stamp;
    m_base = std::move(theirsBase);
    m_basePath = path;
    m_baseStamp = stamp;
    m_bModified = TRUE;
    ShowMerge();
    return true;
}

void CDiaryDlg::ShowMerge() {
    ShowSelectedEntry();
    RefreshDayState();
    ArmAlarm();
    NoteChange();
}

void CDiaryDlg::ReportMerge(const MergeSummary& summary) {
    AfxMessageBox(DescribeMerge(summary).c_str(), MB_ICONINFORMATION);
}

void CDiaryDlg::ListJoinedDays() {
    if (!m_pFindDlg)
        m_pFindDlg = std::make_unique<CFindDlg>(this, *this);
    m_pFindDlg->PresentFinding(kOtherCopyMarker);
}

void CDiaryDlg::RememberBase() {
    m_base = DiaryBase::Of(*this);
    m_basePath = g_strFileName;
    m_baseStamp = m_fileStamp;
}

const DiaryBase* CDiaryDlg::CurrentBase() const {
    // A base of another file, or of a state this window never read (a
    // recovered diary's), would take the user's changes for the other side's.
    if (!m_baseStamp.known || m_basePath != g_strFileName || m_baseStamp != m_fileStamp)
        return nullptr;
    return &m_base;
}
