#include "files/RecoveryFiles.h"

#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <functional>

#include "platform/FileSystem.h"
#include "platform/WideText.h"

namespace {

void NewestFirst(std::vector<FoundFile>& files) {
    std::sort(files.begin(), files.end(), [](const FoundFile& a, const FoundFile& b) {
        return a.lastWrite != b.lastWrite ? a.lastWrite > b.lastWrite : a.name > b.name;
    });
}

// Moves the file to the first name made by name(attempt) that no file in the
// folder has, never over another; the new path, or "" when it was not moved.
std::wstring MoveToFreeName(const std::wstring& from, const std::wstring& folder,
                            const std::function<std::wstring(unsigned long)>& name) {
    for (unsigned long attempt = 0; attempt < 1000; ++attempt) {
        const std::wstring to = folder + name(attempt);
        if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH))
            return to;
        const DWORD error = ::GetLastError();
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS)
            break;
    }
    return L"";
}

} // namespace

std::wstring RecoveryLockPath(const std::wstring& copyPath) {
    return copyPath + L".lock";
}

HANDLE LockRecoveryCopy(const std::wstring& copyPath) {
    // No sharing: a second open fails while the window lives. The file goes
    // with the last handle, so a crash leaves at most an unheld lock behind.
    return ::CreateFileW(RecoveryLockPath(copyPath).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE,
                         nullptr);
}

bool IsRecoveryCopyLive(const std::wstring& copyPath) {
    const HANDLE lock = LockRecoveryCopy(copyPath);
    if (lock != INVALID_HANDLE_VALUE) {
        ::CloseHandle(lock);
        return false;
    }
    // Anything but a held lock (a folder without rights, say) cannot tell
    // that the window is gone: its copy is left alone.
    return true;
}

RecoveryFiles::RecoveryFiles(const std::string& folder) {
    std::wstring wide = WideFromUtf8(folder);
    if (wide.empty())
        return;
    if (wide.back() != L'\\')
        wide += L'\\';
    const int made = ::SHCreateDirectoryExW(nullptr, wide.c_str(), nullptr);
    if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS && made != ERROR_FILE_EXISTS)
        return;
    m_folder = wide;

    // The process id and the time make a clash unlikely; the lock, made
    // new, and a check for a copy of that name rule it out.
    const unsigned long process = ::GetCurrentProcessId();
    const unsigned long start = ::GetTickCount();
    for (unsigned long attempt = 0; attempt < 1000; ++attempt) {
        wchar_t name[64];
        std::swprintf(name, sizeof name / sizeof name[0], L"Window %lu-%08lx%ls", process,
                      start + attempt, kRecoveryCopyExtension);
        const std::wstring copy = m_folder + name;
        const HANDLE lock =
            ::CreateFileW(RecoveryLockPath(copy).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (lock == INVALID_HANDLE_VALUE)
            continue;
        if (::GetFileAttributesW(copy.c_str()) != INVALID_FILE_ATTRIBUTES) {
            ::CloseHandle(lock); // an orphan of that name: it is offered, not reused
            continue;
        }
        m_name = name;
        m_lock = lock;
        return;
    }
}

RecoveryFiles::~RecoveryFiles() {
    if (IsOpen())
        ::CloseHandle(m_lock);
}

CString RecoveryFiles::CopyPath() const {
    return CString(Utf8FromWide(m_folder + m_name).c_str());
}

std::vector<std::string> RecoveryFiles::FindOrphans() const {
    std::vector<std::string> orphans;
    if (!IsOpen())
        return orphans;
    // A write cut short leaves "<copy>.1a2b.tmp": gone with its window.
    for (const FoundFile& file : FilesEndingWith(m_folder, L".tmp")) {
        const size_t end = file.name.find(kRecoveryCopyExtension);
        if (end == std::wstring::npos)
            continue;
        const std::wstring copy =
            m_folder + file.name.substr(0, end + std::wcslen(kRecoveryCopyExtension));
        if (copy != m_folder + m_name && !IsRecoveryCopyLive(copy))
            ::DeleteFileW((m_folder + file.name).c_str());
    }
    std::vector<FoundFile> copies = FilesEndingWith(m_folder, kRecoveryCopyExtension);
    NewestFirst(copies);
    for (const FoundFile& file : copies) {
        const std::wstring copy = m_folder + file.name;
        if (file.name != m_name && !IsRecoveryCopyLive(copy))
            orphans.push_back(Utf8FromWide(copy));
    }
    return orphans;
}

bool RecoveryFiles::Claim(const std::string& orphan) {
    if (!IsOpen())
        return false;
    // Without replacing: this window's name is its own, and a rename whose
    // source another window took first simply fails.
    return ::MoveFileExW(WideFromUtf8(orphan).c_str(), (m_folder + m_name).c_str(),
                         MOVEFILE_WRITE_THROUGH) != FALSE;
}

std::string RecoveryFiles::Discard() {
    if (!IsOpen())
        return "";
    const std::wstring copy = m_folder + m_name;
    const std::wstring discarded = m_folder + L"Discarded\\";
    ::CreateDirectoryW(discarded.c_str(), nullptr);

    // Named by the time it was set aside, so that names never repeat.
    SYSTEMTIME now;
    ::GetSystemTime(&now);
    const auto asideName = [&](unsigned long attempt, const wchar_t* extension) {
        wchar_t name[64];
        std::swprintf(name, sizeof name / sizeof name[0], L"%04u%02u%02u-%02u%02u%02u-%02lu%ls%ls",
                      now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, attempt,
                      kRecoveryCopyExtension, extension);
        return std::wstring(name);
    };
    const std::wstring moved = MoveToFreeName(
        copy, discarded, [&](unsigned long attempt) { return asideName(attempt, L""); });
    if (moved.empty()) {
        // No Discarded folder to be had: beside the copies, where no
        // start offers it again.
        const std::wstring beside = MoveToFreeName(
            copy, m_folder, [&](unsigned long attempt) { return asideName(attempt, L".aside"); });
        return Utf8FromWide(beside.empty() ? copy : beside);
    }
    std::vector<FoundFile> kept = FilesEndingWith(discarded, kRecoveryCopyExtension);
    NewestFirst(kept);
    for (size_t i = kDiscardedKept; i < kept.size(); ++i)
        ::DeleteFileW((discarded + kept[i].name).c_str());
    return Utf8FromWide(moved);
}

void RecoveryFiles::Release() const {
    if (!IsOpen())
        return;
    const unsigned long start = ::GetTickCount();
    MoveToFreeName(m_folder + m_name, m_folder, [&](unsigned long attempt) {
        wchar_t name[64];
        std::swprintf(name, sizeof name / sizeof name[0], L"Kept %lu-%08lx%ls",
                      ::GetCurrentProcessId(), start + attempt, kRecoveryCopyExtension);
        return std::wstring(name);
    });
}

void RecoveryFiles::Remove() const {
    if (IsOpen())
        ::DeleteFileW((m_folder + m_name).c_str());
}
