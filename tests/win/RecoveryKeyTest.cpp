// The recovery key through the real window: shown once with the first
// password and saved to a file, opening a diary whose password is forgotten
// and then setting a new one, a new key that stops the old (alone or with a
// new password), and a password change that keeps the key under a new data
// key.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ByteStreams.h"
#include "base/SecureBuffer.h"
#include "data/protect/DiaryKey.h"
#include "data/protect/ProtectedLayout.h"
#include "data/protect/ProtectedStream.h"
#include "data/protect/RecoveryKeyText.h"
#include "platform/WideText.h"
#include "tests/win/FileCommandsFixture.h"

namespace {

const char* const kPasswordCaption = "Diary Password";
const char* const kOpenCaption = "Open Diary";
const char* const kKeyCaption = "Recovery Key";

void SetEdit(HWND dialog, int id, const std::string& utf8) {
    SetDlgItemTextW(dialog, id, WideFromUtf8(utf8).c_str());
}

// The key's bytes from its digits; invalid when they are no key.
SecureBuffer KeyOf(const std::string& text) {
    SecureBuffer key;
    int group = 0;
    if (protect::ParseRecoveryKey(text, key, group) != protect::RecoveryKeyParse::kOk)
        return SecureBuffer();
    return key;
}

std::string TextOf(const SecureBuffer& key) {
    const SecureBuffer text = protect::RecoveryKeyText(key);
    return text.Valid() ? reinterpret_cast<const char*>(text.Data()) : "";
}

// The plain bytes of a protected file opened by its key, or "" when the key
// does not open it or the file is damaged.
std::string PlainOf(const std::string& bytes, const protect::DiaryKey& key) {
    StringSource source(bytes);
    protect::ProtectedSource plain(source, key);
    std::string out;
    char buffer[4096];
    for (size_t got; (got = plain.Read(buffer, sizeof buffer)) != 0;)
        out.append(buffer, got);
    return plain.Finish() ? out : "";
}
std::string OpenedByPassword(const std::string& bytes, const std::string& password) {
    std::unique_ptr<protect::DiaryKey> key;
    if (protect::DiaryKey::Open(bytes, password, key) != protect::OpenResult::Opened)
        return "";
    return PlainOf(bytes, *key);
}
std::string OpenedByKey(const std::string& bytes, const std::string& keyText) {
    const SecureBuffer recovery = KeyOf(keyText);
    std::unique_ptr<protect::DiaryKey> key;
    if (!recovery.Valid() ||
        protect::DiaryKey::OpenWithRecoveryKey(bytes, recovery, key) != protect::OpenResult::Opened)
        return "";
    return PlainOf(bytes, *key);
}

std::string ClipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr))
        return "(no clipboard)";
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = Utf8FromWide(wide);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}
void SetClipboardText(const std::wstring& text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    memcpy(GlobalLock(data), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(data);
    SetClipboardData(CF_UNICODETEXT, data);
    CloseClipboard();
}

class RecoveryKey : public FileCommands {
protected:
    // A protected diary file, its password and a recovery key made here.
    std::string WriteProtected(const char* name, const std::string& password) {
        SecureBuffer recovery;
        const std::unique_ptr<protect::DiaryKey> key =
            protect::DiaryKey::Create(password, protect::kDefaultLimits, &recovery);
        EXPECT_TRUE(key);
        if (!key)
            return "";
        fileKey = TextOf(recovery);
        std::string bytes;
        StringSink sink(bytes);
        protect::ProtectedSink protectedSink(sink, *key);
        protectedSink.Write(kDiaryBytes);
        protectedSink.Finish();
        const std::string path = folder.File(name);
        WriteFileBytes(path, bytes);
        return path;
    }

    // "Diary Password" filled and closed by the button (IDOK, IDCANCEL or
    // IDC_PASSWORD_RECOVERY); whether the current password's field was on
    // is kept, and a dialog left open after the button is cancelled.
    DialogAnswers::Answer FillPassword(const std::string& current, const std::string& typed,
                                       int button) {
        return [this, current, typed, button](HWND dialog) {
            currentEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_PASSWORD_CURRENT)) != FALSE;
            newKeyEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_PASSWORD_RECOVERY)) != FALSE;
            SetEdit(dialog, IDC_PASSWORD_CURRENT, current);
            SetEdit(dialog, IDC_PASSWORD_NEW, typed);
            SetEdit(dialog, IDC_PASSWORD_AGAIN, typed);
            SendDlgItemMessageA(dialog, button, BM_CLICK, 0, 0);
            stayed = IsWindow(dialog) && IsWindowVisible(dialog);
        };
    }

    // The file at path loaded by Load, "Open Diary" given the password.
    void LoadByPassword(const std::string& path, const std::string& password) {
        const auto opening = AnswerOpenDiary({password});
        chosen = path;
        Click(IDC_LOAD);
        ASSERT_TRUE(opening->AllTaken());
    }

    // "Open Diary" answered by "Use Recovery Key...".
    static DialogAnswers::Answer UseRecoveryKey() {
        // The key's own dialog runs, and is answered, inside the click.
        return [](HWND dialog) { SendDlgItemMessageA(dialog, IDC_OPEN_RECOVERY, BM_CLICK, 0, 0); };
    }

    // "Recovery Key" given the text and OK.
    DialogAnswers::Answer TypeKey(const std::string& text) {
        return [this, text](HWND dialog) {
            keyPrompts.push_back(WindowText(GetDlgItem(dialog, IDC_RECOVERY_PROMPT)));
            SetEdit(dialog, IDC_RECOVERY_KEY, text);
            SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
        };
    }

    std::string fileKey; // the recovery key of the file WriteProtected made
    bool currentEnabled = true;
    bool newKeyEnabled = false;
    bool stayed = false;
    std::vector<std::string> keyPrompts;
};

// The first password shows its recovery key once: read-only, fixed pitch,
// never copied out; "Save To File..." writes it with the diary's path and
// the date, and the saved diary opens with it.
TEST_F(RecoveryKey, AFirstPasswordShowsTheKeyWhichSavesToAFileAndOpensTheDiary) {
    const std::string path = OpenFixture();
    const std::string keyFile = folder.File("fixture Recovery Key.txt");
    SetClipboardText(L"before");
    LengthsAtDestroy().clear();
    std::string shown;
    std::string told;
    bool readOnly = false;
    bool fixedPitch = false;
    LONG keyFontHeight = 0;
    LONG dialogFontHeight = 0;
    std::string clipboardAfterCopy;
    const DialogAnswers password(kPasswordCaption, {FillPassword("", "pw", IDOK)});
    const DialogAnswers key(
        "Diary Recovery Key", {[&](HWND dialog) {
            const HWND edit = GetDlgItem(dialog, IDC_SHOW_KEY);
            shown = WindowText(edit);
            told = WindowText(GetDlgItem(dialog, IDC_SHOW_KEY_TEXT));
            readOnly = (GetWindowLongW(edit, GWL_STYLE) & ES_READONLY) != 0;
            LOGFONTW font = {};
            GetObjectW(reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)), sizeof font,
                       &font);
            fixedPitch = (font.lfPitchAndFamily & 3) == FIXED_PITCH;
            keyFontHeight = std::labs(font.lfHeight);
            GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof font,
                       &font);
            dialogFontHeight = std::labs(font.lfHeight);
            // Copy by message and by the keys: neither reaches the clipboard.
            SendMessageW(edit, EM_SETSEL, 0, -1);
            SendMessageW(edit, WM_COPY, 0, 0);
            SendMessageW(edit, WM_CHAR, 3, 0);
            clipboardAfterCopy = ClipboardText();
            chosen = keyFile;
            SendDlgItemMessageA(dialog, IDC_SHOW_KEY_SAVE, BM_CLICK, 0, 0);
            WatchLengthAtDestroy(edit);
            SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
        }},
        IDOK);
    SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, IDM_PASSWORD, 0);
    ASSERT_TRUE(password.AllTaken());
    ASSERT_TRUE(key.AllTaken());
    EXPECT_FALSE(currentEnabled);
    EXPECT_FALSE(newKeyEnabled) << "an unprotected diary has no recovery key to replace";

    EXPECT_EQ(told, "If you forget the password, this key opens the diary. Keep it apart from "
                    "this computer: save it to a USB stick, or print it and put it away.");
    ASSERT_EQ(shown.size(), 55u) << shown;
    for (size_t i = 6; i < shown.size(); i += 7)
        EXPECT_EQ(shown[i], '-') << shown;
    EXPECT_TRUE(KeyOf(shown).Valid()) << shown;
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(fixedPitch);
    EXPECT_GT(keyFontHeight, dialogFontHeight);
    EXPECT_EQ(clipboardAfterCopy, "before");
    EXPECT_EQ(LengthsAtDestroy(), std::vector<int>{0});

    // The proposed name, the file: the key on its first line, where the
    // tool's key file has it, then the diary's path and the date.
    ASSERT_EQ(fake::fileDialogs.size(), 1u);
    EXPECT_FALSE(fake::fileDialogs[0].open);
    EXPECT_EQ(fake::fileDialogs[0].initialFileName, "fixture Recovery Key.txt");
    const std::string written = ReadFileBytes(keyFile);
    EXPECT_EQ(written.substr(0, shown.size() + 2), shown + "\r\n");
    EXPECT_NE(written.find(path), std::string::npos) << written;
    EXPECT_NE(written.find("2002-03-05"), std::string::npos) << written;

    Click(IDC_SAVE);
    const std::string saved = ReadFileBytes(path);
    EXPECT_EQ(OpenedByKey(saved, shown), kDiaryBytes);
    EXPECT_EQ(OpenedByPassword(saved, "pw"), kDiaryBytes);
}

// Forgotten password: the key's dialog checks what is typed before any key
// work, a wrong key is said, the right one (pasted across lines) opens the
// diary, and "Diary Password" follows without the current password: a new
// one replaces the forgotten one, Cancel keeps it.
TEST_F(RecoveryKey, AForgottenPasswordGivesWayToTheKeyThenANewPassword) {
    for (const bool setNew : {true, false}) {
        SCOPED_TRACE(setNew ? "a new password" : "Cancel");
        fake::ClearRecoveryFolder();
        WriteRawSetting("LoadPath", "");
        g_strFileName.Empty();
        keyPrompts.clear();
        Open();
        const std::string path = WriteProtected("locked.tmb", "forgotten");
        ASSERT_FALSE(fileKey.empty());
        std::string mistyped = fileKey;
        mistyped[14] = mistyped[14] == '9' ? '0' : static_cast<char>(mistyped[14] + 1);
        std::string otherKey = fileKey;
        // Another valid group: 11 more, or 11 less at the top.
        otherKey.replace(
            0, 6, fileKey.compare(0, 6, "720885") == 0 ? "720874" : [&] {
                char group[8];
                snprintf(group, sizeof group, "%06d", std::stoi(fileKey.substr(0, 6)) + 11);
                return std::string(group);
            }());
        std::string pasted = fileKey;
        for (size_t dash = pasted.find('-'); dash != std::string::npos; dash = pasted.find('-'))
            pasted.replace(dash, 1, dash < 28 ? " " : "\r\n");

        std::vector<std::string> checks;
        const DialogAnswers opening(kOpenCaption, {UseRecoveryKey(), UseRecoveryKey()});
        const DialogAnswers keys(
            kKeyCaption,
            {[&](HWND dialog) {
                 // Each is refused before any key work, the dialog open.
                 const std::vector<std::pair<std::string, std::string>> rows = {
                     {mistyped, "Group 3 Of The Recovery Key Is Mistyped"},
                     {"720896" + fileKey.substr(6), "Group 1 Of The Recovery Key Is Mistyped"},
                     {fileKey.substr(0, 54) + "x", "The Recovery Key Holds A Sign Other Than "
                                                   "Digits, Dashes And Spaces"},
                     {fileKey.substr(0, 54), "The Recovery Key Is Not 48 Digits"},
                     {"", "The Recovery Key Is Not 48 Digits"},
                 };
                 for (const auto& [typed, message] : rows) {
                     fake::messageBoxes.clear();
                     SetEdit(dialog, IDC_RECOVERY_KEY, typed);
                     SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
                     EXPECT_EQ(Boxes(), std::vector<std::string>{message}) << typed;
                     EXPECT_TRUE(IsWindowVisible(dialog)) << typed;
                     EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_RECOVERY_KEY)) << typed;
                 }
                 fake::messageBoxes.clear();
                 TypeKey(otherKey)(dialog);
             },
             TypeKey(pasted)});
        const DialogAnswers password(kPasswordCaption,
                                     {FillPassword("", "new", setNew ? IDOK : IDCANCEL)});
        chosen = path;
        Click(IDC_LOAD);
        EXPECT_TRUE(opening.AllTaken());
        EXPECT_TRUE(keys.AllTaken());
        EXPECT_TRUE(password.AllTaken());
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Wrong Recovery Key"});
        EXPECT_EQ(keyPrompts, std::vector<std::string>(2, "Recovery key for " + path + ":"));
        EXPECT_FALSE(currentEnabled) << "the key proved the user";
        EXPECT_TRUE(newKeyEnabled);
        EXPECT_EQ(g_strFileName, path.c_str());
        EXPECT_EQ(EditText(), "Hi");

        Click(IDC_SAVE);
        const std::string saved = ReadFileBytes(path);
        EXPECT_EQ(OpenedByPassword(saved, "new") == kDiaryBytes, setNew);
        EXPECT_EQ(OpenedByPassword(saved, "forgotten") == kDiaryBytes, !setNew);
        EXPECT_EQ(OpenedByKey(saved, fileKey), kDiaryBytes) << "the key keeps working";
        dlg.m_bModified = FALSE;
        dlg.DestroyWindow();
    }
}

// A damaged file is told as damage even when the key given is right, and
// a damaged header is told before anything is asked.
TEST_F(RecoveryKey, DamageIsToldAsDamageNotAsAWrongKey) {
    struct Row {
        const char* name;
        bool asked; // whether the damage lies past the key header
        std::function<void(std::string&)> damage;
    };
    const Row rows[] = {
        {"a byte of the recovery slot", false,
         [](std::string& bytes) { bytes[protect::kRecoverySealedAt] ^= 1; }},
        {"the stream cut short", true, [](std::string& bytes) { bytes.resize(bytes.size() - 5); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fake::ClearRecoveryFolder();
        WriteRawSetting("LoadPath", "");
        g_strFileName.Empty();
        Open();
        const std::string path = WriteProtected("damaged.tmb", "forgotten");
        std::string bytes = ReadFileBytes(path);
        row.damage(bytes);
        WriteFileBytes(path, bytes);
        std::vector<DialogAnswers::Answer> opens;
        std::vector<DialogAnswers::Answer> keyAnswers;
        if (row.asked) {
            opens.push_back(UseRecoveryKey());
            keyAnswers.push_back(TypeKey(fileKey));
        }
        const DialogAnswers opening(kOpenCaption, opens);
        const DialogAnswers keys(kKeyCaption, keyAnswers);
        chosen = path;
        Click(IDC_LOAD);
        EXPECT_TRUE(opening.AllTaken());
        EXPECT_TRUE(keys.AllTaken());
        ASSERT_FALSE(Boxes().empty());
        EXPECT_EQ(Boxes()[0], "Unexpected End Of File");
        dlg.m_bModified = FALSE;
        dlg.DestroyWindow();
    }
}

// A new recovery key asks the current password and stops the old key at
// the next Save; a changed password keeps the key, sealed to it under a new
// data key, so that the file from before opens with nothing of the new one.
TEST_F(RecoveryKey, ANewKeyStopsTheOldOneAndAPasswordChangeKeepsIt) {
    Open();
    const std::string path = WriteProtected("locked.tmb", "pw");
    const std::string firstKey = fileKey;
    const std::string before = ReadFileBytes(path);
    ASSERT_NO_FATAL_FAILURE(LoadByPassword(path, "pw"));
    {
        SCOPED_TRACE("a changed password");
        // A new data key would come with a new recovery key to show.
        const DialogAnswers noNewKey("Diary Recovery Key", {}, IDOK);
        const DialogAnswers password(kPasswordCaption, {FillPassword("pw", "pw2", IDOK)});
        SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, IDM_PASSWORD, 0);
        ASSERT_TRUE(password.AllTaken());
        Click(IDC_SAVE);
        const std::string saved = ReadFileBytes(path);
        EXPECT_EQ(OpenedByPassword(saved, "pw2"), kDiaryBytes);
        EXPECT_EQ(OpenedByPassword(saved, "pw"), "");
        EXPECT_EQ(OpenedByKey(saved, firstKey), kDiaryBytes);
        std::unique_ptr<protect::DiaryKey> now;
        ASSERT_EQ(protect::DiaryKey::Open(saved, "pw2", now), protect::OpenResult::Opened);
        EXPECT_FALSE(now->Opens(before)) << "the file from before is under the same data key";
        EXPECT_EQ(PlainOf(before, *now), "");
        EXPECT_EQ(PlainOf(saved, *now), kDiaryBytes);
    }
    {
        SCOPED_TRACE("a new recovery key");
        fake::messageBoxes.clear();
        std::string shown;
        {
            const DialogAnswers password(kPasswordCaption,
                                         {FillPassword("wrong", "", IDC_PASSWORD_RECOVERY)});
            SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, IDM_PASSWORD, 0);
            ASSERT_TRUE(password.AllTaken());
        }
        EXPECT_TRUE(stayed);
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Wrong Password"});
        EXPECT_FALSE(dlg.m_bModified);

        const DialogAnswers again(kPasswordCaption,
                                  {FillPassword("pw2", "", IDC_PASSWORD_RECOVERY)});
        const std::unique_ptr<DialogAnswers> keyShown = AnswerRecoveryKeyShown(&shown);
        SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, IDM_PASSWORD, 0);
        ASSERT_TRUE(again.AllTaken());
        ASSERT_TRUE(keyShown->AllTaken());
        EXPECT_TRUE(KeyOf(shown).Valid());
        EXPECT_NE(shown, firstKey);
        EXPECT_TRUE(dlg.m_bModified);
        Click(IDC_SAVE);
        const std::string saved = ReadFileBytes(path);
        EXPECT_EQ(OpenedByKey(saved, firstKey), "") << "the old key still opens";
        EXPECT_EQ(OpenedByKey(saved, shown), kDiaryBytes);
        EXPECT_EQ(OpenedByPassword(saved, "pw2"), kDiaryBytes) << "the password was kept";
    }
}

// A new password typed and "New Recovery Key..." pressed change both at
// once, under one new data key: the old password and key stop.
TEST_F(RecoveryKey, ANewPasswordWithANewKeyChangesBoth) {
    Open();
    const std::string path = WriteProtected("both.tmb", "pw");
    const std::string firstKey = fileKey;
    const std::string before = ReadFileBytes(path);
    ASSERT_NO_FATAL_FAILURE(LoadByPassword(path, "pw"));
    std::string shown;
    const DialogAnswers password(kPasswordCaption,
                                 {FillPassword("pw", "pw2", IDC_PASSWORD_RECOVERY)});
    const std::unique_ptr<DialogAnswers> keyShown = AnswerRecoveryKeyShown(&shown);
    SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, IDM_PASSWORD, 0);
    ASSERT_TRUE(password.AllTaken());
    ASSERT_TRUE(keyShown->AllTaken());
    EXPECT_NE(shown, firstKey);
    Click(IDC_SAVE);
    const std::string saved = ReadFileBytes(path);
    EXPECT_EQ(OpenedByPassword(saved, "pw2"), kDiaryBytes);
    EXPECT_EQ(OpenedByPassword(saved, "pw"), "");
    EXPECT_EQ(OpenedByKey(saved, shown), kDiaryBytes);
    EXPECT_EQ(OpenedByKey(saved, firstKey), "");
    std::unique_ptr<protect::DiaryKey> now;
    ASSERT_EQ(protect::DiaryKey::Open(saved, "pw2", now), protect::OpenResult::Opened);
    EXPECT_EQ(PlainOf(before, *now), "") << "the data key stayed";
}

} // namespace
