// The password tests' fixture: a main window on real files whose "Diary
// Password" dialog the test fills, and the protected files and recovery
// copies it makes and reads back, for the password and the recovery copy's
// key.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "base/ByteStreams.h"
#include "data/copies/DiaryMerge.h"
#include "data/copies/RecoveryCopy.h"
#include "data/protect/DiaryKey.h"
#include "data/protect/ProtectedLayout.h"
#include "data/protect/ProtectedStream.h"
#include "platform/WideText.h"
#include "tests/win/FileCommandsFixture.h"

inline const char* const kPasswordCaption = "Diary Password";
inline const std::string kMarker = "MARKER-7d1e";

// The fixture's diary with another text on 5 March 2002.
inline const std::string kRecoveredBytes = "2\x80"
                                           "5\x80"
                                           "3\x80"
                                           "2002\x80"
                                           "Hi from the copy\x80"
                                           "98\x80"
                                           "98\x80"
                                           "9999\x80"
                                           "milk\x80";

inline std::string ProtectWith(const protect::DiaryKey& key, const std::string& plain,
                               const std::string& additionalData = "") {
    std::string out;
    StringSink sink(out);
    protect::ProtectedSink protectedSink(sink, key, additionalData);
    protectedSink.Write(plain);
    protectedSink.Finish();
    return out;
}

inline std::string Protect(const std::string& plain, const std::string& password) {
    return ProtectWith(*protect::DiaryKey::Create(password), plain);
}

// The plain bytes of a protected file, or "" when the password does not open it.
inline std::string Unprotect(const std::string& bytes, const std::string& password,
                             const std::string& additionalData = "") {
    std::unique_ptr<protect::DiaryKey> key;
    if (protect::DiaryKey::Open(bytes, password, key) != protect::OpenResult::Opened)
        return "";
    StringSource source(bytes);
    protect::ProtectedSource plain(source, *key, additionalData);
    std::string out;
    char buffer[4096];
    for (size_t got; (got = plain.Read(buffer, sizeof buffer)) != 0;)
        out.append(buffer, got);
    return plain.Finish() ? out : "";
}

inline RecoveryHeader HeaderOf(const std::string& diaryPath) {
    RecoveryHeader header;
    header.path = diaryPath;
    header.copyTime = 130000000000000000ull;
    return header;
}

// A recovery copy as the window writes it: the header, then an empty base
// and the diary's bytes, under the key and bound to the header when a key is
// given.
inline std::string CopyOf(const RecoveryHeader& header, const std::string& plain,
                          const protect::DiaryKey* key) {
    const std::string headerBytes = RecoveryHeaderBytes(header);
    std::string stream;
    StringSink sink(stream);
    if (header.withBase)
        WriteRecoveryBase(sink, nullptr);
    stream += plain;
    return headerBytes + (key ? ProtectWith(*key, stream, headerBytes) : stream);
}

struct ReadCopy {
    bool isCopy = false;
    RecoveryHeader header;
    std::string diary; // the stream behind the header: the base and the diary
};
inline ReadCopy ParseCopy(const std::string& bytes) {
    ReadCopy copy;
    StringSource source(bytes);
    std::string problem;
    copy.isCopy = ReadRecoveryHeader(source, copy.header, problem) == RecoveryRead::kCopy;
    if (copy.isCopy)
        copy.diary = bytes.substr(RecoveryHeaderSize(copy.header));
    return copy;
}

inline std::string PlantFile(const std::string& path, const std::string& bytes) {
    CreateDirectoryW(WideFromUtf8(fake::recoveryFolder).c_str(), nullptr);
    CreateDirectoryW(WideFromUtf8(fake::recoveryFolder + "\\Discarded").c_str(), nullptr);
    WriteFileBytes(path, bytes);
    return path;
}
inline std::string PlantOrphan(const std::string& name, const std::string& bytes) {
    return PlantFile(fake::recoveryFolder + "\\" + name, bytes);
}

inline void SetEdit(HWND dialog, int id, const std::string& utf8) {
    SetDlgItemTextW(dialog, id, WideFromUtf8(utf8).c_str());
}

// While set, no key can be derived, and so no recovery key is shown.
inline bool g_derivationFails = false;

class Password : public FileCommands {
protected:
    // Fills the Diary Password dialog and presses OK; a dialog still open
    // after that is cancelled. True when the dialog stayed open after OK. A
    // first password shows the recovery key, kept in shownKey.
    bool UsePasswordDialog(const std::string& current, const std::string& typed,
                           const std::string& again) {
        bool stayed = false;
        std::unique_ptr<DialogAnswers> keyShown;
        const DialogAnswers answers(
            kPasswordCaption, {[&](HWND dialog) {
                currentEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_PASSWORD_CURRENT)) != FALSE;
                if (!currentEnabled && !typed.empty() && typed == again && !g_derivationFails)
                    keyShown = AnswerRecoveryKeyShown(&shownKey);
                SetEdit(dialog, IDC_PASSWORD_CURRENT, current);
                SetEdit(dialog, IDC_PASSWORD_NEW, typed);
                SetEdit(dialog, IDC_PASSWORD_AGAIN, again);
                SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
                stayed = IsWindow(dialog) && IsWindowVisible(dialog);
            }});
        SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, IDM_PASSWORD, 0);
        EXPECT_TRUE(answers.AllTaken());
        if (keyShown) {
            EXPECT_TRUE(keyShown->AllTaken());
        }
        return stayed;
    }

    // Whether any byte written since recording began holds the marker.
    bool MarkerWritten() const {
        for (const fake::RecordedWrite& write : fake::recordedWrites) {
            if (write.bytes.find(kMarker) != std::string::npos)
                return true;
        }
        return false;
    }

    bool currentEnabled = false;
    std::string shownKey;
};
