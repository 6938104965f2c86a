// The edges of the operating system that a test must answer or must not
// let through: the clock, message boxes, the common file dialogs, the start
// of another program, the writes of a save (so a test can make one fail)
// and the folder of recovery copies. The program calls the system directly (SeamsOs.cpp); the
// Windows tests link their own answers instead.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <string>

void AfxGetLocalTime(SYSTEMTIME* time);
// Text and caption in UTF-8.
int AfxShowMessageBox(HWND owner, const char* text, const char* caption, UINT type);
// The system's wide dialogs, so a name in any script will do.
BOOL AfxShowFileDialog(OPENFILENAMEW* ofn, BOOL openDialog);
UINT AfxWinExec(const char* commandLine, UINT show);
BOOL AfxWriteFile(HANDLE file, const void* data, DWORD size, DWORD* written);
BOOL AfxCloseFile(HANDLE file);
// A second name for a file, so a test can stand for a volume without links.
BOOL AfxCreateHardLink(const wchar_t* link, const wchar_t* existing);
// The folder of recovery copies, in UTF-8: Corvane\Tamsel Diary\Recovery in
// the user's local application data; "" when the system names none.
std::string AfxRecoveryFolder();
