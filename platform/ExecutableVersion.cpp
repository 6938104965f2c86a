/*
 * Reads the FileVersion text from a file's version resource. The block is loaded whole, its
 * translation list gives a language and code page, and these name the string table to look in.
 * Each lookup that fails returns kNoFileVersion, so the caller has a text to show either way.
 */
#include "platform/ExecutableVersion.h"

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/WideText.h"

const char* const kNoFileVersion = "(n/a)";

namespace {
const size_t kMaxVersionLength = 255;

struct Translation {
    WORD language;
    WORD codePage;
};
} // namespace

CString ReadFileVersion(const char* path) {
    const std::wstring widePath = WideFromUtf8(path ? path : "");
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(widePath.c_str(), &ignored);
    if (size == 0)
        return kNoFileVersion;
    std::vector<BYTE> block(size);
    if (!::GetFileVersionInfoW(widePath.c_str(), 0, size, block.data()))
        return kNoFileVersion;

    void* found = nullptr;
    UINT length = 0;
    // Here length counts bytes, unlike in the text query below; less than one whole pair is
    // refused.
    if (!::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &found, &length) || !found ||
        length < sizeof(Translation))
        return kNoFileVersion;
    Translation translation;
    std::memcpy(&translation, found, sizeof translation);

    // The string table is named by the first translation, language first.
    wchar_t subBlock[64];
    // Language 0x0409 with code page 0x04B0 gives 040904B0: the language fills the upper four hex
    // digits.
    std::swprintf(
        subBlock, sizeof subBlock / sizeof subBlock[0], L"\\StringFileInfo\\%08lX\\FileVersion",
        static_cast<unsigned long>(translation.language) * 65536UL + translation.codePage);
    found = nullptr;
    length = 0;
    if (!::VerQueryValueW(block.data(), subBlock, &found, &length) || !found)
        return kNoFileVersion;
    // The text is copied out before the block goes, and never read past the
    // length the record gives (in characters).
    const wchar_t* const text = static_cast<const wchar_t*>(found);
    // A longer text is cut to its first 255 characters.
    const size_t limit = length < kMaxVersionLength ? length : kMaxVersionLength;
    return CString(Utf8FromWide(std::wstring_view(text, wcsnlen(text, limit))).c_str());
}
