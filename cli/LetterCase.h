// The tool's letter case for search: the system's own, as the window's
// Find takes it.
#pragma once

#include "data/diary/DiarySearch.h"

// Lets the search use the system's letter case; called once at the start.
void UseSystemLetterCase();

// Windows' own lower-casing there (the window's rule); the C library's in a
// UTF-8 locale elsewhere.
CaseFold ToolCaseFold();
