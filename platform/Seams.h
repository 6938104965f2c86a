// The edges of the operating system that a test must answer or must not
// let through: the clock, the tick count and the window timers, message boxes, the common file
// dialogs, the start of another program, the writes of a save (so a test can make one fail), the
// folder of recovery copies, the names given to screen readers, and the title bar's colour,
// the accent and high contrast (which Wine cannot show or switch). The program calls the system
// directly (SeamsOs.cpp); the Windows tests link their own answers instead.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <string>

void AfxGetLocalTime(SYSTEMTIME* time);
// Milliseconds since the system started.
ULONGLONG AfxGetTickCount64();
// A window's timer, as SetTimer and KillTimer without a callback.
UINT_PTR AfxSetTimer(HWND window, UINT_PTR id, UINT elapse);
BOOL AfxKillTimer(HWND window, UINT_PTR id);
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
// Names the control for screen readers (UTF-8); false when the system's
// annotation service is missing or refuses.
bool AfxSetAccessibleName(HWND control, const char* name);
// DwmSetWindowAttribute from dwmapi.dll, loaded when first asked, so that a
// system without it still starts; E_NOTIMPL where it is missing.
HRESULT AfxDwmSetWindowAttribute(HWND window, DWORD attribute, const void* value, DWORD size);
// The system's accent colour (DwmGetColorizationColor); false where it names none.
bool AfxGetAccentColour(COLORREF* colour);
// Whether a high-contrast theme is on.
bool AfxIsHighContrastOn();
