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

// Once a password is set, the plain copies of the diary from before are
// offered for deletion: at once, and again at the first protected Save.
TEST_F(Password, SettingAPasswordOffersToDeleteThePlainCopiesFromBefore) {
    const std::string path = OpenFixture();
    std::string upper = path;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    const std::unique_ptr<protect::DiaryKey> key = protect::DiaryKey::Create("pw");
    const std::string discarded = fake::recoveryFolder + "\\Discarded\\";
    const std::vector<std::string> plainOnes = {
        PlantOrphan("Window 9-00000001.tmbr", CopyOf(HeaderOf(path), kDiaryBytes, nullptr)),
        PlantFile(discarded + "20020305-090000-00.tmbr",
                  CopyOf(HeaderOf(upper), kDiaryBytes, nullptr)),
        PlantFile(path + ".1a2b.tmp", kDiaryBytes),
    };
    const std::vector<std::string> others = {
        PlantOrphan("Window 9-00000002.tmbr",
                    CopyOf(HeaderOf(folder.File("other.tmb")), kDiaryBytes, nullptr)),
        PlantOrphan("Window 9-00000003.tmbr", CopyOf(HeaderOf(path), kDiaryBytes, key.get())),
        PlantFile(discarded + "20020305-090000-01.tmbr", "damaged"),
        PlantFile(path + ".zz.tmp", kDiaryBytes),
    };
    // Protected, so not counted; the Save below removes it as a leftover.
    PlantFile(path + ".2b3c.tmp", ProtectWith(*key, kDiaryBytes));
    const std::string question = "Delete The 3 Earlier Unprotected Copies Of This Diary ?";
    const auto allThere = [](const std::vector<std::string>& files) {
        return std::all_of(files.begin(), files.end(), FileExists);
    };

    // No at the setting keeps them, and the first protected Save asks again.
    answer = IDNO;
    EXPECT_FALSE(UsePasswordDialog("", "pw", "pw"));
    EXPECT_EQ(Boxes(), std::vector<std::string>{question});
    EXPECT_EQ(fake::messageBoxes[0].type, UINT{MB_ICONQUESTION | MB_YESNO});
    EXPECT_TRUE(allThere(plainOnes));
    // The window's own copy was protected before the question.
    EXPECT_TRUE(protect::IsProtected(ParseCopy(ReadFileBytes(dlg.RecoveryCopyPath().Str())).diary));
    fake::messageBoxes.clear();
    answer = IDYES;
    Click(IDC_SAVE);
    EXPECT_EQ(Boxes(), std::vector<std::string>{question});
    for (const std::string& file : plainOnes)
        EXPECT_FALSE(FileExists(file)) << file;
    EXPECT_TRUE(allThere(others));

    // Asked once: a later Save does not ask.
    fake::messageBoxes.clear();
    PlantOrphan("Window 9-00000004.tmbr", CopyOf(HeaderOf(path), kDiaryBytes, nullptr));
    TypeInEdit(" more");
    LeaveEdit();
    Click(IDC_SAVE);
    EXPECT_EQ(Boxes(), std::vector<std::string>{});

    // Further files given are counted and deleted with them.
    const std::string kept = PlantFile(folder.File("kept version.tmb"), kDiaryBytes);
    dlg.OfferToDeletePlainCopies({kept});
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{"Delete The 2 Earlier Unprotected Copies Of This Diary ?"});
    EXPECT_FALSE(FileExists(kept));
    EXPECT_FALSE(FileExists(fake::recoveryFolder + "\\Window 9-00000004.tmbr"));
    EXPECT_TRUE(allThere(others));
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
