// Kept versions through the real window: a Save keeps the file it replaces
// (a hard link, or a copy where links fail) and prunes the folder; a version
// that cannot be kept never stops the Save; the "Diary Versions" dialog
// restores a day or opens a whole version; a damaged diary offers its newest
// readable version; protected versions open with the held key or ask.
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
const char* const kOpenCaption = "Open Diary";

// A diary file with one entry on 5 March 2002 and nothing else.
std::string DiaryWith(const std::string& text) {
    return "1\x80"
           "5\x80"
           "3\x80"
           "2002\x80" +
           text + "\x80";
}
const std::string kNoEntries = "0\x80";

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

    // Answers the Open Diary dialogs to come, in order; the prompts are kept.
    void AnswerOpenDiary(std::vector<std::string> answers) {
        pendingPasswords = std::move(answers);
        QueuePassword(0);
    }
    void QueuePassword(int tries) {
        RunInModalLoop([this, tries] {
            const HWND dialog = FindOwnWindow(kOpenCaption);
            if (!dialog || !IsWindowVisible(dialog)) {
                if (tries < 500)
                    QueuePassword(tries + 1);
                return;
            }
            prompts.push_back(WindowText(GetDlgItem(dialog, IDC_OPEN_PROMPT)));
            SetDlgItemTextW(dialog, IDC_OPEN_PASSWORD,
                            WideFromUtf8(pendingPasswords.front()).c_str());
            pendingPasswords.erase(pendingPasswords.begin());
            SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
            if (!pendingPasswords.empty())
                QueuePassword(0);
        });
    }

    std::vector<std::string> pendingPasswords;
    std::vector<std::string> prompts;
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

// A version that cannot be kept leaves the Save whole and says nothing.
TEST_F(Versions, AVersionThatCannotBeKeptLeavesTheSaveWhole) {
    struct Case {
        const char* what;
        bool folderIsAFile;
        bool copyFails;
    };
    const Case cases[] = {
        {"the versions folder is a file", true, false},
        {"no link, and the disk fills up during the copy", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartRow(c.what);
        if (c.folderIsAFile)
            WriteFileBytes(VersionsFolder(), "not a folder");
        if (c.copyFails) {
            fake::failHardLink = true;
            fake::failWrite = fake::FailWrite{"fixture 2001-12-14 10-42-05.tmb", 3};
        }
        const std::string path =
            OpenDiaryWrittenAt(kDiaryBytes, fake::MakeTime(2001, 12, 14, 10, 42, 5));
        TypeInEdit("new ");
        LeaveEdit();
        Click(IDC_SAVE);

        EXPECT_TRUE(Boxes().empty());
        EXPECT_FALSE(dlg.m_bModified);
        EXPECT_NE(ReadFileBytes(path).find("new Hi"), std::string::npos);
        if (c.folderIsAFile) {
            EXPECT_EQ(ReadFileBytes(VersionsFolder()), "not a folder");
        } else {
            EXPECT_FALSE(fake::writeFaults.empty());
            // No half version, and no temporary file left behind.
            EXPECT_TRUE(FolderFiles(VersionsFolder()).empty());
        }
    }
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
// as if typed; the next Save writes it and keeps what it replaced.
TEST_F(Versions, RestoreThisDayThenSave) {
    struct Case {
        const char* what;
        std::string version;
        std::string shown;    // in the dialog's edit
        std::string restored; // in the window's edit, and the entry
    };
    const Case cases[] = {
        {"an older text", DiaryWith("Old text"), "Old text", "Old text"},
        {"no entry that day", kNoEntries, "No entry that day", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartRow(c.what);
        PutVersion("2002-03-04 09-00-00", c.version);
        const std::string path =
            OpenDiaryWrittenAt(DiaryWith("Hi"), fake::MakeTime(2002, 3, 5, 9, 30, 0));
        const Shown shown = UseVersions(std::nullopt, IDC_VERSIONS_RESTORE);
        EXPECT_EQ(shown.lines,
                  std::vector<std::string>{"Monday 4 March 2002 09:00\t" +
                                           std::to_string(c.version.size()) + " bytes"});
        EXPECT_EQ(shown.text, c.shown);
        EXPECT_EQ(shown.none, "");

        EXPECT_EQ(EditText(), c.restored);
        EXPECT_EQ(dlg.GetEntry(5, 3, 2002).Str(), c.restored);
        EXPECT_TRUE(dlg.m_bModified);
        EXPECT_TRUE(FileExists(dlg.RecoveryCopyPath().Str()));
        EXPECT_EQ(ReadFileBytes(path), DiaryWith("Hi"));

        Click(IDC_SAVE);
        EXPECT_EQ(ReadFileBytes(path), c.restored.empty() ? kNoEntries : DiaryWith(c.restored));
        EXPECT_EQ(ReadFileBytes(VersionsFolder() + "\\fixture 2002-03-05 09-30-00.tmb"),
                  DiaryWith("Hi"));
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
    AnswerOpenDiary({"one"});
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
    AnswerOpenDiary({"one", "two"});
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
