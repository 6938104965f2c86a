// Password protection through the real window and its dialogs: setting,
// changing and removing the password, opening a protected diary at Load
// and at the start, the files written while a diary is protected, the
// earlier plain copies offered for deletion, and the Export question. The
// recovery copy's key has tests of its own (RecoveryCopyKeyTest.cpp).
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/SecureBuffer.h"
#include "files/DiaryVersions.h"
#include "tests/win/PasswordFixture.h"

namespace {

const char* const kOpenCaption = "Open Diary";

// Set, change and remove, each reaching the file with the next Save; while
// protected, no file the program writes holds the diary's text in plain.
TEST_F(Password, SetChangeAndRemoveReachTheFileWithTheNextSave) {
    const std::string path = OpenFixture();
    TypeInEdit(kMarker + " ");
    LeaveEdit();
    Click(IDC_SAVE);
    ASSERT_NE(ReadFileBytes(path).find(kMarker), std::string::npos);

    // OK with nothing typed on a diary without a password changes nothing.
    EXPECT_FALSE(UsePasswordDialog("", "", ""));
    EXPECT_FALSE(currentEnabled);
    EXPECT_FALSE(dlg.m_bModified);

    EXPECT_TRUE(UsePasswordDialog("", "s3cret", "s3cre7"));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"The Passwords Do Not Match"});
    EXPECT_FALSE(dlg.m_bModified);
    EXPECT_FALSE(UsePasswordDialog("", "s3cret", "s3cret"));
    EXPECT_TRUE(dlg.m_bModified);

    // The copy, the save's temporary file and the file: all protected.
    fake::recordWrites = true;
    SendMessageA(dlg.m_hWnd, WM_TIMER, IDT_RECOVERY, 0);
    const std::string copy = ReadFileBytes(dlg.RecoveryCopyPath().Str());
    ASSERT_FALSE(copy.empty());
    Click(IDC_SAVE);
    EXPECT_FALSE(dlg.m_bModified);
    const std::string saved = ReadFileBytes(path);
    EXPECT_TRUE(protect::IsProtected(saved));
    EXPECT_NE(Unprotect(saved, "s3cret").find(kMarker), std::string::npos);
    EXPECT_FALSE(MarkerWritten());
    bool temporaryWritten = false;
    for (const fake::RecordedWrite& write : fake::recordedWrites)
        temporaryWritten |=
            write.file.size() > 4 && write.file.rfind(".tmp") == write.file.size() - 4;
    EXPECT_TRUE(temporaryWritten);
    EXPECT_EQ(copy.find(kMarker), std::string::npos);

    // Change: the current password is asked and checked first.
    fake::messageBoxes.clear();
    EXPECT_TRUE(UsePasswordDialog("wrong", "other", "other"));
    EXPECT_TRUE(currentEnabled);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Wrong Password"});
    EXPECT_EQ(fake::messageBoxes[0].type, UINT{MB_ICONERROR});
    EXPECT_FALSE(UsePasswordDialog("s3cret", "other", "other"));
    Click(IDC_SAVE);
    EXPECT_EQ(Unprotect(ReadFileBytes(path), "s3cret"), "");
    EXPECT_NE(Unprotect(ReadFileBytes(path), "other").find(kMarker), std::string::npos);

    // Remove: asked first; No keeps the dialog open.
    fake::messageBoxes.clear();
    answer = IDNO;
    EXPECT_TRUE(UsePasswordDialog("other", "", ""));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Remove The Password From This Diary ?"});
    EXPECT_EQ(fake::messageBoxes[0].type, UINT{MB_ICONWARNING | MB_YESNO});
    answer = IDYES;
    EXPECT_FALSE(UsePasswordDialog("other", "", ""));
    Click(IDC_SAVE);
    EXPECT_FALSE(protect::IsProtected(ReadFileBytes(path)));
    EXPECT_NE(ReadFileBytes(path).find(kMarker), std::string::npos);
}

// Load and the start-up ask the password; a wrong one is asked again,
// Cancel changes nothing, and damage is never called a wrong password.
TEST_F(Password, OpeningAProtectedDiaryAsksItsPassword) {
    const std::string path = folder.File("locked.tmb");
    const std::string locked = Protect(kDiaryBytes, "pässword");
    std::string damagedStream = locked;
    damagedStream[damagedStream.size() - 3] ^= 0x01;
    std::string damagedHeader = locked;
    damagedHeader[protect::kHashAt + 1] ^= 0x01;
    // A later layout: its hash is not where this program looks for it.
    std::string newer = locked;
    newer[protect::kVersionAt] = protect::kVersion + 1;
    const char* const newerText = "This Diary Was Written By A Newer Version Of The Program";
    struct Case {
        const char* name;
        bool atStart;
        std::string file;
        std::vector<std::optional<std::string>> answers;
        bool opened;
        std::vector<std::string> boxes;
    };
    const std::vector<Case> cases = {
        {"Load, right", false, locked, {"pässword"}, true, {}},
        {"Load, wrong then right",
         false,
         locked,
         {"passwort", "pässword"},
         true,
         {"Wrong Password"}},
        {"Load, Cancel", false, locked, {std::nullopt}, false, {}},
        {"Load, damaged stream",
         false,
         damagedStream,
         {"pässword"},
         false,
         {"Unexpected End Of File"}},
        // The header is checked before the password is asked.
        {"Load, damaged header", false, damagedHeader, {}, false, {"Unexpected End Of File"}},
        {"Load, cut in the header",
         false,
         locked.substr(0, 100),
         {},
         false,
         {"Unexpected End Of File"}},
        {"Load, newer version", false, newer, {}, false, {newerText}},
        {"start, right", true, locked, {"pässword"}, true, {}},
        {"start, Cancel", true, locked, {std::nullopt}, false, {}},
        {"start, damaged header", true, damagedHeader, {}, false, {"Unexpected End Of File"}},
        {"start, newer version", true, newer, {}, false, {newerText}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(path, c.file);
        prompts.clear();
        fake::messageBoxes.clear();
        g_strFileName.Empty(); // as a new window's constructor leaves it
        if (c.atStart) {
            WriteRawSetting("LoadPath", path);
            const auto answering = AnswerOpenDiary(c.answers);
            LiveMainWindow::Open();
        } else {
            WriteRawSetting("LoadPath", "");
            Open();
            TypeInEdit("Before");
            LeaveEdit();
            answer = IDNO;
            chosen = path;
            const auto answering = AnswerOpenDiary(c.answers);
            Click(IDC_LOAD);
        }
        ASSERT_EQ(prompts.size(), c.answers.size());
        if (!prompts.empty()) {
            EXPECT_EQ(prompts.front(), "Password for " + path + ":");
        }
        std::vector<std::string> boxes = Boxes();
        boxes.erase(
            std::remove_if(boxes.begin(), boxes.end(),
                           [](const std::string& box) { return box.rfind("Save", 0) == 0; }),
            boxes.end());
        EXPECT_EQ(boxes, c.boxes);
        if (c.opened) {
            EXPECT_EQ(g_strFileName, path.c_str());
            EXPECT_EQ(dlg.GetEntry(5, 3, 2002), "Hi");
            EXPECT_FALSE(dlg.m_bModified);
        } else if (c.atStart) {
            // An empty unnamed diary; after Cancel the next start asks
            // again, a file it cannot read is forgotten under "Last".
            EXPECT_EQ(g_strFileName, "");
            EXPECT_EQ(dlg.FirstEntry()->m_pNext, nullptr);
            EXPECT_EQ(Setting("LoadPath"), c.boxes.empty() ? CString(path.c_str()) : CString());
        } else {
            EXPECT_EQ(g_strFileName, "");
            EXPECT_EQ(EditText(), "Before");
            EXPECT_TRUE(dlg.m_bModified);
        }
        dlg.m_bModified = FALSE;
        dlg.DestroyWindow();
    }
}

// The file is read again once the password is typed: another window may
// have changed the password and saved while the question waited, and then
// the old password is wrong and the new one opens what that window saved.
TEST_F(Password, TheFileIsReadAgainAfterThePasswordIsTyped) {
    const std::string path = folder.File("shared.tmb");
    WriteFileBytes(path, Protect(kDiaryBytes, "old"));
    std::string changed = kDiaryBytes;
    changed.replace(changed.find("Hi"), 2, "Ho");
    const std::string saved = Protect(changed, "new");
    Open();
    chosen = path;
    const auto answering =
        AnswerOpenDiary({std::string("old"), std::string("new")}, [&](size_t question) {
            if (question == 0)
                WriteFileBytes(path, saved);
        });
    Click(IDC_LOAD);
    EXPECT_EQ(prompts.size(), 2u);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Wrong Password"});
    EXPECT_EQ(g_strFileName, path.c_str());
    EXPECT_EQ(dlg.GetEntry(5, 3, 2002), "Ho");
    // Its key is the one the file now has: a Save opens with the new password.
    TypeInEdit("Hop");
    LeaveEdit();
    Click(IDC_SAVE);
    EXPECT_NE(Unprotect(ReadFileBytes(path), "new").find("Hop"), std::string::npos);
}

// Two windows on one protected diary: the other one changed the password
// or made a new recovery key and saved; this one's Save merges, and the file
// keeps the other's password, key and slots, never this window's older
// ones. When this window changed its password too, it asks which to keep.
TEST_F(Password, AMergeKeepsThePasswordSetInAnotherWindow) {
    // 7 March added there.
    const std::string theirs = "3\x80"
                               "5\x80"
                               "3\x80"
                               "2002\x80"
                               "Hi\x80"
                               "7\x80"
                               "3\x80"
                               "2002\x80"
                               "from there\x80"
                               "98\x80"
                               "98\x80"
                               "9999\x80"
                               "milk\x80";
    const struct {
        const char* name;
        const char* there;     // the password the other window saved with
        const char* here;      // the one set in this window too, if any
        int keepTheirs;        // the answer to the question, when asked
        const char* opens;     // the password the merged file opens with
        const char* refused;   // and one it refuses
        bool theirRecoveryKey; // whose recovery key opens it
    } rows[] = {
        {"a password changed there", "new", nullptr, IDNO, "new", "old", true},
        {"a recovery key made anew there", "old", nullptr, IDNO, "old", "new", true},
        {"changed here too, theirs kept", "new", "mine", IDYES, "new", "mine", true},
        {"changed here too, ours kept", "new", "mine", IDNO, "mine", "new", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder here;
        const std::string path = here.File("shared.tmb");
        SecureBuffer ourRecovery;
        WriteFileBytes(path, ProtectWith(*protect::DiaryKey::Create("old", protect::kDefaultLimits,
                                                                    &ourRecovery),
                                         kDiaryBytes));
        g_strFileName.Empty();
        WriteRawSetting("LoadPath", "");
        Open();
        chosen = path;
        {
            const auto answering = AnswerOpenDiary({std::string("old")});
            Click(IDC_LOAD);
        }
        ASSERT_EQ(g_strFileName, path.c_str());
        if (row.here) {
            EXPECT_FALSE(UsePasswordDialog("old", row.here, row.here));
        }
        // The other window's Save: a new key under its password, with a
        // recovery key of its own.
        SecureBuffer theirRecovery;
        const std::unique_ptr<protect::DiaryKey> other =
            protect::DiaryKey::Create(row.there, protect::kDefaultLimits, &theirRecovery);
        WriteFileBytes(path, ProtectWith(*other, theirs));
        TypeInEdit(kMarker);
        LeaveEdit();
        const std::string elsewhere =
            "The Password Of " + path + " Was Changed Elsewhere. Keep That Password ?";
        std::vector<UINT> types;
        fake::messageBoxes.clear();
        fake::answerMessageBox = [&](const fake::MessageBoxCall& call) {
            types.push_back(call.type);
            if (call.text == elsewhere)
                return row.keepTheirs;
            return (call.type & MB_TYPEMASK) == MB_OK ? IDOK : IDYES;
        };
        {
            const auto answering = AnswerOpenDiary({std::string(row.there)});
            Click(IDC_SAVE);
            EXPECT_TRUE(answering->AllTaken());
        }
        std::vector<std::string> expected = {
            "File " + path + " Has Changed Since It Was Opened. Merge Its Changes With Yours ?",
            "File " + path +
                " Is Not Protected By This Diary's Password. Merge Its Changes Anyway ?"};
        if (row.here)
            expected.push_back(elsewhere);
        expected.push_back(
            "Merged The Other Copy: 1 Days Taken From It, 0 Days Changed On Both Kept Both Texts.");
        EXPECT_EQ(Boxes(), expected);
        if (row.here) {
            ASSERT_EQ(types.size(), expected.size());
            EXPECT_EQ(types[2], UINT{MB_ICONQUESTION | MB_YESNO});
        }
        EXPECT_FALSE(dlg.m_bModified);
        const std::string saved = ReadFileBytes(path);
        const std::string plain = Unprotect(saved, row.opens);
        EXPECT_NE(plain.find(kMarker), std::string::npos);
        EXPECT_NE(plain.find("from there"), std::string::npos);
        EXPECT_EQ(Unprotect(saved, row.refused), "");
        std::unique_ptr<protect::DiaryKey> opened;
        EXPECT_EQ(protect::DiaryKey::OpenWithRecoveryKey(saved, theirRecovery, opened) ==
                      protect::OpenResult::Opened,
                  row.theirRecoveryKey);
        EXPECT_EQ(protect::DiaryKey::OpenWithRecoveryKey(saved, ourRecovery, opened) ==
                      protect::OpenResult::Opened,
                  !row.theirRecoveryKey);
        fake::answerMessageBox = nullptr;
        dlg.DestroyWindow();
        fake::messageBoxes.clear();
        fake::ClearRecoveryFolder();
    }
}

// A plain file where a protected diary was saved last (its newest kept
// version is protected) is opened only when the user agrees, at Load, at
// the start and as the version offered for a damaged file; the window that
// holds the diary's key keeps it, so that the next Save protects it again.
TEST_F(Password, APlainFileInAProtectedDiarysPlaceAsksBeforeItOpens) {
    const std::string question =
        "This Diary Was Protected When It Was Last Saved. Open It Without A Password ?";
    enum class Way { Load, Start, VersionAtLoad, VersionAtStart };
    const struct {
        const char* name;
        Way way;
        int agree;
        bool asked;    // a window that holds the key, or was given it, is not asked for a version
        bool protects; // the next Save is protected
    } rows[] = {
        {"Load, No", Way::Load, IDNO, true, false},
        {"Load, Yes: the window keeps the key", Way::Load, IDYES, true, true},
        {"start, No", Way::Start, IDNO, true, false},
        {"start, Yes", Way::Start, IDYES, true, false},
        {"a plain version at Load: the window keeps the key", Way::VersionAtLoad, IDYES, false,
         true},
        // The damaged diary's password was given: its key stays the diary's.
        {"a plain version at the start: the damaged diary's key is kept", Way::VersionAtStart,
         IDYES, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder here;
        const std::string path = here.File("diary.tmb");
        const bool byVersion = row.way == Way::VersionAtLoad || row.way == Way::VersionAtStart;
        // Plain first, then protected by the window and saved: the plain
        // file is kept as a version.
        WriteFileBytes(path, kDiaryBytes);
        g_strFileName.Empty();
        WriteRawSetting("LoadPath", "");
        fake::now = fake::MakeTime(2002, 3, 5, 9, 0);
        Open();
        chosen = path;
        Click(IDC_LOAD);
        EXPECT_FALSE(UsePasswordDialog("", "pw", "pw"));
        TypeInEdit("Secret ");
        LeaveEdit();
        answer = IDNO;
        Click(IDC_SAVE);
        const std::string locked = ReadFileBytes(path);
        ASSERT_TRUE(protect::IsProtected(locked));
        if (byVersion) {
            // The protected file damaged: the version offered is the plain one.
            std::string damaged = locked;
            damaged[damaged.size() - 3] ^= 0x01;
            WriteFileBytes(path, damaged);
        } else {
            // Protected again and saved a minute on, so that the newest
            // version is protected; then another program puts a plain file there.
            fake::now = fake::MakeTime(2002, 3, 5, 9, 1);
            TypeInEdit("more ");
            LeaveEdit();
            Click(IDC_SAVE);
            WriteFileBytes(path, kRecoveredBytes);
        }
        const std::string onDisk = ReadFileBytes(path);
        const bool atStart = row.way == Way::Start || row.way == Way::VersionAtStart;
        if (atStart) {
            dlg.DestroyWindow();
            g_strFileName.Empty(); // as a new window's constructor leaves it
            WriteRawSetting("LoadPath", path);
        }
        fake::messageBoxes.clear();
        fake::answerMessageBox = [&](const fake::MessageBoxCall& call) {
            if (call.text == question)
                return row.agree;
            return (call.type & MB_TYPEMASK) == MB_OK ? IDOK : IDYES;
        };
        {
            // The damaged file asks its password before its damage shows.
            const auto answering =
                AnswerOpenDiary(byVersion ? std::vector<std::optional<std::string>>{"pw"}
                                          : std::vector<std::optional<std::string>>{});
            if (atStart) {
                LiveMainWindow::Open();
            } else {
                chosen = path;
                Click(IDC_LOAD);
            }
        }
        std::vector<std::string> boxes = Boxes();
        const bool wasAsked = std::find(boxes.begin(), boxes.end(), question) != boxes.end();
        EXPECT_EQ(wasAsked, row.asked);
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i] == question) {
                EXPECT_EQ(fake::messageBoxes[i].type, UINT{MB_ICONWARNING | MB_YESNO});
            }
        }
        const bool opened = !row.asked || row.agree == IDYES;
        EXPECT_EQ(ReadFileBytes(path), onDisk);
        if (!opened) {
            // Nothing opened: the window as it was, the setting kept.
            if (atStart) {
                EXPECT_EQ(g_strFileName, "");
                EXPECT_EQ(dlg.GetEntry(5, 3, 2002), "");
                if (row.way == Way::Start) {
                    EXPECT_EQ(Setting("LoadPath"), CString(path.c_str()));
                }
            } else {
                EXPECT_NE(dlg.GetEntry(5, 3, 2002).Str().find("Secret"), std::string::npos);
            }
        } else {
            EXPECT_EQ(g_strFileName, path.c_str());
            const std::string shown = byVersion ? "Hi" : "Hi from the copy";
            EXPECT_EQ(dlg.GetEntry(5, 3, 2002), shown.c_str());
            // Saved as it stands: protected only when the window kept the key.
            dlg.m_bModified = TRUE;
            fake::now = fake::MakeTime(2002, 3, 5, 9, 2);
            Click(IDC_SAVE);
            const std::string saved = ReadFileBytes(path);
            EXPECT_EQ(protect::IsProtected(saved), row.protects);
            if (row.protects) {
                EXPECT_NE(Unprotect(saved, "pw").find(shown), std::string::npos);
            }
        }
        fake::answerMessageBox = nullptr;
        dlg.m_bModified = FALSE;
        dlg.DestroyWindow();
        fake::messageBoxes.clear();
        fake::ClearRecoveryFolder();
    }
}

// What was opened decides how the next Save writes: the key of a protected
// diary read goes on, and a diary made new or read plain has none, whatever
// the diary before had.
TEST_F(Password, TheNextSaveKeepsTheProtectionOfWhatWasOpened) {
    const std::string locked = folder.File("locked.tmb");
    const std::string plain = folder.File("plain.tmb");
    const std::string fresh = folder.File("fresh.tmb");
    Open();
    // Edits the day's entry to the text and saves; the file's bytes.
    auto changeAndSave = [&](const std::string& text, const std::string& saveAs) {
        TypeInEdit(text);
        LeaveEdit();
        chosen = saveAs;
        Click(IDC_SAVE);
        EXPECT_FALSE(dlg.m_bModified);
        return ReadFileBytes(saveAs);
    };
    auto loadLocked = [&] {
        WriteFileBytes(locked, Protect(kDiaryBytes, "pw"));
        chosen = locked;
        answer = IDNO;
        const auto answering = AnswerOpenDiary({std::string("pw")});
        Click(IDC_LOAD);
        ASSERT_EQ(g_strFileName, locked.c_str());
    };
    struct Case {
        const char* name;
        std::function<void()> then; // after the protected diary was read
        std::string saveAs;
    };
    const Case cases[] = {
        {"New", [&] { Click(IDC_NEW); }, fresh},
        {"Load of a plain diary",
         [&] {
             WriteFileBytes(plain, kDiaryBytes);
             chosen = plain;
             Click(IDC_LOAD);
             ASSERT_EQ(g_strFileName, plain.c_str());
         },
         plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadLocked();
        const std::string resaved = changeAndSave("Still secret", locked);
        EXPECT_TRUE(protect::IsProtected(resaved));
        EXPECT_EQ(resaved.find("Still secret"), std::string::npos);
        EXPECT_NE(Unprotect(resaved, "pw").find("Still secret"), std::string::npos);

        c.then();
        const std::string written = changeAndSave("Open words", c.saveAs);
        EXPECT_FALSE(protect::IsProtected(written));
        EXPECT_NE(written.find("Open words"), std::string::npos);
    }
}

// Argon2id fails when its memory cannot be had: a message wherever a key is
// derived, and nothing changed; never a crash.
int FailingDerivation(unsigned char*, unsigned long long, const char*, unsigned long long,
                      const unsigned char*, unsigned long long, size_t, int) {
    return -1;
}

class DerivationFails {
public:
    DerivationFails() : m_previous(protect::SetKeyDerivation(FailingDerivation)) {
        g_derivationFails = true;
    }
    ~DerivationFails() {
        protect::SetKeyDerivation(m_previous);
        g_derivationFails = false;
    }
    DerivationFails(const DerivationFails&) = delete;
    DerivationFails& operator=(const DerivationFails&) = delete;

private:
    protect::KeyDerivation m_previous;
};

TEST_F(Password, AKeyThatCannotBeDerivedIsSaidAndChangesNothing) {
    const char* const noMemory = "Not Enough Memory To Open This Diary";
    const std::string path = folder.File("locked.tmb");
    WriteFileBytes(path, Protect(kDiaryBytes, "pw"));

    {
        SCOPED_TRACE("Load");
        Open();
        TypeInEdit("Before");
        LeaveEdit();
        chosen = path;
        const auto answering = AnswerOpenDiary({std::string("pw")});
        fake::messageBoxes.clear();
        {
            const DerivationFails fails;
            Click(IDC_LOAD);
        }
        // After "Save Changes To Unnamed Diary File ?", answered No.
        ASSERT_EQ(Boxes().size(), 2u);
        EXPECT_EQ(Boxes()[1], noMemory);
        EXPECT_EQ(fake::messageBoxes[1].type, UINT{MB_ICONERROR});
        EXPECT_EQ(g_strFileName, "");
        EXPECT_EQ(EditText(), "Before");
        EXPECT_TRUE(dlg.m_bModified);
        dlg.m_bModified = FALSE;
        dlg.DestroyWindow();
    }
    {
        SCOPED_TRACE("start-up");
        WriteRawSetting("LoadPath", path);
        prompts.clear();
        fake::messageBoxes.clear();
        const auto answering = AnswerOpenDiary({std::string("pw")});
        {
            const DerivationFails fails;
            LiveMainWindow::Open();
        }
        EXPECT_EQ(prompts.size(), 1u);
        EXPECT_EQ(Boxes(), std::vector<std::string>{noMemory});
        EXPECT_EQ(g_strFileName, "");
        // Not forgotten: the next start tries again.
        EXPECT_EQ(Setting("LoadPath"), path.c_str());
        dlg.DestroyWindow();
        WriteRawSetting("LoadPath", "");
    }
    {
        SCOPED_TRACE("recovery copy");
        RecoveryHeader header;
        header.path = path;
        header.copyTime = 130000000000000000ull;
        std::string copy;
        StringSink sink(copy);
        WriteRecoveryHeader(sink, header);
        copy += Protect(kDiaryBytes, "pw");
        CreateDirectoryW(WideFromUtf8(fake::recoveryFolder).c_str(), nullptr);
        WriteFileBytes(fake::recoveryFolder + "\\Window 1-00000001.tmbr", copy);
        fake::messageBoxes.clear();
        answer = IDYES;
        const auto answering = AnswerOpenDiary({std::string("pw")});
        {
            const DerivationFails fails;
            LiveMainWindow::Open();
        }
        ASSERT_EQ(Boxes().size(), 2u);
        EXPECT_EQ(Boxes()[0].rfind("Recover Unsaved Changes To " + path, 0), 0u);
        EXPECT_EQ(Boxes()[1], noMemory);
        EXPECT_FALSE(dlg.m_bModified);
        // Kept for a later start, not set aside as damaged.
        const std::vector<std::string> kept = FolderFiles(fake::recoveryFolder);
        EXPECT_EQ(
            std::count_if(kept.begin(), kept.end(),
                          [](const std::string& name) { return name.rfind("Kept ", 0) == 0; }),
            1);
        EXPECT_TRUE(FolderFiles(fake::recoveryFolder + "\\Discarded").empty());
        dlg.DestroyWindow();
        fake::ClearRecoveryFolder();
    }
    {
        SCOPED_TRACE("setting and changing the password");
        OpenFixture();
        fake::messageBoxes.clear();
        {
            const DerivationFails fails;
            EXPECT_FALSE(UsePasswordDialog("", "pw", "pw"));
        }
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Not Enough Memory To Set The Password"});
        EXPECT_FALSE(dlg.m_bModified);
        EXPECT_FALSE(UsePasswordDialog("", "pw", "pw"));
        fake::messageBoxes.clear();
        {
            const DerivationFails fails;
            // The current password cannot be told right or wrong.
            EXPECT_TRUE(UsePasswordDialog("pw", "other", "other"));
        }
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Not Enough Memory To Set The Password"});
        Click(IDC_SAVE);
        EXPECT_NE(Unprotect(ReadFileBytes(folder.File("fixture.tmb")), "pw"), "");
    }
}

// No typed password or recovery key stays in an edit's memory once a
// dialog is gone, whether OK or Cancel closed it.
TEST_F(Password, PasswordFieldsAreEmptiedOnOkAndOnCancel) {
    const std::string path = folder.File("locked.tmb");
    WriteFileBytes(path, Protect(kDiaryBytes, "pw"));
    for (const int button : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(button == IDOK ? "OK" : "Cancel");
        // Each row starts with nothing to open at start-up.
        fake::ClearRecoveryFolder();
        WriteRawSetting("LoadPath", "");
        g_strFileName.Empty();
        OpenFixture();
        for (const bool protectedDiary : {false, true}) {
            SCOPED_TRACE(protectedDiary ? "changing" : "setting");
            // OK has set the password already.
            if (protectedDiary && button == IDCANCEL) {
                EXPECT_FALSE(UsePasswordDialog("", "pw", "pw"));
            }
            LengthsAtDestroy().clear();
            bool opened = false;
            bool stayed = false;
            // A first password shows its recovery key.
            const std::unique_ptr<DialogAnswers> keyShown =
                !protectedDiary && button == IDOK ? AnswerRecoveryKeyShown() : nullptr;
            RunInModalLoop([&] {
                const HWND dialog = FindOwnWindow(kPasswordCaption);
                opened = dialog != nullptr;
                if (!dialog)
                    return;
                for (const int id : {IDC_PASSWORD_CURRENT, IDC_PASSWORD_NEW, IDC_PASSWORD_AGAIN}) {
                    SetEdit(dialog, id, "pw");
                    WatchLengthAtDestroy(GetDlgItem(dialog, id));
                }
                SendDlgItemMessageA(dialog, button, BM_CLICK, 0, 0);
                stayed = IsWindow(dialog) && IsWindowVisible(dialog);
                if (stayed)
                    SendDlgItemMessageA(dialog, IDCANCEL, BM_CLICK, 0, 0);
            });
            SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, IDM_PASSWORD, 0);
            EXPECT_TRUE(opened);
            EXPECT_FALSE(stayed);
            EXPECT_EQ(LengthsAtDestroy(), std::vector<int>(3, 0));
        }
        dlg.m_bModified = FALSE;
        dlg.DestroyWindow();

        // The next window opens nothing by itself: neither the copy the
        // password set above left, nor the diary the last row loaded.
        fake::ClearRecoveryFolder();
        WriteRawSetting("LoadPath", "");
        Open();
        LengthsAtDestroy().clear();
        bool asked = false;
        RunInModalLoop([&] {
            const HWND dialog = FindOwnWindow(kOpenCaption);
            asked = dialog != nullptr;
            if (!dialog)
                return;
            WatchLengthAtDestroy(GetDlgItem(dialog, IDC_OPEN_PASSWORD));
            SetEdit(dialog, IDC_OPEN_PASSWORD, "pw");
            SendDlgItemMessageA(dialog, button, BM_CLICK, 0, 0);
        });
        chosen = path;
        Click(IDC_LOAD);
        EXPECT_TRUE(asked);
        EXPECT_EQ(g_strFileName == path.c_str(), button == IDOK);
        EXPECT_EQ(LengthsAtDestroy(), std::vector<int>{0});

        // A recovery key typed in its own dialog, "Use Recovery Key..." from
        // "Open Diary": this diary has none, so OK is told a wrong key and
        // "Open Diary" comes again, to be cancelled.
        LengthsAtDestroy().clear();
        std::vector<DialogAnswers::Answer> opens = {
            [](HWND dialog) { SendDlgItemMessageA(dialog, IDC_OPEN_RECOVERY, BM_CLICK, 0, 0); }};
        if (button == IDOK)
            opens.push_back(
                [](HWND dialog) { SendDlgItemMessageA(dialog, IDCANCEL, BM_CLICK, 0, 0); });
        {
            const DialogAnswers opening(kOpenCaption, opens);
            const DialogAnswers typing(
                "Recovery Key", {[button](HWND dialog) {
                    const HWND key = GetDlgItem(dialog, IDC_RECOVERY_KEY);
                    WatchLengthAtDestroy(key);
                    SetEdit(dialog, IDC_RECOVERY_KEY,
                            "720885-005665-011319-016973-022627-028281-033935-039589");
                    SendDlgItemMessageA(dialog, button, BM_CLICK, 0, 0);
                }});
            chosen = path;
            Click(IDC_LOAD);
            EXPECT_TRUE(opening.AllTaken());
            EXPECT_TRUE(typing.AllTaken());
        }
        EXPECT_EQ(LengthsAtDestroy(), std::vector<int>{0}) << "the typed key is left in its edit";
        dlg.m_bModified = FALSE;
        dlg.DestroyWindow();
    }
}

// The last write time of a file, as the copies offered are ordered by it.
ULONGLONG LastWriteOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(WideFromUtf8(path).c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (ULONGLONG{data.ftLastWriteTime.dwHighDateTime} << 32) |
           data.ftLastWriteTime.dwLowDateTime;
}

// Once a password is set, the plain copies of the diary from before are
// offered for deletion, counted by kind: at once, and again at the first
// protected Save. Another window's crash copy that no start has offered yet
// is neither counted nor deleted: it is written under the password at once,
// keeps its place among the copies, and the next start offers it.
TEST_F(Password, SettingAPasswordOffersToDeleteThePlainCopiesFromBefore) {
    const std::string path = OpenFixture();
    std::string upper = path;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    const std::unique_ptr<protect::DiaryKey> key = protect::DiaryKey::Create("pw");
    const std::string discarded = fake::recoveryFolder + "\\Discarded\\";
    const std::vector<std::string> plainOnes = {
        PlantFile(discarded + "20020305-090000-00.tmbr",
                  CopyOf(HeaderOf(upper), kDiaryBytes, nullptr)),
        PlantOrphan("20020305-090000-00.tmbr.aside", CopyOf(HeaderOf(path), kDiaryBytes, nullptr)),
        PlantFile(path + ".1a2b.tmp", kDiaryBytes),
    };
    // The crash copy of another window of this diary, waiting for a start,
    // from a while ago.
    const std::string waiting =
        PlantOrphan("Window 9-00000001.tmbr", CopyOf(HeaderOf(path), kRecoveredBytes, nullptr));
    {
        const HANDLE file = CreateFileW(WideFromUtf8(waiting).c_str(), FILE_WRITE_ATTRIBUTES, 0,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
        const FILETIME longAgo = {0x12345678, 0x01c00000};
        SetFileTime(file, nullptr, nullptr, &longAgo);
        CloseHandle(file);
    }
    const ULONGLONG waitingSince = LastWriteOf(waiting);
    const std::vector<std::string> others = {
        PlantOrphan("Window 9-00000002.tmbr",
                    CopyOf(HeaderOf(folder.File("other.tmb")), kDiaryBytes, nullptr)),
        PlantOrphan("Window 9-00000003.tmbr", CopyOf(HeaderOf(path), kDiaryBytes, key.get())),
        PlantFile(discarded + "20020305-090000-01.tmbr", "damaged"),
        PlantFile(path + ".zz.tmp", kDiaryBytes),
    };
    std::vector<std::string> othersBytes;
    for (const std::string& file : others)
        othersBytes.push_back(ReadFileBytes(file));
    // Protected, so not counted; the Save below removes it as a leftover.
    PlantFile(path + ".2b3c.tmp", ProtectWith(*key, kDiaryBytes));
    const auto question = [](int versions, int setAside, int leftovers) {
        return "Delete The " + std::to_string(versions + setAside + leftovers) +
               " Earlier Unprotected Copies Of This Diary (" + std::to_string(versions) +
               " Versions, " + std::to_string(setAside) + " Set-Aside Copies, " +
               std::to_string(leftovers) + " Leftover Files) ?";
    };
    const auto allThere = [](const std::vector<std::string>& files) {
        return std::all_of(files.begin(), files.end(), FileExists);
    };
    const auto othersUntouched = [&] {
        for (size_t i = 0; i < others.size(); ++i)
            EXPECT_EQ(ReadFileBytes(others[i]), othersBytes[i]) << others[i];
    };

    // No at the setting keeps them, and the first protected Save asks again.
    answer = IDNO;
    EXPECT_FALSE(UsePasswordDialog("", "pw", "pw"));
    EXPECT_EQ(Boxes(), std::vector<std::string>{question(0, 2, 1)});
    EXPECT_EQ(fake::messageBoxes[0].type, UINT{MB_ICONQUESTION | MB_YESNO});
    EXPECT_TRUE(allThere(plainOnes));
    // The window's own copy was protected before the question, and so was
    // the waiting one, its header and time as they were.
    EXPECT_TRUE(protect::IsProtected(ParseCopy(ReadFileBytes(dlg.RecoveryCopyPath().Str())).diary));
    const ReadCopy protectedCopy = ParseCopy(ReadFileBytes(waiting));
    ASSERT_TRUE(protectedCopy.isCopy);
    EXPECT_EQ(protectedCopy.header, HeaderOf(path));
    EXPECT_TRUE(protect::IsProtected(protectedCopy.diary));
    EXPECT_EQ(ReadFileBytes(waiting).find("Hi from the copy"), std::string::npos);
    EXPECT_NE(Unprotect(protectedCopy.diary, "pw", RecoveryHeaderBytes(protectedCopy.header))
                  .find("Hi from the copy"),
              std::string::npos);
    EXPECT_EQ(LastWriteOf(waiting), waitingSince);
    othersUntouched();

    // The Save keeps the plain file as a version and removes the leftovers.
    fake::messageBoxes.clear();
    answer = IDYES;
    Click(IDC_SAVE);
    EXPECT_EQ(Boxes(), std::vector<std::string>{question(1, 2, 0)});
    for (const std::string& file : plainOnes)
        EXPECT_FALSE(FileExists(file)) << file;
    EXPECT_TRUE(UnprotectedVersionsOf(path.c_str()).empty());
    EXPECT_TRUE(FileExists(waiting));
    EXPECT_TRUE(allThere(others));
    othersUntouched();

    // Asked once: a later Save does not ask.
    fake::messageBoxes.clear();
    PlantFile(discarded + "20020305-090000-02.tmbr", CopyOf(HeaderOf(path), kDiaryBytes, nullptr));
    TypeInEdit(" more");
    LeaveEdit();
    Click(IDC_SAVE);
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    dlg.DestroyWindow();

    // The next start offers the waiting copy, which the password opens.
    for (const std::string& orphan : {others[0], others[1]})
        DeleteFileW(WideFromUtf8(orphan).c_str());
    fake::messageBoxes.clear();
    prompts.clear();
    answer = IDYES;
    WriteRawSetting("LoadPath", "");
    {
        const auto answering = AnswerOpenDiary({std::string("pw")});
        LiveMainWindow::Open();
    }
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes()[0].rfind("Recover Unsaved Changes To " + path, 0), 0u);
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_EQ(dlg.GetEntry(5, 3, 2002), "Hi from the copy");
}

// A waiting crash copy that cannot be written under the password (the disk
// refuses) is still never counted nor deleted: it stays as it was, for the
// next start to offer.
TEST_F(Password, AWaitingCrashCopyThatCannotBeProtectedIsKeptAsItWas) {
    const std::string path = OpenFixture();
    const std::string waiting =
        PlantOrphan("Window 9-00000001.tmbr", CopyOf(HeaderOf(path), kRecoveredBytes, nullptr));
    const std::string bytes = ReadFileBytes(waiting);
    const std::string setAside = PlantFile(fake::recoveryFolder + "\\Discarded\\1.tmbr",
                                           CopyOf(HeaderOf(path), kDiaryBytes, nullptr));
    fake::failWrite = fake::FailWrite{"Window 9-00000001.tmbr", 0};
    answer = IDYES;
    EXPECT_FALSE(UsePasswordDialog("", "pw", "pw"));
    fake::failWrite.reset();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Delete The 1 Earlier Unprotected Copies Of This "
                                                "Diary (0 Versions, 1 Set-Aside Copies, 0 "
                                                "Leftover Files) ?"});
    EXPECT_FALSE(FileExists(setAside));
    EXPECT_EQ(ReadFileBytes(waiting), bytes);
}

// Export of a protected diary asks before the file dialog.
TEST_F(Password, ExportOfAProtectedDiaryAsksFirst) {
    OpenFixture();
    EXPECT_FALSE(UsePasswordDialog("", "pw", "pw"));
    for (const int reply : {IDNO, IDYES}) {
        events.clear();
        answer = reply;
        chosen = "";
        SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, IDM_EXPORT, 0);
        std::vector<std::string> expected = {
            "box: The Exported File Will Not Be Protected By The Password. Export Anyway ?"};
        if (reply == IDYES)
            expected.push_back("save dialog");
        EXPECT_EQ(events, expected);
    }
}

} // namespace
