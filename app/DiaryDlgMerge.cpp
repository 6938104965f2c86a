// The main window's merge with another copy of its diary: the file changed
// on disk since it was read (another machine saved it through a synced
// folder), merged record by record at Save. A copy the diary's key did not
// write changes a protected diary only when the user agrees, and the merge
// keeps the password the other copy was given meanwhile.
#include "app/DiaryDlg.h"

#include <string>

#include "data/protect/ProtectedLayout.h"
#include "data/protect/ProtectedStream.h"
#include "dialogs/OpenDiaryDlg.h"
#include "platform/SystemCodePage.h"

namespace {

bool ReadRecords(ByteSource& source, const protect::DiaryKey* key, DiaryRecords& records) {
    const SystemCodePage codePage;
    records.clear();
    if (key) {
        protect::ProtectedSource plain(source, *key);
        DiaryStream stream(plain);
        DiaryReader reader(stream, codePage);
        return ReadDiaryRecords(reader, records);
    }
    DiaryStream stream(source);
    DiaryReader reader(stream, codePage);
    return ReadDiaryRecords(reader, records);
}

} // namespace

std::string CDiaryDlg::KeyHeaderOf(const std::string& start) {
    return protect::IsProtected(start) ? start.substr(0, protect::KeyHeaderSize(start))
                                       : std::string();
}

std::string CDiaryDlg::WindowHeader() const {
    return m_pKey ? m_pKey->Header() : std::string();
}

void CDiaryDlg::RememberProtection(const std::string& fileHeader, const std::string& windowHeader) {
    m_protectionRead.path = g_strFileName;
    m_protectionRead.stamp = m_fileStamp;
    m_protectionRead.file = fileHeader;
    m_protectionRead.window = windowHeader;
}

bool CDiaryDlg::LookAtOtherCopy(const CString& path, OtherCopy& copy) const {
    std::string start;
    {
        FileSource file(path);
        if (!file.IsOpen())
            return false;
        start = protect::ReadFileStart(file);
    }
    copy.header = KeyHeaderOf(start);
    copy.held = nullptr;
    copy.lock = copy.header.empty() ? CopyLock::Plain : CopyLock::OtherKey;
    if (copy.header.empty())
        return true;
    // The key the window saves with, or the one the file on disk is under
    // while a change of password is unsaved.
    for (const protect::DiaryKey* key : {m_pKey.get(), m_pFileKey.get()}) {
        if (key && key->Header() == copy.header) {
            copy.lock = CopyLock::HeldHeader;
            copy.held = key;
            return true;
        }
    }
    // Any key the window holds for the diary, an earlier one too, wrote it.
    if (HeldKeyOpening(start))
        copy.lock = CopyLock::HeldKey;
    return true;
}

CDiaryDlg::LoadResult CDiaryDlg::ReadOtherCopy(const CString& path, OtherCopy& copy) {
    if (!LookAtOtherCopy(path, copy))
        return LoadResult::CannotOpen;
    if (copy.held) {
        // No password to ask: read at once, as long as the header is still
        // the one looked at.
        FileSource file(path);
        if (!file.IsOpen())
            return LoadResult::CannotOpen;
        const std::string start = protect::ReadFileStart(file);
        if (KeyHeaderOf(start) == copy.header) {
            PrefixedSource whole(start, file);
            copy.stamp = file.Stamp();
            copy.key.reset();
            return ReadRecords(whole, copy.held, copy.records) ? LoadResult::Loaded
                                                               : LoadResult::Damaged;
        }
    }
    std::string start;
    const LoadResult read = ReadAskingPassword(
        PasswordPrompt(path), COpenDiaryDlg::RecoveryPrompt(path), FileOpener(path, &copy.stamp),
        [&copy](ByteSource& source, const protect::DiaryKey* withKey) {
            return ReadRecords(source, withKey, copy.records);
        },
        copy.key, nullptr, &start, HeldKeys::kUse);
    // What was read is what the merge goes by, whatever was looked at first.
    copy.header = KeyHeaderOf(start);
    copy.held = nullptr;
    return read;
}

bool CDiaryDlg::OtherCopyRead(LoadResult read, const CString& damaged) {
    switch (read) {
    case LoadResult::Loaded:
        return true;
    case LoadResult::Cancelled:
        return false;
    case LoadResult::NewerVersion:
    case LoadResult::NoMemory:
        TellLoadFailure(read);
        return false;
    case LoadResult::CannotOpen:
        AfxMessageBox("Error Reading From Disk", MB_ICONERROR);
        return false;
    case LoadResult::Damaged:
        AfxMessageBoxUtf8(damaged, MB_ICONERROR);
        return false;
    }
    return false;
}

bool CDiaryDlg::MayMergeCopyWithoutKey(const CString& path, const OtherCopy& copy) {
    // Only what this diary's key wrote is known to come from someone who
    // holds it; any other copy may have been put there by anyone.
    if (!m_pKey || copy.lock == CopyLock::HeldHeader || copy.lock == CopyLock::HeldKey)
        return true;
    CString question;
    question.Format("File %s Is Not Protected By This Diary's Password. Merge Its Changes Anyway ?",
                    path.GetString());
    return AfxMessageBoxUtf8(question, MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

int CDiaryDlg::AskToMergeChangedFile(const CString& path, int deletes) {
    CString question;
    question.Format("File %s Has Changed Since It Was Opened. Merge Its Changes With Yours ?",
                    path.GetString());
    if (deletes > 0) {
        CString count;
        count.Format(" The Merge Deletes %d Days.", deletes);
        question += count;
    }
    return AfxMessageBoxUtf8(question, MB_ICONWARNING | MB_YESNOCANCEL);
}

bool CDiaryDlg::MaySaveOverProtectedFile(const CString& path, const OtherCopy& copy) {
    if (m_pKey || copy.header.empty())
        return true;
    CString question;
    question.Format("File %s Is Protected On Disk. Save It Without A Password ?", path.GetString());
    return AfxMessageBoxUtf8(question, MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

CDiaryDlg::ChangedFile CDiaryDlg::ResolveChangedFile(const CString& path, MergeSummary& summary) {
    const FileStamp now = StampOfFile(path);
    // A file that is gone is simply written again.
    if (!now.known || !m_fileStamp.known || now == m_fileStamp)
        return ChangedFile::Unchanged;
    // Mine includes what is being typed.
    CommitEntry(m_nCurDay, m_nCurMonth, m_nCurYear);
    OtherCopy theirs;
    // A copy that needs no password is read before the question, so that it
    // can say how many days the merge would delete; one that cannot be
    // opened is told after a Yes.
    const bool opened = LookAtOtherCopy(path, theirs);
    LoadResult read = LoadResult::CannotOpen;
    bool wasRead = !opened;
    int deletes = 0;
    if (opened && theirs.lock != CopyLock::OtherKey) {
        read = ReadOtherCopy(path, theirs);
        wasRead = true;
        if (read == LoadResult::Loaded)
            deletes = CountMergeDeletions(*this, theirs.records, CurrentBase());
    }
    switch (AskToMergeChangedFile(path, deletes)) {
    case IDYES:
        break;
    case IDNO:
        return MaySaveOverProtectedFile(path, theirs) ? ChangedFile::Overwrite
                                                      : ChangedFile::Cancel;
    default:
        return ChangedFile::Cancel;
    }
    // One already found unreadable is told so, unasked.
    const bool unreadable = wasRead && read != LoadResult::Loaded;
    if (!unreadable && !MayMergeCopyWithoutKey(path, theirs))
        return ChangedFile::Cancel;
    if (!wasRead) {
        read = ReadOtherCopy(path, theirs);
        // Only its password let the copy be read: the question is put again
        // when the merge would delete days, now that it can say how many.
        if (read == LoadResult::Loaded) {
            deletes = CountMergeDeletions(*this, theirs.records, CurrentBase());
            if (deletes > 0) {
                switch (AskToMergeChangedFile(path, deletes)) {
                case IDYES:
                    break;
                case IDNO:
                    return MaySaveOverProtectedFile(path, theirs) ? ChangedFile::Overwrite
                                                                  : ChangedFile::Cancel;
                default:
                    return ChangedFile::Cancel;
                }
            }
        }
    }
    CString damaged;
    damaged.Format("File %s Is Damaged And Cannot Be Merged. Nothing Was Saved.", path.GetString());
    if (!OtherCopyRead(read, damaged))
        return ChangedFile::Cancel;
    // Known only when the window read or wrote this very file at the stamp
    // it compares against.
    const bool historyKnown = m_protectionRead.path == g_strFileName &&
                              m_protectionRead.stamp == m_fileStamp && !g_strFileName.IsEmpty();
    const protect::DiaryKey* const theirKey = theirs.key ? theirs.key.get() : theirs.held;
    // Read through an earlier key the window holds, the copy leaves the
    // window's protection as it is.
    const std::string theirKeyHeader = theirKey                ? theirKey->Header()
                                       : theirs.header.empty() ? std::string()
                                                               : WindowHeader();
    TakeProtectionOf(path, theirs, historyKnown);
    DiaryBase theirsBase;
    const MergeSummary merged =
        MergeIntoDiary(*this, std::move(theirs.records), CurrentBase(), &theirsBase);
    summary.daysTaken += merged.daysTaken;
    summary.daysJoined += merged.daysJoined;
    summary.todoJoined = summary.todoJoined || merged.todoJoined;
    // A later merge whose alarm is the one dropped before drops nothing new.
    if (!merged.theirAlarmNotTaken.IsEmpty())
        summary.theirAlarmNotTaken = merged.theirAlarmNotTaken;
    // The file as now read is what the next change to it is measured from.
    m_fileStamp = theirs.stamp;
    m_base = std::move(theirsBase);
    m_basePath = path;
    m_baseStamp = theirs.stamp;
    RememberProtection(theirs.header, theirKeyHeader);
    m_bModified = TRUE;
    ShowMerge();
    return ChangedFile::Merged;
}

void CDiaryDlg::TakeProtectionOf(const CString& path, OtherCopy& copy, bool historyKnown) {
    // A plain copy takes no password away: removing one is for "Password...".
    if (!copy.key || copy.header == WindowHeader())
        return;
    bool theirsChanged = true;
    bool oursChanged = true;
    if (historyKnown) {
        theirsChanged = copy.header != m_protectionRead.file;
        oursChanged = WindowHeader() != m_protectionRead.window;
    }
    if (!theirsChanged)
        return;
    if (oursChanged) {
        CString question;
        question.Format("The Password Of %s Was Changed Elsewhere. Keep That Password ?",
                        path.GetString());
        if (AfxMessageBoxUtf8(question, MB_ICONQUESTION | MB_YESNO) != IDYES) {
            // This window's stays; while it has none, its copy stays under
            // the key the file on disk is now under until the Save.
            if (!m_pKey && path == g_strFileName) {
                HoldEarlierKey(std::move(m_pFileKey));
                m_pFileKey = std::move(copy.key);
            }
            return;
        }
    }
    // Its protection, key and slots (the recovery key's too) are the newer
    // word. The file on disk is under them when it is the copy; else its own
    // key stays for the recovery copy until a Save.
    // The keys it replaces stay held, for what was saved under them.
    if (path == g_strFileName)
        HoldEarlierKey(std::move(m_pFileKey));
    else
        KeepFileKeyForCopy();
    HoldEarlierKey(std::move(m_pKey));
    m_pKey = std::move(copy.key);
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
