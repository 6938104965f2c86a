// An edit whose text is shown but never leaves it: copy, cut and its context
// menu do nothing (Ctrl+C and Ctrl+Insert come as a copy), so that a secret shown there never
// reaches the clipboard.
#pragma once

#include <windows.h>

// Holds the edit to that for as long as the edit lives; false when the
// system would not let it.
bool KeepTextInEdit(HWND edit);
