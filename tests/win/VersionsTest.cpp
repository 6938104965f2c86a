// Kept versions through the real window: a Save keeps the file it replaces
// (a hard link, or a copy where links fail) and prunes the folder; a version
// that cannot be kept never stops the Save; the "Diary Versions" dialog
// restores a day or opens a whole version; a damaged diary offers its newest
// readable version; protected versions open with the held key or ask.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ByteStreams.h"
#include "data/protect/DiaryKey.h"
#include "data/protect/ProtectedLayout.h"
#include "data/protect/ProtectedStream.h"
#include "platform/WideText.h"
#include "tests/win/FileCommandsFixture.h"

namespace {

const char* const kVersionsCaption = "Diary Versions";

// A diary file with one entry on 5 March 2002 and nothing else.
std::string DiaryWith(const std::string& text) {
    return "1\x80"
           "5\x80"
           "3\x80"
           "2002\x80" +
           text + "\x80";
}
const std::string kNoEntries = "0\x80";
// 5 March of 2001 and 2003 around the text of 5 March 2002, when given.
std::string DiaryWithOtherYears(const std::optional<std::string>& text) {
    const auto record = [](const std::string& year, const std::string& entry) {
        const std::string end = "\x80";
        return "5" + end + "3" + end + year + end + entry + end;
    };
    return (text ? "3\x80" : "2\x80") + record("2001", "The year before") +
           (text ? record("2002", *text) : "") + record("2003", "The year after");
}

std::string Protect(const std::string& plain, const protect::DiaryKey& key) {
    std::string out;
    StringSink sink(out);
    protect::ProtectedSink protectedSink(sink, key);
    protectedSink.Write(plain);
    protectedSink.Finish();
    return out;
}

// Sets the file's last write to the local time given.
void SetLocalWriteTime(const std::string& path, const SYSTEMTIME& local) {
    SYSTEMTIME universal;
    FILETIME time;
    ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal));
    ASSERT_TRUE(SystemTimeToFileTime(&universal, &time));
    const HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
    CloseHandle(file);
}

// The volume's number for the file, which a hard link shares.
unsigned long long FileIndex(const std::string& path) {
    const HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION info = {};
    GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    return (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// What the Versions dialog showed when it opened, and the line chosen.
struct Shown {
    bool opened = false;
    std::vector<std::string> lines;
    std::string text;
    std::string none;
    bool restoreEnabled = false;
    bool openEnabled = false;
};

std::vector<std::string> ListLines(HWND list) {
    std::vector<std::string> lines;
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        std::wstring line(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)), L'\0');
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data()));
        lines.push_back(Utf8FromWide(line));
    }
    return lines;
}

class Versions : public FileCommands {
protected:
    void SetUp() override {
        FileCommands::SetUp();
        dir = folder.Path();
    }
    // A row of a table starts in a folder of its own, with no fault set and
    // nothing unsaved in the window.
    void StartRow(const char* name) {
        dir = folder.Folder(name);
        fake::failHardLink = false;
        fake::failWrite.reset();
        fake::writeFaults.clear();
        fake::messageBoxes.clear();
        dlg.m_bModified = FALSE;
    }
    // A named, unmodified diary whose file was last written at the local
    // time given, with the day 5 March 2002 selected.
    std::string OpenDiaryWrittenAt(const std::string& bytes, const SYSTEMTIME& written) {
        const std::string path = File("fixture.tmb");
        WriteFileBytes(path, bytes);
        SetLocalWriteTime(path, written);
        if (!dlg.m_hWnd)
            Open();
        chosen = path;
        Click(IDC_LOAD);
        events.clear();
        fake::messageBoxes.clear();
        fake::fileDialogs.clear();
        return path;
    }
    std::string File(const std::string& name) const { return dir + "\\" + name; }
    std::string VersionsFolder() const { return File("fixture Versions"); }
    // A version of fixture.tmb, written into its folder as a Save keeps it.
    std::string PutVersion(const char* stamp, const std::string& bytes) {
        CreateDirectoryW(WideFromUtf8(VersionsFolder()).c_str(), nullptr);
        const std::string path = VersionsFolder() + "\\fixture " + stamp + ".tmb";
        WriteFileBytes(path, bytes);
        return path;
    }

    std::string dir; // where the row's files are

    // Opens the Versions dialog from the system menu, selects the line
    // (when given), records what it shows, then presses the button.
    Shown UseVersions(std::optional<int> line, int button) {
        Shown shown;
        RunInModalLoop([&] {
            const HWND dialog = FindOwnWindow(kVersionsCaption);
            shown.opened = dialog != nullptr;
            if (!dialog)
                return;
            const HWND list = GetDlgItem(dialog, IDC_VERSIONS_LIST);
            if (line) {
                SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(*line), 0);
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_VERSIONS_LIST, LBN_SELCHANGE),
                             reinterpret_cast<LPARAM>(list));
            }
            shown.lines = ListLines(list);
            shown.text = WindowText(GetDlgItem(dialog, IDC_VERSIONS_TEXT));
            shown.none = WindowText(GetDlgItem(dialog, IDC_VERSIONS_NONE));
            shown.restoreEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_VERSIONS_RESTORE));
            shown.openEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_VERSIONS_OPEN));
            SendDlgItemMessageA(dialog, button, BM_CLICK, 0, 0);
            if (IsWindow(dialog) && IsWindowVisible(dialog))
                SendDlgItemMessageA(dialog, IDCANCEL, BM_CLICK, 0, 0);
        });
        SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, IDM_VERSIONS, 0);
        EXPECT_TRUE(shown.opened);
        EXPECT_EQ(FindOwnWindow(kVersionsCaption), nullptr);
        return shown;
    }
};

// Save over a file keeps it byte for byte under its last write's name: the
// same file (a link) where links work, a copy where they fail.
TEST_F(Versions, SaveKeepsTheFileItReplaces) {
    for (const bool linksFail : {false, true}) {
        SCOPED_TRACE(linksFail ? "no hard links" : "hard links");
        StartRow(linksFail ? "copied" : "linked");
        fake::failHardLink = linksFail;
        const std::string path =
            OpenDiaryWrittenAt(kDiaryBytes, fake::MakeTime(2001, 12, 14, 10, 42, 5));
        const unsigned long long before = FileIndex(path);
        TypeInEdit("new ");
        LeaveEdit();
        Click(IDC_SAVE);

        EXPECT_TRUE(Boxes().empty());
        EXPECT_FALSE(dlg.m_bModified);
        EXPECT_NE(ReadFileBytes(path).find("new Hi"), std::string::npos);
        EXPECT_EQ(FolderFiles(VersionsFolder()),
                  std::vector<std::string>{"fixture 2001-12-14 10-42-05.tmb"});
        const std::string version = VersionsFolder() + "\\fixture 2001-12-14 10-42-05.tmb";
        EXPECT_EQ(ReadFileBytes(version), kDiaryBytes);
        EXPECT_EQ(FileIndex(version) == before, !linksFail);

        // A second Save keeps the first one's file too, under its own time.
        TypeInEdit("more ");
        LeaveEdit();
        Click(IDC_SAVE);
        EXPECT_EQ(FolderFiles(VersionsFolder()).size(), 2u);
    }
}

// A version that cannot be kept leaves the Save whole, and the window says
// why once: not again at the next Save, but again once a version was kept.
TEST_F(Versions, AVersionThatCannotBeKeptIsToldOncePerWindow) {
    const std::string told = "The Earlier Diary Could Not Be Kept As A Version: ";
    const std::string saved = ". The Diary Was Saved.";
    // Saves a change to the diary as it is, opened anew as last written at
    // the local time given, which names its version.
    const auto saveWrittenAt = [this](const std::string& typed, const SYSTEMTIME& written) {
        const std::string path = OpenDiaryWrittenAt(ReadFileBytes(File("fixture.tmb")), written);
        TypeInEdit(typed);
        LeaveEdit();
        Click(IDC_SAVE);
        EXPECT_FALSE(dlg.m_bModified);
        EXPECT_NE(ReadFileBytes(path).find(typed), std::string::npos);
    };

    // A file where the versions folder would be.
    WriteFileBytes(VersionsFolder(), "not a folder");
    WriteFileBytes(File("fixture.tmb"), kDiaryBytes);
    saveWrittenAt("a ", fake::MakeTime(2001, 12, 14, 10, 42, 5));
    ASSERT_EQ(Boxes(), std::vector<std::string>{told + VersionsFolder() +
                                                " Is A File, Not A Folder" + saved});
    EXPECT_EQ(fake::messageBoxes[0].type, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(ReadFileBytes(VersionsFolder()), "not a folder");

    // Told once: the next Save that keeps none says nothing.
    saveWrittenAt("b ", fake::MakeTime(2001, 12, 14, 11, 0, 0));
    EXPECT_TRUE(Boxes().empty());

    // With the file gone a version is kept, silently.
    ASSERT_TRUE(DeleteFileW(WideFromUtf8(VersionsFolder()).c_str()));
    saveWrittenAt("c ", fake::MakeTime(2001, 12, 14, 12, 0, 0));
    EXPECT_TRUE(Boxes().empty());
    const std::vector<std::string> kept = {"fixture 2001-12-14 12-00-00.tmb"};
    EXPECT_EQ(FolderFiles(VersionsFolder()), kept);

    // After that, a version that fails is told again: no link, and the disk
    // fills up during the copy.
    fake::failHardLink = true;
    fake::failWrite = fake::FailWrite{"fixture 2001-12-14 13-00-00.tmb", 3};
    saveWrittenAt("d ", fake::MakeTime(2001, 12, 14, 13, 0, 0));
    EXPECT_FALSE(fake::writeFaults.empty());
    ASSERT_EQ(Boxes().size(), 1u);
    const std::string text = Boxes()[0];
    EXPECT_EQ(text.substr(0, told.size()), told);
    ASSERT_GT(text.size(), told.size() + saved.size());
    EXPECT_EQ(text.substr(text.size() - saved.size()), saved);
    // No half version, and no temporary file left behind.
    EXPECT_EQ(FolderFiles(VersionsFolder()), kept);

    fake::writeFaults.clear();
    fake::failWrite = fake::FailWrite{"fixture 2001-12-14 14-00-00.tmb", 3};
    saveWrittenAt("e ", fake::MakeTime(2001, 12, 14, 14, 0, 0));
    EXPECT_FALSE(fake::writeFaults.empty());
    EXPECT_TRUE(Boxes().empty());
}

// After a Save only the versions the rule keeps remain; other files stay.
TEST_F(Versions, SavePrunesOnlyVersions) {
    std::vector<std::string> expected = {"notes.txt", "fixture 2002-03-01 00-00-00.txt",
                                         "other 2002-03-01 00-00-00.tmb",
                                         "fixture 2002-03-04 09-00-00.tmb"};
    for (const std::string& foreign :
         std::vector<std::string>(expected.begin(), expected.end() - 1))
        WriteFileBytes(folder.Folder("fixture Versions") + "\\" + foreign, "keep me");
    ASSERT_EQ(VersionsFolder(), folder.File("fixture Versions"));
    // 25 versions of 1 March: the 19 newest stay beside the one kept now.
    for (int minute = 0; minute < 25; ++minute) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "2002-03-01 00-%02d-00", minute);
        PutVersion(stamp, kDiaryBytes);
        if (minute >= 6)
            expected.push_back(std::string("fixture ") + stamp + ".tmb");
    }
    OpenDiaryWrittenAt(kDiaryBytes, fake::MakeTime(2002, 3, 4, 9, 0, 0));
    TypeInEdit("new ");
    LeaveEdit();
    Click(IDC_SAVE);
    EXPECT_EQ(Sorted(FolderFiles(VersionsFolder())), Sorted(expected));
}

// Restore This Day puts the version's text of the selected day in the edit
// as if typed; the next Save writes it and keeps what it replaced. A day the
// version has no entry for deletes today's only when the user says so.
TEST_F(Versions, RestoreThisDayThenSave) {
    const std::string deleteQuestion =
        "Delete The Entry Of Tuesday 5 March 2002, As In The Version Saved Monday 4 March 2002 "
        "09:00 ?";
    struct Case {
        const char* what;
        std::string version;
        std::string now; // the diary's file
        int reply;
        std::string shown;                   // in the dialog's edit
        std::vector<std::string> asked;      // the message boxes
        std::optional<std::string> restored; // the day's entry after; nullopt: unchanged
    };
    const Case cases[] = {
        {"an older text", DiaryWith("Old text"), DiaryWith("Hi"), IDNO, "Old text", {}, "Old text"},
        {"no entry that day, Yes",
         kNoEntries,
         DiaryWith("Hi"),
         IDYES,
         "No entry that day",
         {deleteQuestion},
         ""},
        {"no entry that day, No",
         kNoEntries,
         DiaryWith("Hi"),
         IDNO,
         "No entry that day",
         {deleteQuestion},
         std::nullopt},
        {"no entry that day, none now",
         kNoEntries,
         kNoEntries,
         IDNO,
         "No entry that day",
         {},
         std::nullopt},
        // The day is the day of its year, not that day and month of another.
        {"that day of other years beside it",
         DiaryWithOtherYears("Old text"),
         DiaryWith("Hi"),
         IDNO,
         "Old text",
         {},
         "Old text"},
        {"that day in other years only",
         DiaryWithOtherYears(std::nullopt),
         DiaryWith("Hi"),
         IDNO,
         "No entry that day",
         {deleteQuestion},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartRow(c.what);
        PutVersion("2002-03-04 09-00-00", c.version);
        const std::string path = OpenDiaryWrittenAt(c.now, fake::MakeTime(2002, 3, 5, 9, 30, 0));
        const std::string before = EditText();
        answer = c.reply;
        const Shown shown = UseVersions(std::nullopt, IDC_VERSIONS_RESTORE);
        EXPECT_EQ(shown.lines,
                  std::vector<std::string>{"Monday 4 March 2002 09:00\t" +
                                           std::to_string(c.version.size()) + " bytes"});
        EXPECT_EQ(shown.text, c.shown);
        EXPECT_EQ(shown.none, "");
        EXPECT_EQ(Boxes(), c.asked);
        if (!c.asked.empty() && !fake::messageBoxes.empty()) {
            EXPECT_EQ(fake::messageBoxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
        }

        if (!c.restored) {
            EXPECT_EQ(EditText(), before);
            EXPECT_EQ(dlg.GetEntry(5, 3, 2002).Str(), before);
            EXPECT_FALSE(dlg.m_bModified);
            EXPECT_FALSE(FileExists(dlg.RecoveryCopyPath().Str()));
            EXPECT_EQ(ReadFileBytes(path), c.now);
            continue;
        }
        EXPECT_EQ(EditText(), *c.restored);
        EXPECT_EQ(dlg.GetEntry(5, 3, 2002).Str(), *c.restored);
        EXPECT_TRUE(dlg.m_bModified);
        EXPECT_TRUE(FileExists(dlg.RecoveryCopyPath().Str()));
        EXPECT_EQ(ReadFileBytes(path), c.now);

        Click(IDC_SAVE);
        EXPECT_EQ(ReadFileBytes(path), c.restored->empty() ? kNoEntries : DiaryWith(*c.restored));
        EXPECT_EQ(ReadFileBytes(VersionsFolder() + "\\fixture 2002-03-05 09-30-00.tmb"), c.now);
    }
}

// Open This Version asks about unsaved changes, then the whole diary is the
// version's, still named as the diary and unsaved; Save makes it current.
TEST_F(Versions, OpenThisVersionThenSave) {
    PutVersion("2002-03-01 08-00-00", DiaryWith("First"));
    PutVersion("2002-03-04 09-00-00", kDiaryBytes);
    const std::string path = OpenDiaryWrittenAt(DiaryWith("Now"), fake::MakeTime(2002, 3, 5, 9, 0));
    TypeInEdit("unsaved ");
    answer = IDNO;
    const Shown shown = UseVersions(1, IDC_VERSIONS_OPEN);
    ASSERT_EQ(shown.lines.size(), 2u);
    EXPECT_EQ(shown.lines[0].substr(0, 25), "Monday 4 March 2002 09:00");
    EXPECT_EQ(shown.lines[1].substr(0, 25), "Friday 1 March 2002 08:00");
    EXPECT_EQ(shown.text, "First");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Save Changes To " + path + " ?"});

    EXPECT_EQ(EditText(), "First");
    EXPECT_EQ(g_strFileName.Str(), path);
    EXPECT_TRUE(dlg.m_bModified);
    EXPECT_EQ(ReadFileBytes(path), DiaryWith("Now"));

    Click(IDC_SAVE);
    EXPECT_EQ(ReadFileBytes(path), DiaryWith("First"));
    EXPECT_EQ(ReadFileBytes(VersionsFolder() + "\\fixture 2002-03-05 09-00-00.tmb"),
              DiaryWith("Now"));
}

// What the dialog shows when there is nothing to restore from.
TEST_F(Versions, NothingToRestoreFrom) {
    struct Case {
        const char* what;
        bool named;
        std::optional<std::string> version;
        std::vector<std::string> lines;
        std::string none;
    };
    const Case cases[] = {
        {"an unnamed diary",
         false,
         std::nullopt,
         {},
         "No Earlier Versions Of This Diary Are Kept Yet"},
        {"no versions yet",
         true,
         std::nullopt,
         {},
         "No Earlier Versions Of This Diary Are Kept Yet"},
        {"a damaged version",
         true,
         std::string("1\x80"
                     "5\x80"
                     "3\x80"),
         {"Monday 4 March 2002 09:00\t6 bytes (damaged)"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartRow(c.what);
        if (c.version)
            PutVersion("2002-03-04 09-00-00", *c.version);
        if (c.named)
            OpenDiaryWrittenAt(kDiaryBytes, fake::MakeTime(2002, 3, 5, 9, 0));
        else
            Open(); // the first row: a fresh window
        const Shown shown = UseVersions(std::nullopt, IDC_VERSIONS_RESTORE);
        EXPECT_EQ(shown.lines, c.lines);
        EXPECT_EQ(shown.none, c.none);
        EXPECT_EQ(shown.text, "");
        EXPECT_FALSE(shown.restoreEnabled);
        EXPECT_FALSE(shown.openEnabled);
        EXPECT_FALSE(dlg.m_bModified);
        EXPECT_TRUE(Boxes().empty());
    }
}

// A damaged diary offers its newest readable version; Yes opens it named as
// the diary, which stays untouched until a Save keeps it as a version.
TEST_F(Versions, ADamagedDiaryOffersItsNewestReadableVersion) {
    for (const int reply : {IDYES, IDNO}) {
        SCOPED_TRACE(reply == IDYES ? "Yes" : "No");
        StartRow(reply == IDYES ? "yes" : "no");
        const std::string damaged = "2\x80"
                                    "5\x80"
                                    "3\x80"
                                    "2002\x80"
                                    "Hi";
        const std::string path = File("fixture.tmb");
        WriteFileBytes(path, damaged);
        SetLocalWriteTime(path, fake::MakeTime(2002, 3, 5, 9, 0));
        PutVersion("2002-03-04 09-00-00", "garbage");
        PutVersion("2002-03-03 08-30-00", DiaryWith("Saved"));
        if (!dlg.m_hWnd)
            Open();
        const std::string nameBefore = g_strFileName.Str();
        const std::string textBefore = EditText();
        answer = reply;
        chosen = path;
        Click(IDC_LOAD);
        EXPECT_EQ(Boxes(), (std::vector<std::string>{
                               "Unexpected End Of File",
                               "Open The Version Saved Sunday 3 March 2002 08:30 Instead ?"}));
        EXPECT_EQ(ReadFileBytes(path), damaged);
        if (reply == IDNO) {
            EXPECT_EQ(g_strFileName.Str(), nameBefore);
            EXPECT_EQ(EditText(), textBefore);
            EXPECT_FALSE(dlg.m_bModified);
        } else {
            EXPECT_EQ(g_strFileName.Str(), path);
            EXPECT_EQ(EditText(), "Saved");
            EXPECT_TRUE(dlg.m_bModified);
            fake::messageBoxes.clear();
            Click(IDC_SAVE);
            EXPECT_TRUE(Boxes().empty());
            EXPECT_EQ(ReadFileBytes(path), DiaryWith("Saved"));
            EXPECT_EQ(ReadFileBytes(VersionsFolder() + "\\fixture 2002-03-05 09-00-00.tmb"),
                      damaged);
        }
    }
}

// A damaged protected diary whose newest version is cut short too (a sound
// header, the stream's end gone) offers the newest version that reads whole.
// The password given for the diary opens the versions under its key; one
// under another key is asked once for all the versions under that key. The
// version taken is saved under the diary's own password.
TEST_F(Versions, ADamagedProtectedDiaryOffersItsNewestWholeVersion) {
    const std::unique_ptr<protect::DiaryKey> diarys = protect::DiaryKey::Create("pw");
    const std::unique_ptr<protect::DiaryKey> other = protect::DiaryKey::Create("other");
    ASSERT_TRUE(diarys && other);
    const auto cut = [](const std::string& bytes) { return bytes.substr(0, bytes.size() - 8); };
    // A byte of the key header flipped, its stream whole.
    const auto flipAt = [](size_t at) {
        return [at](const std::string& bytes) {
            std::string damaged = bytes;
            damaged[at] = static_cast<char>(damaged[at] ^ 1);
            return damaged;
        };
    };
    const std::string newestName = "fixture 2002-03-04 09-00-00.tmb";
    struct Case {
        const char* what;
        const protect::DiaryKey* versionsKey; // the newest's, and the older's unless plain
        bool olderPlain;
        std::vector<std::string> passwords; // as the Open Diary dialogs come
        bool newestAsked;                   // the second dialog asks for the newest version
        std::function<std::string(const std::string&)> damage; // of the newest version
    };
    const Case cases[] = {
        {"every version under the diary's key", diarys.get(), false, {"pw"}, false, cut},
        {"the versions under another key", other.get(), false, {"pw", "other"}, true, cut},
        {"the older one from before the password", diarys.get(), true, {"pw"}, false, cut},
        // A damaged header is no readable version, even when the diary's key
        // still opens its slot and its stream.
        {"the newest's header hash damaged",
         diarys.get(),
         false,
         {"pw"},
         false,
         flipAt(protect::kHashAt)},
        {"the newest's salt damaged", diarys.get(), false, {"pw"}, false, flipAt(protect::kSaltAt)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartRow(c.what);
        const std::string path = File("fixture.tmb");
        const std::string damaged = cut(Protect(DiaryWith("Now"), *diarys));
        WriteFileBytes(path, damaged);
        SetLocalWriteTime(path, fake::MakeTime(2002, 3, 5, 9, 0));
        PutVersion("2002-03-04 09-00-00", c.damage(Protect(DiaryWith("Newest"), *c.versionsKey)));
        PutVersion("2002-03-03 08-30-00",
                   c.olderPlain ? DiaryWith("Saved") : Protect(DiaryWith("Saved"), *c.versionsKey));
        if (!dlg.m_hWnd)
            Open();
        // No key held from the row before.
        Click(IDC_NEW);
        fake::messageBoxes.clear();
        answer = IDYES;
        prompts.clear();
        {
            const auto answering = AnswerOpenDiary(
                std::vector<std::optional<std::string>>(c.passwords.begin(), c.passwords.end()));
            chosen = path;
            Click(IDC_LOAD);
            EXPECT_TRUE(answering->AllTaken());
        }
        const std::vector<std::string> shownPrompts = prompts;
        std::vector<std::string> expectedPrompts = {"Password for " + path + ":"};
        if (c.newestAsked)
            expectedPrompts.push_back("Password for the version saved Monday 4 March 2002 09:00:");
        EXPECT_EQ(shownPrompts, expectedPrompts);
        EXPECT_EQ(Boxes(), (std::vector<std::string>{
                               "Unexpected End Of File",
                               "Open The Version Saved Sunday 3 March 2002 08:30 Instead ?"}));
        EXPECT_EQ(EditText(), "Saved");
        EXPECT_EQ(g_strFileName.Str(), path);
        EXPECT_TRUE(dlg.m_bModified);
        EXPECT_EQ(ReadFileBytes(path), damaged);

        fake::messageBoxes.clear();
        Click(IDC_SAVE);
        EXPECT_TRUE(Boxes().empty());
        const std::string saved = ReadFileBytes(path);
        std::unique_ptr<protect::DiaryKey> opened;
        EXPECT_EQ(protect::DiaryKey::Open(saved, "pw", opened), protect::OpenResult::Opened);
        if (!opened)
            continue;
        std::string plain;
        StringSource source(saved);
        protect::ProtectedSource decrypted(source, *opened);
        char buffer[256];
        for (size_t read; (read = decrypted.Read(buffer, sizeof buffer)) != 0;)
            plain.append(buffer, read);
        EXPECT_TRUE(decrypted.Finish());
        EXPECT_EQ(plain, DiaryWith("Saved"));
        EXPECT_EQ(ReadFileBytes(VersionsFolder() + "\\fixture 2002-03-05 09-00-00.tmb").size(),
                  damaged.size());
    }
}

// A protected version opens with the key the window holds when it is the
// same diary key; one under another password asks for it, and opening it
// leaves the diary under its own password.
TEST_F(Versions, ProtectedVersionsWithTheHeldKeyAndAnotherPassword) {
    const std::unique_ptr<protect::DiaryKey> held = protect::DiaryKey::Create("one");
    const std::unique_ptr<protect::DiaryKey> other = protect::DiaryKey::Create("two");
    ASSERT_TRUE(held && other);
    const std::string sameKey =
        PutVersion("2002-03-04 09-00-00", Protect(DiaryWith("Same key"), *held));
    PutVersion("2002-03-03 09-00-00", Protect(DiaryWith("Other key"), *other));
    const std::string path = folder.File("fixture.tmb");
    WriteFileBytes(path, Protect(DiaryWith("Now"), *held));
    Open();
    auto opening = AnswerOpenDiary({"one"});
    chosen = path;
    Click(IDC_LOAD);
    ASSERT_EQ(EditText(), "Now");
    prompts.clear();

    // The same key: no question.
    Shown shown = UseVersions(std::nullopt, IDCANCEL);
    EXPECT_EQ(shown.text, "Same key");
    EXPECT_TRUE(prompts.empty());

    // Another password: asked, a wrong one told, then the right one.
    fake::messageBoxes.clear();
    opening = AnswerOpenDiary({"one", "two"});
    shown = UseVersions(1, IDC_VERSIONS_OPEN);
    EXPECT_EQ(shown.text, "Other key");
    EXPECT_EQ(prompts, std::vector<std::string>(
                           2, "Password for the version saved Sunday 3 March 2002 09:00:"));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Wrong Password"});
    EXPECT_EQ(EditText(), "Other key");
    EXPECT_TRUE(dlg.m_bModified);

    // Saved under the diary's own password, not the version's.
    Click(IDC_SAVE);
    const std::string saved = ReadFileBytes(path);
    std::unique_ptr<protect::DiaryKey> opened;
    EXPECT_EQ(protect::DiaryKey::Open(saved, "one", opened), protect::OpenResult::Opened);
    EXPECT_EQ(saved.compare(0, protect::kKeyHeaderSize, held->Header()), 0);
}

} // namespace
