// A diary file's kept versions on disk: kept as a Save replaces the file,
// pruned after it, and listed for the window and for the questions about
// earlier copies. Paths are full and UTF-8.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "base/CString.h"
#include "data/copies/VersionNames.h"

struct DiaryVersion {
    CString path;
    VersionName name;
    unsigned long long size = 0;
};

// "C:\Diaries\My Diary Versions" for "C:\Diaries\My Diary.tmb".
CString VersionsFolderOf(const CString& diaryPath);

// What keeping a version did.
struct KeptVersion {
    // Removes the version again (and the folder, if it is left empty), for
    // a save that then fails; empty when none was kept.
    std::function<void()> undo;
    // Why none was kept, a short text for the user (UTF-8); empty when one was.
    std::string problem;
};

// Keeps the diary file as it is now in its versions folder, named after its
// last write. Whatever fails is let go: keeping a version never stops a save.
KeptVersion KeepVersionOf(const CString& diaryPath);

// Deletes the versions the pruning rule no longer keeps at now; files that
// are not versions of this diary stay.
void PruneVersionsOf(const CString& diaryPath, const SYSTEMTIME& now);

// The diary's versions, newest first, from their names and sizes alone.
std::vector<DiaryVersion> VersionsOf(const CString& diaryPath);

// The paths of the diary's versions that are not protected by a password.
std::vector<CString> UnprotectedVersionsOf(const CString& diaryPath);

// Whether the newest version that can be opened is protected by a password.
bool NewestVersionIsProtected(const CString& diaryPath);

VersionTime VersionTimeFrom(const SYSTEMTIME& time);
