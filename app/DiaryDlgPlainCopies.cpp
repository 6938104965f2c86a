// Once a diary has a password, the copies of it that were written before,
// in plain, are offered for deletion: its recovery copies already offered
// and set aside, the temporary files of its saves that a kill cut short and
// its kept versions from before the password. A crash copy still waiting to
// be offered holds words typed nowhere else: it is never counted nor
// deleted, but written under the password at once, and offered at a later
// start as before. The same walk finds the copies still under an earlier
// key of the diary, for the question that protects them with the new one.
#include "app/DiaryDlg.h"

#include <optional>

#include "data/protect/ProtectedLayout.h"
#include "data/protect/ProtectedStream.h"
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

// A recovery copy of the diary at the path, plain or under an earlier key of
// it (earlierKey gives the held key that opens a stream's first bytes), its
// header as it was and its stream (the base and the diary's bytes) under
// key, bound to the header as the window binds its own; false for any other
// file, one already under key or under a key not held, and for a copy
// without a hash, which no start opens.
bool ProtectCopyBytes(const std::string& bytes, const std::string& diaryPath,
                      const protect::DiaryKey& key,
                      const std::function<const protect::DiaryKey*(std::string_view)>& earlierKey,
                      std::string& out) {
    StringSource source(bytes);
    RecoveryHeader header;
    std::string problem;
    if (ReadRecoveryHeader(source, header, problem) != RecoveryRead::kCopy || !header.hashed ||
        !SamePath(header.path, diaryPath))
        return false;
    const size_t streamAt = RecoveryHeaderSize(header);
    const std::string_view stream = std::string_view(bytes).substr(streamAt);
    const std::string bound = RecoveryAdditionalData(header);
    out = bytes.substr(0, streamAt);
    StringSink sink(out);
    if (!protect::IsProtected(stream)) {
        protect::ProtectedSink protectedSink(sink, key, bound);
        return protectedSink.Write(stream) && protectedSink.Finish();
    }
    const protect::DiaryKey* const earlier = earlierKey(stream);
    if (!earlier || earlier == &key)
        return false;
    StringSource protectedStream(stream);
    return protect::Reprotect(protectedStream, *earlier, sink, key, bound);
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
    for (const DiaryVersion& version : VersionsOf(g_strFileName))
        take(version.path.Str(), EarlierKind::kVersion);
    for (const std::string& copy : SetAsideRecoveryCopies(AfxRecoveryFolder()))
        take(copy, EarlierKind::kRecoveryCopy);
    for (const std::string& temporary : SaveTemporaryFiles(diaryPath))
        take(temporary, EarlierKind::kLeftover);
    return files;
}

CDiaryDlg::EarlierCopies CDiaryDlg::EarlierPlainCopies() const {
    EarlierCopies copies;
    for (const EarlierFile& file : EarlierFilesOfDiary(
             [](const std::string& start) { return !protect::IsProtected(start); })) {
        switch (file.kind) {
        case EarlierKind::kVersion:
            copies.versions.push_back(file.path);
            break;
        case EarlierKind::kRecoveryCopy:
            copies.setAside.push_back(file.path);
            break;
        case EarlierKind::kLeftover:
            copies.leftovers.push_back(file.path);
            break;
        }
    }
    return copies;
}

void CDiaryDlg::ProtectWaitingCopies() const {
    const std::string diaryPath = g_strFileName.Str();
    if (!m_pKey || diaryPath.empty())
        return;
    const auto earlierKey = [this](std::string_view start) { return HeldKeyOpening(start); };
    for (const std::string& copy : WaitingRecoveryCopies(AfxRecoveryFolder())) {
        // One that cannot be rewritten now stays as it is, to be offered.
        RewriteWaitingCopy(copy, [&](const std::string& bytes, std::string& out) {
            return ProtectCopyBytes(bytes, diaryPath, *m_pKey, earlierKey, out);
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
    OfferToProtectEarlierCopies();
    if (!m_bAskPlainCopiesAtSave || !m_pKey)
        return;
    m_bAskPlainCopiesAtSave = false;
    OfferToDeletePlainCopies();
}
