// The folder of recovery copies and one main window's place in it: the name
// of its own copy and the lock that tells every other window it is alive.
// A copy is replaced by a rename, so it cannot be its own lock: beside each
// copy lies "<name>.lock", held open without sharing by its window and gone
// with the window's process, however the process ends. A copy whose lock no
// one holds is an orphan, whatever process now has the same id.
// Paths are UTF-8.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "base/CString.h"

constexpr const wchar_t* kRecoveryCopyExtension = L".tmbr";
// How many set-aside copies the Discarded folder keeps, newest first.
constexpr size_t kDiscardedKept = 10;

class RecoveryFiles {
public:
    // Makes the folder when it is missing and takes a name that no live
    // window has and no copy uses, locked; IsOpen is false when that fails.
    explicit RecoveryFiles(const std::string& folder);
    ~RecoveryFiles();
    RecoveryFiles(const RecoveryFiles&) = delete;
    RecoveryFiles& operator=(const RecoveryFiles&) = delete;

    bool IsOpen() const { return m_lock != INVALID_HANDLE_VALUE; }
    // This window's own copy, which may not exist yet.
    CString CopyPath() const;

    // The copies of windows that are no longer alive, newest first. Removes
    // the temporary files that a write cut short by a crash left behind.
    std::vector<std::string> FindOrphans() const;
    // Makes the orphan this window's own copy, in one rename, so that no
    // other window takes it too; false when another was first.
    bool Claim(const std::string& orphan);
    // Moves this window's copy into "Discarded", keeping there the newest
    // by the copies' own times; the path it now has. A copy that cannot go
    // there is never deleted: it stays in the folder under a name that no
    // window claims ("<time>.tmbr.aside"), or, should even that fail, under
    // this window's own.
    std::string Discard();
    // Deletes this window's copy.
    void Remove() const;
    // Gives this window's copy up under a name no window holds, so that a
    // later start offers it again.
    void Release() const;

private:
    std::wstring m_folder; // with its trailing backslash
    std::wstring m_name;   // the copy's file name, without the folder
    HANDLE m_lock = INVALID_HANDLE_VALUE;
};

// Whether a window still holds the lock of the copy at this path.
bool IsRecoveryCopyLive(const std::wstring& copyPath);
// The lock of a copy: "<copy path>.lock".
std::wstring RecoveryLockPath(const std::wstring& copyPath);
// Holds the lock of a copy as its window does; INVALID_HANDLE_VALUE when
// someone else holds it.
HANDLE LockRecoveryCopy(const std::wstring& copyPath);
