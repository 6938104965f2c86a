// Once a diary has a password, the copies of it that were written before,
// in plain, are offered for deletion: its recovery copies already offered
// and set aside, the temporary files of its saves that a kill cut short and
// its kept versions from before the password. A crash copy still waiting to
// be offered holds words typed nowhere else: it is never counted nor
// deleted, but written under the password at once, and offered at a later
// start as before.
#include "app/DiaryDlg.h"

#include "data/protect/ProtectedLayout.h"
#include "data/protect/ProtectedStream.h"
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

// A plain recovery copy of the diary at the path, its header as it was and
// its stream (the base and the diary's bytes) under the key, bound to the
// header as the window binds its own; false for any other file, and for a
// copy without a hash, which no start opens.
bool ProtectCopyBytes(const std::string& bytes, const std::string& diaryPath,
                      const protect::DiaryKey& key, std::string& out) {
    StringSource source(bytes);
    RecoveryHeader header;
    std::string problem;
    if (ReadRecoveryHeader(source, header, problem) != RecoveryRead::kCopy || !header.hashed ||
        !SamePath(header.path, diaryPath))
        return false;
    const size_t streamAt = RecoveryHeaderSize(header);
    const std::string_view stream = std::string_view(bytes).substr(streamAt);
    if (protect::IsProtected(stream))
        return false;
    out = bytes.substr(0, streamAt);
    StringSink sink(out);
    protect::ProtectedSink protectedSink(sink, key, RecoveryAdditionalData(header));
    return protectedSink.Write(stream) && protectedSink.Finish();
}

} // namespace

CDiaryDlg::EarlierCopies CDiaryDlg::EarlierPlainCopies() const {
    EarlierCopies files;
    const std::string diaryPath = g_strFileName.Str();
    // An unnamed diary's copies name no diary: any unnamed one may be theirs.
    if (diaryPath.empty())
        return files;
    for (const CString& version : UnprotectedVersionsOf(g_strFileName))
        files.versions.push_back(version.Str());
    for (const std::string& copy : SetAsideRecoveryCopies(AfxRecoveryFolder())) {
        if (IsPlainCopyOf(copy, diaryPath))
            files.setAside.push_back(copy);
    }
    for (const std::string& temporary : SaveTemporaryFiles(diaryPath)) {
        if (IsPlainFile(temporary))
            files.leftovers.push_back(temporary);
    }
    return files;
}

void CDiaryDlg::ProtectWaitingCopies() const {
    const std::string diaryPath = g_strFileName.Str();
    if (!m_pKey || diaryPath.empty())
        return;
    for (const std::string& copy : WaitingRecoveryCopies(AfxRecoveryFolder())) {
        // One that cannot be rewritten now stays as it is, to be offered.
        RewriteWaitingCopy(copy, [&](const std::string& bytes, std::string& out) {
            return ProtectCopyBytes(bytes, diaryPath, *m_pKey, out);
        });
    }
}

void CDiaryDlg::OfferToDeletePlainCopies() {
    ProtectWaitingCopies();
    const EarlierCopies files = EarlierPlainCopies();
    const size_t count = files.versions.size() + files.setAside.size() + files.leftovers.size();
    if (count == 0)
        return;
    CString question;
    question.Format("Delete The %d Earlier Unprotected Copies Of This Diary (%d Versions, %d "
                    "Set-Aside Copies, %d Leftover Files) ?",
                    static_cast<int>(count), static_cast<int>(files.versions.size()),
                    static_cast<int>(files.setAside.size()),
                    static_cast<int>(files.leftovers.size()));
    if (AfxMessageBox(question, MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    // One held open elsewhere stays; the next offer counts it again.
    for (const std::vector<std::string>* kind :
         {&files.versions, &files.setAside, &files.leftovers})
        for (const std::string& file : *kind)
            DeleteFileAt(file);
}

void CDiaryDlg::AfterSave() {
    if (!m_bAskPlainCopiesAtSave || !m_pKey)
        return;
    m_bAskPlainCopiesAtSave = false;
    OfferToDeletePlainCopies();
}
