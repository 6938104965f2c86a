// Files a diary may have left in plain before it had a password: the
// recovery copies no window holds, and the temporary files of saves that
// never completed. Paths are UTF-8; what each file holds is for the caller
// to judge.
#pragma once

#include <string>
#include <vector>

// The recovery copies in the folder and in its Discarded folder whose
// window is gone (a live window's copy, this window's own included, is its
// window's to keep).
std::vector<std::string> UnheldRecoveryCopies(const std::string& folder);

// The temporary files a save of the target makes beside it
// ("diary.tmb.1a2b.tmp") that are still there.
std::vector<std::string> SaveTemporaryFiles(const std::string& target);

// Whether two full paths name the same file by their text (letter case aside,
// as the file system compares names).
bool SamePath(const std::string& a, const std::string& b);

// Deletes the file; false when it stays (held open by another program, say).
bool DeleteFileAt(const std::string& path);
