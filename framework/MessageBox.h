// Message boxes under the application's title, owned by its main window.
#pragma once

#include <windows.h>

int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);
