// The names sync services give the copies they make of a file both machines
// changed: Dropbox, OneDrive and Nextcloud's "name (... conflicted copy ...)",
// Syncthing's "name.sync-conflict-...", and OneDrive's "name-COMPUTER".
#pragma once

#include <string_view>

#include "data/diary/DiarySearch.h"

// Whether candidate (a file name, UTF-8) is such a copy of the diary named
// diaryName; letter case is ignored as fold lowers it. computerName is this
// computer's; another computer's name is told by its form: up to 15 letters,
// digits and hyphens, no letter in lower case, as Windows names machines.
bool IsConflictCopyName(std::string_view diaryName, std::string_view candidate,
                        std::string_view computerName, CaseFold fold);
