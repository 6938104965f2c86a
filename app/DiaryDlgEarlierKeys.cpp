// Every password and recovery key of a diary has a data key of its own, so
// what was saved before a change stays under the earlier one: the window
// keeps each key it has held for the diary to read it (versions, copies),
// and after the first Save under a new key offers to write those versions
// and copies again under it, so that the old password opens none of them.
#include "app/DiaryDlg.h"

#include <algorithm>

#include "data/copies/RecoveryCopy.h"
#include "data/protect/ProtectedLayout.h"
#include "data/protect/ProtectedStream.h"
#include "platform/FileIo.h"

namespace {

// The file's bytes (encrypted, so no secret lies in them); false when it
// cannot be read.
bool ReadWholeFile(const CString& path, std::string& bytes) {
    FileSource file(path);
    if (!file.IsOpen())
        return false;
    bytes.clear();
    char buffer[1 << 16];
    for (size_t got; (got = file.Read(buffer, sizeof buffer)) != 0;)
        bytes.append(buffer, got);
    return true;
}

} // namespace

const protect::DiaryKey* CDiaryDlg::HeldKeyOpening(std::string_view fileStart) const {
    if (!protect::IsProtected(fileStart))
        return nullptr;
    for (const protect::DiaryKey* key : {m_pKey.get(), m_pFileKey.get()}) {
        if (key && key->Opens(fileStart))
            return key;
    }
    for (const std::unique_ptr<protect::DiaryKey>& key : m_earlierKeys) {
        if (key->Opens(fileStart))
            return key.get();
    }
    return nullptr;
}

void CDiaryDlg::HoldEarlierKey(std::unique_ptr<protect::DiaryKey> key) {
    // A data key held already (the same file loaded again) is held once.
    if (key && !HeldKeyOpening(key->Header()))
        m_earlierKeys.push_back(std::move(key));
}

std::unique_ptr<protect::DiaryKey> CDiaryDlg::TakeEarlierKey(const protect::DiaryKey* key) {
    const auto held =
        std::find_if(m_earlierKeys.begin(), m_earlierKeys.end(),
                     [key](const std::unique_ptr<protect::DiaryKey>& k) { return k.get() == key; });
    if (held == m_earlierKeys.end())
        return nullptr;
    std::unique_ptr<protect::DiaryKey> taken = std::move(*held);
    m_earlierKeys.erase(held);
    return taken;
}

void CDiaryDlg::ForgetEarlierKeys() {
    m_earlierKeys.clear();
    m_bAskEarlierCopiesAtSave = false;
}

bool CDiaryDlg::ProtectWithNewKey(const EarlierFile& file) const {
    // Read whole first, so that nothing holds the file when the new one
    // takes its place; a version linked to other names leaves them as they
    // were, since only this name is replaced.
    std::string bytes;
    const CString path(file.path.c_str());
    if (!m_pKey || !ReadWholeFile(path, bytes))
        return false;
    std::string kept;  // a recovery copy's header, which stays as it is
    std::string bound; // what its stream is bound to
    if (file.kind == EarlierKind::kRecoveryCopy) {
        StringSource source(bytes);
        RecoveryHeader header;
        std::string problem;
        if (ReadRecoveryHeader(source, header, problem) != RecoveryRead::kCopy)
            return false;
        kept = bytes.substr(0, RecoveryHeaderSize(header));
        bound = RecoveryAdditionalData(header);
    }
    const std::string_view diary = std::string_view(bytes).substr(kept.size());
    // Looked at again: the file may have changed since it was counted.
    const protect::DiaryKey* const earlier =
        HeldKeyOpening(diary.substr(0, protect::kKeyHeaderSize));
    if (earlier == m_pKey.get())
        return true;
    if (!earlier)
        return false;
    StringSource stream(diary);
    return WriteFileSafely(path, [&](ByteSink& sink) {
        return sink.Write(kept) && protect::Reprotect(stream, *earlier, sink, *m_pKey, bound);
    });
}

void CDiaryDlg::OfferToProtectEarlierCopies() {
    const bool ask = m_bAskEarlierCopiesAtSave && m_pKey;
    m_bAskEarlierCopiesAtSave = false;
    if (!ask)
        return;
    // A crash copy still waiting to be offered is never counted, but goes
    // under the new key at once, as it does under a first password.
    ProtectWaitingCopies();
    // The same files the question about unprotected copies finds, those an
    // earlier key of this diary opens.
    const std::vector<EarlierFile> files = EarlierFilesOfDiary([this](const std::string& start) {
        const protect::DiaryKey* const key = HeldKeyOpening(start);
        return key && key != m_pKey.get();
    });
    if (files.empty())
        return;
    CString question;
    question.Format("%d Earlier Versions And Copies Of This Diary Still Open With The Old "
                    "Password. Protect Them With The New One ?",
                    static_cast<int>(files.size()));
    if (AfxMessageBox(question, MB_ICONWARNING | MB_YESNO) != IDYES)
        return;
    const auto left = std::count_if(files.begin(), files.end(), [this](const EarlierFile& file) {
        return !ProtectWithNewKey(file);
    });
    // One held open elsewhere, or damaged, stays as it was: said once.
    if (left > 0) {
        CString message;
        message.Format("%d Earlier Versions And Copies Could Not Be Protected With The New "
                       "Password",
                       static_cast<int>(left));
        AfxMessageBox(message, MB_ICONWARNING);
    }
}
