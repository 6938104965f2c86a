// The copies that sync services leave beside a diary both machines changed:
// offered after a load, merged in without a base, then moved out of the way
// so that none is offered twice.
#include "app/DiaryDlg.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/PathParts.h"
#include "data/copies/ConflictCopies.h"
#include "files/DiaryVersions.h"
#include "platform/FileSystem.h"
#include "platform/SystemCaseFold.h"
#include "platform/WideText.h"

namespace {

struct FoundCopy {
    std::string path;
    unsigned long long lastWrite;
};

std::string ThisComputersName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!::GetComputerNameW(name, &size))
        return std::string();
    return Utf8FromWide(name);
}

// The copies of the diary at path in its folder, oldest first.
std::vector<FoundCopy> FindConflictCopies(const std::string& path) {
    std::vector<FoundCopy> copies;
    const PathParts diary = SplitPath(path);
    if (diary.folder.empty())
        return copies;
    const std::string diaryName = diary.Name();
    const std::string computer = ThisComputersName();
    for (const FoundFile& file : FilesMatching(WideFromUtf8(diary.folder), L"*")) {
        const std::string name = Utf8FromWide(file.name);
        if (IsConflictCopyName(diaryName, name, computer, SystemCaseFold))
            copies.push_back({diary.folder + name, file.lastWrite});
    }
    std::sort(copies.begin(), copies.end(),
              [](const FoundCopy& a, const FoundCopy& b) { return a.lastWrite < b.lastWrite; });
    return copies;
}

// Moves the merged copy out of the way, so that it is never offered again
// and nothing is lost: into the diary's versions folder where one exists
// (under its own name, which pruning never touches), else beside itself as
// "<name>.merged"; "-2" and on when that name is taken.
bool SetMergedCopyAside(const std::string& path, const CString& versionsFolder) {
    const std::wstring from = WideFromUtf8(path);
    const DWORD attributes = ::GetFileAttributesW(WideFromUtf8(versionsFolder.Str()).c_str());
    const bool intoFolder =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    const std::string name = SplitPath(path).Name();
    const std::string base =
        intoFolder ? std::string(versionsFolder.Str()) + "\\" + name : path + ".merged";
    for (int n = 1; n < 100; ++n) {
        std::string to = base;
        if (n > 1)
            to += (intoFolder ? ".merged-" : "-") + std::to_string(n);
        if (::MoveFileExW(from.c_str(), WideFromUtf8(to).c_str(), MOVEFILE_WRITE_THROUGH))
            return true;
        if (::GetLastError() != ERROR_ALREADY_EXISTS && ::GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    return false;
}

} // namespace

void CDiaryDlg::OfferConflictCopies() {
    for (const FoundCopy& copy : FindConflictCopies(g_strFileName.Str())) {
        CString question;
        question.Format("A Conflicted Copy Of This Diary Was Found: %s. Merge It In ?",
                        copy.path.c_str());
        if (AfxMessageBoxUtf8(question, MB_ICONQUESTION | MB_YESNO) != IDYES)
            continue;
        DiaryRecords theirs;
        FileStamp stamp;
        const LoadResult read = ReadOtherCopy(copy.path.c_str(), theirs, stamp);
        switch (read) {
        case LoadResult::Loaded:
            break;
        case LoadResult::Cancelled:
            continue;
        case LoadResult::NewerVersion:
        case LoadResult::NoMemory:
            TellLoadFailure(read);
            continue;
        case LoadResult::CannotOpen:
            AfxMessageBox("Error Reading From Disk", MB_ICONERROR);
            continue;
        case LoadResult::Damaged: {
            CString message;
            message.Format("File %s Is Damaged And Cannot Be Merged.", copy.path.c_str());
            AfxMessageBoxUtf8(message, MB_ICONERROR);
            continue;
        }
        }
        CommitEntry(m_nCurDay, m_nCurMonth, m_nCurYear);
        // The copy shares no known state with the diary: no base.
        const MergeSummary summary = MergeIntoDiary(*this, std::move(theirs), nullptr);
        m_bModified = TRUE;
        ShowMerge();
        if (!SetMergedCopyAside(copy.path, VersionsFolderOf(g_strFileName))) {
            CString message;
            message.Format("File %s Was Merged But Could Not Be Renamed: It Will Be Offered Again.",
                           copy.path.c_str());
            AfxMessageBoxUtf8(message, MB_ICONWARNING);
        }
        ReportMerge(summary);
        if (summary.AnyJoined())
            ListJoinedDays();
    }
}
