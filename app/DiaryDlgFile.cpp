// The main window's file commands: New, Load, Save, Save As, the prompt
// before changes would be lost, and the start-up load.
#include "app/DiaryDlg.h"

#include <string>

#include "data/protect/ProtectedLayout.h"
#include "data/protect/ProtectedStream.h"
#include "dialogs/OpenDiaryDlg.h"
#include "files/DiaryVersions.h"
#include "files/EarlierFiles.h"
#include "platform/FileIo.h"
#include "platform/LeftoverFiles.h"
#include "platform/SystemCodePage.h"

namespace {

const char* const kFilter = "Tamsel Diary Files (*.tmb)|*.tmb|";
const DWORD kFileDialogFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;

} // namespace

CDiaryDlg::LoadResult
CDiaryDlg::ReadAskingPassword(const CString& prompt, const CString& recoveryPrompt,
                              const DiaryOpener& open, const DiaryReading& read,
                              std::unique_ptr<protect::DiaryKey>& key, bool* byRecoveryKey,
                              std::string* fileStart, HeldKeys heldKeys) {
    // What one reading found; the user is asked or told only once the file
    // is closed again, so that nothing holds it while a dialog waits.
    enum class Found {
        kRead,
        kDamaged,
        kNewerVersion,
        kAsk,
        kWrongPassword,
        kWrongRecoveryKey,
        kNoMemory
    };
    Secret password;
    SecureBuffer recovery; // valid when the recovery key was given instead
    bool asked = false;
    for (;;) {
        Found found = Found::kDamaged;
        std::unique_ptr<protect::DiaryKey> opened;
        std::string start;
        const bool wasOpen = open([&](ByteSource& file) {
            start = protect::ReadFileStart(file);
            PrefixedSource whole(start, file);
            if (!protect::IsProtected(start)) {
                found = read(whole, nullptr) ? Found::kRead : Found::kDamaged;
                return;
            }
            const protect::HeaderState header = protect::CheckHeader(start).state;
            if (header == protect::HeaderState::kNewerVersion) {
                found = Found::kNewerVersion;
                return;
            }
            if (header != protect::HeaderState::kSound) {
                found = Found::kDamaged;
                return;
            }
            const protect::DiaryKey* const held =
                heldKeys == HeldKeys::kUse ? HeldKeyOpening(start) : nullptr;
            if (held) {
                found = read(whole, held) ? Found::kRead : Found::kDamaged;
                return;
            }
            if (!asked) {
                found = Found::kAsk;
                return;
            }
            const protect::OpenResult result =
                recovery.Valid() ? protect::DiaryKey::OpenWithRecoveryKey(start, recovery, opened)
                                 : protect::DiaryKey::Open(start, View(password), opened);
            switch (result) {
            case protect::OpenResult::Opened:
                found = read(whole, opened.get()) ? Found::kRead : Found::kDamaged;
                break;
            case protect::OpenResult::WrongPassword:
                found = recovery.Valid() ? Found::kWrongRecoveryKey : Found::kWrongPassword;
                break;
            case protect::OpenResult::NoMemory:
                found = Found::kNoMemory;
                break;
            case protect::OpenResult::DamagedHeader:
            case protect::OpenResult::LimitsRefused:
                found = Found::kDamaged;
                break;
            }
        });
        if (!wasOpen)
            return LoadResult::CannotOpen;
        switch (found) {
        case Found::kRead:
            // Null for a diary read plain, even when a password was typed:
            // the file lost its password meanwhile.
            if (byRecoveryKey)
                *byRecoveryKey = opened && recovery.Valid();
            if (fileStart)
                *fileStart = std::move(start);
            key = std::move(opened);
            return LoadResult::Loaded;
        case Found::kDamaged:
            // The key that opened a damaged file may open its versions.
            key = std::move(opened);
            return LoadResult::Damaged;
        case Found::kNewerVersion:
            return LoadResult::NewerVersion;
        case Found::kNoMemory:
            return LoadResult::NoMemory;
        case Found::kWrongPassword:
            AfxMessageBox("Wrong Password", MB_ICONERROR);
            break;
        case Found::kWrongRecoveryKey:
            AfxMessageBox("Wrong Recovery Key", MB_ICONERROR);
            break;
        case Found::kAsk:
            break;
        }
        COpenDiaryDlg dialog(prompt, recoveryPrompt, this);
        if (dialog.DoModal() != IDOK)
            return LoadResult::Cancelled;
        password = dialog.Password();
        recovery = dialog.TakeRecoveryKey();
        asked = true;
    }
}

CString CDiaryDlg::PasswordPrompt(const CString& path) {
    CString prompt;
    prompt.Format("Password for %s:", path.GetString());
    return prompt;
}

CDiaryDlg::DiaryOpener CDiaryDlg::FileOpener(const CString& path, FileStamp* stamp) {
    return [path, stamp](const std::function<void(ByteSource&)>& use) {
        FileSource file(path);
        if (!file.IsOpen())
            return false;
        if (stamp)
            *stamp = file.Stamp();
        use(file);
        return true;
    };
}

void CDiaryDlg::TellLoadFailure(LoadResult result) {
    switch (result) {
    case LoadResult::Damaged:
        AfxMessageBox("Unexpected End Of File", MB_ICONERROR);
        break;
    case LoadResult::NewerVersion:
        AfxMessageBox("This Diary Was Written By A Newer Version Of The Program", MB_ICONERROR);
        break;
    case LoadResult::NoMemory:
        AfxMessageBox("Not Enough Memory To Open This Diary", MB_ICONERROR);
        break;
    case LoadResult::Loaded:
    case LoadResult::CannotOpen:
    case LoadResult::Cancelled:
        break;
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
    bool read = false;
    if (!key) {
        DiaryStream stream(source);
        read = ReadDiary(stream, SystemCodePage());
    } else {
        protect::ProtectedSource plain(source, *key);
        DiaryStream stream(plain);
        read = ReadDiary(stream, SystemCodePage());
    }
    // A Save now stores none of their days.
    if (read)
        m_mergedCopies.clear();
    return read;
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

bool CDiaryDlg::MayLeave() {
    // A locked window asks nothing: its changes wait in the recovery copy.
    if (m_bLeaveApproved || m_bLocked)
        return true;
    // The text typed last must be part of what the question is about.
    CommitEntry(m_nCurDay, m_nCurMonth, m_nCurYear);
    m_bLeaveApproved = PromptSaveChanges();
    return m_bLeaveApproved;
}

void CDiaryDlg::OnNew() {
    if (!PromptSaveChanges())
        return;
    ClearEntries();
    m_mergedCopies.clear();
    ShowSelectedEntry();
    m_pKey.reset();
    m_bAskPlainCopiesAtSave = false;
    g_strFileName.Empty();
    m_fileStamp = FileStamp();
    UpdateLastFileSetting();
    m_bModified = FALSE;
    RemoveRecoveryCopy();
    ForgetEarlierKeys();
    ArmAlarm();
}

bool CDiaryDlg::MayOpenPlainFile(const CString& path) {
    {
        FileSource file(path);
        if (!file.IsOpen() || protect::IsProtected(protect::ReadFileStart(file)))
            return true;
    }
    // A plain file where a protected diary was saved last: put there by
    // another program, or its password removed elsewhere.
    return !NewestVersionIsProtected(path) || AgreesToOpenWithoutPassword();
}

bool CDiaryDlg::AgreesToOpenWithoutPassword() {
    return AfxMessageBox("This Diary Was Protected When It Was Last Saved. Open It Without A "
                         "Password ?",
                         MB_ICONWARNING | MB_YESNO) == IDYES;
}

CDiaryDlg::LoadResult CDiaryDlg::LoadDiaryFile(const CString& path,
                                               std::unique_ptr<protect::DiaryKey>* damagedKey) {
    if (!MayOpenPlainFile(path))
        return LoadResult::Cancelled;
    FileStamp stamp;
    std::unique_ptr<protect::DiaryKey> key;
    bool byRecoveryKey = false;
    std::string start;
    const LoadResult result = ReadAskingPassword(
        PasswordPrompt(path), COpenDiaryDlg::RecoveryPrompt(path), FileOpener(path, &stamp),
        [this](ByteSource& source, const protect::DiaryKey* withKey) {
            return ReadDiaryBytes(source, withKey);
        },
        key, &byRecoveryKey, &start);
    // The file is closed before the user is told, so nothing holds it while
    // the message waits.
    TellLoadFailure(result);
    if (result == LoadResult::Damaged && damagedKey)
        *damagedKey = std::move(key);
    if (result != LoadResult::Loaded)
        return result;
    // A plain file of the diary this window holds under a key keeps that key:
    // the next Save protects it again.
    const bool sameDiary = !g_strFileName.IsEmpty() && SamePath(path.Str(), g_strFileName.Str());
    const bool keepKey = !key && m_pKey && sameDiary;
    g_strFileName = path;
    m_fileStamp = stamp;
    RememberBase();
    RememberProtection(KeyHeaderOf(start), key ? key->Header() : std::string());
    // The key of the diary before is wiped as it goes, unless it is this
    // diary's, which then stays held; a plain diary has none.
    if (!keepKey) {
        HoldEarlierKey(std::move(m_pKey));
        m_pKey = std::move(key);
    }
    // What a save killed part-way left beside the file goes now.
    RemoveLeftoverTemporaryFiles(path);
    m_bAskPlainCopiesAtSave = false;
    m_bAskEarlierCopiesAtSave = false;
    ShowSelectedEntry();
    m_bModified = FALSE;
    RemoveRecoveryCopy();
    if (!sameDiary)
        ForgetEarlierKeys();
    UpdateLastFileSetting();
    ArmAlarm();
    if (keepKey) {
        // The protection is not on disk yet: a change to save.
        m_bModified = TRUE;
        NoteChange();
    }
    // Whoever forgot the password sets a new one now; Cancel keeps the old.
    if (byRecoveryKey)
        ChangePassword(true);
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
    std::unique_ptr<protect::DiaryKey> damagedKey;
    const LoadResult result = LoadDiaryFile(FullPathOf(path), &damagedKey);
    // A cancelled password, or memory short for the key, leaves everything
    // as it was, the setting too, so that the next start tries again.
    if (result == LoadResult::Loaded)
        OfferConflictCopies();
    if (result == LoadResult::Loaded || result == LoadResult::Cancelled ||
        result == LoadResult::NoMemory)
        return result;
    if (result == LoadResult::Damaged &&
        OfferVersionInstead(FullPathOf(path), std::move(damagedKey)))
        return LoadResult::Loaded;
    // A file that cannot be opened unnames the diary; a damaged one (or one
    // of a newer layout) has had its own message and leaves the diary, name
    // included, as it was.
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
    // The file replaced is kept as a version: nothing a Save does is final.
    bool replaced = false;
    std::string versionProblem;
    if (WriteFileSafely(
            path, [&](ByteSink& sink) { return WriteDiaryBytes(sink, {}); },
            [&](const CString& target) {
                replaced = true;
                KeptVersion kept = KeepVersionOf(target);
                versionProblem = kept.problem;
                return std::move(kept.undo);
            })) {
        // Earlier saves of it that a crash cut short leave nothing behind.
        RemoveLeftoverTemporaryFiles(path);
        SYSTEMTIME now;
        AfxGetLocalTime(&now);
        PruneVersionsOf(FullPathOf(path), now);
        if (replaced)
            TellVersionProblem(versionProblem);
        return true;
    }
    AfxMessageBox("Error Writing To Disk", MB_ICONERROR);
    return false;
}

bool CDiaryDlg::SaveDiary() {
    if (!m_bModified)
        return true;
    if (g_strFileName.IsEmpty())
        return SaveDiaryAs();
    // A file that changes again after the merge is asked about again.
    MergeSummary summary;
    bool merged = false;
    for (;;) {
        const ChangedFile answer = ResolveChangedFile(g_strFileName, summary);
        if (answer == ChangedFile::Cancel)
            return false;
        if (answer != ChangedFile::Merged)
            break;
        merged = true;
    }
    const bool saved = SaveDiaryFile(g_strFileName);
    if (saved) {
        m_fileStamp = StampOfFile(g_strFileName);
        m_bModified = FALSE;
        RememberBase();
        RememberProtection(WindowHeader(), WindowHeader());
        RemoveRecoveryCopy();
        UpdateLastFileSetting();
        AfterSave();
        SetMergedCopiesAside(g_strFileName);
    }
    // A merge whose save failed stays in the window, still to be saved.
    if (merged)
        ReportMerge(summary);
    m_bJoinedToShow = merged && summary.AnyJoined();
    return saved;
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
    RememberBase();
    RememberProtection(WindowHeader(), WindowHeader());
    RemoveRecoveryCopy();
    UpdateLastFileSetting();
    AfterSave();
    // Saved as another file, the diary they are copies of still lacks the merge.
    SetMergedCopiesAside(path);
    return true;
}

void CDiaryDlg::OnSave() {
    m_bJoinedToShow = false;
    SaveDiary();
    if (m_bJoinedToShow)
        ListJoinedDays();
    m_bJoinedToShow = false;
}

void CDiaryDlg::OnSaveAs() {
    SaveDiaryAs();
}
