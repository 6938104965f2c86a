#include "platform/FileSystem.h"

#include <algorithm>
#include <string>

#include "platform/FileIo.h"
#include "platform/Seams.h"
#include "platform/WideText.h"

namespace {

bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// error takes why it failed: the failing write's own error, since what
// cleans up after it may set another.
bool CopyWhole(const CString& existing, const CString& kept, DWORD& error) {
    FileSource source(existing);
    if (!source.IsOpen()) {
        error = ::GetLastError();
        return false;
    }
    error = ERROR_SUCCESS;
    if (WriteNewFileSafely(kept, [&source, &error](ByteSink& sink) {
            char buffer[1 << 16];
            for (;;) {
                const size_t read = source.Read(buffer, sizeof buffer);
                if (read == 0)
                    return true;
                if (!sink.Write(std::string_view(buffer, read))) {
                    error = ::GetLastError();
                    return false;
                }
            }
        }))
        return true;
    if (error == ERROR_SUCCESS)
        error = ::GetLastError();
    return false;
}

// A search of a folder, ended when it goes out of scope.
class FolderSearch {
public:
    FolderSearch(const std::wstring& pattern, WIN32_FIND_DATAW* found)
        : m_find(::FindFirstFileW(pattern.c_str(), found)) {}
    ~FolderSearch() {
        if (IsOpen())
            ::FindClose(m_find);
    }
    FolderSearch(const FolderSearch&) = delete;
    FolderSearch& operator=(const FolderSearch&) = delete;
    bool IsOpen() const { return m_find != INVALID_HANDLE_VALUE; }
    bool Next(WIN32_FIND_DATAW* found) { return ::FindNextFileW(m_find, found) != FALSE; }

private:
    HANDLE m_find;
};

} // namespace

KeepResult KeepFileAs(const CString& existing, const CString& kept, DWORD* error) {
    const std::wstring from = WideFromUtf8(existing.Str());
    const std::wstring to = WideFromUtf8(kept.Str());
    if (Exists(to))
        return KeepResult::NameTaken;
    if (AfxCreateHardLink(to.c_str(), from.c_str()))
        return KeepResult::Linked;
    const DWORD linkError = ::GetLastError();
    if (linkError == ERROR_ALREADY_EXISTS || linkError == ERROR_FILE_EXISTS)
        return KeepResult::NameTaken;
    DWORD copyError = ERROR_SUCCESS;
    if (CopyWhole(existing, kept, copyError))
        return KeepResult::Copied;
    if (Exists(to))
        return KeepResult::NameTaken;
    if (error)
        *error = copyError;
    return KeepResult::Failed;
}

bool MayBeReplaced(const CString& path) {
    const HANDLE file = ::CreateFileW(WideFromUtf8(path.Str()).c_str(), DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(file);
    return true;
}

FolderResult MakeFolder(const CString& path, DWORD* error) {
    const std::wstring wide = WideFromUtf8(path.Str());
    const DWORD made = ::CreateDirectoryW(wide.c_str(), nullptr) ? ERROR_SUCCESS : ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (error)
            *error = made;
        return FolderResult::Failed;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FolderResult::Ready
                                                   : FolderResult::FileInItsPlace;
}

std::vector<FoundFile> FilesMatching(const std::wstring& folder, const std::wstring& pattern) {
    std::vector<FoundFile> files;
    WIN32_FIND_DATAW found;
    FolderSearch search(folder + pattern, &found);
    if (!search.IsOpen())
        return files;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        FoundFile file;
        file.name = found.cFileName;
        file.size =
            (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        file.lastWrite =
            (static_cast<unsigned long long>(found.ftLastWriteTime.dwHighDateTime) << 32) |
            found.ftLastWriteTime.dwLowDateTime;
        files.push_back(std::move(file));
    } while (search.Next(&found));
    return files;
}

std::vector<FoundFile> FilesEndingWith(const std::wstring& folder, const std::wstring& suffix) {
    std::vector<FoundFile> files = FilesMatching(folder, L"*" + suffix);
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&suffix](const FoundFile& file) {
                                   return file.name.size() < suffix.size() ||
                                          file.name.compare(file.name.size() - suffix.size(),
                                                            suffix.size(), suffix) != 0;
                               }),
                files.end());
    return files;
}

std::vector<FolderFile> FilesInFolder(const CString& folder) {
    std::vector<FolderFile> files;
    for (const FoundFile& found : FilesMatching(WideFromUtf8(folder.Str()) + L"\\", L"*"))
        files.push_back(FolderFile{Utf8FromWide(found.name), found.size});
    return files;
}

bool RemoveFile(const CString& path) {
    return ::DeleteFileW(WideFromUtf8(path.Str()).c_str()) != FALSE;
}

void RemoveEmptyFolder(const CString& path) {
    ::RemoveDirectoryW(WideFromUtf8(path.Str()).c_str());
}

bool LocalWriteTime(const CString& path, SYSTEMTIME* local) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    SYSTEMTIME universal;
    return ::GetFileAttributesExW(WideFromUtf8(path.Str()).c_str(), GetFileExInfoStandard, &data) &&
           ::FileTimeToSystemTime(&data.ftLastWriteTime, &universal) &&
           ::SystemTimeToTzSpecificLocalTime(nullptr, &universal, local);
}

std::string SystemErrorText(DWORD error) {
    wchar_t text[512];
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                         0, text, sizeof text / sizeof text[0], nullptr);
    std::wstring wide(text, length);
    while (!wide.empty() && (wide.back() == L'.' || wide.back() == L' ' || wide.back() == L'\r' ||
                             wide.back() == L'\n'))
        wide.pop_back();
    if (wide.empty())
        return "Error " + std::to_string(error);
    return Utf8FromWide(wide);
}
