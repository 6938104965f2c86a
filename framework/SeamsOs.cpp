#include "framework/Seams.h"

void AfxGetLocalTime(SYSTEMTIME* time) {
    ::GetLocalTime(time);
}

int AfxShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    return ::MessageBoxA(owner, text, caption, type);
}

BOOL AfxShowFileDialog(OPENFILENAMEA* ofn, BOOL openDialog) {
    return openDialog ? ::GetOpenFileNameA(ofn) : ::GetSaveFileNameA(ofn);
}

// The command line goes out as narrow text, unlike the texts above; a result above 31 means the
// program started.
UINT AfxWinExec(const char* commandLine, UINT show) {
    return ::WinExec(commandLine, show);
}

BOOL AfxWriteFile(HANDLE file, const void* data, DWORD size, DWORD* written) {
    return ::WriteFile(file, data, size, written, nullptr);
}

BOOL AfxCloseFile(HANDLE file) {
    return ::CloseHandle(file);
}
