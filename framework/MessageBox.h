// Message boxes under the application's title, owned by its main window.
#pragma once

#include <windows.h>

// The text in the system's ANSI code page, as the program's fixed texts and
// file names are.
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);
// A text of the diary's own, in UTF-8.
int AfxMessageBoxUtf8(const char* text, UINT type = MB_OK);
