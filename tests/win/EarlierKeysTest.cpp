// A diary's earlier keys through the real window: after a password change
// the versions and copies saved before stay readable with the keys the
// window holds, the first Save offers to protect them with the new
// password, a version under a key the window never held asks for it, and
// an old header put before a new body opens nothing.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ByteStreams.h"
#include "base/SecureBuffer.h"
#include "data/copies/RecoveryCopy.h"
#include "data/protect/DiaryKey.h"
#include "data/protect/ProtectedLayout.h"
#include "data/protect/ProtectedStream.h"
#include "data/protect/RecoveryKeyText.h"
#include "platform/WideText.h"
#include "tests/win/PasswordFixture.h"

namespace {

const char* const kOpenCaption = "Open Diary";
const char* const kKeyCaption = "Recovery Key";
const char* const kVersionsCaption = "Diary Versions";

// A diary file with one entry on 5 March 2002 and nothing else.
std::string DiaryWith(const std::string& text) {
    return "1\x80"
           "5\x80"
           "3\x80"
           "2002\x80" +
           text + "\x80";
}

// The plain bytes behind a protected file's start (past a recovery copy's
// header, bound to it), or "" when the password does not open it whole.
std::string UnprotectFile(const std::string& file, const std::string& password) {
    std::string bytes = file;
    std::string bound;
    StringSource header(file);
    RecoveryHeader copy;
    std::string problem;
    if (ReadRecoveryHeader(header, copy, problem) == RecoveryRead::kCopy) {
        bytes = file.substr(RecoveryHeaderSize(copy));
        bound = RecoveryAdditionalData(copy);
    }
    return Unprotect(bytes, password, bound);
}

// The plain bytes of a protected diary file opened by its recovery key, or
// "" when the key does not open it whole.
std::string UnprotectByKey(const std::string& bytes, const std::string& keyText) {
    SecureBuffer recovery;
    int group = 0;
    std::unique_ptr<protect::DiaryKey> key;
    if (protect::ParseRecoveryKey(keyText, recovery, group) != protect::RecoveryKeyParse::kOk ||
        protect::DiaryKey::OpenWithRecoveryKey(bytes, recovery, key) != protect::OpenResult::Opened)
        return "";
    StringSource source(bytes);
    protect::ProtectedSource plain(source, *key);
    std::string out;
    char buffer[4096];
    for (size_t got; (got = plain.Read(buffer, sizeof buffer)) != 0;)
        out.append(buffer, got);
    return plain.Finish() ? out : "";
}

// A recovery copy of the diary at diaryPath as the window writes it, its
// stream (an empty base, then the diary) under the key and bound to its
// header; what that stream holds in stream.
std::string CopyUnder(const std::string& diaryPath, const std::string& plain,
                      const protect::DiaryKey& key, std::string& stream) {
    RecoveryHeader header;
    header.path = diaryPath;
    header.copyTime = 130000000000000000ull;
    const std::string headerBytes = RecoveryHeaderBytes(header);
    stream.clear();
    StringSink sink(stream);
    WriteRecoveryBase(sink, nullptr);
    stream += plain;
    return headerBytes + ProtectWith(key, stream, headerBytes);
}

class EarlierKeys : public FileCommands {
protected:
    // A row starts in a folder of its own, with a new window and an empty
    // recovery folder.
    void StartRow(const char* name) {
        if (dlg.m_hWnd) {
            dlg.m_bModified = FALSE;
            dlg.DestroyWindow();
        }
        fake::ClearRecoveryFolder();
        WriteRawSetting("LoadPath", "");
        g_strFileName.Empty();
        dir = folder.Folder(name);
        answer = IDNO;
        Open();
    }
    std::string File(const std::string& name) const { return dir + "\\" + name; }
    // Typed at the end of the entry, then the edit left, so it is stored.
    void AppendToEntry(const std::string& text) {
        SetFocus(edit);
        Pump();
        const int length = GetWindowTextLengthW(edit);
        SendMessageW(edit, EM_SETSEL, length, length);
        TypeText(edit, text);
        LeaveEdit();
    }
    std::string VersionsFolder() const { return File("fixture Versions"); }
    std::string PutVersion(const char* stamp, const std::string& bytes) {
        CreateDirectoryW(WideFromUtf8(VersionsFolder()).c_str(), nullptr);
        const std::string path = VersionsFolder() + "\\fixture " + stamp + ".tmb";
        WriteFileBytes(path, bytes);
        return path;
    }
    std::string PutDiscardedCopy(const std::string& bytes) {
        const std::string discarded = fake::recoveryFolder + "\\Discarded";
        CreateDirectoryW(WideFromUtf8(fake::recoveryFolder).c_str(), nullptr);
        CreateDirectoryW(WideFromUtf8(discarded).c_str(), nullptr);
        const std::string path = discarded + "\\20020304-090000-00.tmbr";
        WriteFileBytes(path, bytes);
        return path;
    }

    void LoadByPassword(const std::string& path, const std::string& password) {
        const DialogAnswers opening(kOpenCaption, {[password](HWND dialog) {
                                        SetEdit(dialog, IDC_OPEN_PASSWORD, password);
                                        SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
                                    }});
        chosen = path;
        Click(IDC_LOAD);
        ASSERT_TRUE(opening.AllTaken());
    }

    void ChangePassword(const std::string& current, const std::string& typed) {
        const DialogAnswers password(kPasswordCaption, {[current, typed](HWND dialog) {
                                         SetEdit(dialog, IDC_PASSWORD_CURRENT, current);
                                         SetEdit(dialog, IDC_PASSWORD_NEW, typed);
                                         SetEdit(dialog, IDC_PASSWORD_AGAIN, typed);
                                         SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
                                     }});
        SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, IDM_PASSWORD, 0);
        ASSERT_TRUE(password.AllTaken());
    }

    // The Versions dialog with the line selected: the day's text it shows,
    // then closed.
    std::string VersionText(int line) {
        std::string text = "(no dialog)";
        RunInModalLoop([&] {
            const HWND dialog = FindOwnWindow(kVersionsCaption);
            if (!dialog)
                return;
            const HWND list = GetDlgItem(dialog, IDC_VERSIONS_LIST);
            SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_VERSIONS_LIST, LBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(list));
            text = WindowText(GetDlgItem(dialog, IDC_VERSIONS_TEXT));
            SendDlgItemMessageA(dialog, IDCANCEL, BM_CLICK, 0, 0);
        });
        SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, IDM_VERSIONS, 0);
        EXPECT_EQ(FindOwnWindow(kVersionsCaption), nullptr);
        return text;
    }

    std::string dir;
};

// A password change, then Save: the question counts the versions and the
// set-aside copy that the old password opens (the one this Save kept
// among them); Yes writes each again under the new password, so that the
// old one opens none; No leaves them, and the window still reads them
// with the old key it holds. A file under another key is not the
// question's.
TEST_F(EarlierKeys, TheFirstSaveUnderANewPasswordOffersToProtectTheEarlierCopies) {
    const std::string question = "4 Earlier Versions And Copies Of This Diary Still Open With "
                                 "The Old Password. Protect Them With The New One ?";
    for (const int reply : {IDYES, IDNO}) {
        SCOPED_TRACE(reply == IDYES ? "Yes" : "No");
        StartRow(reply == IDYES ? "yes" : "no");
        const std::unique_ptr<protect::DiaryKey> old = protect::DiaryKey::Create("old");
        const std::unique_ptr<protect::DiaryKey> stranger = protect::DiaryKey::Create("stranger");
        ASSERT_TRUE(old && stranger);
        const std::string path = File("fixture.tmb");
        WriteFileBytes(path, ProtectWith(*old, DiaryWith("Now")));
        struct Earlier {
            std::string path;
            std::string plain;
        };
        std::vector<Earlier> earlier = {
            {PutVersion("2002-03-01 09-00-00", ProtectWith(*old, DiaryWith("First"))),
             DiaryWith("First")},
            {PutVersion("2002-03-02 09-00-00", ProtectWith(*old, DiaryWith("Second"))),
             DiaryWith("Second")},
        };
        std::string copyStream;
        earlier.push_back(
            {PutDiscardedCopy(CopyUnder(path, DiaryWith("Copy"), *old, copyStream)), copyStream});
        const std::vector<std::string> others = {
            PutVersion("2002-02-01 09-00-00", ProtectWith(*stranger, DiaryWith("Stranger"))),
        };
        std::vector<std::string> othersBefore;
        for (const std::string& other : others)
            othersBefore.push_back(ReadFileBytes(other));

        ASSERT_NO_FATAL_FAILURE(LoadByPassword(path, "old"));
        ASSERT_NO_FATAL_FAILURE(ChangePassword("old", "new"));
        fake::messageBoxes.clear();
        answer = reply;
        AppendToEntry(" and more");
        Click(IDC_SAVE);
        ASSERT_EQ(Boxes(), std::vector<std::string>{question});
        EXPECT_EQ(fake::messageBoxes[0].type, UINT{MB_ICONWARNING | MB_YESNO});
        EXPECT_EQ(UnprotectFile(ReadFileBytes(path), "new"), DiaryWith("Now and more"));

        // The version this Save kept of the file it replaced.
        std::vector<std::string> kept;
        for (const std::string& name : FolderFiles(VersionsFolder())) {
            const std::string version = VersionsFolder() + "\\" + name;
            if (UnprotectFile(ReadFileBytes(version), reply == IDYES ? "new" : "old") ==
                DiaryWith("Now"))
                kept.push_back(version);
        }
        ASSERT_EQ(kept.size(), 1u);
        earlier.push_back({kept[0], DiaryWith("Now")});
        for (const Earlier& file : earlier) {
            SCOPED_TRACE(file.path);
            const std::string bytes = ReadFileBytes(file.path);
            EXPECT_EQ(UnprotectFile(bytes, "old"), reply == IDYES ? "" : file.plain);
            EXPECT_EQ(UnprotectFile(bytes, "new"), reply == IDYES ? file.plain : "");
        }
        for (size_t i = 0; i < others.size(); ++i)
            EXPECT_EQ(ReadFileBytes(others[i]), othersBefore[i]) << others[i];
        EXPECT_EQ(FolderFiles(VersionsFolder()).size(), 4u) << "a temporary file was left";

        // Read with the key the window holds, old or new, without a question.
        const DialogAnswers noPassword(kOpenCaption, {});
        EXPECT_EQ(VersionText(2), "First");
        EXPECT_EQ(noPassword.Came(), 0);

        // Asked once: the next Save does not ask again.
        fake::messageBoxes.clear();
        AppendToEntry("!");
        Click(IDC_SAVE);
        EXPECT_EQ(Boxes(), std::vector<std::string>{});
    }
}

// The merge at Save reads a file another window saved under the password
// this one changed, with the key it still holds: no question, and the
// merge is saved under the new password.
TEST_F(EarlierKeys, TheMergeReadsACopyUnderAKeyTheWindowHolds) {
    StartRow("merge");
    const std::unique_ptr<protect::DiaryKey> old = protect::DiaryKey::Create("old");
    ASSERT_TRUE(old);
    const std::string path = File("fixture.tmb");
    WriteFileBytes(path, ProtectWith(*old, DiaryWith("Before")));
    ASSERT_NO_FATAL_FAILURE(LoadByPassword(path, "old"));
    ASSERT_NO_FATAL_FAILURE(ChangePassword("old", "new"));
    AppendToEntry(" mine");
    const std::string theirs = "2\x80"
                               "5\x80"
                               "3\x80"
                               "2002\x80"
                               "Before\x80"
                               "7\x80"
                               "3\x80"
                               "2002\x80"
                               "Theirs\x80";
    WriteFileBytes(path, ProtectWith(*old, theirs));
    fake::messageBoxes.clear();
    answer = IDYES;
    const DialogAnswers noPassword(kOpenCaption, {});
    Click(IDC_SAVE);
    EXPECT_EQ(noPassword.Came(), 0);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes()[0].rfind("File " + path + " Has Changed Since It Was Opened.", 0), 0u);
    EXPECT_EQ(UnprotectFile(ReadFileBytes(path), "new"), "2\x80"
                                                         "5\x80"
                                                         "3\x80"
                                                         "2002\x80"
                                                         "Before mine\x80"
                                                         "7\x80"
                                                         "3\x80"
                                                         "2002\x80"
                                                         "Theirs\x80");
}

// A version under a key the window never held asks its password, naming
// when it was saved, or its recovery key; the key is then held, so that
// the next look asks nothing.
TEST_F(EarlierKeys, AVersionUnderAKeyNotHeldAsksItsPasswordOrItsRecoveryKey) {
    StartRow("asks");
    SecureBuffer recovery;
    const std::unique_ptr<protect::DiaryKey> earlier =
        protect::DiaryKey::Create("two changes ago", protect::kDefaultLimits, &recovery);
    const std::unique_ptr<protect::DiaryKey> now = protect::DiaryKey::Create("now");
    ASSERT_TRUE(earlier && now);
    const SecureBuffer text = protect::RecoveryKeyText(recovery);
    const std::string keyText = reinterpret_cast<const char*>(text.Data());
    PutVersion("2002-03-01 09-00-00", ProtectWith(*earlier, DiaryWith("Long ago")));
    // The newest, which the dialog shows first, under the key the window holds.
    PutVersion("2002-03-04 09-00-00", ProtectWith(*now, DiaryWith("Lately")));
    const std::string path = File("fixture.tmb");
    WriteFileBytes(path, ProtectWith(*now, DiaryWith("Now")));
    ASSERT_NO_FATAL_FAILURE(LoadByPassword(path, "now"));

    std::vector<std::string> prompts;
    {
        const DialogAnswers opening(
            kOpenCaption,
            {[&](HWND dialog) {
                 prompts.push_back(WindowText(GetDlgItem(dialog, IDC_OPEN_PROMPT)));
                 SetEdit(dialog, IDC_OPEN_PASSWORD, "now");
                 SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
             },
             [](HWND dialog) { SendDlgItemMessageA(dialog, IDC_OPEN_RECOVERY, BM_CLICK, 0, 0); }});
        const DialogAnswers key(kKeyCaption, {[&](HWND dialog) {
                                    prompts.push_back(
                                        WindowText(GetDlgItem(dialog, IDC_RECOVERY_PROMPT)));
                                    SetEdit(dialog, IDC_RECOVERY_KEY, keyText);
                                    SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
                                }});
        fake::messageBoxes.clear();
        EXPECT_EQ(VersionText(1), "Long ago");
        EXPECT_TRUE(opening.AllTaken());
        EXPECT_TRUE(key.AllTaken());
    }
    EXPECT_EQ(prompts, (std::vector<std::string>{
                           "Password for the version saved Friday 1 March 2002 09:00:",
                           "Recovery key for the version saved Friday 1 March 2002 09:00:"}));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Wrong Password"});
    const DialogAnswers noPassword(kOpenCaption, {});
    EXPECT_EQ(VersionText(1), "Long ago");
    EXPECT_EQ(noPassword.Came(), 0);
}

// A stored diary of the second layout, as an earlier build wrote it (kept
// beside the tests), with its password.
const std::string kStoredPassword = "fixture password \xC3\xA9";
std::string StoredVersion2() {
    wchar_t self[MAX_PATH] = L"";
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    path.resize(path.find_last_of(L'\\') + 1);
    return ReadFileBytes(Utf8FromWide(path + L"version2.tmb"));
}

// The key header of the file saved before, put before the body of the
// Save after, opens nothing: Load calls it damage under the old password,
// and the diary open stays as it was. After a password change the two are
// under different data keys; the first Save of an earlier layout's file
// keeps its data key, and only the body's bond to its own header tells.
TEST_F(EarlierKeys, AnOldHeaderBeforeANewBodyIsDamage) {
    struct Row {
        const char* name;
        std::string before;
        std::string password;
        std::string changedTo; // "" for no change
    };
    const std::unique_ptr<protect::DiaryKey> old = protect::DiaryKey::Create("old");
    ASSERT_TRUE(old);
    const Row rows[] = {
        {"a password change", ProtectWith(*old, DiaryWith("Before")), "old", "new"},
        {"the first Save of a version 2 file", StoredVersion2(), kStoredPassword, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StartRow(row.name);
        ASSERT_TRUE(protect::IsProtected(row.before));
        const std::string path = File("fixture.tmb");
        WriteFileBytes(path, row.before);
        ASSERT_NO_FATAL_FAILURE(LoadByPassword(path, row.password));
        const std::string text = EditText();
        if (!row.changedTo.empty()) {
            ASSERT_NO_FATAL_FAILURE(ChangePassword(row.password, row.changedTo));
        }
        AppendToEntry(" and after");
        Click(IDC_SAVE);
        const std::string after = ReadFileBytes(path);
        // The Save writes the current layout, which the password set opens.
        EXPECT_EQ(protect::CheckHeader(after).version, unsigned{protect::kVersion});
        const std::string password = row.changedTo.empty() ? row.password : row.changedTo;
        ASSERT_NE(UnprotectFile(after, password), "");
        const std::string spliced = File("spliced.tmb");
        WriteFileBytes(spliced, row.before.substr(0, protect::KeyHeaderSize(row.before)) +
                                    after.substr(protect::KeyHeaderSize(after)));
        fake::messageBoxes.clear();
        LoadByPassword(spliced, row.password);
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Unexpected End Of File"});
        EXPECT_EQ(g_strFileName, path.c_str());
        EXPECT_EQ(EditText(), text + " and after");
    }
}

// A diary an earlier build protected: opened by its recovery key and given
// a new password, or by its password and given a new one, the first Save
// writes the current layout. The recovery key is sealed again when it was
// typed; one the window never saw cannot be, so a new one is made, shown,
// and said.
TEST_F(EarlierKeys, AStoredVersion2DiaryGetsTheCurrentLayoutAndANewPassword) {
    const std::string storedKey = "676401-319088-002761-088374-665423-071555-491491-388586";
    struct Row {
        const char* name;
        bool byRecoveryKey;
    };
    for (const Row& row : {Row{"by its recovery key", true}, Row{"by its password", false}}) {
        SCOPED_TRACE(row.name);
        StartRow(row.name);
        const std::string path = File("fixture.tmb");
        WriteFileBytes(path, StoredVersion2());
        std::string shown;
        {
            const DialogAnswers opening(kOpenCaption, {[&](HWND dialog) {
                                            if (row.byRecoveryKey) {
                                                SendDlgItemMessageA(dialog, IDC_OPEN_RECOVERY,
                                                                    BM_CLICK, 0, 0);
                                                return;
                                            }
                                            SetEdit(dialog, IDC_OPEN_PASSWORD, kStoredPassword);
                                            SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
                                        }});
            const DialogAnswers key(kKeyCaption,
                                    row.byRecoveryKey
                                        ? std::vector<DialogAnswers::Answer>{[&](HWND dialog) {
                                              SetEdit(dialog, IDC_RECOVERY_KEY, storedKey);
                                              SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
                                          }}
                                        : std::vector<DialogAnswers::Answer>{});
            // Opened by the key, "Diary Password" comes at once; a new
            // recovery key alone cannot be had without a password, which
            // is asked again.
            std::vector<DialogAnswers::Answer> passwords;
            if (row.byRecoveryKey) {
                passwords.push_back([](HWND dialog) {
                    SendDlgItemMessageA(dialog, IDC_PASSWORD_RECOVERY, BM_CLICK, 0, 0);
                });
                passwords.push_back([](HWND dialog) {
                    SetEdit(dialog, IDC_PASSWORD_NEW, "new");
                    SetEdit(dialog, IDC_PASSWORD_AGAIN, "new");
                    SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
                });
            }
            const DialogAnswers password(kPasswordCaption, passwords);
            fake::messageBoxes.clear();
            chosen = path;
            Click(IDC_LOAD);
            EXPECT_TRUE(opening.AllTaken());
            EXPECT_TRUE(key.AllTaken());
            EXPECT_TRUE(password.AllTaken());
            if (row.byRecoveryKey) {
                EXPECT_EQ(Boxes(), std::vector<std::string>{"Type A New Password Too: The "
                                                            "Recovery Key Opened This Diary"});
            }
        }
        fake::messageBoxes.clear();
        if (!row.byRecoveryKey) {
            const std::unique_ptr<DialogAnswers> keyShown = AnswerRecoveryKeyShown(&shown);
            ASSERT_NO_FATAL_FAILURE(ChangePassword(kStoredPassword, "new"));
            EXPECT_TRUE(keyShown->AllTaken());
            EXPECT_EQ(Boxes(),
                      std::vector<std::string>{
                          "The Recovery Key Of This Diary Cannot Follow A New Password: It "
                          "Was Made By An Earlier Version. A New One Is Shown Now."});
        }
        Click(IDC_SAVE);
        const std::string saved = ReadFileBytes(path);
        EXPECT_EQ(protect::CheckHeader(saved).version, unsigned{protect::kVersion});
        const std::string plain = UnprotectFile(saved, "new");
        EXPECT_NE(plain, "");
        EXPECT_EQ(UnprotectFile(saved, kStoredPassword), "");
        EXPECT_EQ(UnprotectByKey(saved, storedKey), row.byRecoveryKey ? plain : "");
        if (!row.byRecoveryKey) {
            EXPECT_EQ(UnprotectByKey(saved, shown), plain);
        }
    }
}

// Opened by its recovery key, the new password declined, the diary still
// takes "New Recovery Key..." alone once its password is typed as the
// current one: the password proves itself, and seals the new data key.
TEST_F(EarlierKeys, ATypedPasswordLetsAKeyOpenedByTheRecoveryKeyRenewItAlone) {
    StartRow("renew");
    SecureBuffer recovery;
    const std::unique_ptr<protect::DiaryKey> key =
        protect::DiaryKey::Create("pw", protect::kDefaultLimits, &recovery);
    ASSERT_TRUE(key);
    const SecureBuffer text = protect::RecoveryKeyText(recovery);
    const std::string firstKey = reinterpret_cast<const char*>(text.Data());
    const std::string path = File("fixture.tmb");
    WriteFileBytes(path, ProtectWith(*key, DiaryWith("Now")));
    {
        const DialogAnswers opening(
            kOpenCaption,
            {[](HWND dialog) { SendDlgItemMessageA(dialog, IDC_OPEN_RECOVERY, BM_CLICK, 0, 0); }});
        const DialogAnswers typed(kKeyCaption, {[&](HWND dialog) {
                                      SetEdit(dialog, IDC_RECOVERY_KEY, firstKey);
                                      SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
                                  }});
        const DialogAnswers declined(kPasswordCaption, {[](HWND dialog) {
                                         SendDlgItemMessageA(dialog, IDCANCEL, BM_CLICK, 0, 0);
                                     }});
        chosen = path;
        Click(IDC_LOAD);
        EXPECT_TRUE(opening.AllTaken());
        EXPECT_TRUE(typed.AllTaken());
        EXPECT_TRUE(declined.AllTaken());
    }
    std::string shown;
    {
        const std::unique_ptr<DialogAnswers> keyShown = AnswerRecoveryKeyShown(&shown);
        const DialogAnswers renew(kPasswordCaption, {[](HWND dialog) {
                                      SetEdit(dialog, IDC_PASSWORD_CURRENT, "pw");
                                      SendDlgItemMessageA(dialog, IDC_PASSWORD_RECOVERY, BM_CLICK,
                                                          0, 0);
                                  }});
        fake::messageBoxes.clear();
        SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, IDM_PASSWORD, 0);
        EXPECT_TRUE(renew.AllTaken());
        EXPECT_TRUE(keyShown->AllTaken());
        EXPECT_EQ(Boxes(), std::vector<std::string>{});
    }
    Click(IDC_SAVE);
    const std::string saved = ReadFileBytes(path);
    EXPECT_EQ(UnprotectFile(saved, "pw"), DiaryWith("Now"));
    EXPECT_EQ(UnprotectByKey(saved, shown), DiaryWith("Now"));
    EXPECT_EQ(UnprotectByKey(saved, firstKey), "");
}

// A crash copy's prompt adds that it needs the password set last only when
// that is another password than the file's: not for the key the file's
// earlier layout gave, nor for a new recovery key alone.
TEST_F(EarlierKeys, ACopysPromptTellsAnotherPasswordOnly) {
    const std::unique_ptr<protect::DiaryKey> fromStored = [] {
        std::unique_ptr<protect::DiaryKey> opened;
        protect::DiaryKey::Open(StoredVersion2(), kStoredPassword, opened);
        return opened;
    }();
    const std::unique_ptr<protect::DiaryKey> now = protect::DiaryKey::Create("now");
    ASSERT_TRUE(fromStored && now);
    SecureBuffer renewed;
    const std::unique_ptr<protect::DiaryKey> newRecoveryKey = now->WithNewRecoveryKey(renewed);
    const std::unique_ptr<protect::DiaryKey> newPassword = now->WithPassword("new");
    ASSERT_TRUE(newRecoveryKey && newPassword);
    struct Row {
        const char* name;
        std::string file;
        const protect::DiaryKey& copyKey;
        std::string password;
        bool told;
    };
    const Row rows[] = {
        {"the file of the earlier layout", StoredVersion2(), *fromStored, kStoredPassword, false},
        {"a new recovery key", ProtectWith(*now, DiaryWith("Now")), *newRecoveryKey, "now", false},
        {"a new password", ProtectWith(*now, DiaryWith("Now")), *newPassword, "new", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StartRow(row.name);
        dlg.m_bModified = FALSE;
        dlg.DestroyWindow();
        const std::string path = File("fixture.tmb");
        WriteFileBytes(path, row.file);
        std::string stream;
        CreateDirectoryW(WideFromUtf8(fake::recoveryFolder).c_str(), nullptr);
        WriteFileBytes(fake::recoveryFolder + "\\Window 1-00000001.tmbr",
                       CopyUnder(path, DiaryWith("Typed"), row.copyKey, stream));
        std::string prompt;
        const DialogAnswers opening(kOpenCaption, {[&](HWND dialog) {
                                        prompt = WindowText(GetDlgItem(dialog, IDC_OPEN_PROMPT));
                                        SetEdit(dialog, IDC_OPEN_PASSWORD, row.password);
                                        SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
                                    }});
        answer = IDYES;
        Open();
        EXPECT_TRUE(opening.AllTaken());
        const std::string oneLine = "Password for the unsaved changes to " + path + ":";
        EXPECT_EQ(prompt, row.told
                              ? oneLine + "\r\nThe password set last, even if it was not saved."
                              : oneLine);
        EXPECT_EQ(EditText(), "Typed");
    }
}

} // namespace
