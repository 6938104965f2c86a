/*
 * Stands in for the operating system behind the program's Afx functions, so that a test decides
 * what the program sees and can look afterwards at what it asked for. The variables in namespace
 * fake are the shared state: a test sets the answers and faults, the Afx functions read them, and
 * most calls are added to a list before they are answered. Clock, ticks and accent colour fall
 * back when left empty, the first two to the real system. File writes, closes and hard links reach
 * the disk unless a fault is set. State outlives a test, so Reset has to run before each one.
 */
#include "tests/win/FakeSeams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "platform/Seams.h"

#include <shlobj.h>
#include "platform/WideText.h"

namespace fake {

std::optional<SYSTEMTIME> now;
std::optional<ULONGLONG> ticks;
std::vector<Timer> timers;
ULONGLONG ticksPerWrite = 0;
std::vector<MessageBoxCall> messageBoxes;
std::function<int(const MessageBoxCall&)> answerMessageBox;
std::vector<FileDialogCall> fileDialogs;
std::function<std::string(const FileDialogCall&)> answerFileDialog;
DWORD chosenFilterIndex = 0;
std::vector<WinExecCall> winExecs;
std::optional<FailWrite> failWrite;
std::optional<std::string> failClose;
std::vector<WriteFault> writeFaults;
std::string recoveryFolder;
bool recordWrites = false;
std::map<HWND, std::string> accessibleNames;
bool refuseAccessibleNames = false;
bool failHardLink = false;
std::vector<RecordedWrite> recordedWrites;
std::vector<WindowAttributeCall> windowAttributes;
std::vector<DWORD> acceptedAttributes;
std::optional<COLORREF> accentColour;
bool highContrast = false;

// The length is checked first, which keeps the index and the compares after it in range:
// "diary.tmb" has 9 characters and "diary.tmb.1a2b.tmp" has 18. The four characters between the
// dot and ".tmp" are not looked at, and case counts.
bool NamesFile(const std::string& name, const std::string& written) {
    if (name.empty() || written == name)
        return true;
    // The temporary file: the name, a dot, four hex digits and ".tmp".
    return written.size() == name.size() + 9 && written.compare(0, name.size(), name) == 0 &&
           written[name.size()] == '.' && written.compare(written.size() - 4, 4, ".tmp") == 0;
}

namespace {

// The name, without its folder, of the file a handle is open on.
std::string NameOfFile(HANDLE file) {
    wchar_t path[4 * MAX_PATH];
    // On success the length leaves out the closing NUL; when the buffer is too small it is the
    // size needed instead. Both that and 0 give an empty name.
    const DWORD length = ::GetFinalPathNameByHandleW(file, path, 4 * MAX_PATH, 0);
    if (length == 0 || length >= 4 * MAX_PATH)
        return "";
    const std::wstring_view whole(path, length);
    // Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is
    // taken.
    return Utf8FromWide(whole.substr(whole.find_last_of(L'\\') + 1));
}

// The bytes a file written from its start holds so far.
long long BytesInFile(HANDLE file) {
    // A move of zero bytes from the current position leaves the file pointer where it is and
    // reports its offset, which equals the bytes held as long as the writing is sequential.
    LARGE_INTEGER position = {};
    ::SetFilePointerEx(file, LARGE_INTEGER{}, &position, FILE_CURRENT);
    return position.QuadPart;
}

} // namespace

// From 1000, with a timer of 300 due at 1300, a call with 1000 sends WM_TIMER at 1300, 1600 and
// 1900, then leaves the clock at 2000 and the timer due at 2200. An empty tick count starts from
// 0, which switches the fake clock on.
void AdvanceTicks(ULONGLONG milliseconds) {
    const ULONGLONG until = ticks.value_or(0) + milliseconds;
    for (;;) {
        // The timer whose time comes first; the handler may set or kill any.
        auto next = timers.end();
        for (auto it = timers.begin(); it != timers.end(); ++it) {
            // Timers due at the same moment go in the order of the list, since a later one must be
            // strictly earlier to win.
            if (it->dueAt <= until && (next == timers.end() || it->dueAt < next->dueAt))
                next = it;
        }
        if (next == timers.end())
            break;
        // A window's timers go with it.
        if (!::IsWindow(next->window)) {
            timers.erase(next);
            continue;
        }
        // A handler may itself have moved the clock past this timer's time, by slow writes for
        // instance; the timer then runs late and the clock does not go back.
        ticks = std::max(ticks.value_or(0), next->dueAt);
        // Set before the message goes out, so that the handler finds the timer running and may
        // kill it or set it anew. The minimum period makes each due time move forward, so the loop
        // ends.
        next->dueAt = *ticks + std::max<UINT>(next->elapse, USER_TIMER_MINIMUM);
        // Copied out because the handler may add or erase timers, which would leave the iterator
        // dangling.
        const HWND window = next->window;
        const UINT_PTR id = next->id;
        ::SendMessageA(window, WM_TIMER, id, 0);
    }
    ticks = std::max(ticks.value_or(0), until);
}

const Timer* FindTimer(HWND window, UINT_PTR id) {
    for (const Timer& timer : timers) {
        if (timer.window == window && timer.id == id)
            return &timer;
    }
    // A pointer returned above points into the vector, so it holds only until the list of timers
    // changes.
    return nullptr;
}

void ClearRecoveryFolder() {
    const std::wstring folder = WideFromUtf8(recoveryFolder) + L"\\";
    for (const std::wstring& dir : {folder + L"Discarded\\", folder}) {
        WIN32_FIND_DATAW data;
        const HANDLE find = ::FindFirstFileW((dir + L"*").c_str(), &data);
        // A folder that does not exist is passed over. Folders themselves stay; only the files in
        // them go.
        if (find == INVALID_HANDLE_VALUE)
            continue;
        do {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                ::DeleteFileW((dir + data.cFileName).c_str());
        } while (::FindNextFileW(find, &data));
        ::FindClose(find);
    }
}

void Reset() {
    // The path is made once and kept for the whole run; the process id in it keeps two test
    // programs running at once out of each other's folder.
    if (recoveryFolder.empty()) {
        wchar_t temp[MAX_PATH + 1];
        const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
        recoveryFolder = Utf8FromWide(std::wstring_view(temp, length)) + "diary-tests-" +
                         std::to_string(::GetCurrentProcessId()) + "\\Recovery";
    }
    ::SHCreateDirectoryExW(nullptr, WideFromUtf8(recoveryFolder).c_str(), nullptr);
    ClearRecoveryFolder();
    // A fixed day, so that no test depends on the real date or on midnight
    // passing during the run.
    now = MakeTime(2002, 3, 5, 12, 0);
    ticks.reset();
    timers.clear();
    ticksPerWrite = 0;
    messageBoxes.clear();
    answerMessageBox = nullptr;
    fileDialogs.clear();
    answerFileDialog = nullptr;
    chosenFilterIndex = 0;
    winExecs.clear();
    failWrite.reset();
    failClose.reset();
    writeFaults.clear();
    recordWrites = false;
    recordedWrites.clear();
    accessibleNames.clear();
    refuseAccessibleNames = false;
    failHardLink = false;
    windowAttributes.clear();
    acceptedAttributes = {20, 19};
    accentColour.reset();
    highContrast = false;
}

SYSTEMTIME MakeTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
    SYSTEMTIME time = {};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    // The weekday as the system would give it.
    FILETIME file;
    // Going to a file time ignores the weekday and coming back fills it in: 5 March 2002 returns
    // with wDayOfWeek 2, a Tuesday.
    SystemTimeToFileTime(&time, &file);
    FileTimeToSystemTime(&file, &time);
    return time;
}

} // namespace fake

// This clock is separate from the tick count: AdvanceTicks does not move it, so a test that needs
// both to pass must set now as well.
void AfxGetLocalTime(SYSTEMTIME* time) {
    if (fake::now)
        *time = *fake::now;
    else
        ::GetLocalTime(time);
}

ULONGLONG AfxGetTickCount64() {
    return fake::ticks ? *fake::ticks : ::GetTickCount64();
}

UINT_PTR AfxSetTimer(HWND window, UINT_PTR id, UINT elapse) {
    if (!fake::ticks)
        return ::SetTimer(window, id, elapse, nullptr);
    // A system timer of the same id set before the fake clock stops too.
    ::KillTimer(window, id);
    // Periods below the system's minimum are raised to it, so no timer is due at the very tick it
    // was set.
    const ULONGLONG dueAt = *fake::ticks + std::max<UINT>(elapse, USER_TIMER_MINIMUM);
    // Setting a running timer again restarts its period in place. That keeps one entry for each
    // window and id, which FindTimer relies on.
    for (fake::Timer& timer : fake::timers) {
        if (timer.window == window && timer.id == id) {
            timer.elapse = elapse;
            timer.dueAt = dueAt;
            return id;
        }
    }
    fake::timers.push_back({window, id, elapse, dueAt});
    return id;
}

BOOL AfxKillTimer(HWND window, UINT_PTR id) {
    const auto gone =
        std::remove_if(fake::timers.begin(), fake::timers.end(), [&](const fake::Timer& timer) {
            return timer.window == window && timer.id == id;
        });
    // Worked out before the erase, which invalidates the iterator.
    const bool faked = gone != fake::timers.end();
    fake::timers.erase(gone, fake::timers.end());
    // The system's timer is tried first, so that it is killed even when a recorded one was found;
    // one set before the fake clock began may still be running.
    return ::KillTimer(window, id) || faked;
}

namespace {

// The same box this many times in a row, nothing else between, is a loop
// that would ask for ever with the same answer: the row fails, and from then
// on the box is answered by its way out, so that the test goes on. One that
// keeps coming even so ends the program, never the test run's timeout.
constexpr size_t kMostRepeats = 5;
constexpr size_t kRepeatsBeforeTheEnd = 50;

// How many boxes at the end of those shown are the last one again.
size_t Repeats() {
    const std::vector<fake::MessageBoxCall>& boxes = fake::messageBoxes;
    // Counted backwards from the newest box: for A, B, B, B the result is 3. Owner and caption do
    // not matter. An empty list gives 0, as the index test comes before back() is used.
    size_t count = 0;
    for (size_t i = boxes.size();
         i-- > 0 && boxes[i].text == boxes.back().text && boxes[i].type == boxes.back().type;)
        ++count;
    return count;
}

// The answer that leaves whatever keeps asking.
int WayOut(UINT type) {
    // The mask drops the icon and default-button bits, leaving the kind of buttons.
    switch (type & MB_TYPEMASK) {
    case MB_YESNOCANCEL:
    case MB_OKCANCEL:
    case MB_RETRYCANCEL:
        return IDCANCEL;
    case MB_YESNO:
        return IDNO;
    default:
        return IDOK;
    }
}

} // namespace

int AfxShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    const fake::MessageBoxCall call{owner, text ? text : "", caption ? caption : "", type};
    fake::messageBoxes.push_back(call);
    // Seen by death tests, whose process ends before the test can look.
    std::fprintf(stderr, "message box: %s\n", call.text.c_str());
    // The box just recorded is counted. Boxes 1 to 5 of a row go to the test's answer, the 6th
    // adds the one failure, the 6th to 49th get the way out, and the 50th ends the process.
    const size_t repeats = Repeats();
    if (repeats > kMostRepeats) {
        const std::string loop = "the message box \"" + call.text + "\" came " +
                                 std::to_string(repeats) +
                                 " times in a row: a loop that asks it for ever";
        if (repeats == kMostRepeats + 1)
            ADD_FAILURE() << loop;
        if (repeats >= kRepeatsBeforeTheEnd) {
            std::fprintf(stderr, "win_tests: ending the program: %s\n", loop.c_str());
            // TerminateProcess does not flush the C streams, so the message would be lost without
            // this.
            std::fflush(nullptr);
            ::TerminateProcess(::GetCurrentProcess(), 3);
        }
        return WayOut(type);
    }
    if (fake::answerMessageBox)
        return fake::answerMessageBox(call);
    return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
}

BOOL AfxShowFileDialog(OPENFILENAMEW* ofn, BOOL openDialog) {
    // Recorded in UTF-8, as the program's own texts are.
    fake::FileDialogCall call{openDialog != FALSE, ofn->Flags, "", "", "", ofn->hwndOwner, ""};
    if (ofn->lpstrFilter) {
        // The filter is a run of NUL-ended texts closed by an empty one. A label and "*.tmb"
        // become "label|*.tmb|", with a bar after the last text too.
        for (const wchar_t* p = ofn->lpstrFilter; *p; p += std::wcslen(p) + 1) {
            call.filter += Utf8FromWide(p);
            call.filter += '|';
        }
    }
    call.defaultExtension = ofn->lpstrDefExt ? Utf8FromWide(ofn->lpstrDefExt) : "";
    call.initialFileName = ofn->lpstrFile ? Utf8FromWide(ofn->lpstrFile) : "";
    call.title = ofn->lpstrTitle ? Utf8FromWide(ofn->lpstrTitle) : "";
    fake::fileDialogs.push_back(call);
    const std::string chosen = fake::answerFileDialog ? fake::answerFileDialog(call) : "";
    const std::wstring wide = WideFromUtf8(chosen);
    // nMaxFile counts the closing NUL, so a path of exactly that many characters does not fit. It
    // ends as a cancelled dialog does, with the caller's buffer unchanged.
    if (wide.empty() || wide.size() >= ofn->nMaxFile)
        return FALSE;
    std::wmemcpy(ofn->lpstrFile, wide.c_str(), wide.size() + 1);
    if (fake::chosenFilterIndex != 0)
        ofn->nFilterIndex = fake::chosenFilterIndex;
    return TRUE;
}

UINT AfxWinExec(const char* commandLine, UINT show) {
    fake::winExecs.push_back({commandLine ? commandLine : "", show});
    return 33; // above 31: started
}

BOOL AfxWriteFile(HANDLE file, const void* data, DWORD size, DWORD* written) {
    // Time passes for a write that is about to fail as well.
    if (fake::ticks)
        *fake::ticks += fake::ticksPerWrite;
    if (fake::failWrite) {
        const std::string name = fake::NameOfFile(file);
        const long long before = fake::BytesInFile(file);
        // A write ending exactly at afterBytes still goes through. With a limit of 10, a first
        // write of 5000 bytes is recorded with 0 bytes before it, puts 10 on the disk and fails.
        if (fake::NamesFile(fake::failWrite->file, name) &&
            before + static_cast<long long>(size) > fake::failWrite->afterBytes) {
            fake::writeFaults.push_back({name, before});
            // What fits reaches the disk, as when the disk fills up.
            const long long room = fake::failWrite->afterBytes - before;
            DWORD done = 0;
            if (room > 0)
                ::WriteFile(file, data, static_cast<DWORD>(room), &done, nullptr);
            *written = done;
            // Set after the partial write, which could otherwise change the last error.
            SetLastError(ERROR_DISK_FULL);
            return FALSE;
        }
    }
    // Reached only by writes that no fault stopped, so a failed write and its partial bytes are
    // not recorded here.
    if (fake::recordWrites)
        fake::recordedWrites.push_back(
            {fake::NameOfFile(file), std::string(static_cast<const char*>(data), size)});
    return ::WriteFile(file, data, size, written, nullptr);
}

BOOL AfxCloseFile(HANDLE file) {
    // The name has to be read while the handle is still open. The handle is then really closed
    // even when failure is reported, so the file can be deleted or replaced afterwards.
    const bool fails = fake::failClose && fake::NamesFile(*fake::failClose, fake::NameOfFile(file));
    const BOOL closed = ::CloseHandle(file);
    return fails ? FALSE : closed;
}

BOOL AfxCreateHardLink(const wchar_t* link, const wchar_t* existing) {
    if (fake::failHardLink) {
        ::SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    return ::CreateHardLinkW(link, existing, nullptr);
}

std::string AfxRecoveryFolder() {
    return fake::recoveryFolder;
}

bool AfxSetAccessibleName(HWND control, const char* name) {
    if (fake::refuseAccessibleNames)
        return false;
    fake::accessibleNames[control] = name;
    return true;
}

HRESULT AfxDwmSetWindowAttribute(HWND window, DWORD attribute, const void* value, DWORD size) {
    BOOL on = FALSE;
    // A null value or one of another size is recorded as FALSE.
    if (value && size == sizeof on)
        std::memcpy(&on, value, sizeof on);
    // Refused attributes are recorded too, so a test can see a first attempt and what was tried
    // after it.
    fake::windowAttributes.push_back({window, attribute, on, ::IsWindowVisible(window) != FALSE});
    const auto& accepted = fake::acceptedAttributes;
    return std::find(accepted.begin(), accepted.end(), attribute) != accepted.end() ? S_OK
                                                                                    : E_INVALIDARG;
}

bool AfxGetAccentColour(COLORREF* colour) {
    if (!fake::accentColour)
        return false;
    *colour = *fake::accentColour;
    return true;
}

bool AfxIsHighContrastOn() {
    return fake::highContrast;
}
