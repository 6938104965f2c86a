/*
 * Lists a diary's folder and keeps the files whose names have the form of a conflict copy, then
 * lets the caller rename a copy out of the way. The matching goes by names alone, without opening
 * a file.
 */
#include "files/ConflictCopyFiles.h"

#include <windows.h>

#include <algorithm>

#include "base/PathParts.h"
#include "platform/FileSystem.h"
#include "platform/SystemCaseFold.h"
#include "platform/WideText.h"

namespace {

std::string ThisComputersName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    // The size counts the terminating null on the way in.
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!::GetComputerNameW(name, &size))
        return std::string();
    return Utf8FromWide(name);
}

} // namespace

std::vector<FoundCopy> FindConflictCopies(const std::string& path) {
    std::vector<FoundCopy> copies;
    const PathParts diary = SplitPath(path);
    // A path without a folder part gives no copies, rather than a search of the current directory.
    if (diary.folder.empty())
        return copies;
    const std::string diaryName = diary.Name();
    const std::string computer = ThisComputersName();
    for (const FoundFile& file : FilesMatching(WideFromUtf8(diary.folder), L"*")) {
        const std::string name = Utf8FromWide(file.name);
        const ConflictCopyForm form = ConflictCopyFormOf(diaryName, name, computer, SystemCaseFold);
        if (form != ConflictCopyForm::kNone)
            copies.push_back({diary.folder + name, file.lastWrite, form});
    }
    std::sort(copies.begin(), copies.end(),
              [](const FoundCopy& a, const FoundCopy& b) { return a.lastWrite < b.lastWrite; });
    return copies;
}

bool SetMergedCopyAside(const std::string& path) {
    const std::wstring from = WideFromUtf8(path);
    for (int attempt = 1; attempt < 100; ++attempt) {
        // Without MOVEFILE_REPLACE_EXISTING a taken name makes the move fail instead of
        // overwriting that file. Attempts 1 to 99 are tried; an error other than a taken name ends
        // the loop at once.
        if (::MoveFileExW(from.c_str(), WideFromUtf8(SetAsideName(path, attempt)).c_str(),
                          MOVEFILE_WRITE_THROUGH))
            return true;
        if (::GetLastError() != ERROR_ALREADY_EXISTS && ::GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    return false;
}
