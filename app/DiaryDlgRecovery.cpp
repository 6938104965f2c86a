// The main window's recovery copy: a copy of everything unsaved, kept in
// the user's local application data while the window runs, so that a
// crash, a kill or a power cut loses at most the last pause in typing. The
// diary file itself is still written only by Save.
#include "app/DiaryDlg.h"

#include <algorithm>

#include "data/copies/RecoveryCopy.h"
#include "data/diary/Dates.h"
#include "data/protect/ProtectedLayout.h"
#include "dialogs/AlarmDlg.h"
#include "dialogs/OpenDiaryDlg.h"
#include "dialogs/TodoDlg.h"
#include "platform/LeftoverFiles.h"
#include "platform/Seams.h"
#include "platform/SystemCodePage.h"
#include "platform/WideText.h"

namespace {

uint64_t UtcNow() {
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    return (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

// "Sunday 13 December 2026 14:05" in the local time of the machine.
std::string LocalTimeText(uint64_t utc) {
    FILETIME file;
    file.dwLowDateTime = static_cast<DWORD>(utc);
    file.dwHighDateTime = static_cast<DWORD>(utc >> 32);
    SYSTEMTIME universal;
    SYSTEMTIME local;
    if (!::FileTimeToSystemTime(&file, &universal) ||
        !::SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
        return FormatUtcFileTime(utc);
    char clock[8];
    std::snprintf(clock, sizeof clock, " %02u:%02u", local.wHour, local.wMinute);
    return LongDate(static_cast<short>(local.wDay), static_cast<short>(local.wMonth),
                    static_cast<short>(local.wYear)) +
           clock;
}

// The diary a copy belongs to, as the questions name it.
CString DiaryName(const RecoveryHeader& header) {
    return header.path.empty() ? CString("Unnamed Diary File") : CString(header.path.c_str());
}

} // namespace

CString CDiaryDlg::RecoveryCopyPath() const {
    return m_pRecovery ? m_pRecovery->CopyPath() : CString();
}

void CDiaryDlg::NoteChange() {
    if (!m_pRecovery)
        return;
    const unsigned long long now = AfxGetTickCount64();
    m_recoverySchedule.Changed(now);
    // Keys that come fast enough hold the timer's message back for as long
    // as they come: a copy that is due is written at the key itself.
    if (now >= m_recoverySchedule.DueAt()) {
        OnRecoveryTimer();
        return;
    }
    ArmRecoveryTimer();
}

void CDiaryDlg::ArmRecoveryTimer() {
    KillTimer(IDT_RECOVERY);
    if (!m_recoverySchedule.Waiting())
        return;
    const unsigned long long now = AfxGetTickCount64();
    const unsigned long long due = m_recoverySchedule.DueAt();
    const unsigned long long wait = due > now ? due - now : 0;
    SetTimer(IDT_RECOVERY,
             static_cast<UINT>(std::min<unsigned long long>(wait, USER_TIMER_MAXIMUM)), nullptr);
}

void CDiaryDlg::OnRecoveryTimer() {
    if (WriteRecoveryCopy() || !m_recoverySchedule.TakeWarning(AfxGetTickCount64()))
        return;
    CString warning;
    warning.Format("Unsaved Changes Cannot Be Kept Safe From A Crash: %s Cannot Be Written. Save "
                   "To Keep Them.",
                   AfxRecoveryFolder().c_str());
    AfxMessageBoxUtf8(warning, MB_ICONWARNING);
}

void CDiaryDlg::WriteRecoveryCopyIfDue() {
    if (m_recoverySchedule.Waiting() && m_recoverySchedule.MayTry(AfxGetTickCount64()))
        WriteRecoveryCopy();
}

std::vector<UnstoredText> CDiaryDlg::UnstoredTexts() const {
    std::vector<UnstoredText> texts;
    // Locked, the window shows nothing: what it showed was kept.
    if (m_bLocked) {
        if (m_nCurYear != 0 && m_lockedEdit.text != GetEntry(m_nCurDay, m_nCurMonth, m_nCurYear))
            texts.push_back({m_nCurDay, m_nCurMonth, m_nCurYear, m_lockedEdit.text});
        if (m_keptTodo && *m_keptTodo != GetTodo())
            texts.push_back({kTodoKey, kTodoKey, kPseudoYear, *m_keptTodo});
        if (m_keptAlarm && *m_keptAlarm != GetAlarmRecord())
            texts.push_back({kAlarmKey, kAlarmKey, kPseudoYear, *m_keptAlarm});
        return texts;
    }
    if (m_pEdit && m_nCurYear != 0) {
        CString shown;
        GetDlgItemTextUtf8(IDC_ENTRY_EDIT, shown);
        if (shown != GetEntry(m_nCurDay, m_nCurMonth, m_nCurYear))
            texts.push_back({m_nCurDay, m_nCurMonth, m_nCurYear, shown});
    }
    if (m_pOpenTodo && m_pOpenTodo->m_hWnd) {
        const CString todo = m_pOpenTodo->Text();
        if (todo != GetTodo())
            texts.push_back({kTodoKey, kTodoKey, kPseudoYear, todo});
    }
    // An alarm dialog the user left as it was holds nothing unsaved.
    if (m_pOpenAlarm && m_pOpenAlarm->m_hWnd && m_pOpenAlarm->Touched()) {
        const CString record = m_pOpenAlarm->RecordText();
        if (record != GetAlarmRecord())
            texts.push_back({kAlarmKey, kAlarmKey, kPseudoYear, record});
    }
    return texts;
}

bool CDiaryDlg::WriteRecoveryCopy() {
    if (!m_pRecovery)
        return false;
    KillTimer(IDT_RECOVERY);
    const std::vector<UnstoredText> texts = UnstoredTexts();
    if (!m_bModified && texts.empty()) {
        m_pRecovery->Remove();
        m_recoverySchedule.Clear();
        return true;
    }
    RecoveryHeader header;
    header.path = g_strFileName.Str();
    header.stampKnown = m_fileStamp.known;
    header.stampSize = m_fileStamp.size;
    header.stampLastWrite = m_fileStamp.lastWrite;
    header.copyTime = UtcNow();
    // A protected diary's copy is protected the same way, under its key.
    const unsigned long long start = AfxGetTickCount64();
    const bool written = WriteFileSafely(m_pRecovery->CopyPath(), [&](ByteSink& sink) {
        return WriteCopyBytes(sink, header, texts);
    });
    // The time it took sets how often typing that goes on is copied.
    const unsigned long long end = AfxGetTickCount64();
    if (written) {
        m_recoverySchedule.Written(start, end);
        return true;
    }
    // The changes still wait, those of the end of the session too, which no
    // change had noted: tried again when the schedule allows, never at
    // every key.
    m_recoverySchedule.Changed(end);
    m_recoverySchedule.Failed(start, end);
    ArmRecoveryTimer();
    return false;
}

void CDiaryDlg::RemoveRecoveryCopy() {
    // Nothing is unsaved: the file on disk is under the diary's own key,
    // and the one it was under before is held for what was saved with it.
    HoldEarlierKey(std::move(m_pFileKey));
    if (!m_pRecovery)
        return;
    KillTimer(IDT_RECOVERY);
    m_recoverySchedule.Clear();
    m_pRecovery->Remove();
}

void CDiaryDlg::StoreOpenDialogText() {
    // Locked, the hidden dialogs hand out no text: the copy keeps theirs.
    if (m_bLocked)
        return;
    if (m_pOpenTodo && m_pOpenTodo->m_hWnd)
        m_pOpenTodo->StoreText();
    // An untouched alarm dialog must not turn into a question on the way out.
    if (m_pOpenAlarm && m_pOpenAlarm->m_hWnd && m_pOpenAlarm->Touched())
        m_pOpenAlarm->StoreRecord();
}

CDiaryDlg::LoadResult CDiaryDlg::OpenRecoveryCopy(const RecoveryHeader& header,
                                                  const std::string& diaryStart) {
    std::unique_ptr<protect::DiaryKey> key;
    // The copy belongs to its diary: the question names that.
    bool byRecoveryKey = false;
    DiaryBase base;
    const LoadResult read = ReadAskingPassword(
        CopyPasswordPrompt(header, diaryStart),
        COpenDiaryDlg::RecoveryPrompt(header.path.empty() ? CString("Unnamed Diary File")
                                                          : CString(header.path.c_str())),
        [this](const std::function<void(ByteSource&)>& use) {
            // Past the header again, to the diary's first byte.
            FileSource file(m_pRecovery->CopyPath());
            RecoveryHeader again;
            std::string problem;
            if (!file.IsOpen() || ReadRecoveryHeader(file, again, problem) != RecoveryRead::kCopy)
                return false;
            use(file);
            return true;
        },
        [this, &header, &base](ByteSource& source, const protect::DiaryKey* withKey) {
            return ReadCopyBytes(source, header, withKey, base);
        },
        key, &byRecoveryKey);
    // A copy that a later program wrote, or that wants more memory than
    // there is now, is not damaged: it waits for a later start.
    if (read == LoadResult::NewerVersion || read == LoadResult::NoMemory) {
        TellLoadFailure(read);
        return LoadResult::Cancelled;
    }
    if (read != LoadResult::Loaded)
        return read;
    m_pKey = std::move(key);
    // The diary it was made from, with the stamp that the changed-since-
    // opened question compares against; that file is untouched until Save.
    g_strFileName = header.path.c_str();
    m_fileStamp.known = header.stampKnown;
    m_fileStamp.size = header.stampSize;
    m_fileStamp.lastWrite = header.stampLastWrite;
    // The base of that file as the crashed window held it, so that a merge
    // at Save tells who changed what; a copy of an older build kept none.
    m_base = std::move(base);
    m_basePath = g_strFileName;
    m_baseStamp = header.withBase ? m_fileStamp : FileStamp();
    m_bModified = TRUE;
    // The crash that left the copy may have cut a save of the diary short.
    if (!g_strFileName.IsEmpty())
        RemoveLeftoverTemporaryFiles(g_strFileName);
    // Whoever forgot the password sets a new one now; Cancel keeps the old.
    if (byRecoveryKey)
        ChangePassword(true);
    return LoadResult::Loaded;
}

void CDiaryDlg::SetDamagedCopyAside() {
    // Wherever it now lies: never deleted.
    const std::string aside = m_pRecovery->Discard();
    CString message;
    message.Format("The Recovery File %s Is Damaged And Was Set Aside", aside.c_str());
    AfxMessageBoxUtf8(message, MB_ICONWARNING);
}

bool CDiaryDlg::OfferRecoveredDiary() {
    if (!m_pRecovery)
        return false;
    for (const std::string& orphan : m_pRecovery->FindOrphans()) {
        // Claimed first, so that no window starting now offers it too.
        if (!m_pRecovery->Claim(orphan))
            continue;
        RecoveryHeader header;
        RecoveryRead read = RecoveryRead::kDamaged;
        std::string diaryStart;
        {
            FileSource file(m_pRecovery->CopyPath());
            std::string problem;
            if (file.IsOpen())
                read = ReadRecoveryHeader(file, header, problem);
            if (read == RecoveryRead::kCopy)
                diaryStart = protect::ReadFileStart(file);
        }
        // A copy without a hash could be pointing anywhere.
        if (read != RecoveryRead::kCopy || !header.hashed) {
            SetDamagedCopyAside();
            continue;
        }
        CString question;
        question.Format("Recover Unsaved Changes To %s From %s ?", DiaryName(header).GetString(),
                        LocalTimeText(header.copyTime).c_str());
        if (AfxMessageBoxUtf8(question, MB_ICONWARNING | MB_YESNO) != IDYES) {
            // Kept a while, so that a slip of the finger can be undone by hand.
            m_pRecovery->Discard();
            continue;
        }
        if (!MayOpenPlainCopy(header, diaryStart)) {
            m_pRecovery->Discard();
            continue;
        }
        const LoadResult opened = OpenRecoveryCopy(header, diaryStart);
        if (opened == LoadResult::Cancelled) {
            // Left for a later start, under a name no window holds.
            m_pRecovery->Release();
            return false;
        }
        if (opened != LoadResult::Loaded) {
            SetDamagedCopyAside();
            continue;
        }
        // Further copies wait for a later start.
        return true;
    }
    return false;
}
