#include "files/EarlierFiles.h"

#include <windows.h>

#include "files/RecoveryFiles.h"
#include "platform/LeftoverFiles.h"
#include "platform/WideText.h"

namespace {

// The names in the folder matching the pattern, folders left out.
std::vector<std::wstring> NamesMatching(const std::wstring& folder, const std::wstring& pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    const HANDLE find = ::FindFirstFileW((folder + pattern).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(data.cFileName);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return names;
}

bool EndsWith(const std::wstring& name, const std::wstring& suffix) {
    return name.size() >= suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

std::vector<std::string> UnheldRecoveryCopies(const std::string& folder) {
    std::vector<std::string> copies;
    std::wstring wide = WideFromUtf8(folder);
    if (wide.empty())
        return copies;
    if (wide.back() != L'\\')
        wide += L'\\';
    for (const std::wstring& where : {wide, wide + L"Discarded\\"}) {
        // The pattern's suffix also matches the short names of longer ones.
        for (const std::wstring& name :
             NamesMatching(where, L"*" + std::wstring(kRecoveryCopyExtension))) {
            if (EndsWith(name, kRecoveryCopyExtension) && !IsRecoveryCopyLive(where + name))
                copies.push_back(Utf8FromWide(where + name));
        }
    }
    return copies;
}

std::vector<std::string> SaveTemporaryFiles(const std::string& target) {
    std::vector<std::string> files;
    const std::wstring wide = WideFromUtf8(target);
    const size_t slash = wide.find_last_of(L"\\/");
    if (wide.empty() || slash == std::wstring::npos)
        return files;
    const std::wstring folder = wide.substr(0, slash + 1);
    const std::wstring base = wide.substr(slash + 1);
    // Named as the save names them.
    for (const std::wstring& name : NamesMatching(folder, base + L".????.tmp")) {
        if (IsTemporaryNameOf(base, name))
            files.push_back(Utf8FromWide(folder + name));
    }
    return files;
}

bool SamePath(const std::string& a, const std::string& b) {
    const std::wstring wa = WideFromUtf8(a);
    const std::wstring wb = WideFromUtf8(b);
    return ::CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(),
                                  static_cast<int>(wb.size()), TRUE) == CSTR_EQUAL;
}

bool DeleteFileAt(const std::string& path) {
    return ::DeleteFileW(WideFromUtf8(path).c_str()) != FALSE;
}
