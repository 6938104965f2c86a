/*
 * Turns a folder or a save target into the full paths of the files left there, and rewrites,
 * compares or deletes single files by path. Paths come in as UTF-8, are widened for the searches
 * and Win32 calls, and are narrowed again on return. Whether a copy is in use is known by its
 * lock, tested at the moment of listing; a window may take the copy afterwards, so
 * RewriteWaitingCopy takes the lock itself before it reads anything.
 */
#include "files/EarlierFiles.h"

#include <windows.h>

#include "base/PathParts.h"
#include "files/RecoveryFiles.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/LeftoverFiles.h"
#include "platform/WideText.h"

namespace {

// A handle closed when it goes.
class HeldHandle {
public:
    explicit HeldHandle(HANDLE handle) : m_handle(handle) {}
    ~HeldHandle() {
        if (m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
    }
    HeldHandle(const HeldHandle&) = delete;
    HeldHandle& operator=(const HeldHandle&) = delete;
    // Failure is INVALID_HANDLE_VALUE, as CreateFileW reports it; a null handle would count as
    // open.
    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// An empty folder stays empty, which callers take as nothing to search; a lone backslash would
// mean the root of the current drive.
std::wstring WithSeparator(const std::string& folder) {
    std::wstring wide = WideFromUtf8(folder);
    if (!wide.empty() && wide.back() != L'\\')
        wide += L'\\';
    return wide;
}

} // namespace

std::vector<std::string> SetAsideRecoveryCopies(const std::string& folder) {
    std::vector<std::string> copies;
    const std::wstring wide = WithSeparator(folder);
    if (wide.empty())
        return copies;
    const std::wstring discarded = wide + L"Discarded\\";
    for (const FoundFile& file : FilesEndingWith(discarded, kRecoveryCopyExtension)) {
        if (!IsRecoveryCopyLive(discarded + file.name))
            copies.push_back(Utf8FromWide(discarded + file.name));
    }
    // Another folder and another ending, so no file is listed twice. No lock is tested for these.
    for (const FoundFile& file :
         FilesEndingWith(wide, std::wstring(kRecoveryCopyExtension) + L".aside"))
        copies.push_back(Utf8FromWide(wide + file.name));
    return copies;
}

std::vector<std::string> WaitingRecoveryCopies(const std::string& folder) {
    std::vector<std::string> copies;
    const std::wstring wide = WithSeparator(folder);
    if (wide.empty())
        return copies;
    // A name ending in ".tmbr.aside" does not end in the extension, so copies set aside here stay
    // out of this list.
    for (const FoundFile& file : FilesEndingWith(wide, kRecoveryCopyExtension)) {
        if (!IsRecoveryCopyLive(wide + file.name))
            copies.push_back(Utf8FromWide(wide + file.name));
    }
    return copies;
}

bool RewriteWaitingCopy(
    const std::string& path,
    const std::function<bool(const std::string& bytes, std::string& out)>& rewrite) {
    const std::wstring wide = WideFromUtf8(path);
    // Held as a live window holds its own: no start offers or claims it now.
    const HeldHandle lock(LockRecoveryCopy(wide));
    if (!lock.IsOpen())
        return false;
    // Read before the write, which gives the file a new time.
    WIN32_FILE_ATTRIBUTE_DATA found;
    if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &found))
        return false;
    // The inner block closes the source before the same path is written.
    std::string bytes;
    {
        FileSource file(CString(path.c_str()));
        if (!file.IsOpen())
            return false;
        char buffer[1 << 16];
        for (size_t read; (read = file.Read(buffer, sizeof buffer)) != 0;)
            bytes.append(buffer, read);
    }
    std::string out;
    // A rewrite that declines ends here, before any write.
    if (!rewrite(bytes, out) || !WriteFileSafely(CString(path.c_str()), out))
        return false;
    const HeldHandle written(::CreateFileW(wide.c_str(), FILE_WRITE_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, 0, nullptr));
    // The new bytes are already in place, so a time that cannot be put back does not turn the
    // result to false.
    if (written.IsOpen())
        ::SetFileTime(written.Get(), nullptr, nullptr, &found.ftLastWriteTime);
    return true;
}

std::vector<std::string> SaveTemporaryFiles(const std::string& target) {
    std::vector<std::string> files;
    const WidePathParts path = SplitPath(WideFromUtf8(target));
    if (path.folder.empty())
        return files;
    const std::wstring base = path.Name();
    // Named as the save names them.
    for (const FoundFile& file : FilesMatching(path.folder, base + L".????.tmp")) {
        // The pattern's question marks take any character; this check decides whether a save would
        // make such a name.
        if (IsTemporaryNameOf(base, file.name))
            files.push_back(Utf8FromWide(path.folder + file.name));
    }
    return files;
}

// Nothing is resolved: "C:\a\..\b" and "C:\b" count as different. A failed comparison returns 0,
// which is not CSTR_EQUAL, and so reads as different too.
bool SamePath(const std::string& a, const std::string& b) {
    const std::wstring wa = WideFromUtf8(a);
    const std::wstring wb = WideFromUtf8(b);
    return ::CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(),
                                  static_cast<int>(wb.size()), TRUE) == CSTR_EQUAL;
}

bool DeleteFileAt(const std::string& path) {
    return ::DeleteFileW(WideFromUtf8(path).c_str()) != FALSE;
}
