// The recovery copy of unsaved changes, through the real main window: what
// it holds and when it is written, that writing it disturbs nothing, when it
// goes, and the offer of a crashed window's copy at the next start.
#include <functional>
#include <string>
#include <vector>

#include "base/ByteStreams.h"
#include "base/CodePage.h"
#include "data/copies/DiaryMerge.h"
#include "data/copies/RecoveryCopy.h"
#include "data/diary/Dates.h"
#include "files/RecoveryFiles.h"
#include "platform/LeftoverFiles.h"
#include "platform/FileIo.h"
#include "tests/win/FileCommandsFixture.h"

namespace {

const char* const kTodoCaption = "A Tamsel To-Do List";
const char* const kAlarmCaption = "A Tamsel Alarm";

// 5 March 2002 "Hi" and the to-do list "milk" with another entry text.
std::string DiaryWith(const std::string& entry, const std::string& todo = "milk") {
    return "2\x80"
           "5\x80"
           "3\x80"
           "2002\x80" +
           entry +
           "\x80"
           "98\x80"
           "98\x80"
           "9999\x80" +
           todo + "\x80";
}

// A line break as the file format stores it, the way it always has.
std::string AsStored(std::string text) {
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 3))
        text.insert(at, "\r");
    return text;
}

// 100 ns units since 1601 for a UTC time.
uint64_t FileTimeOf(const SYSTEMTIME& utc) {
    FILETIME file;
    SystemTimeToFileTime(&utc, &file);
    return (static_cast<uint64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
}

// The copy time as the question shows it, in the machine's local time.
std::string LocalText(uint64_t utc) {
    FILETIME file{static_cast<DWORD>(utc), static_cast<DWORD>(utc >> 32)};
    SYSTEMTIME universal;
    SYSTEMTIME local;
    FileTimeToSystemTime(&file, &universal);
    SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local);
    char clock[8];
    snprintf(clock, sizeof clock, " %02u:%02u", local.wHour, local.wMinute);
    return std::string(WeekdayName(local.wDayOfWeek)) + " " + std::to_string(local.wDay) + " " +
           MonthName(local.wMonth) + " " + std::to_string(local.wYear) + clock;
}

struct Copy {
    RecoveryRead read = RecoveryRead::kDamaged;
    RecoveryHeader header;
    DiaryBase base;    // of the file the changes were typed over
    std::string diary; // the bytes after the header and the base
};

Copy ParseCopy(const std::string& bytes) {
    Copy copy;
    StringSource source(bytes);
    std::string problem;
    copy.read = ReadRecoveryHeader(source, copy.header, problem);
    if (copy.read != RecoveryRead::kCopy)
        return copy;
    size_t start = RecoveryHeaderSize(copy.header);
    if (copy.header.withBase) {
        EXPECT_TRUE(ReadRecoveryBase(source, copy.base, problem)) << problem;
        start += RecoveryBaseSize(copy.base);
    }
    copy.diary = bytes.substr(start);
    return copy;
}

// A copy as the window writes it; as an older build wrote it when the
// header is without the base.
std::string CopyFile(const RecoveryHeader& header, const std::string& diary,
                     const DiaryBase* base = nullptr) {
    std::string bytes;
    StringSink sink(bytes);
    WriteRecoveryHeader(sink, header);
    if (header.withBase)
        WriteRecoveryBase(sink, base);
    return bytes + diary;
}

class Recovery : public FileCommands {
protected:
    std::string CopyPath() const { return dlg.RecoveryCopyPath().Str(); }
    bool HasCopy() const { return FileExists(CopyPath()); }
    Copy ReadCopy() const { return ParseCopy(ReadFileBytes(CopyPath())); }
    // Runs the window's pause timer, as the system would after 2 seconds.
    void PauseEnds() { SendMessageA(dlg.m_hWnd, WM_TIMER, IDT_RECOVERY, 0); }

    std::string RecoveryFile(const std::string& name) const {
        return fake::recoveryFolder + "\\" + name;
    }
    // The files beside the copies, the Discarded folder left out.
    std::vector<std::string> CopyFiles() const {
        std::vector<std::string> files = FolderFiles(fake::recoveryFolder);
        files.erase(std::remove(files.begin(), files.end(), "Discarded"), files.end());
        return files;
    }
    std::vector<std::string> Discarded() const {
        return FolderFiles(fake::recoveryFolder + "\\Discarded");
    }
    // A copy left by a window that ended without closing, written at the
    // given minute (UTC), which also orders the copies.
    std::string PlantOrphan(const std::string& name, const RecoveryHeader& header,
                            const std::string& diary) {
        return PlantBytes(name, CopyFile(header, diary), header.copyTime);
    }
    std::string PlantBytes(const std::string& name, const std::string& bytes, uint64_t time) {
        CreateDirectoryW(WideFromUtf8(fake::recoveryFolder).c_str(), nullptr);
        const std::string path = RecoveryFile(name);
        WriteFileBytes(path, bytes);
        const HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), FILE_WRITE_ATTRIBUTES, 0,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
        FILETIME written{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
        SetFileTime(file, nullptr, nullptr, &written);
        CloseHandle(file);
        return path;
    }
    // The window's start, with what it asked at its start recorded.
    void Start() { LiveMainWindow::Open(); }
    RecoveryHeader HeaderFor(const std::string& diaryPath, WORD minute) const {
        RecoveryHeader header;
        header.path = diaryPath;
        const FileStamp stamp = StampOfFile(diaryPath.c_str());
        header.stampKnown = stamp.known;
        header.stampSize = stamp.size;
        header.stampLastWrite = stamp.lastWrite;
        header.copyTime = FileTimeOf(fake::MakeTime(2002, 3, 5, 9, minute));
        return header;
    }
};

// Typed text reaches the copy without leaving the edit: nothing is
// committed, and the caret, the selection, the scroll position, the undo
// and the unsaved-changes flag stay as they were.
TEST_F(Recovery, TypedTextIsCopiedWithoutDisturbingTheEdit) {
    const std::string path = OpenFixture();
    EXPECT_FALSE(HasCopy());
    TypeInEdit(" there\r\nand more lines\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9");
    SendMessageW(edit, EM_SETSEL, 4, 9);
    SendMessageW(edit, EM_LINESCROLL, 0, 3);
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const LRESULT firstLine = SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
    const std::string typed = EditText();

    PauseEnds();

    const Copy copy = ReadCopy();
    ASSERT_EQ(copy.read, RecoveryRead::kCopy);
    EXPECT_EQ(copy.header.path, path);
    const FileStamp stamp = StampOfFile(path.c_str());
    EXPECT_TRUE(copy.header.stampKnown);
    EXPECT_EQ(copy.header.stampSize, stamp.size);
    EXPECT_EQ(copy.header.stampLastWrite, stamp.lastWrite);
    EXPECT_EQ(copy.diary, DiaryWith(AsStored(typed)));
    EXPECT_NE(typed, "Hi");

    DWORD startAfter = 0;
    DWORD endAfter = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&startAfter),
                 reinterpret_cast<LPARAM>(&endAfter));
    EXPECT_EQ(startAfter, start);
    EXPECT_EQ(endAfter, end);
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), firstLine);
    EXPECT_TRUE(SendMessageW(edit, EM_CANUNDO, 0, 0));
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_FALSE(dlg.m_bModified);
    EXPECT_EQ(dlg.GetEntry(5, 3, 2002), "Hi");
    EXPECT_TRUE(fake::messageBoxes.empty());
    // The file itself is written only by Save.
    EXPECT_EQ(ReadFileBytes(path), kDiaryBytes);
}

// The copy is written by the window's own timer once typing pauses.
TEST_F(Recovery, APauseInTypingWritesTheCopy) {
    OpenFixture();
    TypeInEdit("!");
    EXPECT_FALSE(HasCopy());
    EXPECT_TRUE(PumpUntil([&] { return HasCopy(); }, 6000));
    EXPECT_EQ(ReadCopy().diary, DiaryWith(EditText()));
}

// Turning to another window or suspending the machine writes at once what
// waits for the pause.
TEST_F(Recovery, LeavingTheWindowOrSuspendingWritesAtOnce) {
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
    };
    for (const Case& c : {Case{"deactivated", WM_ACTIVATE, WA_INACTIVE},
                          Case{"suspended", WM_POWERBROADCAST, PBT_APMSUSPEND}}) {
        SCOPED_TRACE(c.name);
        OpenFixture();
        TypeInEdit("?");
        EXPECT_FALSE(HasCopy());
        SendMessageA(dlg.m_hWnd, c.message, c.wParam, 0);
        EXPECT_EQ(ReadCopy().diary, DiaryWith(EditText()));
        dlg.DestroyWindow();
    }
}

// A copy that cannot be written shows nothing at once; one written later
// holds everything; nothing unsaved leaves no copy.
TEST_F(Recovery, AFailedWriteIsSilentAndTriedAgain) {
    OpenFixture();
    TypeInEdit("a");
    fake::failWrite = fake::FailWrite{"", 10};
    PauseEnds();
    EXPECT_FALSE(fake::writeFaults.empty());
    EXPECT_FALSE(HasCopy());
    EXPECT_TRUE(fake::messageBoxes.empty());
    fake::failWrite.reset();
    TypeText(edit, "b");
    PauseEnds();
    EXPECT_EQ(EditText().size(), 4u);
    EXPECT_EQ(ReadCopy().diary, DiaryWith(EditText()));

    // Typed back to what is stored: nothing is left to recover.
    TypeText(edit, "\b\b");
    PauseEnds();
    EXPECT_FALSE(HasCopy());
}

// The window's timers and tick count are the test's: the copy's times are
// the window's own timer passing, not messages sent by the test.
class RecoveryTimes : public Recovery {
protected:
    void SetUp() override {
        Recovery::SetUp();
        fake::ticks = 1000000;
    }
    // Whether the copy holds the text the edit holds now.
    bool CopyIsCurrent() const { return HasCopy() && ReadCopy().diary == DiaryWith(EditText()); }
    // A key, then the given time without one.
    void Key(const char* key, ULONGLONG then) {
        TypeText(edit, key);
        fake::AdvanceTicks(then);
    }
    // How many copies were tried and failed.
    size_t FailedTries() const { return fake::writeFaults.size(); }
};

// The pause restarts with every key: keys 1.9 s apart write nothing until
// the bound; 2 s without one writes the copy.
TEST_F(RecoveryTimes, ThePauseRestartsWithEveryChange) {
    OpenFixture();
    SetFocus(edit);
    Key("a", 1900);
    Key("b", 1900);
    EXPECT_FALSE(HasCopy());
    fake::AdvanceTicks(100);
    EXPECT_TRUE(CopyIsCurrent());
    Key("c", 1999);
    EXPECT_FALSE(CopyIsCurrent());
    fake::AdvanceTicks(1);
    EXPECT_TRUE(CopyIsCurrent());
}

// Typing that never pauses: a copy 5 s after the first key the copy lacks
// while copies are quick, 30 s after it once a copy took 50 ms or more.
TEST_F(RecoveryTimes, TypingThatNeverPausesIsCopiedWithinItsBound) {
    struct Case {
        const char* name;
        ULONGLONG perWrite; // the time each write of a copy takes
        ULONGLONG bound;
    };
    for (const Case& c : {Case{"quick copies", 0, 5000}, Case{"slow copies", 60, 30000}}) {
        SCOPED_TRACE(c.name);
        fake::ticks = 1000000;
        fake::timers.clear();
        fake::ticksPerWrite = 0;
        OpenFixture();
        SetFocus(edit);
        fake::ticksPerWrite = c.perWrite;
        // The first copy: 5 s after the first key, whatever the speed.
        for (int key = 0; key < 9; ++key)
            Key("a", 500);
        EXPECT_FALSE(HasCopy());
        Key("a", 500);
        ASSERT_TRUE(HasCopy());
        const std::string first = ReadCopy().diary;
        // From here on the bound the copy's speed sets.
        ULONGLONG typed = 0;
        while (typed + 500 < c.bound && ReadCopy().diary == first) {
            Key("b", 500);
            typed += 500;
        }
        EXPECT_EQ(ReadCopy().diary, first) << "a copy after " << typed << " ms";
        for (int key = 0; key < 4 && ReadCopy().diary == first; ++key)
            Key("c", 500);
        EXPECT_NE(ReadCopy().diary, first) << "no copy within " << c.bound + 2000 << " ms";
        dlg.m_bModified = FALSE;
        dlg.DestroyWindow();
    }
}

// After a failed write, keys never try again: the next try comes 30 s
// later, from the timer, or from a deactivation with no new change; a
// minute of failures while changes wait is told once, and again only
// after a copy was written in between.
TEST_F(RecoveryTimes, RetriesAfterAFailureAreThrottledAndToldOnce) {
    OpenFixture();
    SetFocus(edit);
    fake::failWrite = fake::FailWrite{"", 10};
    Key("a", 2000);
    ASSERT_EQ(FailedTries(), 1u);
    for (int key = 0; key < 27; ++key)
        Key("b", 1000);
    SendMessageA(dlg.m_hWnd, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(FailedTries(), 1u) << "tried again before 30 s";
    fake::AdvanceTicks(2000);
    EXPECT_EQ(FailedTries(), 1u) << "tried again before 30 s";
    fake::AdvanceTicks(1000);
    EXPECT_EQ(FailedTries(), 2u);
    EXPECT_TRUE(fake::messageBoxes.empty());

    // A deactivation tries again once 30 s have passed, with no new change.
    fake::failWrite.reset();
    *fake::ticks += 30000; // the timer's time passes, but it does not run
    SendMessageA(dlg.m_hWnd, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_TRUE(CopyIsCurrent());

    // A minute of failures while changes wait: told once.
    const std::string warning =
        "Unsaved Changes Cannot Be Kept Safe From A Crash: " + fake::recoveryFolder +
        " Cannot Be Written. Save To Keep Them.";
    fake::failWrite = fake::FailWrite{"", 10};
    Key("c", 2000);
    fake::AdvanceTicks(59000);
    EXPECT_TRUE(fake::messageBoxes.empty());
    fake::AdvanceTicks(2000);
    ASSERT_EQ(Boxes(), std::vector<std::string>{warning});
    EXPECT_EQ(fake::messageBoxes[0].type, UINT{MB_ICONWARNING});
    fake::AdvanceTicks(120000);
    EXPECT_EQ(Boxes().size(), 1u);

    // A copy written again: the next minute of failures is told again.
    fake::failWrite.reset();
    fake::AdvanceTicks(30000);
    EXPECT_TRUE(CopyIsCurrent());
    fake::failWrite = fake::FailWrite{"", 10};
    Key("d", 2000);
    fake::AdvanceTicks(61000);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{warning, warning}));
    EXPECT_FALSE(CopyIsCurrent());
}

// A copy asked for with no change waiting for one (the end of the session
// asks it even right after a copy) that cannot be written is tried again 30 s
// later, and written once the folder takes it.
TEST_F(RecoveryTimes, AFailedCopyAskedForWithNothingWaitingIsTriedAgain) {
    OpenFixture();
    // A change the schedule was not told of: nothing waits for a copy.
    dlg.SetEntry(6, 3, 2002, "never copied");
    dlg.m_bModified = TRUE;
    fake::failWrite = fake::FailWrite{"", 10};
    answer = IDNO; // to "Save Changes To ... ?"
    SendMessageA(dlg.m_hWnd, WM_QUERYENDSESSION, 0, 0);
    SendMessageA(dlg.m_hWnd, WM_ENDSESSION, FALSE, 0); // another program refused the end
    ASSERT_EQ(FailedTries(), 1u);
    fake::AdvanceTicks(29000);
    EXPECT_EQ(FailedTries(), 1u) << "tried again before 30 s";
    fake::failWrite.reset();
    fake::AdvanceTicks(1000);
    EXPECT_NE(ReadCopy().diary.find("never copied"), std::string::npos)
        << "not written once the folder took it";
    EXPECT_EQ(Boxes().size(), 1u) << "only the question at the end of the session";
}

// Every way the changes stop needing a copy removes it; a Load that did not
// replace the diary keeps it.
TEST_F(Recovery, TheCopyGoesWhenNothingIsLeftToRecover) {
    const std::string other = folder.File("other.tmb");
    const std::string damaged = folder.File("damaged.tmb");
    WriteFileBytes(other, DiaryWith("Other"));
    WriteFileBytes(damaged, "2\x80"
                            "5\x80");
    struct Case {
        const char* name;
        std::function<void()> act;
        bool kept;
        bool unnamed = false;
    };
    const std::vector<Case> cases = {
        {"Save", [&] { Click(IDC_SAVE); }, false},
        {"Save As",
         [&] {
             chosen = folder.File("as.tmb");
             Click(IDC_SAVE_AS);
         },
         false},
        {"Save of an unnamed diary, through Save As",
         [&] {
             chosen = folder.File("named.tmb");
             Click(IDC_SAVE);
             EXPECT_EQ(fake::fileDialogs.size(), 1u);
         },
         false, true},
        {"Save As cancelled",
         [&] {
             chosen = "";
             Click(IDC_SAVE_AS);
         },
         true},
        {"New, No",
         [&] {
             answer = IDNO;
             Click(IDC_NEW);
         },
         false},
        {"Load, No",
         [&] {
             answer = IDNO;
             chosen = other;
             Click(IDC_LOAD);
         },
         false},
        {"Load cancelled",
         [&] {
             answer = IDNO;
             chosen = "";
             Click(IDC_LOAD);
         },
         true},
        {"Load of a damaged file",
         [&] {
             answer = IDNO;
             chosen = damaged;
             Click(IDC_LOAD);
         },
         true},
        {"closed, No",
         [&] {
             answer = IDNO;
             SendMessageA(dlg.m_hWnd, WM_CLOSE, 0, 0);
             Pump();
             EXPECT_TRUE(dlg.IsEnded());
             dlg.DestroyWindow(); // as the loop that ended does
         },
         false},
        {"end of the session, No",
         [&] {
             answer = IDNO;
             EXPECT_TRUE(SendMessageA(dlg.m_hWnd, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF));
             EXPECT_TRUE(HasCopy()); // until the session really ends
             SendMessageA(dlg.m_hWnd, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.unnamed) {
            // As a new window's constructor leaves it, and no start-up file.
            g_strFileName.Empty();
            WriteRawSetting("LoadPath", "");
            Open();
        } else
            OpenFixture();
        answer = IDNO;
        TypeInEdit(" changed");
        LeaveEdit();
        PauseEnds();
        const std::string copy = CopyPath();
        ASSERT_TRUE(FileExists(copy));
        c.act();
        EXPECT_EQ(FileExists(copy), c.kept);
        dlg.m_bModified = FALSE;
        if (dlg.m_hWnd)
            dlg.DestroyWindow();
        // A window that closed removed its copy and its lock.
        EXPECT_FALSE(FileExists(copy));
        EXPECT_EQ(CopyFiles(), std::vector<std::string>{});
    }
}

// A live window's copy is never offered; a copy whose window is gone (its
// lock unheld, or left behind) is, and a crash's temporary files go.
TEST_F(Recovery, OnlyTheCopiesOfEndedWindowsAreOffered) {
    const std::string path = folder.File("fixture.tmb");
    WriteFileBytes(path, kDiaryBytes);
    const std::string live = PlantOrphan("Window 1-00000001.tmbr", HeaderFor(path, 1), kDiaryBytes);
    const std::string liveTemporary = live + ".1a2b.tmp";
    const std::string deadTemporary = RecoveryFile("Window 2-00000002.tmbr.3c4d.tmp");
    WriteFileBytes(liveTemporary, "half");
    WriteFileBytes(deadTemporary, "half");
    const HANDLE lock = LockRecoveryCopy(WideFromUtf8(live));
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);

    Start();
    EXPECT_TRUE(fake::messageBoxes.empty());
    EXPECT_TRUE(FileExists(live));
    EXPECT_TRUE(FileExists(liveTemporary));
    EXPECT_FALSE(FileExists(deadTemporary));
    dlg.DestroyWindow();

    // The window is gone: its lock file may even be left behind.
    CloseHandle(lock);
    WriteFileBytes(live + ".lock", "");
    DeleteFileW(WideFromUtf8(liveTemporary).c_str());
    Start();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Recover Unsaved Changes To " + path + " From " +
                              LocalText(HeaderFor(path, 1).copyTime) + " ?");
    EXPECT_EQ(fake::messageBoxes[0].type, UINT{MB_ICONWARNING | MB_YESNO});
}

// Yes opens the copy in place of the start-up file: the original path, the
// changes unsaved, the alarm armed, the copy now this window's own; Save
// then writes it into the original file.
TEST_F(Recovery, YesOpensTheRecoveredDiary) {
    const std::string path = folder.File("fixture.tmb");
    const std::string other = folder.File("other.tmb");
    WriteFileBytes(path, kDiaryBytes);
    WriteFileBytes(other, DiaryWith("Other"));
    WriteRawSetting("LoadPath", other);
    const std::string alarm = "05032002110010Wake up";
    const std::string recovered = "3\x80"
                                  "5\x80"
                                  "3\x80"
                                  "2002\x80"
                                  "Hi, recovered\x80"
                                  "97\x80"
                                  "97\x80"
                                  "9999\x80" +
                                  alarm +
                                  "\x80"
                                  "98\x80"
                                  "98\x80"
                                  "9999\x80"
                                  "milk\x80";
    const std::string orphan = PlantOrphan("Window 3-00000003.tmbr", HeaderFor(path, 7), recovered);
    answer = IDYES;
    Start();
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(EditText(), "Hi, recovered");
    EXPECT_TRUE(dlg.m_bModified);
    EXPECT_EQ(g_strFileName, path.c_str());
    EXPECT_TRUE(dlg.m_alarm.IsPending());
    EXPECT_EQ(Setting("LoadPath"), other.c_str());
    EXPECT_EQ(ReadFileBytes(path), kDiaryBytes);
    EXPECT_FALSE(FileExists(orphan));
    EXPECT_EQ(ParseCopy(ReadFileBytes(CopyPath())).diary, recovered);

    Click(IDC_SAVE);
    EXPECT_EQ(ReadFileBytes(path), recovered);
    EXPECT_FALSE(dlg.m_bModified);
    EXPECT_FALSE(HasCopy());
    EXPECT_EQ(Boxes().size(), 1u); // the file had not changed: no question
}

// A diary file of the records given, ASCII texts only.
std::string DiaryOf(const DiaryRecords& records) {
    std::string bytes = std::to_string(records.size()) + "\x80";
    for (const DiaryRecord& r : records)
        bytes += std::to_string(r.day) + "\x80" + std::to_string(r.month) + "\x80" +
                 std::to_string(r.year) + "\x80" + r.text.Str() + "\x80";
    return bytes;
}

DiaryRecords RecordsOfFile(const std::string& path) {
    const std::string bytes = ReadFileBytes(path);
    StringSource source(bytes);
    DiaryStream stream(source);
    const CodePage1252 codePage;
    DiaryReader reader(stream, codePage);
    DiaryRecords records;
    EXPECT_TRUE(ReadDiaryRecords(reader, records)) << path;
    return records;
}

// A recovered diary merges with the file it was typed over, which another
// machine saved meanwhile, as exactly as it would have without the crash:
// a day deleted there stays deleted, a day rewritten there only is taken,
// the day typed before the crash is kept. A copy of an older build has no
// base: every difference is joined, as before.
TEST_F(Recovery, ARecoveredDiaryMergesAgainstTheFileItWasTypedOver) {
    const std::string path = folder.File("fixture.tmb");
    const DiaryRecords opened = {{5, 3, 2002, "Hi"},
                                 {6, 3, 2002, "deleted there"},
                                 {7, 3, 2002, "rewritten there"},
                                 {kTodoKey, kTodoKey, kPseudoYear, "milk"}};
    const DiaryRecords laptop = {{5, 3, 2002, "Hi"},
                                 {7, 3, 2002, "rewritten on the laptop"},
                                 {kTodoKey, kTodoKey, kPseudoYear, "milk"}};
    const RecordHashKey earlierRun = {7, 7, 7, 7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const struct {
        const char* name;
        // The copy as the crashed window left it, from the one it wrote.
        std::function<std::string(const Copy&)> left;
        bool based; // false: no base, every change of both sides joined
        std::string summary;
    } rows[] = {
        {"the window's own copy",
         [&](const Copy& copy) { return CopyFile(copy.header, copy.diary, &copy.base); }, true,
         "Merged The Other Copy: 2 Days Taken From It, 0 Days Changed On Both Kept Both Texts."},
        {"a copy of an earlier run, under its key",
         [&](const Copy& copy) {
             std::vector<DiaryBase::Entry> entries;
             for (const DiaryRecord& r : opened)
                 entries.push_back({r.day, r.month, r.year, HashRecordText(r.text, earlierRun)});
             DiaryBase base;
             EXPECT_TRUE(base.Restore(earlierRun, entries));
             return CopyFile(copy.header, copy.diary, &base);
         },
         true,
         "Merged The Other Copy: 2 Days Taken From It, 0 Days Changed On Both Kept Both Texts."},
        {"a copy of an older build, without the base",
         [&](const Copy& copy) {
             RecoveryHeader older = copy.header;
             older.withBase = false;
             return CopyFile(older, copy.diary);
         },
         false,
         "Merged The Other Copy: 0 Days Taken From It, 2 Days Changed On Both Kept Both Texts."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriteFileBytes(path, DiaryOf(opened));
        WriteRawSetting("LoadPath", "");
        Open();
        chosen = path;
        Click(IDC_LOAD);
        TypeInEdit(", typed before the crash");
        const std::string typed = EditText();
        PauseEnds();
        const Copy written = ReadCopy();
        ASSERT_EQ(written.read, RecoveryRead::kCopy);
        // The base of the file as opened, hashed as the window hashes.
        ASSERT_EQ(written.base.Size(), opened.size());
        for (const DiaryRecord& r : opened) {
            const RecordHash* const hash = written.base.Find(r.day, r.month, r.year);
            ASSERT_NE(hash, nullptr);
            EXPECT_EQ(*hash, HashRecordText(r.text));
        }
        // The crash: the window is gone, its copy left as it was.
        const std::string left = row.left(written);
        answer = IDNO;
        dlg.DestroyWindow();
        fake::ClearRecoveryFolder();
        PlantBytes("Window 9-00000009.tmbr", left, written.header.copyTime);
        // The laptop's save: 6 March deleted, 7 March rewritten, a minute on.
        WriteFileBytes(path, DiaryOf(laptop));
        const HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), FILE_WRITE_ATTRIBUTES, 0,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
        const uint64_t later = written.header.stampLastWrite + 60ull * 10000000;
        FILETIME at{static_cast<DWORD>(later), static_cast<DWORD>(later >> 32)};
        SetFileTime(file, nullptr, nullptr, &at);
        CloseHandle(file);

        fake::messageBoxes.clear();
        answer = IDYES;
        Start();
        ASSERT_EQ(Boxes().size(), 1u); // the offer of the copy
        EXPECT_EQ(EditText(), typed);
        Click(IDC_SAVE);
        ASSERT_EQ(Boxes().size(), 3u);
        // With the base, the question names the day deleted there.
        EXPECT_EQ(Boxes()[1],
                  "File " + path +
                      " Has Changed Since It Was Opened. Merge Its Changes With Yours ?" +
                      (row.based ? " The Merge Deletes 1 Days." : ""));
        EXPECT_EQ(Boxes()[2], row.summary);
        const DiaryRecords saved = RecordsOfFile(path);
        const auto text = [&saved](short day, short month, short year) -> std::string {
            for (const DiaryRecord& r : saved)
                if (r.day == day && r.month == month && r.year == year)
                    return r.text.Str();
            return "(none)";
        };
        EXPECT_EQ(text(5, 3, 2002), row.based ? typed : JoinTexts(typed.c_str(), "Hi").Str());
        EXPECT_EQ(text(6, 3, 2002), row.based ? "(none)" : "deleted there");
        EXPECT_EQ(text(7, 3, 2002),
                  row.based ? "rewritten on the laptop"
                            : JoinTexts("rewritten there", "rewritten on the laptop").Str());
        EXPECT_EQ(text(kTodoKey, kTodoKey, kPseudoYear), "milk");
        EXPECT_FALSE(dlg.m_bModified);
        dlg.DestroyWindow();
        fake::ClearRecoveryFolder();
        fake::messageBoxes.clear();
    }
}

// The Save after a recovery asks before writing over a file that changed
// since the copy's diary was read, and an unnamed diary's copy stays unnamed.
TEST_F(Recovery, TheRecoveredDiaryKeepsItsFilesStamp) {
    const std::string path = folder.File("fixture.tmb");
    WriteFileBytes(path, kDiaryBytes);
    const RecoveryHeader header = HeaderFor(path, 7);
    WriteFileBytes(path, DiaryWith("Changed by someone else"));
    PlantOrphan("Window 4-00000004.tmbr", header, DiaryWith("Mine"));
    answer = IDYES;
    Start();
    answer = IDCANCEL;
    Click(IDC_SAVE);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1],
              "File " + path + " Has Changed Since It Was Opened. Merge Its Changes With Yours ?");
    EXPECT_EQ(ReadFileBytes(path), DiaryWith("Changed by someone else"));
    EXPECT_TRUE(HasCopy());
}

// No sets each copy aside, newest first, and start-up goes on with its
// file; a damaged copy is set aside with one message.
TEST_F(Recovery, NoAndDamagedCopiesAreSetAside) {
    const std::string path = folder.File("fixture.tmb");
    WriteFileBytes(path, kDiaryBytes);
    WriteRawSetting("LoadPath", path);
    RecoveryHeader unnamed = HeaderFor("", 30);
    PlantOrphan("Window 5-00000005.tmbr", unnamed, DiaryWith("unnamed"));
    PlantOrphan("Window 6-00000006.tmbr", HeaderFor(path, 20), DiaryWith("older"));
    PlantOrphan("Window 7-00000007.tmbr", HeaderFor(path, 10), DiaryWith("damaged").substr(0, 12));
    PlantBytes("Window 8-00000008.tmbr", CopyFile(HeaderFor(path, 5), "").substr(0, 40),
               HeaderFor(path, 5).copyTime);

    // No to the first two, Yes to the body-damaged one.
    int questions = 0;
    fake::answerMessageBox = [&](const fake::MessageBoxCall& call) {
        if ((call.type & MB_TYPEMASK) != MB_YESNO)
            return IDOK;
        return ++questions == 3 ? IDYES : IDNO;
    };
    Start();
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes[0], "Recover Unsaved Changes To Unnamed Diary File From " +
                            LocalText(unnamed.copyTime) + " ?");
    EXPECT_NE(boxes[1].find("From " + LocalText(HeaderFor(path, 20).copyTime)), std::string::npos);
    EXPECT_NE(boxes[2].find("From " + LocalText(HeaderFor(path, 10).copyTime)), std::string::npos);
    const std::string discarded = fake::recoveryFolder + "\\Discarded\\";
    for (const size_t damaged : {size_t{3}, size_t{4}}) {
        EXPECT_EQ(boxes[damaged].rfind("The Recovery File " + discarded, 0), 0u) << boxes[damaged];
        EXPECT_NE(boxes[damaged].find(" Is Damaged And Was Set Aside"), std::string::npos);
        EXPECT_EQ(fake::messageBoxes[damaged].type, UINT{MB_ICONWARNING});
    }
    EXPECT_EQ(Discarded().size(), 4u);
    // Start-up went on as it would have.
    EXPECT_EQ(g_strFileName, path.c_str());
    EXPECT_EQ(EditText(), "Hi");
    EXPECT_FALSE(dlg.m_bModified);
    EXPECT_EQ(CopyFiles().size(), 1u); // this window's lock
}

// The Discarded folder keeps the 10 newest by the times the copies were
// made, whatever the order in which they were set aside, those already
// there included.
TEST_F(Recovery, TheDiscardedFolderKeepsTheNewest) {
    const std::string discarded = fake::recoveryFolder + "\\Discarded";
    CreateDirectoryW(WideFromUtf8(discarded).c_str(), nullptr);
    // Set aside at an earlier start: the newest two of all, and an old one.
    for (const WORD minute : {40, 41, 1}) {
        char name[64];
        snprintf(name, sizeof name, "Discarded\\20020305-0900%02u-00.tmbr", minute);
        PlantOrphan(name, HeaderFor("", minute), DiaryWith("copy " + std::to_string(minute)));
    }
    // Offered newest first, so set aside in an order of their own.
    for (WORD n = 0; n < 13; ++n) {
        const WORD minute = static_cast<WORD>(10 + (n * 5) % 13);
        char name[64];
        snprintf(name, sizeof name, "Window 9-%08x.tmbr", n);
        PlantOrphan(name, HeaderFor("", minute), DiaryWith("copy " + std::to_string(minute)));
    }
    Start();
    EXPECT_EQ(Boxes().size(), 13u);
    std::vector<std::string> kept;
    for (const std::string& name : Discarded()) {
        const Copy copy = ParseCopy(ReadFileBytes(discarded + "\\" + name));
        kept.push_back(copy.diary.substr(11, copy.diary.find('\x80', 11) - 11));
    }
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept,
              (std::vector<std::string>{"copy 15", "copy 16", "copy 17", "copy 18", "copy 19",
                                        "copy 20", "copy 21", "copy 22", "copy 40", "copy 41"}));
}

// When Discarded cannot be made (a file has its name), a declined copy and a
// damaged one stay beside the copies under names no start offers, and the
// message names where the damaged one lies.
TEST_F(Recovery, ACopyThatCannotBeSetAsideIsNeverDeleted) {
    const std::string path = folder.File("fixture.tmb");
    WriteFileBytes(path, kDiaryBytes);
    // A test before may have left the folder, empty.
    RemoveDirectoryW(WideFromUtf8(RecoveryFile("Discarded")).c_str());
    PlantBytes("Discarded", "a file, not a folder", 0);
    ASSERT_FALSE(GetFileAttributesW(WideFromUtf8(RecoveryFile("Discarded")).c_str()) &
                 FILE_ATTRIBUTE_DIRECTORY);
    PlantOrphan("Window 1-00000001.tmbr", HeaderFor(path, 20), DiaryWith("declined"));
    const std::string damaged = CopyFile(HeaderFor(path, 10), "").substr(0, 40);
    PlantBytes("Window 2-00000002.tmbr", damaged, HeaderFor(path, 10).copyTime);
    Start();
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    const std::string prefix = "The Recovery File ";
    const std::string suffix = " Is Damaged And Was Set Aside";
    ASSERT_EQ(boxes[1].rfind(prefix, 0), 0u) << boxes[1];
    ASSERT_GT(boxes[1].size(), prefix.size() + suffix.size());
    const std::string lies =
        boxes[1].substr(prefix.size(), boxes[1].size() - prefix.size() - suffix.size());
    EXPECT_EQ(ReadFileBytes(lies), damaged);
    EXPECT_EQ(lies.rfind(fake::recoveryFolder + "\\", 0), 0u) << lies;
    std::vector<std::string> aside;
    for (const std::string& name : CopyFiles()) {
        if (name.size() > 6 && name.compare(name.size() - 6, 6, ".aside") == 0)
            aside.push_back(ReadFileBytes(RecoveryFile(name)));
    }
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_TRUE(ParseCopy(aside[0]).diary == DiaryWith("declined") ||
                ParseCopy(aside[1]).diary == DiaryWith("declined"));
    EXPECT_TRUE(aside[0] == damaged || aside[1] == damaged);
    dlg.DestroyWindow();

    fake::messageBoxes.clear();
    Start();
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

// The temporary files that a save killed part-way left beside the diary go
// when it is opened (Load, start-up, recovery) or saved; a file another
// window is writing, and any other name, stay.
TEST_F(Recovery, ASavesLeftoverTemporaryFilesGoWhenTheDiaryIsOpenedOrSaved) {
    const std::string path = folder.File("fixture.tmb");
    const auto changed = [&] {
        OpenFixture();
        TypeInEdit("!");
        LeaveEdit();
    };
    struct Case {
        const char* name;
        const char* target;           // the diary whose leftovers go
        std::function<void()> before; // before the leftovers are planted
        std::function<void()> act;
    };
    const std::vector<Case> cases = {
        {"Load", "fixture.tmb", [&] { Open(); },
         [&] {
             chosen = path;
             Click(IDC_LOAD);
         }},
        {"start-up", "fixture.tmb", [&] { WriteRawSetting("LoadPath", path); }, [&] { Open(); }},
        {"recovery", "fixture.tmb",
         [&] {
             answer = IDYES;
             PlantOrphan("Window 1-00000001.tmbr", HeaderFor(path, 1), DiaryWith("copied"));
         },
         [&] {
             Open();
             EXPECT_TRUE(dlg.m_bModified);
         }},
        {"Save", "fixture.tmb", changed, [&] { Click(IDC_SAVE); }},
        {"Save As", "as.tmb", changed,
         [&] {
             chosen = folder.File("as.tmb");
             Click(IDC_SAVE_AS);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(path, kDiaryBytes);
        c.before();
        const std::string target = folder.File(c.target);
        const std::string orphan = target + ".a07d.tmp";
        const std::string writing = target + ".e9da.tmp";
        const std::vector<std::string> others = {target + ".zz12.tmp", target + "x.0de2.tmp",
                                                 target + "_0de2.tmp", target + ".0de2.tmp.old",
                                                 folder.File("other.tmb.0de2.tmp")};
        WriteFileBytes(orphan, "half a save");
        WriteFileBytes(writing, "a save under way");
        for (const std::string& other : others)
            WriteFileBytes(other, "not ours");
        // Another window's save holds its file open, without sharing.
        const HANDLE held = CreateFileW(WideFromUtf8(writing).c_str(), GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        c.act();
        EXPECT_EQ(g_strFileName, target.c_str());
        EXPECT_FALSE(FileExists(orphan));
        EXPECT_TRUE(FileExists(writing));
        for (const std::string& other : others)
            EXPECT_TRUE(FileExists(other)) << other;
        CloseHandle(held);
        DeleteFileW(WideFromUtf8(writing).c_str());
        for (const std::string& other : others)
            DeleteFileW(WideFromUtf8(other).c_str());
        dlg.m_bModified = FALSE;
        if (dlg.m_hWnd)
            dlg.DestroyWindow();
        fake::ClearRecoveryFolder();
        WriteRawSetting("LoadPath", "");
        answer = IDNO;
    }
}

// Only the names a save of the target makes are its leftovers: the
// target's name, a dot, four hex digits and ".tmp"; anything near it stays.
TEST(LeftoverFiles, OnlyASavesOwnTemporaryNamesAreLeftovers) {
    const struct {
        const wchar_t* name;
        bool leftover;
    } cases[] = {
        {L"fixture.tmb.a07d.tmp", true},   {L"fixture.tmb.A07D.tmp", true},
        {L"fixture.tmb_0de2.tmp", false},  {L"fixture.tmbx0de2.tmp", false},
        {L"fixture.tmb.zz12.tmp", false},  {L"fixture.tmb.0de.tmp", false},
        {L"fixture.tmb.0de22.tmp", false}, {L"fixture.tmb.0de2.tmp.old", false},
        {L"fixture.tmb.0de2_tmp", false},  {L"other.tmb.0de2.tmp", false},
        {L"fixture.tmb", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsTemporaryNameOf(L"fixture.tmb", c.name), c.leftover) << Utf8FromWide(c.name);
    EXPECT_TRUE(IsTemporaryNameOf(L"fixture.tmb", TemporaryPathOf(L"fixture.tmb", 0xbeef)));
}

// At the end of the session an open to-do list is stored as its OK would
// store it and copied before the question; an alarm dialog only when the
// user changed something in it.
TEST_F(Recovery, TheEndOfTheSessionKeepsAnOpenDialogsText) {
    OpenFixture();
    answer = IDNO;
    UseDialog(IDC_TODO, kTodoCaption, IDOK, [&](HWND todo) {
        const HWND todoEdit = GetDlgItem(todo, IDC_TODO_EDIT);
        SetFocus(todoEdit);
        SendMessageW(todoEdit, EM_SETSEL, 4, 4);
        TypeText(todoEdit, " eggs");
        EXPECT_EQ(SendMessageA(dlg.m_hWnd, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
        EXPECT_EQ(ReadCopy().diary, DiaryWith("Hi", "milk eggs"));
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0], "Save Changes To " + folder.File("fixture.tmb") + " ?");
        EXPECT_EQ(dlg.GetTodo(), "milk eggs");
        SendMessageA(dlg.m_hWnd, WM_ENDSESSION, FALSE, 0);
    });
    dlg.m_bModified = FALSE;
    dlg.DestroyWindow();

    struct Case {
        const char* name;
        bool touched;
    };
    for (const Case c : {Case{"untouched", false}, Case{"touched", true}}) {
        SCOPED_TRACE(c.name);
        OpenFixture();
        fake::messageBoxes.clear();
        UseDialog(IDC_ALARM, kAlarmCaption, IDC_ALARM_OK, [&](HWND alarm) {
            if (c.touched)
                SendDlgItemMessageA(alarm, IDC_ALARM_DISABLE, BM_CLICK, 0, 0);
            EXPECT_EQ(SendMessageA(dlg.m_hWnd, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
            EXPECT_EQ(Boxes().size(), c.touched ? 1u : 0u);
            EXPECT_EQ(HasCopy(), c.touched);
            EXPECT_EQ(dlg.GetAlarmRecord().IsEmpty(), !c.touched);
            SendMessageA(dlg.m_hWnd, WM_ENDSESSION, FALSE, 0);
        });
        dlg.m_bModified = FALSE;
        dlg.DestroyWindow();
    }
}

} // namespace
