// Files a diary may have left in plain before it had a password: the
// recovery copies set aside, those still waiting to be offered, and the
// temporary files of saves that never completed. Paths are UTF-8; what each file holds is for the
// caller to judge.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The recovery copies already offered and set aside: those in the folder's
// Discarded folder, and those left in the folder itself as
// "<time>.tmbr.aside" where Discarded could not take them.
std::vector<std::string> SetAsideRecoveryCopies(const std::string& folder);

// The copies in the folder whose window is gone and that a later start is
// still to offer (a live window's copy, this window's own included, is its
// window's to keep).
std::vector<std::string> WaitingRecoveryCopies(const std::string& folder);

// Rewrites a waiting copy in its place, holding its lock meanwhile as its
// window did, so that no window starting now takes it half done; its last
// write time, which orders the copies offered, stays. rewrite is given its
// bytes and gives the new ones. False, the copy as it was, when rewrite
// declines, a window holds the copy, or the write fails.
bool RewriteWaitingCopy(
    const std::string& path,
    const std::function<bool(const std::string& bytes, std::string& out)>& rewrite);

// The temporary files a save of the target makes beside it
// ("diary.tmb.1a2b.tmp") that are still there.
std::vector<std::string> SaveTemporaryFiles(const std::string& target);

// Whether two full paths name the same file by their text (letter case aside,
// as the file system compares names).
bool SamePath(const std::string& a, const std::string& b);

// Deletes the file; false when it stays (held open by another program, say).
bool DeleteFileAt(const std::string& path);
