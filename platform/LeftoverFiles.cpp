#include "platform/LeftoverFiles.h"

#include <windows.h>

#include <cwchar>
#include <cwctype>

#include "base/PathParts.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/WideText.h"

namespace {
constexpr wchar_t kSuffix[] = L".tmp";
constexpr size_t kSuffixLength = 4;
constexpr size_t kHexDigits = 4;
} // namespace

std::wstring TemporaryPathOf(const std::wstring& target, unsigned long value) {
    wchar_t suffix[16];
    std::swprintf(suffix, sizeof suffix / sizeof suffix[0], L".%04lx%ls", value & 0xFFFF, kSuffix);
    return target + suffix;
}

bool IsTemporaryNameOf(const std::wstring& targetName, const std::wstring& name) {
    const size_t size = targetName.size();
    if (name.size() != size + 1 + kHexDigits + kSuffixLength ||
        name.compare(0, size, targetName) != 0 || name[size] != L'.' ||
        name.compare(size + 1 + kHexDigits, kSuffixLength, kSuffix) != 0)
        return false;
    for (size_t i = size + 1; i < size + 1 + kHexDigits; ++i) {
        if (!std::iswxdigit(name[i]))
            return false;
    }
    return true;
}

void RemoveLeftoverTemporaryFiles(const CString& target) {
    const WidePathParts full = SplitPath(WideFromUtf8(FullPathOf(target).Str()));
    if (full.folder.empty())
        return;
    const std::wstring name = full.Name();
    // The pattern also matches other names, and short names of long ones.
    for (const FoundFile& file : FilesMatching(full.folder, name + L".*" + kSuffix))
        if (IsTemporaryNameOf(name, file.name))
            ::DeleteFileW((full.folder + file.name).c_str());
}
