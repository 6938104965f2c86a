// Which key the recovery copy is written under, and what the start-up asks
// of a copy whose protection is not the file's. A copy must never hold in
// plain what the file on disk holds protected.
#include "app/DiaryDlg.h"

#include "data/protect/ProtectedLayout.h"
#include "data/protect/ProtectedStream.h"
#include "platform/SystemCodePage.h"

namespace {

// The first bytes of the file at the path: enough to tell whether it is
// protected, and under which key header; "" when there is no such file.
std::string FileStartOf(const std::string& path) {
    if (path.empty())
        return "";
    FileSource file(path.c_str());
    return file.IsOpen() ? protect::ReadFileStart(file) : std::string();
}

bool FileIsProtected(const std::string& path) {
    return protect::IsProtected(FileStartOf(path));
}

// How the password's key is derived in a protected file's key header (its
// kdf, limits and salt): the same in every header one password made, of
// any layout, with any recovery key, and new with each new password; ""
// when there is none.
std::string PasswordDerivationOf(const std::string& start) {
    if (!protect::IsProtected(start) || start.size() <= protect::kVersionAt)
        return "";
    const bool first =
        static_cast<unsigned char>(start[protect::kVersionAt]) == protect::v1::kVersion;
    const size_t at = first ? protect::v1::kKdfAt : protect::kKdfAt;
    const size_t end = first ? protect::v1::kNonceAt : protect::kNonceAt;
    return start.size() < end ? "" : start.substr(at, end - at);
}

} // namespace

const protect::DiaryKey* CDiaryDlg::CopyKey() const {
    return m_pKey ? m_pKey.get() : m_pFileKey.get();
}

void CDiaryDlg::KeepFileKeyForCopy() {
    // Once kept, it stays the file's until a Save. A plain file needs no key;
    // a protected one whose key this window never had (a copy recovered
    // under a newer password) keeps the one it has, the nearest there is.
    if (m_pFileKey || !m_pKey || !FileIsProtected(g_strFileName.Str()))
        return;
    m_pFileKey = std::move(m_pKey);
}

bool CDiaryDlg::WriteCopyBytes(ByteSink& sink, const RecoveryHeader& header,
                               const std::vector<UnstoredText>& unstored) const {
    const std::string headerBytes = RecoveryHeaderBytes(header);
    if (headerBytes.empty() || !sink.Write(headerBytes))
        return false;
    const SystemCodePage codePage;
    // The base is that of the file whose stamp the header holds, or none.
    const DiaryBase* const base = CurrentBase();
    const protect::DiaryKey* const key = CopyKey();
    if (!key)
        return WriteRecoveryBase(sink, base) && WriteDiary(sink, codePage, unstored);
    protect::ProtectedSink protectedSink(sink, *key, headerBytes);
    return WriteRecoveryBase(protectedSink, base) &&
           WriteDiary(protectedSink, codePage, unstored) && protectedSink.Finish();
}

bool CDiaryDlg::ReadCopyBytes(ByteSource& source, const RecoveryHeader& header,
                              const protect::DiaryKey* key, DiaryBase& base) {
    const auto read = [&](ByteSource& stream) {
        std::string problem;
        if (header.withBase && !ReadRecoveryBase(stream, base, problem))
            return false;
        DiaryStream diary(stream);
        return ReadDiary(diary, SystemCodePage());
    };
    base = DiaryBase();
    if (!key)
        return read(source);
    const std::string bound = RecoveryAdditionalData(header);
    protect::ProtectedSource plain(source, *key, bound);
    return read(plain);
}

CString CDiaryDlg::CopyPasswordPrompt(const RecoveryHeader& header,
                                      const std::string& diaryStart) const {
    CString prompt;
    prompt.Format("Password for the unsaved changes to %s:",
                  header.path.empty() ? "Unnamed Diary File" : header.path.c_str());
    // The same derivation is the same password (a new recovery key, or the
    // layout a Save writes, keeps it); any other, or a file without one,
    // means the copy's was set after the last Save.
    const std::string derivation = PasswordDerivationOf(FileStartOf(header.path));
    if (derivation.empty() || derivation != PasswordDerivationOf(diaryStart))
        prompt += "\r\nThe password set last, even if it was not saved.";
    return prompt;
}

bool CDiaryDlg::MayOpenPlainCopy(const RecoveryHeader& header, const std::string& diaryStart) {
    if (protect::IsProtected(diaryStart) || !FileIsProtected(header.path))
        return true;
    // Its next Save would write the protected diary unprotected.
    CString question;
    question.Format("The Recovery Copy Of %s Is Not Protected, But The Diary Is. Open It Anyway ?",
                    header.path.c_str());
    return AfxMessageBoxUtf8(question, MB_ICONWARNING | MB_YESNO) == IDYES;
}
