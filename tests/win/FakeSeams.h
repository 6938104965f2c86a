// The Windows tests' answers at the edges of the operating system: a clock
// that stands where a test puts it, message boxes and file dialogs that a
// test sees and answers, and program starts that are recorded, not run.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fake {

struct MessageBoxCall {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};

// The wide dialog's texts, in UTF-8.
struct FileDialogCall {
    bool open;
    DWORD flags;
    std::string filter; // with its NULs turned into '|'
    std::string defaultExtension;
    std::string initialFileName;
    HWND owner;
    std::string title;
};

struct WinExecCall {
    std::string commandLine;
    UINT show;
};

// The local time the program reads; empty means the real clock. Each test
// starts at 5 March 2002, 12:00.
extern std::optional<SYSTEMTIME> now;

// The tick count the program reads, in milliseconds; empty means the
// system's, and then the windows' timers are the system's too. While it is
// set, a window's timer is recorded here and runs only as AdvanceTicks
// passes its time. Each test starts with the system's.
extern std::optional<ULONGLONG> ticks;
struct Timer {
    HWND window;
    UINT_PTR id;
    UINT elapse;
    ULONGLONG dueAt;
};
extern std::vector<Timer> timers;
// Moves the tick count on, sending WM_TIMER to each timer whose time comes
// on the way, at that time, in order; a timer goes on ticking, as the
// system's do, until it is killed.
void AdvanceTicks(ULONGLONG milliseconds);
// The timer the window has under this id; null when none is running.
const Timer* FindTimer(HWND window, UINT_PTR id);
// Each write through the seam moves the fake tick count on by this much,
// as a slow disk would.
extern ULONGLONG ticksPerWrite;

extern std::vector<MessageBoxCall> messageBoxes;
// Answers a message box; by default OK for an OK box and No for a question.
extern std::function<int(const MessageBoxCall&)> answerMessageBox;

extern std::vector<FileDialogCall> fileDialogs;
// The path the user picks (UTF-8), or empty to cancel.
extern std::function<std::string(const FileDialogCall&)> answerFileDialog;
// The filter the user picks (1 for the first), or 0 to leave the given one.
extern DWORD chosenFilterIndex;

extern std::vector<WinExecCall> winExecs;

// A file named by a fault: the file itself, or the temporary file that a
// save of it writes first ("diary.tmb" names "diary.tmb.1a2b.tmp"). An empty
// name names every file.
bool NamesFile(const std::string& name, const std::string& written);

// A disk that fills up under one file: a write that would take the file past
// afterBytes of its own (counted from its first byte, whatever was written
// before it) writes what fits and fails.
struct FailWrite {
    std::string file;
    long long afterBytes = 0;
};
extern std::optional<FailWrite> failWrite;
// The file whose close fails, as NamesFile names it.
extern std::optional<std::string> failClose;

// Each write that failed: the file's name and the bytes it held before.
struct WriteFault {
    std::string file;
    long long bytesBefore;
};
extern std::vector<WriteFault> writeFaults;

// While on, every byte written through the seam, in order, by the name of
// the file it went to (a save's temporary file under its own name).
extern bool recordWrites;
struct RecordedWrite {
    std::string file;
    std::string bytes;
};
extern std::vector<RecordedWrite> recordedWrites;

// While on, no hard link can be made, as on a volume that has none.
extern bool failHardLink;

// The folder of recovery copies the program uses: one of the test
// process's own in the temporary folder, emptied for every test.
extern std::string recoveryFolder;
// Deletes every file in the folder and in its Discarded folder.
void ClearRecoveryFolder();

// The names given to controls for screen readers, by window, the last one
// given standing; while refuseAccessibleNames holds, the service refuses
// each and nothing is kept, as where the system has none.
extern std::map<HWND, std::string> accessibleNames;
extern bool refuseAccessibleNames;

// Each title bar attribute asked of the window manager (DwmSetWindowAttribute),
// with its value and whether the window showed at the time.
struct WindowAttributeCall {
    HWND window;
    DWORD attribute;
    BOOL value;
    bool visible;
};
extern std::vector<WindowAttributeCall> windowAttributes;
// The attributes the window manager takes; any other fails. Each test starts
// with those of Windows 11 (20 and 19).
extern std::vector<DWORD> acceptedAttributes;
// The system's accent colour; none (the default accent) unless a test sets one.
extern std::optional<COLORREF> accentColour;
// Whether a high-contrast theme is on, which Wine cannot switch; off at each start.
extern bool highContrast;

// Back to the fixed day, the system's tick count and timers, no recorded calls or names, no
// faults, the default answers, an empty recovery folder, and Windows 11's window manager
// without high contrast.
void Reset();

SYSTEMTIME MakeTime(WORD year, WORD month, WORD day, WORD hour = 12, WORD minute = 0,
                    WORD second = 0);

} // namespace fake
