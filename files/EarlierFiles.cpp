#include "files/EarlierFiles.h"

#include <windows.h>

#include "base/PathParts.h"
#include "files/RecoveryFiles.h"
#include "platform/FileSystem.h"
#include "platform/LeftoverFiles.h"
#include "platform/WideText.h"

std::vector<std::string> UnheldRecoveryCopies(const std::string& folder) {
    std::vector<std::string> copies;
    std::wstring wide = WideFromUtf8(folder);
    if (wide.empty())
        return copies;
    if (wide.back() != L'\\')
        wide += L'\\';
    for (const std::wstring& where : {wide, wide + L"Discarded\\"}) {
        for (const FoundFile& file : FilesEndingWith(where, kRecoveryCopyExtension)) {
            if (!IsRecoveryCopyLive(where + file.name))
                copies.push_back(Utf8FromWide(where + file.name));
        }
    }
    return copies;
}

std::vector<std::string> SaveTemporaryFiles(const std::string& target) {
    std::vector<std::string> files;
    const WidePathParts path = SplitPath(WideFromUtf8(target));
    if (path.folder.empty())
        return files;
    const std::wstring base = path.Name();
    // Named as the save names them.
    for (const FoundFile& file : FilesMatching(path.folder, base + L".????.tmp")) {
        if (IsTemporaryNameOf(base, file.name))
            files.push_back(Utf8FromWide(path.folder + file.name));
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
