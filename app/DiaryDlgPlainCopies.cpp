// Once a diary has a password, the copies of it that were written before,
// in plain, are offered for deletion: its recovery copies no window holds
// (set aside ones too), the temporary files of its saves that a kill cut
// short and its kept versions from before the password.
#include "app/DiaryDlg.h"

#include "data/protect/ProtectedLayout.h"
#include "files/DiaryVersions.h"
#include "files/EarlierFiles.h"
#include "platform/Seams.h"

namespace {

// Whether the file holds a recovery copy of the diary at the path whose
// diary's bytes are plain. A copy whose header is damaged names no diary.
bool IsPlainCopyOf(const std::string& copy, const std::string& diaryPath) {
    FileSource file(copy.c_str());
    RecoveryHeader header;
    std::string problem;
    if (!file.IsOpen() || ReadRecoveryHeader(file, header, problem) != RecoveryRead::kCopy ||
        !SamePath(header.path, diaryPath))
        return false;
    return !protect::IsProtected(protect::ReadFileStart(file));
}

bool IsPlainFile(const std::string& path) {
    FileSource file(path.c_str());
    return file.IsOpen() && !protect::IsProtected(protect::ReadFileStart(file));
}

} // namespace

std::vector<std::string> CDiaryDlg::EarlierPlainCopies() const {
    std::vector<std::string> files;
    const std::string diaryPath = g_strFileName.Str();
    // An unnamed diary's copies name no diary: any unnamed one may be theirs.
    if (diaryPath.empty())
        return files;
    for (const std::string& copy : UnheldRecoveryCopies(AfxRecoveryFolder())) {
        if (IsPlainCopyOf(copy, diaryPath))
            files.push_back(copy);
    }
    for (const std::string& temporary : SaveTemporaryFiles(diaryPath)) {
        if (IsPlainFile(temporary))
            files.push_back(temporary);
    }
    for (const CString& version : UnprotectedVersionsOf(g_strFileName))
        files.push_back(version.Str());
    return files;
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
    if (!m_bAskPlainCopiesAtSave || !m_pKey)
        return;
    m_bAskPlainCopiesAtSave = false;
    OfferToDeletePlainCopies({});
}
