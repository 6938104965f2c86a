#include "framework/FileVersion.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

const char* const kNoFileVersion = "(n/a)";

namespace {
const size_t kMaxVersionLength = 255;

struct Translation {
    WORD language;
    WORD codePage;
};
} // namespace

CString ReadFileVersion(const char* path) {
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeA(path, &ignored);
    if (size == 0)
        return kNoFileVersion;
    std::vector<BYTE> block(size);
    if (!::GetFileVersionInfoA(path, 0, size, block.data()))
        return kNoFileVersion;

    void* found = nullptr;
    UINT length = 0;
    if (!::VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &found, &length) || !found ||
        length < sizeof(Translation))
        return kNoFileVersion;
    Translation translation;
    std::memcpy(&translation, found, sizeof translation);

    // The string table is named by the first translation, language first.
    char subBlock[64];
    std::snprintf(subBlock, sizeof subBlock, "\\StringFileInfo\\%08lX\\FileVersion",
                  static_cast<unsigned long>(translation.language) * 65536UL +
                      translation.codePage);
    found = nullptr;
    length = 0;
    if (!::VerQueryValueA(block.data(), subBlock, &found, &length) || !found)
        return kNoFileVersion;
    // The text is copied out before the block goes, and never read past the
    // length the record gives.
    const char* const text = static_cast<const char*>(found);
    const size_t limit = length < kMaxVersionLength ? length : kMaxVersionLength;
    return CString(text, static_cast<int>(strnlen(text, limit)));
}
