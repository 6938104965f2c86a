#include "tests/win/FakeSeams.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "framework/Seams.h"
#include "framework/WideText.h"

namespace fake {

std::optional<SYSTEMTIME> now;
std::vector<MessageBoxCall> messageBoxes;
std::function<int(const MessageBoxCall&)> answerMessageBox;
std::vector<FileDialogCall> fileDialogs;
std::function<std::string(const FileDialogCall&)> answerFileDialog;
DWORD chosenFilterIndex = 0;
std::vector<WinExecCall> winExecs;
long long failWriteAfterBytes = -1;
bool failClose = false;
namespace {
long long bytesWritten = 0;
}

void Reset() {
    // A fixed day, so that no test depends on the real date or on midnight
    // passing during the run.
    now = MakeTime(2002, 3, 5, 12, 0);
    messageBoxes.clear();
    answerMessageBox = nullptr;
    fileDialogs.clear();
    answerFileDialog = nullptr;
    chosenFilterIndex = 0;
    winExecs.clear();
    failWriteAfterBytes = -1;
    failClose = false;
    bytesWritten = 0;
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
    SystemTimeToFileTime(&time, &file);
    FileTimeToSystemTime(&file, &time);
    return time;
}

} // namespace fake

void AfxGetLocalTime(SYSTEMTIME* time) {
    if (fake::now)
        *time = *fake::now;
    else
        ::GetLocalTime(time);
}

int AfxShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    const fake::MessageBoxCall call{owner, text ? text : "", caption ? caption : "", type};
    fake::messageBoxes.push_back(call);
    // Seen by death tests, whose process ends before the test can look.
    std::fprintf(stderr, "message box: %s\n", call.text.c_str());
    if (fake::answerMessageBox)
        return fake::answerMessageBox(call);
    return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
}

BOOL AfxShowFileDialog(OPENFILENAMEW* ofn, BOOL openDialog) {
    // Recorded in UTF-8, as the program's own texts are.
    fake::FileDialogCall call{openDialog != FALSE, ofn->Flags, "", "", "", ofn->hwndOwner, ""};
    if (ofn->lpstrFilter) {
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
    if (fake::failWriteAfterBytes >= 0 &&
        fake::bytesWritten + static_cast<long long>(size) > fake::failWriteAfterBytes) {
        // Part of it reaches the disk, as when the disk fills up.
        const DWORD part = static_cast<DWORD>(fake::failWriteAfterBytes - fake::bytesWritten);
        DWORD done = 0;
        ::WriteFile(file, data, part, &done, nullptr);
        fake::bytesWritten += done;
        *written = done;
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    const BOOL ok = ::WriteFile(file, data, size, written, nullptr);
    fake::bytesWritten += *written;
    return ok;
}

BOOL AfxCloseFile(HANDLE file) {
    const BOOL closed = ::CloseHandle(file);
    return fake::failClose ? FALSE : closed;
}
