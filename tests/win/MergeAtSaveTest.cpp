// Two machines writing one diary: the file changed behind the window is
// merged at Save, and the copies sync services leave beside it are merged
// in at Load.
#include <optional>

#include "base/CodePage.h"
#include "base/SecureBuffer.h"
#include "data/copies/DiaryMerge.h"
#include "data/diary/AlarmRecord.h"
#include "data/protect/DiaryKey.h"
#include "data/protect/ProtectedLayout.h"
#include "data/protect/ProtectedStream.h"
#include "tests/win/FakeSeams.h"
#include "tests/win/FileCommandsFixture.h"

namespace {

const char* const kFindCaption = "Find In Diary";
const char* const kOpenCaption = "Open Diary";

// A diary file of the records given, ASCII texts only.
std::string DiaryFile(const DiaryRecords& records) {
    std::string bytes = std::to_string(records.size()) + "\x80";
    for (const DiaryRecord& r : records)
        bytes += std::to_string(r.day) + "\x80" + std::to_string(r.month) + "\x80" +
                 std::to_string(r.year) + "\x80" + r.text.Str() + "\x80";
    return bytes;
}

std::string ProtectWith(const protect::DiaryKey& key, const std::string& plain) {
    std::string bytes;
    StringSink sink(bytes);
    protect::ProtectedSink protectedSink(sink, key);
    EXPECT_TRUE(protectedSink.Write(plain) && protectedSink.Finish());
    return bytes;
}

std::string Protect(const std::string& plain, const std::string& password) {
    return ProtectWith(*protect::DiaryKey::Create(password), plain);
}

// The records of a protected diary's bytes, read with the password.
DiaryRecords ReadBackProtected(const std::string& bytes, const std::string& password) {
    DiaryRecords records;
    std::unique_ptr<protect::DiaryKey> key;
    EXPECT_EQ(protect::DiaryKey::Open(bytes, password, key), protect::OpenResult::Opened);
    if (!key)
        return records;
    StringSource source(bytes);
    protect::ProtectedSource plain(source, *key);
    DiaryStream stream(plain);
    const CodePage1252 codePage;
    DiaryReader reader(stream, codePage);
    EXPECT_TRUE(ReadDiaryRecords(reader, records));
    return records;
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

    // Answers the Open Diary dialog to come with the password, or cancels it,
    // counting it in openDiaryAnswered; a row that may see none uses this.
    void AnswerOpenDiaryLater(std::optional<std::string> password, int tries = 0) {
        RunInModalLoop([this, password, tries] {
            const HWND dialog = FindOwnWindow(kOpenCaption);
            if (!dialog || !IsWindowVisible(dialog)) {
                if (tries < 500)
                    AnswerOpenDiaryLater(password, tries + 1);
                return;
            }
            ++openDiaryAnswered;
            if (password) {
                SetDlgItemTextA(dialog, IDC_OPEN_PASSWORD, password->c_str());
                SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
            } else {
                SendDlgItemMessageA(dialog, IDCANCEL, BM_CLICK, 0, 0);
            }
        });
    }
    int openDiaryAnswered = 0;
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

// Two alarms cannot both ring: where both copies set one, this window's
// stays and the summary names theirs; one set on one side only is no loss.
TEST_F(MergeAtSave, TheSummaryNamesTheirAlarmThatWasNotTaken) {
    const CString ours = ComposeAlarmRecord(1, 4, 2002, 7, 0, 0, "Desk");
    const CString laptops = ComposeAlarmRecord(14, 12, 2026, 9, 30, 0, "Laptop");
    const struct {
        const char* name;
        bool oursSet, theirsSet;
        std::string summary;
        const CString& saved;
    } rows[] = {
        {"both set one", true, true,
         Summary(0, 0) + " Their Alarm For Monday 14 December 2026 09:30 Was Not Taken.", ours},
        {"only theirs set one", false, true, Summary(0, 0), laptops},
        {"only ours set one", true, false, Summary(0, 0), ours},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = OpenFixture();
        DiaryRecords other = {{5, 3, 2002, "Hi"}, {kTodoKey, kTodoKey, kPseudoYear, "milk"}};
        if (row.theirsSet)
            other.insert(other.begin() + 1, {kAlarmKey, kAlarmKey, kPseudoYear, laptops});
        WriteAt(path, DiaryFile(other), 5);
        dlg.SetEntry(6, 3, 2002, "desktop day");
        if (row.oursSet)
            dlg.SetAlarmRecord(ours);
        dlg.m_bModified = TRUE;
        answer = IDYES;
        Click(IDC_SAVE);
        EXPECT_EQ(Boxes(), (std::vector<std::string>{Question(path), row.summary}));
        EXPECT_EQ(Text(ReadBack(path), kAlarmKey, kAlarmKey, kPseudoYear), row.saved.Str());
        EXPECT_FALSE(dlg.m_bModified);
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

// A plain window whose file another machine protected meanwhile: the other
// copy is read with its password and the merge is written under its key and
// slots, the recovery key's too; Cancel at the password saves nothing. No
// (write over) asks before the diary goes back to disk without a password.
TEST_F(MergeAtSave, AProtectedOtherCopyAsksItsPasswordAndTheMergeKeepsIt) {
    enum class Then { Merged, PasswordCancelled, WrittenOverNo, WrittenOverYes };
    const struct {
        const char* name;
        int merge;     // the answer to the merge question
        int overwrite; // to the question before the password is dropped
        bool cancel;   // the password is not given
        Then then;
    } rows[] = {
        {"merged with the password", IDYES, IDNO, false, Then::Merged},
        {"password cancelled", IDYES, IDNO, true, Then::PasswordCancelled},
        {"written over, No", IDNO, IDNO, false, Then::WrittenOverNo},
        {"written over, Yes", IDNO, IDYES, false, Then::WrittenOverYes},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A folder of its own: no version nor name of the row before.
        TempFolder here;
        const std::string path = here.File("fixture.tmb");
        WriteFileBytes(path, kDiaryBytes);
        Open();
        chosen = path;
        Click(IDC_LOAD);
        ASSERT_EQ(g_strFileName, path.c_str());
        SecureBuffer recovery;
        const std::unique_ptr<protect::DiaryKey> laptop =
            protect::DiaryKey::Create("laptop pw", protect::kDefaultLimits, &recovery);
        const std::string locked = ProtectWith(*laptop, DiaryFile(theirs));
        WriteAt(path, locked, 5);
        fake::messageBoxes.clear();
        const std::string overwriteQuestion =
            "File " + path + " Is Protected On Disk. Save It Without A Password ?";
        fake::answerMessageBox = [&](const fake::MessageBoxCall& call) {
            if (call.text == Question(path))
                return row.merge;
            return call.text == overwriteQuestion ? row.overwrite : IDOK;
        };
        openDiaryAnswered = 0;
        if (row.merge == IDYES)
            AnswerOpenDiaryLater(row.cancel ? std::nullopt
                                            : std::optional<std::string>("laptop pw"));
        const std::string typed = WriteMineAndClickSave(row.merge);
        EXPECT_EQ(openDiaryAnswered, row.merge == IDYES ? 1 : 0);
        const std::string saved = ReadFileBytes(path);
        switch (row.then) {
        case Then::Merged: {
            EXPECT_EQ(Boxes(), (std::vector<std::string>{Question(path), Summary(1, 1)}));
            ASSERT_TRUE(protect::IsProtected(saved));
            EXPECT_EQ(saved.substr(0, protect::KeyHeaderSize(saved)), laptop->Header());
            const DiaryRecords merged = ReadBackProtected(saved, "laptop pw");
            EXPECT_EQ(Text(merged, 7, 3, 2002), "laptop day");
            EXPECT_EQ(Text(merged, 6, 3, 2002), "desktop day");
            std::unique_ptr<protect::DiaryKey> byRecovery;
            EXPECT_EQ(protect::DiaryKey::OpenWithRecoveryKey(saved, recovery, byRecovery),
                      protect::OpenResult::Opened);
            EXPECT_FALSE(dlg.m_bModified);
            break;
        }
        case Then::PasswordCancelled:
        case Then::WrittenOverNo:
            EXPECT_EQ(saved, locked);
            EXPECT_TRUE(dlg.m_bModified);
            break;
        case Then::WrittenOverYes:
            EXPECT_FALSE(protect::IsProtected(saved));
            EXPECT_EQ(Text(ReadBack(path), 5, 3, 2002), typed);
            EXPECT_EQ(Text(ReadBack(path), 7, 3, 2002), "(none)");
            break;
        }
        if (row.merge == IDNO) {
            EXPECT_EQ(Boxes(), (std::vector<std::string>{Question(path), overwriteQuestion}));
            ASSERT_EQ(fake::messageBoxes.size(), 2u);
            EXPECT_EQ(fake::messageBoxes[1].type, UINT{MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2});
        }
        fake::answerMessageBox = nullptr;
        dlg.DestroyWindow();
        fake::messageBoxes.clear();
    }
}

std::string AskToMerge(const std::string& copy) {
    return "A Conflicted Copy Of This Diary Was Found: " + copy + ". Merge It In ?";
}

std::string NotProtected(const std::string& copy) {
    return "File " + copy +
           " Is Not Protected By This Diary's Password. Merge Its Changes Anyway ?";
}

// A copy that the diary's key did not write (a plain one, or one under
// another key) changes a protected diary only when the user agrees, at Save
// and as a conflicted copy; No saves nothing, or leaves the copy unmerged
// where it is, without asking any password. One its key wrote asks nothing.
TEST_F(MergeAtSave, ACopyWithoutTheDiarysKeyAsksBeforeChangingAProtectedDiary) {
    enum class Copy { Plain, OtherKey, DiarysKey };
    const struct {
        const char* name;
        bool conflict; // a conflicted copy at Load; else the file changed at Save
        Copy copy;
        int agree; // the answer to NotProtected
    } rows[] = {
        {"Save, a plain file, No", false, Copy::Plain, IDNO},
        {"Save, a plain file, Yes", false, Copy::Plain, IDYES},
        {"Save, a file under another key, No", false, Copy::OtherKey, IDNO},
        {"Save, a file under the diary's key", false, Copy::DiarysKey, IDNO},
        {"conflicted copy, plain, No", true, Copy::Plain, IDNO},
        {"conflicted copy, plain, Yes", true, Copy::Plain, IDYES},
        {"conflicted copy under another key, No", true, Copy::OtherKey, IDNO},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder here;
        const std::string path = here.File("fixture.tmb");
        const std::string conflicted = here.File("fixture (Laptop's conflicted copy 1).tmb");
        const std::unique_ptr<protect::DiaryKey> key = protect::DiaryKey::Create("pw");
        WriteFileBytes(path, ProtectWith(*key, kDiaryBytes));
        const std::string copyPath = row.conflict ? conflicted : path;
        const DiaryRecords copyRecords =
            row.conflict ? DiaryRecords{{5, 3, 2002, "Hi"}, {9, 3, 2002, "laptop day"}} : theirs;
        const std::string copy = row.copy == Copy::Plain ? DiaryFile(copyRecords)
                                 : row.copy == Copy::OtherKey
                                     ? Protect(DiaryFile(copyRecords), "laptop pw")
                                     : ProtectWith(*key, DiaryFile(copyRecords));
        if (row.conflict)
            WriteAt(conflicted, copy, -10);
        fake::answerMessageBox = [&](const fake::MessageBoxCall& call) {
            if (call.text == NotProtected(copyPath))
                return row.agree;
            return (call.type & MB_TYPEMASK) == MB_OK ? IDOK : IDYES;
        };
        Open();
        chosen = path;
        openDiaryAnswered = 0;
        AnswerOpenDiaryLater(std::string("pw"));
        Click(IDC_LOAD);
        ASSERT_EQ(openDiaryAnswered, 1);
        ASSERT_EQ(g_strFileName, path.c_str());
        openDiaryAnswered = 0;
        std::vector<std::string> expected;
        const bool asks = row.copy != Copy::DiarysKey;
        const bool merges = !asks || row.agree == IDYES;
        if (row.conflict) {
            expected = {AskToMerge(conflicted), NotProtected(conflicted)};
            if (merges)
                expected.push_back(Summary(1, 0));
            EXPECT_EQ(Boxes(), expected);
            EXPECT_EQ(dlg.GetEntry(9, 3, 2002), merges ? "laptop day" : "");
            EXPECT_EQ(dlg.m_bModified != FALSE, merges);
            // The Save after a merge sets the copy aside; one left unmerged stays.
            dlg.SetEntry(6, 3, 2002, "desktop day");
            dlg.m_bModified = TRUE;
            Click(IDC_SAVE);
            EXPECT_EQ(FileExists(conflicted), !merges);
            EXPECT_EQ(FileExists(conflicted + ".merged"), merges);
        } else {
            WriteAt(path, copy, 5);
            fake::messageBoxes.clear();
            WriteMineAndClickSave(IDYES);
            expected = {Question(path)};
            if (asks)
                expected.push_back(NotProtected(path));
            if (merges)
                expected.push_back(Summary(1, 1));
            EXPECT_EQ(Boxes(), expected);
            const std::string saved = ReadFileBytes(path);
            if (merges) {
                // Still under the diary's own password.
                EXPECT_EQ(Text(ReadBackProtected(saved, "pw"), 7, 3, 2002), "laptop day");
                EXPECT_FALSE(dlg.m_bModified);
            } else {
                EXPECT_EQ(saved, copy);
                EXPECT_TRUE(dlg.m_bModified);
            }
        }
        // The diary's key wrote it, or the user declined first: no password.
        EXPECT_EQ(openDiaryAnswered, 0);
        for (const fake::MessageBoxCall& call : fake::messageBoxes) {
            if (call.text.find("Not Protected By") != std::string::npos) {
                EXPECT_EQ(call.type, UINT{MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2});
            }
        }
        DropPendingModalActions();
        fake::answerMessageBox = nullptr;
        dlg.m_bModified = FALSE;
        dlg.DestroyWindow();
        fake::messageBoxes.clear();
    }
}

// Before a merge deletes days that were not deleted here, its question says
// how many: at once when the file needs no password, and once more after
// the password when only that let it be read.
TEST_F(MergeAtSave, TheMergeQuestionNamesTheDaysItDeletes) {
    enum class File { Plain, DiarysKey, OtherKey };
    const struct {
        const char* name;
        File file;
    } rows[] = {
        {"a plain diary", File::Plain},
        {"a protected diary, the file under its key", File::DiarysKey},
        {"a protected diary, the file under another key", File::OtherKey},
    };
    const DiaryRecords opened = {
        {5, 3, 2002, "Hi"}, {6, 3, 2002, "six"}, {kTodoKey, kTodoKey, kPseudoYear, "milk"}};
    // 6 March deleted there, 7 March added; the to-do list is no day.
    const DiaryRecords laptop = {{5, 3, 2002, "Hi"}, {7, 3, 2002, "laptop day"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder here;
        const std::string path = here.File("fixture.tmb");
        const std::unique_ptr<protect::DiaryKey> key = protect::DiaryKey::Create("pw");
        const bool locked = row.file != File::Plain;
        WriteFileBytes(path, locked ? ProtectWith(*key, DiaryFile(opened)) : DiaryFile(opened));
        fake::answerMessageBox = [](const fake::MessageBoxCall& call) {
            return (call.type & MB_TYPEMASK) == MB_OK ? IDOK : IDYES;
        };
        Open();
        chosen = path;
        openDiaryAnswered = 0;
        if (locked)
            AnswerOpenDiaryLater(std::string("pw"));
        Click(IDC_LOAD);
        ASSERT_EQ(g_strFileName, path.c_str());
        const std::string other = row.file == File::Plain ? DiaryFile(laptop)
                                  : row.file == File::DiarysKey
                                      ? ProtectWith(*key, DiaryFile(laptop))
                                      : Protect(DiaryFile(laptop), "laptop pw");
        WriteAt(path, other, 5);
        dlg.SetEntry(8, 3, 2002, "typed here");
        dlg.m_bModified = TRUE;
        fake::messageBoxes.clear();
        openDiaryAnswered = 0;
        if (row.file == File::OtherKey)
            AnswerOpenDiaryLater(std::string("laptop pw"));
        Click(IDC_SAVE);
        const std::string counted = Question(path) + " The Merge Deletes 1 Days.";
        const std::vector<std::string> expected =
            row.file == File::OtherKey
                ? std::vector<std::string>{Question(path), NotProtected(path), counted,
                                           Summary(2, 0)}
                : std::vector<std::string>{counted, Summary(2, 0)};
        EXPECT_EQ(Boxes(), expected);
        EXPECT_EQ(openDiaryAnswered, row.file == File::OtherKey ? 1 : 0);
        EXPECT_EQ(dlg.GetEntry(6, 3, 2002), "");
        EXPECT_EQ(dlg.GetEntry(8, 3, 2002), "typed here");
        EXPECT_FALSE(dlg.m_bModified);
        DropPendingModalActions();
        fake::answerMessageBox = nullptr;
        dlg.DestroyWindow();
        fake::messageBoxes.clear();
    }
}

// Copies that Dropbox, Syncthing and OneDrive left beside the diary are
// offered at Load, oldest first, whatever their letter case, OneDrive's with
// No as the default; copies of the user's own are not offered. Yes merges
// each in and the Save moves it aside; No leaves it to be offered again.
TEST_F(MergeAtSave, ConflictedCopiesAreOfferedAndMergedAtLoad) {
    for (const int given : {IDYES, IDNO}) {
        SCOPED_TRACE(given == IDYES ? "Yes" : "No");
        TempFolder here;
        const std::string path = here.File("fixture.tmb");
        const std::string dropbox = here.File("fixture (Laptop's conflicted copy 2026-12-14).tmb");
        const std::string syncthing = here.File("FIXTURE.sync-conflict-20261214-101010-ABC.TMB");
        const std::string oneDrive = here.File("fixture-LAPTOP.tmb");
        WriteFileBytes(path, kDiaryBytes);
        WriteAt(dropbox, DiaryFile({{5, 3, 2002, "Hi"}, {8, 3, 2002, "dropbox day"}}), -30);
        WriteAt(syncthing, DiaryFile({{5, 3, 2002, "Hi there"}, {98, 98, 9999, "milk"}}), -20);
        WriteAt(oneDrive, DiaryFile({{9, 3, 2002, "laptop day"}}), -10);
        // Not a copy's name: the user's own copies.
        const std::vector<std::string> own = {
            here.File("fixture-old.tmb"), here.File("fixture-BACKUP.tmb"),
            here.File("fixture-2025-Q1.tmb"), here.File("fixture-OLD.tmb")};
        for (const std::string& file : own)
            WriteAt(file, DiaryFile({{1, 1, 2001, "deleted long ago"}}), -40);
        Open();
        answer = given;
        chosen = path;
        Click(IDC_LOAD);
        if (given == IDYES) {
            EXPECT_EQ(Boxes(), (std::vector<std::string>{AskToMerge(dropbox), Summary(1, 0),
                                                         AskToMerge(syncthing), Summary(0, 1),
                                                         AskToMerge(oneDrive), Summary(1, 0)}));
            EXPECT_EQ(dlg.GetEntry(8, 3, 2002), "dropbox day");
            EXPECT_EQ(dlg.GetEntry(9, 3, 2002), "laptop day");
            EXPECT_EQ(dlg.GetEntry(5, 3, 2002), JoinTexts("Hi", "Hi there"));
            EXPECT_TRUE(dlg.m_bModified);
            EXPECT_EQ(FindLines().size(), 1u);
        } else {
            EXPECT_EQ(Boxes(), (std::vector<std::string>{AskToMerge(dropbox), AskToMerge(syncthing),
                                                         AskToMerge(oneDrive)}));
            EXPECT_EQ(dlg.GetEntry(5, 3, 2002), "Hi");
            EXPECT_FALSE(dlg.m_bModified);
        }
        ASSERT_GE(fake::messageBoxes.size(), 3u);
        const size_t oneDriveAsked = fake::messageBoxes.size() - (given == IDYES ? 2 : 1);
        EXPECT_EQ(fake::messageBoxes[0].type, UINT{MB_ICONQUESTION | MB_YESNO});
        EXPECT_EQ(fake::messageBoxes[oneDriveAsked].type,
                  UINT{MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2});
        EXPECT_EQ(dlg.GetEntry(1, 1, 2001), "");
        // Until a Save stores the merge every copy stays where it was.
        for (const std::string& copy : {dropbox, syncthing, oneDrive}) {
            EXPECT_TRUE(FileExists(copy)) << copy;
            EXPECT_FALSE(FileExists(copy + ".merged")) << copy;
        }
        Click(IDC_SAVE);
        for (const std::string& copy : {dropbox, syncthing, oneDrive}) {
            EXPECT_EQ(FileExists(copy), given == IDNO) << copy;
            EXPECT_EQ(FileExists(copy + ".merged"), given == IDYES) << copy;
        }
        for (const std::string& file : own)
            EXPECT_TRUE(FileExists(file)) << file;
        // Offered again only while it is still there.
        fake::messageBoxes.clear();
        answer = IDNO;
        Click(IDC_LOAD);
        EXPECT_EQ(Boxes().size(), given == IDYES ? 0u : 3u);
        dlg.DestroyWindow();
        fake::messageBoxes.clear();
    }
}

// A copy merged in is set aside by the Save that stores the merge, and by
// nothing else: a merge closed, replaced or saved elsewhere leaves the copy
// where it was, to be offered at the next start.
TEST_F(MergeAtSave, AMergedCopyIsSetAsideOnlyByTheSaveThatStoresIt) {
    enum class Then { Close, NewSavedOverIt, LoadAgainAndSave, Save, SaveAsOther, SyncedThenSave };
    const struct {
        const char* name;
        Then then;
        bool setAside;
    } cases[] = {
        {"closed unsaved", Then::Close, false},
        {"New, then saved over the diary", Then::NewSavedOverIt, false},
        {"loaded again unsaved, declined, then saved", Then::LoadAgainAndSave, false},
        {"saved", Then::Save, true},
        {"saved as another file", Then::SaveAsOther, false},
        {"synced again, then saved", Then::SyncedThenSave, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder here;
        const std::string path = here.File("fixture.tmb");
        const std::string copy = here.File("fixture-LAPTOP.tmb");
        WriteFileBytes(path, kDiaryBytes);
        WriteAt(copy, DiaryFile({{9, 3, 2002, "laptop day"}}), -10);
        WriteRawSetting(kSettingLoadPath, path);
        fake::messageBoxes.clear();
        answer = IDYES;
        LiveMainWindow::Open(); // the start-up opens the diary and offers the copy
        EXPECT_EQ(Boxes(), (std::vector<std::string>{AskToMerge(copy), Summary(1, 0)}));
        EXPECT_EQ(dlg.GetEntry(9, 3, 2002), "laptop day");
        fake::messageBoxes.clear();
        answer = IDNO;
        switch (c.then) {
        case Then::Close:
            SendMessageA(dlg.m_hWnd, WM_CLOSE, 0, 0);
            Pump();
            EXPECT_TRUE(dlg.IsEnded());
            break;
        case Then::NewSavedOverIt:
            Click(IDC_NEW);
            dlg.SetEntry(6, 3, 2002, "a new diary");
            chosen = path;
            Click(IDC_SAVE);
            break;
        case Then::LoadAgainAndSave:
            chosen = path;
            Click(IDC_LOAD); // No to the changes, and No to the copy again
            EXPECT_EQ(Boxes(), (std::vector<std::string>{"Save Changes To " + path + " ?",
                                                         AskToMerge(copy)}));
            dlg.SetEntry(6, 3, 2002, "typed after");
            Click(IDC_SAVE);
            break;
        case Then::Save:
            Click(IDC_SAVE);
            break;
        case Then::SaveAsOther:
            chosen = here.File("other.tmb");
            Click(IDC_SAVE_AS);
            EXPECT_EQ(Text(ReadBack(chosen), 9, 3, 2002), "laptop day");
            break;
        case Then::SyncedThenSave:
            WriteAt(copy, DiaryFile({{9, 3, 2002, "laptop day, and more"}}), 5);
            Click(IDC_SAVE);
            break;
        }
        EXPECT_EQ(FileExists(copy), !c.setAside);
        EXPECT_EQ(FileExists(copy + ".merged"), c.setAside);
        dlg.DestroyWindow();

        // The next start that opens the diary.
        WriteRawSetting(kSettingLoadPath, path);
        fake::messageBoxes.clear();
        answer = IDNO;
        LiveMainWindow::Open();
        EXPECT_EQ(Boxes(), c.setAside ? std::vector<std::string>{}
                                      : std::vector<std::string>{AskToMerge(copy)});
        if (c.setAside) {
            EXPECT_EQ(Text(ReadBack(path), 9, 3, 2002), "laptop day");
        }
        dlg.DestroyWindow();
    }
}

// A copy merged in whose ".merged" name an earlier merge took goes to the
// next free name, without a word: nothing was lost to tell.
TEST_F(MergeAtSave, AMergedCopyWhoseNameIsTakenGoesToTheNextOne) {
    const struct {
        const char* name;
        std::vector<std::string> taken; // the names set aside before
        std::string next;
    } cases[] = {
        {".merged taken", {".merged"}, ".merged-2"},
        {".merged and -2 taken", {".merged", ".merged-2"}, ".merged-3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder here;
        const std::string path = here.File("fixture.tmb");
        const std::string copy = here.File("fixture-LAPTOP.tmb");
        WriteFileBytes(path, kDiaryBytes);
        WriteAt(copy, DiaryFile({{9, 3, 2002, "laptop day"}}), -10);
        for (const std::string& taken : c.taken)
            WriteFileBytes(copy + taken, "merged before");
        Open();
        answer = IDYES;
        chosen = path;
        Click(IDC_LOAD);
        ASSERT_EQ(dlg.GetEntry(9, 3, 2002), "laptop day");
        fake::messageBoxes.clear();
        Click(IDC_SAVE);
        EXPECT_TRUE(Boxes().empty());
        EXPECT_FALSE(FileExists(copy));
        EXPECT_EQ(Text(ReadBack(copy + c.next), 9, 3, 2002), "laptop day");
        for (const std::string& taken : c.taken)
            EXPECT_EQ(ReadFileBytes(copy + taken), "merged before") << taken;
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
    const auto ask = AskToMerge;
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
