#include "tests/win/FakeSeams.h"

#include <cstring>

#include "framework/Seams.h"

namespace fake {

std::optional<SYSTEMTIME> now;
std::vector<MessageBoxCall> messageBoxes;
std::function<int(const MessageBoxCall&)> answerMessageBox;
std::vector<FileDialogCall> fileDialogs;
std::function<std::string(const FileDialogCall&)> answerFileDialog;
std::vector<WinExecCall> winExecs;

void Reset() {
    now.reset();
    messageBoxes.clear();
    answerMessageBox = nullptr;
    fileDialogs.clear();
    answerFileDialog = nullptr;
    winExecs.clear();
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
    if (fake::answerMessageBox)
        return fake::answerMessageBox(call);
    return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
}

BOOL AfxShowFileDialog(OPENFILENAMEA* ofn, BOOL openDialog) {
    fake::FileDialogCall call{openDialog != FALSE, ofn->Flags, "", "", "", ofn->hwndOwner};
    if (ofn->lpstrFilter) {
        for (const char* p = ofn->lpstrFilter; *p; p += std::strlen(p) + 1) {
            call.filter += p;
            call.filter += '|';
        }
    }
    call.defaultExtension = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
    call.initialFileName = ofn->lpstrFile ? ofn->lpstrFile : "";
    fake::fileDialogs.push_back(call);
    const std::string chosen = fake::answerFileDialog ? fake::answerFileDialog(call) : "";
    if (chosen.empty() || chosen.size() >= ofn->nMaxFile)
        return FALSE;
    std::memcpy(ofn->lpstrFile, chosen.c_str(), chosen.size() + 1);
    return TRUE;
}

UINT AfxWinExec(const char* commandLine, UINT show) {
    fake::winExecs.push_back({commandLine ? commandLine : "", show});
    return 33; // above 31: started
}
