// Once a diary has a password, the copies of it that were written before,
// in plain, are offered for deletion: its recovery copies no window holds
// (set aside ones too), the temporary files of its saves that a kill cut
// short and its kept versions from before the password.
#include "app/DiaryDlg.h"

#include <optional>

#include "data/protect/ProtectedLayout.h"
#include "files/DiaryVersions.h"
#include "files/EarlierFiles.h"
#include "platform/Seams.h"

namespace {

// The first bytes of the diary in the file: past the header of a recovery
// copy of the diary at diaryPath; nothing when the file cannot be read, or
// is no copy of that diary (a copy whose header is damaged names no diary).
std::optional<std::string> DiaryStartOf(const std::string& path, const std::string& diaryPath,
                                        bool recoveryCopy) {
    FileSource file(path.c_str());
    if (!file.IsOpen())
        return std::nullopt;
    if (recoveryCopy) {
        RecoveryHeader header;
        std::string problem;
        if (ReadRecoveryHeader(file, header, problem) != RecoveryRead::kCopy ||
            !SamePath(header.path, diaryPath))
            return std::nullopt;
    }
    return protect::ReadFileStart(file);
}

} // namespace

std::vector<CDiaryDlg::EarlierFile> CDiaryDlg::EarlierFilesOfDiary(
    const std::function<bool(const std::string& diaryStart)>& wanted) const {
    std::vector<EarlierFile> files;
    const std::string diaryPath = g_strFileName.Str();
    // An unnamed diary's copies name no diary: any unnamed one may be theirs.
    if (diaryPath.empty())
        return files;
    const auto take = [&](const std::string& path, EarlierKind kind) {
        const std::optional<std::string> start =
            DiaryStartOf(path, diaryPath, kind == EarlierKind::kRecoveryCopy);
        // A file that cannot be read says nothing either way: it stays.
        if (start && wanted(*start))
            files.push_back({path, kind});
    };
    for (const std::string& copy : UnheldRecoveryCopies(AfxRecoveryFolder()))
        take(copy, EarlierKind::kRecoveryCopy);
    for (const std::string& temporary : SaveTemporaryFiles(diaryPath))
        take(temporary, EarlierKind::kLeftover);
    for (const DiaryVersion& version : VersionsOf(g_strFileName))
        take(version.path.Str(), EarlierKind::kVersion);
    return files;
}

std::vector<std::string> CDiaryDlg::EarlierPlainCopies() const {
    std::vector<std::string> paths;
    for (const EarlierFile& file :
         EarlierFilesOfDiary([](const std::string& start) { return !protect::IsProtected(start); }))
        paths.push_back(file.path);
    return paths;
}

void CDiaryDlg::OfferToDeletePlainCopies(const std::vector<std::string>& moreFiles) {
    std::vector<std::string> files = EarlierPlainCopies();
    files.insert(files.end(), moreFiles.begin(), moreFiles.end());
    if (files.empty())
        return;
    CString question;
    question.Format("Delete The %d Earlier Unprotected Copies Of This Diary ?",
                    static_cast<int>(files.size()));
    if (AfxMessageBox(question, MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    // One held open elsewhere stays; the next offer counts it again.
    for (const std::string& file : files)
        DeleteFileAt(file);
}

void CDiaryDlg::AfterSave() {
    OfferToProtectEarlierCopies();
    if (!m_bAskPlainCopiesAtSave || !m_pKey)
        return;
    m_bAskPlainCopiesAtSave = false;
    OfferToDeletePlainCopies({});
}
