#include "files/ConflictCopyFiles.h"

#include <windows.h>

#include <algorithm>

#include "platform/SystemCaseFold.h"
#include "platform/WideText.h"

namespace {

std::string ThisComputersName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!::GetComputerNameW(name, &size))
        return std::string();
    return Utf8FromWide(name);
}

} // namespace

std::vector<FoundCopy> FindConflictCopies(const std::string& path) {
    std::vector<FoundCopy> copies;
    const size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos)
        return copies;
    const std::string folder = path.substr(0, slash + 1);
    const std::string diaryName = path.substr(slash + 1);
    const std::string computer = ThisComputersName();
    WIN32_FIND_DATAW found;
    const HANDLE find = ::FindFirstFileW(WideFromUtf8(folder + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return copies;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        const std::string name = Utf8FromWide(found.cFileName);
        const ConflictCopyForm form = ConflictCopyFormOf(diaryName, name, computer, SystemCaseFold);
        if (form != ConflictCopyForm::kNone)
            copies.push_back(
                {folder + name,
                 (static_cast<unsigned long long>(found.ftLastWriteTime.dwHighDateTime) << 32) |
                     found.ftLastWriteTime.dwLowDateTime,
                 form});
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    std::sort(copies.begin(), copies.end(),
              [](const FoundCopy& a, const FoundCopy& b) { return a.lastWrite < b.lastWrite; });
    return copies;
}

bool SetMergedCopyAside(const std::string& path) {
    const std::wstring from = WideFromUtf8(path);
    for (int attempt = 1; attempt < 100; ++attempt) {
        if (::MoveFileExW(from.c_str(), WideFromUtf8(SetAsideName(path, attempt)).c_str(),
                          MOVEFILE_WRITE_THROUGH))
            return true;
        if (::GetLastError() != ERROR_ALREADY_EXISTS && ::GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    return false;
}
