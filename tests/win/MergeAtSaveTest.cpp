// Two machines writing one diary: the file changed behind the window is
// merged at Save, and the copies sync services leave beside it are merged
// in at Load.
#include <optional>

#include "base/CodePage.h"
#include "data/copies/DiaryMerge.h"
#include "data/protect/ProtectedFile.h"
#include "tests/win/FakeSeams.h"
#include "tests/win/FileCommandsFixture.h"

namespace {

const char* const kFindCaption = "Find In Diary";

// A diary file of the records given, ASCII texts only.
std::string DiaryFile(const DiaryRecords& records) {
    std::string bytes = std::to_string(records.size()) + "\x80";
    for (const DiaryRecord& r : records)
        bytes += std::to_string(r.day) + "\x80" + std::to_string(r.month) + "\x80" +
                 std::to_string(r.year) + "\x80" + r.text.Str() + "\x80";
    return bytes;
}

std::string Protect(const std::string& plain, const std::string& password) {
    const std::unique_ptr<protect::DiaryKey> key = protect::DiaryKey::Create(password);
    std::string bytes;
    StringSink sink(bytes);
    protect::ProtectedSink protectedSink(sink, *key);
    EXPECT_TRUE(protectedSink.Write(plain) && protectedSink.Finish());
    return bytes;
}

// The records of a plain diary file as the loader would keep them.
DiaryRecords ReadBack(const std::string& path) {
    const std::string bytes = ReadFileBytes(path);
    StringSource source(bytes);
    DiaryStream stream(source);
    const CodePage1252 codePage;
    DiaryReader reader(stream, codePage);
    DiaryRecords records;
    EXPECT_TRUE(ReadDiaryRecords(reader, records)) << path;
    return records;
}

std::string Text(const DiaryRecords& records, short day, short month, short year) {
    for (const DiaryRecord& r : records) {
        if (r.day == day && r.month == month && r.year == year)
            return r.text.Str();
    }
    return "(none)";
}

// Writes the file as another program would, its last write the given
// number of minutes from now.
void WriteAt(const std::string& path, const std::string& bytes, int minutes) {
    WriteFileBytes(path, bytes);
    const HANDLE file =
        CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t;
    t.LowPart = now.dwLowDateTime;
    t.HighPart = now.dwHighDateTime;
    t.QuadPart += static_cast<ULONGLONG>(minutes) * 60 * 10000000;
    FILETIME at = {t.LowPart, t.HighPart};
    SetFileTime(file, nullptr, nullptr, &at);
    CloseHandle(file);
}

std::string Question(const std::string& path) {
    return "File " + path + " Has Changed Since It Was Opened. Merge Its Changes With Yours ?";
}

std::string Summary(int taken, int joined) {
    return "Merged The Other Copy: " + std::to_string(taken) + " Days Taken From It, " +
           std::to_string(joined) + " Days Changed On Both Kept Both Texts.";
}

class MergeAtSave : public FileCommands {
protected:
    void TearDown() override {
        fake::failWrite.reset();
        FileCommands::TearDown();
    }
    // The other machine's save: the same day changed, another day added,
    // the to-do list done and deleted.
    const DiaryRecords theirs = {{5, 3, 2002, "Hi, from the laptop"}, {7, 3, 2002, "laptop day"}};

    // This window writes 6 March and types on 5 March (today, shown in the
    // edit), then the Save button takes the focus as a click would.
    std::string WriteMineAndClickSave(int answerGiven) {
        dlg.SetEntry(6, 3, 2002, "desktop day");
        TypeInEdit("Desk ");
        const std::string typed = EditText();
        answer = answerGiven;
        SetFocus(GetDlgItem(dlg.m_hWnd, IDC_SAVE));
        Pump();
        Click(IDC_SAVE);
        return typed;
    }

    // The lines the Find window lists; empty when it is not shown.
    std::vector<std::string> FindLines() const {
        std::vector<std::string> lines;
        const HWND find = FindOwnWindow(kFindCaption);
        if (!find)
            return lines;
        const HWND list = GetDlgItem(find, IDC_FIND_LIST);
        const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            std::string line(static_cast<size_t>(SendMessageA(list, LB_GETTEXTLEN, i, 0)), '\0');
            SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&line[0]));
            lines.push_back(line);
        }
        return lines;
    }
};

// Yes merges: no day of either side is lost and the day both wrote holds
// both texts; No writes over the other side's save; Cancel writes nothing.
TEST_F(MergeAtSave, YesMergesNoOverwritesCancelSavesNothing) {
    for (const int given : {IDYES, IDNO, IDCANCEL}) {
        SCOPED_TRACE(given == IDYES ? "Yes" : given == IDNO ? "No" : "Cancel");
        const std::string path = OpenFixture();
        WriteAt(path, DiaryFile(theirs), 5);
        const std::string typed = WriteMineAndClickSave(given);

        std::vector<std::string> expectedBoxes = {Question(path)};
        if (given == IDYES)
            expectedBoxes.push_back(Summary(1, 1));
        EXPECT_EQ(Boxes(), expectedBoxes);
        ASSERT_FALSE(fake::messageBoxes.empty());
        EXPECT_EQ(fake::messageBoxes[0].type, UINT{MB_ICONWARNING | MB_YESNOCANCEL});
        if (given == IDCANCEL) {
            EXPECT_EQ(ReadFileBytes(path), DiaryFile(theirs));
            EXPECT_TRUE(dlg.m_bModified);
            EXPECT_TRUE(FindLines().empty());
        } else {
            const DiaryRecords saved = ReadBack(path);
            const std::string joined = JoinTexts(typed.c_str(), "Hi, from the laptop").Str();
            EXPECT_EQ(Text(saved, 5, 3, 2002), given == IDYES ? joined : typed);
            EXPECT_EQ(Text(saved, 6, 3, 2002), "desktop day");
            EXPECT_EQ(Text(saved, 7, 3, 2002), given == IDYES ? "laptop day" : "(none)");
            EXPECT_EQ(Text(saved, 98, 98, 9999), given == IDYES ? "(none)" : "milk");
            EXPECT_FALSE(dlg.m_bModified);
            if (given == IDYES) {
                EXPECT_EQ(fake::messageBoxes[1].type, UINT{MB_ICONINFORMATION});
                EXPECT_EQ(EditText(), joined);
                EXPECT_EQ(FindLines().size(), 1u);
            }
            // What this window wrote is no other copy's change: no question.
            dlg.SetEntry(8, 3, 2002, "later");
            fake::messageBoxes.clear();
            Click(IDC_SAVE);
            EXPECT_TRUE(Boxes().empty());
        }
        answer = IDNO; // to the question on the way out
        dlg.DestroyWindow();
        fake::messageBoxes.clear();
    }
}

// A damaged other copy cannot be merged and nothing is saved; a merge whose
// write fails stays in the window, and the next Save writes it without
// asking again, the file being the one merged.
TEST_F(MergeAtSave, DamageAndAFailedWriteLoseNothing) {
    const std::string path = OpenFixture();
    const std::string damaged = DiaryFile(theirs).substr(0, 20);
    WriteAt(path, damaged, 5);
    WriteMineAndClickSave(IDYES);
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{
                  Question(path),
                  "File " + path + " Is Damaged And Cannot Be Merged. Nothing Was Saved."}));
    EXPECT_EQ(ReadFileBytes(path), damaged);
    EXPECT_TRUE(dlg.m_bModified);
    EXPECT_EQ(dlg.GetEntry(6, 3, 2002), "desktop day");
    EXPECT_EQ(dlg.GetEntry(7, 3, 2002), "");

    WriteAt(path, DiaryFile(theirs), 10);
    fake::messageBoxes.clear();
    fake::failWrite = fake::FailWrite{"fixture.tmb", 0};
    answer = IDYES;
    Click(IDC_SAVE);
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{Question(path), "Error Writing To Disk", Summary(1, 1)}));
    EXPECT_EQ(ReadFileBytes(path), DiaryFile(theirs));
    EXPECT_TRUE(dlg.m_bModified);
    EXPECT_EQ(dlg.GetEntry(7, 3, 2002), "laptop day");

    fake::failWrite.reset();
    fake::messageBoxes.clear();
    Click(IDC_SAVE);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Text(ReadBack(path), 7, 3, 2002), "laptop day");
    EXPECT_FALSE(dlg.m_bModified);
}

// The other copy of a protected diary is read with its password; Cancel at
// the password saves nothing.
TEST_F(MergeAtSave, AProtectedOtherCopyAsksItsPassword) {
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "password cancelled" : "password given");
        const std::string path = OpenFixture();
        const std::string locked = Protect(DiaryFile(theirs), "laptop pw");
        WriteAt(path, locked, 5);
        const auto opening =
            AnswerOpenDiary({cancel ? std::nullopt : std::optional<std::string>("laptop pw")});
        WriteMineAndClickSave(IDYES);
        EXPECT_EQ(opening->Came(), 1);
        if (cancel) {
            EXPECT_EQ(Boxes(), std::vector<std::string>{Question(path)});
            EXPECT_EQ(ReadFileBytes(path), locked);
            EXPECT_TRUE(dlg.m_bModified);
        } else {
            EXPECT_EQ(Boxes(), (std::vector<std::string>{Question(path), Summary(1, 1)}));
            EXPECT_EQ(Text(ReadBack(path), 7, 3, 2002), "laptop day");
            EXPECT_FALSE(dlg.m_bModified);
        }
        answer = IDNO; // to the question on the way out
        dlg.DestroyWindow();
        fake::messageBoxes.clear();
    }
}

// Copies that Dropbox and Syncthing left beside the diary are offered at
// Load, oldest first, whatever their letter case; Yes merges each in and
// moves it aside, No leaves it to be offered again.
TEST_F(MergeAtSave, ConflictedCopiesAreOfferedAndMergedAtLoad) {
    for (const int given : {IDYES, IDNO}) {
        SCOPED_TRACE(given == IDYES ? "Yes" : "No");
        TempFolder here;
        const std::string path = here.File("fixture.tmb");
        const std::string dropbox = here.File("fixture (Laptop's conflicted copy 2026-12-14).tmb");
        const std::string syncthing = here.File("FIXTURE.sync-conflict-20261214-101010-ABC.TMB");
        WriteFileBytes(path, kDiaryBytes);
        WriteAt(dropbox, DiaryFile({{5, 3, 2002, "Hi"}, {8, 3, 2002, "dropbox day"}}), -20);
        WriteAt(syncthing, DiaryFile({{5, 3, 2002, "Hi there"}, {98, 98, 9999, "milk"}}), -10);
        WriteFileBytes(here.File("fixture-old.tmb"), kDiaryBytes); // not a copy's name
        Open();
        answer = given;
        chosen = path;
        Click(IDC_LOAD);
        const std::string askDropbox =
            "A Conflicted Copy Of This Diary Was Found: " + dropbox + ". Merge It In ?";
        const std::string askSyncthing =
            "A Conflicted Copy Of This Diary Was Found: " + syncthing + ". Merge It In ?";
        if (given == IDYES) {
            EXPECT_EQ(Boxes(), (std::vector<std::string>{askDropbox, Summary(1, 0), askSyncthing,
                                                         Summary(0, 1)}));
            EXPECT_EQ(dlg.GetEntry(8, 3, 2002), "dropbox day");
            EXPECT_EQ(dlg.GetEntry(5, 3, 2002), JoinTexts("Hi", "Hi there"));
            EXPECT_TRUE(dlg.m_bModified);
            EXPECT_EQ(FindLines().size(), 1u);
            EXPECT_FALSE(FileExists(dropbox));
            EXPECT_TRUE(FileExists(dropbox + ".merged"));
            EXPECT_TRUE(FileExists(syncthing + ".merged"));
        } else {
            EXPECT_EQ(Boxes(), (std::vector<std::string>{askDropbox, askSyncthing}));
            EXPECT_EQ(dlg.GetEntry(5, 3, 2002), "Hi");
            EXPECT_FALSE(dlg.m_bModified);
            EXPECT_TRUE(FileExists(dropbox));
            EXPECT_TRUE(FileExists(syncthing));
        }
        // Offered again only while it is still there.
        fake::messageBoxes.clear();
        answer = IDNO;
        Click(IDC_LOAD);
        const size_t again = given == IDYES ? 1u : 2u; // Save Changes first, after Yes
        EXPECT_EQ(Boxes().size(), again);
        answer = IDNO; // to the question on the way out
        dlg.DestroyWindow();
        fake::messageBoxes.clear();
    }
}

// A copy that is damaged, not a diary, or behind a password not given is
// skipped with a message and left where it is; the diary is not touched.
TEST_F(MergeAtSave, ABadConflictedCopyIsSkipped) {
    TempFolder here;
    const std::string path = here.File("fixture.tmb");
    const std::string damaged = here.File("fixture (conflicted copy 1).tmb");
    const std::string notDiary = here.File("fixture (conflicted copy 2).tmb");
    const std::string locked = here.File("fixture (conflicted copy 3).tmb");
    WriteFileBytes(path, kDiaryBytes);
    WriteAt(damaged, kDiaryBytes.substr(0, 9), -30);
    WriteAt(notDiary, "\x89PNG\r\n\x1a\n", -20);
    WriteAt(locked, Protect(kDiaryBytes, "other"), -10);
    Open();
    answer = IDYES;
    chosen = path;
    const auto opening = AnswerOpenDiary({std::nullopt});
    Click(IDC_LOAD);
    const auto ask = [](const std::string& copy) {
        return "A Conflicted Copy Of This Diary Was Found: " + copy + ". Merge It In ?";
    };
    const auto bad = [](const std::string& copy) {
        return "File " + copy + " Is Damaged And Cannot Be Merged.";
    };
    EXPECT_EQ(Boxes(), (std::vector<std::string>{ask(damaged), bad(damaged), ask(notDiary),
                                                 bad(notDiary), ask(locked)}));
    EXPECT_EQ(opening->Came(), 1);
    EXPECT_FALSE(dlg.m_bModified);
    EXPECT_EQ(dlg.GetEntry(5, 3, 2002), "Hi");
    for (const std::string& copy : {damaged, notDiary, locked})
        EXPECT_TRUE(FileExists(copy)) << copy;
}

} // namespace
