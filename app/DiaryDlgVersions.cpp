// The main window's kept versions: the "Diary Versions" dialog, restoring a
// day or a whole version from it, and the offer of a version when the diary
// file is damaged.
#include "app/DiaryDlg.h"

#include <functional>
#include <string>

#include "data/diary/Dates.h"
#include "data/diary/DiaryCheck.h"
#include "data/protect/ProtectedLayout.h"
#include "data/protect/ProtectedStream.h"
#include "dialogs/OpenDiaryDlg.h"
#include "dialogs/VersionsDlg.h"
#include "files/DiaryVersions.h"
#include "files/EarlierFiles.h"
#include "platform/SystemCodePage.h"

namespace {

// The plain diary bytes of the file, through the key when there is one;
// false when a protected file's stream is not whole and authentic.
bool ReadPlainBytes(ByteSource& source, const protect::DiaryKey* key, std::string& plain) {
    char buffer[1 << 16];
    if (!key) {
        for (size_t read; (read = source.Read(buffer, sizeof buffer)) != 0;)
            plain.append(buffer, read);
        return true;
    }
    protect::ProtectedSource decrypted(source, *key);
    for (size_t read; (read = decrypted.Read(buffer, sizeof buffer)) != 0;)
        plain.append(buffer, read);
    return decrypted.Finish();
}

// The day's text in a diary's records, as the reader stores them: a later
// record of the same key replaces an earlier one.
CString DayText(const std::vector<DiaryRecord>& records, short day, short month, short year) {
    CString text;
    for (const DiaryRecord& record : records)
        if (record.day == day && record.month == month && record.year == year)
            text = record.text;
    return text;
}

// Whether the file at the path begins as a protected diary does.
bool IsProtectedFile(const CString& path) {
    FileSource file(path);
    return file.IsOpen() && protect::IsProtected(protect::ReadFileStart(file));
}

// "12,345 bytes"
std::string SizeText(unsigned long long size) {
    std::string digits = std::to_string(size);
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits + " bytes";
}

// The dialog's reads, answered by the window.
class VersionDays : public CVersionsTarget {
public:
    explicit VersionDays(std::function<DayRead(size_t, CString&)> read) : m_read(std::move(read)) {}
    DayRead ReadVersionDay(size_t index, CString& text) override { return m_read(index, text); }

private:
    std::function<DayRead(size_t, CString&)> m_read;
};

} // namespace

CDiaryDlg::LoadResult CDiaryDlg::ReadVersion(const DiaryVersion& version, std::string& plain,
                                             const protect::DiaryKey** key) {
    const CString& path = version.path;
    std::string start;
    {
        FileSource file(path);
        if (!file.IsOpen())
            return LoadResult::CannotOpen;
        start = protect::ReadFileStart(file);
    }
    // A key the window holds for this diary opens it without a question.
    const protect::DiaryKey* use = HeldKeyOpening(start);
    if (protect::IsProtected(start) && !use) {
        // A key it does not hold: its password, read as Load reads a file.
        const std::string saved = VersionTimeText(version.name.time);
        CString prompt, recoveryPrompt;
        prompt.Format("Password for the version saved %s:", saved.c_str());
        recoveryPrompt.Format("Recovery key for the version saved %s:", saved.c_str());
        std::unique_ptr<protect::DiaryKey> asked;
        const LoadResult result = ReadAskingPassword(
            prompt, recoveryPrompt, FileOpener(path),
            [&](ByteSource& source, const protect::DiaryKey* withKey) {
                plain.clear();
                return ReadPlainBytes(source, withKey, plain);
            },
            asked);
        // Held from now on, for the other versions saved under it, even
        // when this one was cut short; null for a version that lost its
        // password meanwhile.
        const bool opened = asked != nullptr;
        HoldEarlierKey(std::move(asked));
        if (key)
            *key = opened ? HeldKeyOpening(start) : nullptr;
        return result;
    }
    FileSource file(path);
    if (!file.IsOpen())
        return LoadResult::CannotOpen;
    plain.clear();
    if (!ReadPlainBytes(file, use, plain))
        return LoadResult::Damaged;
    if (key)
        *key = use;
    return LoadResult::Loaded;
}

bool CDiaryDlg::OpenVersion(const DiaryVersion& version, VersionKey takeKey) {
    const protect::DiaryKey* key = nullptr;
    std::string plain;
    const LoadResult result = ReadVersion(version, plain, &key);
    if (result == LoadResult::Cancelled)
        return false;
    if (result != LoadResult::Loaded) {
        if (result == LoadResult::CannotOpen)
            AfxMessageBox("Error Reading From Disk", MB_ICONERROR);
        else
            TellLoadFailure(result);
        return false;
    }
    return TakeVersion(plain, key, takeKey);
}

bool CDiaryDlg::TakeVersion(const std::string& plain, const protect::DiaryKey* key,
                            VersionKey takeKey) {
    // The list is replaced only when the whole version was read.
    StringSource source(plain);
    if (!ReadDiaryBytes(source, nullptr)) {
        TellLoadFailure(LoadResult::Damaged);
        return false;
    }
    if (key != m_pKey.get() && (takeKey == VersionKey::Take || !m_pKey)) {
        std::unique_ptr<protect::DiaryKey> taken;
        if (key && key == m_pFileKey.get())
            taken = std::move(m_pFileKey);
        else if (key)
            taken = TakeEarlierKey(key);
        // The diary's key before stays held, for what was saved under it.
        HoldEarlierKey(std::move(m_pKey));
        m_pKey = std::move(taken);
    }
    // Unsaved: the next Save makes it current and keeps what it replaces.
    m_bModified = TRUE;
    ShowSelectedEntry();
    ArmAlarm();
    return true;
}

void CDiaryDlg::TellVersionProblem(const std::string& problem) {
    // Told once, not at every Save; a version kept since ends the silence.
    if (problem.empty()) {
        m_bVersionProblemTold = false;
        return;
    }
    if (m_bVersionProblemTold)
        return;
    m_bVersionProblemTold = true;
    CString message;
    message.Format("The Earlier Diary Could Not Be Kept As A Version: %s. The Diary Was Saved.",
                   problem.c_str());
    AfxMessageBoxUtf8(message, MB_ICONWARNING);
}

void CDiaryDlg::RestoreDay(const CString& text) {
    SetDlgItemTextUtf8(IDC_ENTRY_EDIT, text);
    CommitEntry(m_nCurDay, m_nCurMonth, m_nCurYear);
    WriteRecoveryCopy();
}

void CDiaryDlg::OnVersions() {
    // The day as it stands now, typing included, is what a version is
    // compared with and what Open This Version asks about.
    CommitEntry(m_nCurDay, m_nCurMonth, m_nCurYear);
    const short day = m_nCurDay, month = m_nCurMonth, year = m_nCurYear;
    const std::vector<DiaryVersion> versions = VersionsOf(g_strFileName);
    std::vector<std::string> lines;
    for (const DiaryVersion& version : versions)
        lines.push_back(VersionTimeText(version.name.time) + "\t" + SizeText(version.size));

    using DayRead = CVersionsTarget::DayRead;
    // Only the selected version's body is read, when it is selected.
    const auto readDay = [&](size_t index, CString& text) {
        std::string plain;
        switch (ReadVersion(versions[index], plain, nullptr)) {
        case LoadResult::Loaded:
            break;
        case LoadResult::Cancelled:
            return DayRead::NotOpened;
        default:
            return DayRead::Damaged;
        }
        const DiaryCheck check = CheckDiaryFile(plain, SystemCodePage());
        if (!check.sound)
            return DayRead::Damaged;
        text = DayText(check.records, day, month, year);
        return text.IsEmpty() ? DayRead::NoEntry : DayRead::Entry;
    };
    VersionDays days(readDay);
    CVersionsDlg dialog(lines, days, this);
    const INT_PTR choice = dialog.DoModal();
    if (choice != IDC_VERSIONS_RESTORE && choice != IDC_VERSIONS_OPEN)
        return;
    const DiaryVersion& chosen = versions[dialog.Chosen()];
    if (choice == IDC_VERSIONS_RESTORE) {
        CString text;
        const DayRead read = readDay(dialog.Chosen(), text);
        if (read == DayRead::Damaged)
            AfxMessageBox("Error Reading From Disk", MB_ICONERROR);
        if (read == DayRead::NoEntry && !GetEntry(day, month, year).IsEmpty()) {
            // Restoring a day the version had no entry for deletes the one
            // there is now: asked, not done.
            CString question;
            question.Format("Delete The Entry Of %s, As In The Version Saved %s ?",
                            LongDate(day, month, year).c_str(),
                            VersionTimeText(versions[dialog.Chosen()].name.time).c_str());
            if (AfxMessageBoxUtf8(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
                return;
        }
        if (read == DayRead::Entry || read == DayRead::NoEntry)
            RestoreDay(text);
        return;
    }
    // Held open, so that the prune after a Save at the question cannot
    // delete the version chosen.
    const FileSource held(chosen.path);
    if (!PromptSaveChanges())
        return;
    if (OpenVersion(chosen, VersionKey::KeepDiarys))
        WriteRecoveryCopy();
}

bool CDiaryDlg::OfferVersionInstead(const CString& diaryPath,
                                    std::unique_ptr<protect::DiaryKey> diaryKey) {
    // Another diary's versions are read with its own keys alone: those the
    // window holds for the diary it shows wait aside, and come back when no
    // version is taken (the keys asked meanwhile then go, wiped); taken, they
    // go with that diary.
    const bool sameDiary =
        !g_strFileName.IsEmpty() && SamePath(diaryPath.Str(), g_strFileName.Str());
    std::vector<std::unique_ptr<protect::DiaryKey>> shownEarlier;
    std::unique_ptr<protect::DiaryKey> shownKey, shownFileKey;
    if (!sameDiary) {
        shownEarlier.swap(m_earlierKeys);
        shownKey = std::move(m_pKey);
        shownFileKey = std::move(m_pFileKey);
    }
    // Held with the others, so that the versions under it ask nothing.
    const protect::DiaryKey* diarys = nullptr;
    if (diaryKey) {
        const std::string header = diaryKey->Header();
        HoldEarlierKey(std::move(diaryKey));
        diarys = HeldKeyOpening(header);
    }
    const bool taken = OfferVersionOf(diaryPath, diarys, sameDiary);
    if (!sameDiary && !taken) {
        m_earlierKeys.swap(shownEarlier);
        m_pKey = std::move(shownKey);
        m_pFileKey = std::move(shownFileKey);
    }
    return taken;
}

bool CDiaryDlg::OfferVersionOf(const CString& diaryPath, const protect::DiaryKey* diarys,
                               bool sameDiary) {
    for (const DiaryVersion& version : VersionsOf(diaryPath)) {
        // Only a version read whole, through its key, is offered: a sound
        // header says nothing of a body cut short.
        std::string plain;
        const protect::DiaryKey* key = nullptr;
        switch (ReadVersion(version, plain, &key)) {
        case LoadResult::Loaded:
            break;
        case LoadResult::Cancelled:
            return false;
        case LoadResult::NoMemory:
            // An older version's key would want the same memory.
            TellLoadFailure(LoadResult::NoMemory);
            return false;
        case LoadResult::Damaged:
        case LoadResult::CannotOpen:
        case LoadResult::NewerVersion:
            continue;
        }
        if (!CheckDiaryFile(plain, SystemCodePage()).sound)
            continue;
        CString question;
        question.Format("Open The Version Saved %s Instead ?",
                        VersionTimeText(version.name.time).c_str());
        if (AfxMessageBoxUtf8(question, MB_ICONQUESTION | MB_YESNO) != IDYES)
            return false;
        // The key whose password opened the damaged diary stays its key: a
        // version from before that password, or from before the diary had
        // one, is saved under it all the same. The diary this window holds
        // keeps its key too: the next Save protects it again. Another diary
        // takes the version's protection, a plain one only when the user
        // agrees to lose the protection the damaged file had.
        const bool holdsDiary = m_pKey && sameDiary;
        if (!holdsDiary && !diarys && !key && IsProtectedFile(diaryPath) &&
            !AgreesToOpenWithoutPassword())
            return false;
        if (!TakeVersion(plain, diarys ? diarys : key,
                         holdsDiary ? VersionKey::KeepDiarys : VersionKey::Take))
            return false;
        // Named as the damaged diary, which stays as it is until a Save
        // keeps it as a version in turn.
        g_strFileName = diaryPath;
        m_fileStamp = StampOfFile(diaryPath);
        UpdateLastFileSetting();
        WriteRecoveryCopy();
        return true;
    }
    return false;
}
