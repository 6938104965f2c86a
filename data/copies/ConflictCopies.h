// The names sync services give the copies they make of a file both machines
// changed: Dropbox, OneDrive and Nextcloud's "name (... conflicted copy ...)",
// Syncthing's "name.sync-conflict-...", and OneDrive's "name-COMPUTER".
#pragma once

#include <string>
#include <string_view>

#include "data/diary/DiarySearch.h"

enum class ConflictCopyForm {
    // Not a copy a sync service made: the diary itself, a merged copy set
    // aside, or any other file.
    kNone,
    // The service's own mark is in the name: "conflicted copy", ".sync-conflict-".
    kMarked,
    // "name-COMPUTER": a name the user could also have given a copy of their
    // own, so that merging it in is offered with No as the default.
    kComputerName,
};

// The form of candidate (a file name, UTF-8) as a copy of the diary named
// diaryName; letter case is ignored as fold lowers it. computerName is this
// computer's, which counts in any letter case; another computer's name is
// told by its form: 1 to 15 capitals, digits and hyphens with a letter among
// them, as Windows names machines, holding neither a word people give their
// own copies (BACKUP, OLD, COPY ...) nor a year, a date or a quarter.
ConflictCopyForm ConflictCopyFormOf(std::string_view diaryName, std::string_view candidate,
                                    std::string_view computerName, CaseFold fold);

// The name a merged copy is set aside under, beside itself so that it stays
// where the user left it and is never offered again: "<copy>.merged", and
// for the attempt 2 and on (the name being taken) "<copy>.merged-2" ...
std::string SetAsideName(const std::string& copyPath, int attempt);
