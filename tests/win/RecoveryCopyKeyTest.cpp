// The key of the recovery copy through the real window: which key a copy
// is written under (the file's, until a removed password is saved), what
// the start-up asks of a protected copy, and the checks of a copy's header
// before it is opened.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/win/PasswordFixture.h"

namespace {

// Whether the text matches the pattern, where each '*' stands for any run
// of characters.
bool Matches(const std::string& pattern, const std::string& text) {
    const size_t star = pattern.find('*');
    if (star == std::string::npos)
        return pattern == text;
    if (text.compare(0, star, pattern, 0, star) != 0)
        return false;
    for (size_t from = star; from <= text.size(); ++from) {
        if (Matches(pattern.substr(star + 1), text.substr(from)))
            return true;
    }
    return false;
}

class RecoveryCopyKey : public Password {};

// A protected diary's recovery copy is offered from its plain header, then
// opens with the password alone, and its text is what the next Save writes,
// protected; Cancel leaves it for a later start.
TEST_F(RecoveryCopyKey, AProtectedRecoveryCopyOpensWithThePassword) {
    const std::string path = folder.File("locked.tmb");
    const std::unique_ptr<protect::DiaryKey> key = protect::DiaryKey::Create("pw");
    WriteFileBytes(path, ProtectWith(*key, kDiaryBytes));
    const std::string bytes = CopyOf(HeaderOf(path), kRecoveredBytes, key.get());

    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "Cancel" : "the password");
        PlantOrphan("Window 1-00000001.tmbr", bytes);
        prompts.clear();
        fake::messageBoxes.clear();
        answer = IDYES;
        const auto answering =
            AnswerOpenDiary({cancel ? std::nullopt : std::optional<std::string>("pw")});
        LiveMainWindow::Open();
        ASSERT_FALSE(Boxes().empty());
        EXPECT_EQ(Boxes()[0].rfind("Recover Unsaved Changes To " + path, 0), 0u);
        ASSERT_EQ(prompts.size(), 1u);
        // Under the file's own password: one line.
        EXPECT_EQ(prompts[0], "Password for the unsaved changes to " + path + ":");
        if (cancel) {
            EXPECT_FALSE(dlg.m_bModified);
            // Kept under a name no window holds, for a later start.
            std::vector<std::string> copies;
            for (const std::string& name : FolderFiles(fake::recoveryFolder)) {
                if (name.size() > 5 && name.compare(name.size() - 5, 5, ".tmbr") == 0)
                    copies.push_back(name);
            }
            ASSERT_EQ(copies.size(), 1u);
            EXPECT_EQ(copies[0].rfind("Kept ", 0), 0u);
        } else {
            EXPECT_TRUE(dlg.m_bModified);
            EXPECT_EQ(dlg.GetEntry(5, 3, 2002), "Hi from the copy");
            Click(IDC_SAVE);
            // The recovered text reached the file, protected.
            const std::string saved = ReadFileBytes(path);
            EXPECT_TRUE(protect::IsProtected(saved));
            EXPECT_EQ(saved.find("Hi from the copy"), std::string::npos);
            EXPECT_EQ(Unprotect(saved, "pw"), kRecoveredBytes);
        }
        dlg.m_bModified = FALSE;
        dlg.DestroyWindow();
        fake::ClearRecoveryFolder();
    }
}

// The copy's prompt says whose changes it holds, and says when the
// password it needs is not the one the file on disk opens with.
TEST_F(RecoveryCopyKey, ACopysPromptTellsWhenItsPasswordIsNotTheFiles) {
    const std::string path = folder.File("locked.tmb");
    const std::unique_ptr<protect::DiaryKey> copyKey = protect::DiaryKey::Create("new");
    const std::unique_ptr<protect::DiaryKey> fileKey = protect::DiaryKey::Create("old");
    const std::string oneLine = "Password for the unsaved changes to " + path + ":";
    const std::string twoLines = oneLine + "\r\nThe password set last, even if it was not saved.";
    const struct {
        const char* name;
        std::string file;
        std::string prompt;
    } rows[] = {
        {"the file under the copy's key", ProtectWith(*copyKey, kDiaryBytes), oneLine},
        {"the file under the password before", ProtectWith(*fileKey, kDiaryBytes), twoLines},
        {"the file plain", kDiaryBytes, twoLines},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriteFileBytes(path, row.file);
        PlantOrphan("Window 1-00000001.tmbr",
                    CopyOf(HeaderOf(path), kRecoveredBytes, copyKey.get()));
        prompts.clear();
        answer = IDYES;
        const auto answering = AnswerOpenDiary({"new"});
        LiveMainWindow::Open();
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0], row.prompt);
        EXPECT_EQ(dlg.GetEntry(5, 3, 2002), "Hi from the copy");
        dlg.m_bModified = FALSE;
        dlg.DestroyWindow();
        fake::ClearRecoveryFolder();
    }
}

// Until the removal of a password is saved, the copy stays protected under
// the key of the file on disk; the Save then writes the diary plain.
TEST_F(RecoveryCopyKey, ARemovedPasswordKeepsTheCopyProtectedUntilSaved) {
    const std::string path = folder.File("locked.tmb");
    const struct {
        const char* name;
        const char* changedTo; // a password set before the removal, or none
    } rows[] = {{"removed", nullptr}, {"changed, then removed", "other"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriteFileBytes(path, Protect(kDiaryBytes, "pw"));
        // As a new window finds them, not as the row before left them.
        g_strFileName.Empty();
        WriteRawSetting("LoadPath", "");
        fake::messageBoxes.clear();
        Open();
        chosen = path;
        const auto answering = AnswerOpenDiary({"pw"});
        Click(IDC_LOAD);
        ASSERT_EQ(g_strFileName, path.c_str());
        TypeInEdit(kMarker);
        LeaveEdit();
        std::string current = "pw";
        if (row.changedTo) {
            EXPECT_FALSE(UsePasswordDialog(current, row.changedTo, row.changedTo));
            current = row.changedTo;
        }
        answer = IDYES;
        EXPECT_FALSE(UsePasswordDialog(current, "", ""));
        SendMessageA(dlg.m_hWnd, WM_TIMER, IDT_RECOVERY, 0);
        const std::string bytes = ReadFileBytes(dlg.RecoveryCopyPath().Str());
        const ReadCopy copy = ParseCopy(bytes);
        ASSERT_TRUE(copy.isCopy);
        EXPECT_EQ(bytes.find(kMarker), std::string::npos);
        EXPECT_TRUE(protect::IsProtected(copy.diary));
        // Under the file's password, whatever was set in between.
        const std::string stream = Unprotect(copy.diary, "pw", RecoveryHeaderBytes(copy.header));
        EXPECT_NE(stream.find(kMarker), std::string::npos);
        // So is the base of the next merge: its hashes and their key.
        const RecordHash milk = HashRecordText("milk");
        const std::string hash(milk.begin(), milk.end());
        const std::string key(ProcessHashKey().begin(), ProcessHashKey().end());
        for (const std::string& secret : {hash, key}) {
            EXPECT_EQ(bytes.find(secret), std::string::npos);
            EXPECT_NE(stream.find(secret), std::string::npos);
        }

        Click(IDC_SAVE);
        const std::string saved = ReadFileBytes(path);
        EXPECT_FALSE(protect::IsProtected(saved));
        EXPECT_NE(saved.find(kMarker), std::string::npos);
        EXPECT_FALSE(FileExists(dlg.RecoveryCopyPath().Str()));
        // Saved: the next copy is plain, as the file is.
        TypeInEdit(" more");
        LeaveEdit();
        SendMessageA(dlg.m_hWnd, WM_TIMER, IDT_RECOVERY, 0);
        EXPECT_FALSE(
            protect::IsProtected(ParseCopy(ReadFileBytes(dlg.RecoveryCopyPath().Str())).diary));
        dlg.m_bModified = FALSE;
        dlg.DestroyWindow();
        fake::ClearRecoveryFolder();
    }
}

// A copy whose header was changed is set aside as damaged, unopened; a
// plain copy of a diary that is protected on disk is opened only when the
// user agrees.
TEST_F(RecoveryCopyKey, ACopysHeaderIsCheckedBeforeItIsOpened) {
    const std::string path = folder.File("hdra.tmb");
    const std::string other = folder.File("hdrb.tmb");
    const std::unique_ptr<protect::DiaryKey> key = protect::DiaryKey::Create("pw");
    const std::string protectedFile = ProtectWith(*key, kDiaryBytes);
    std::string flipped = CopyOf(HeaderOf(path), kRecoveredBytes, nullptr);
    flipped[flipped.find("hdra") + 3] = 'b';
    // Version 1: the same fields, no hash.
    std::string version1 = RecoveryHeaderBytes(HeaderOf(path));
    version1 = version1.substr(0, version1.size() - 32) + kRecoveredBytes;
    version1[24] = 1;
    // A stream bound to the header of hdra.tmb behind a sound one for hdrb.tmb.
    const std::string forged =
        RecoveryHeaderBytes(HeaderOf(other)) +
        ProtectWith(*key, kRecoveredBytes, RecoveryHeaderBytes(HeaderOf(path)));
    const std::string plainCopy = CopyOf(HeaderOf(path), kRecoveredBytes, nullptr);
    const std::string warning =
        "The Recovery Copy Of " + path + " Is Not Protected, But The Diary Is. Open It Anyway ?";
    const std::string damaged = "The Recovery File *Discarded* Is Damaged And Was Set Aside";
    const struct {
        const char* name;
        std::string file; // of hdra.tmb and hdrb.tmb
        std::string copy;
        int openAnyway;
        std::vector<std::string> boxes; // each a pattern
        bool opened;
    } rows[] = {
        {"a letter of the path changed", kDiaryBytes, flipped, IDNO, {damaged}, false},
        {"a copy without a hash", kDiaryBytes, version1, IDNO, {damaged}, false},
        {"a header put before another copy's stream",
         protectedFile,
         forged,
         IDNO,
         {"Recover Unsaved Changes To *hdrb.tmb From *", damaged},
         false},
        {"a plain copy of a protected diary, No",
         protectedFile,
         plainCopy,
         IDNO,
         {"Recover Unsaved Changes To *hdra.tmb From *", warning},
         false},
        {"a plain copy of a protected diary, Yes",
         protectedFile,
         plainCopy,
         IDYES,
         {"Recover Unsaved Changes To *", warning},
         true},
        {"a plain copy of a plain diary",
         kDiaryBytes,
         plainCopy,
         IDNO,
         {"Recover Unsaved Changes To *"},
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriteFileBytes(path, row.file);
        WriteFileBytes(other, row.file);
        PlantOrphan("Window 1-00000001.tmbr", row.copy);
        fake::messageBoxes.clear();
        std::vector<UINT> types;
        fake::answerMessageBox = [&](const fake::MessageBoxCall& call) {
            types.push_back(call.type);
            if (call.text.rfind("Recover Unsaved", 0) == 0)
                return IDYES;
            return (call.type & MB_TYPEMASK) == MB_YESNO ? row.openAnyway : IDOK;
        };
        prompts.clear();
        WriteRawSetting("LoadPath", "");
        // Only a protected copy asks; an answer waiting for no dialog would
        // outlive its row.
        std::unique_ptr<DialogAnswers> answering;
        if (protect::IsProtected(ParseCopy(row.copy).diary))
            answering = AnswerOpenDiary({"pw"});
        g_strFileName.Empty();
        LiveMainWindow::Open();
        const std::vector<std::string> boxes = Boxes();
        ASSERT_EQ(boxes.size(), row.boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_TRUE(Matches(row.boxes[i], boxes[i])) << boxes[i];
            if (boxes[i] == warning) {
                EXPECT_EQ(types[i], UINT{MB_ICONWARNING | MB_YESNO});
            }
        }
        EXPECT_EQ(dlg.m_bModified != FALSE, row.opened);
        if (row.opened) {
            EXPECT_EQ(g_strFileName, path.c_str());
            EXPECT_EQ(dlg.GetEntry(5, 3, 2002), "Hi from the copy");
        } else {
            EXPECT_EQ(g_strFileName, "");
            // Set aside, never deleted.
            EXPECT_EQ(FolderFiles(fake::recoveryFolder + "\\Discarded").size(), 1u);
        }
        fake::answerMessageBox = nullptr;
        dlg.m_bModified = FALSE;
        dlg.DestroyWindow();
        fake::ClearRecoveryFolder();
    }
}

} // namespace
