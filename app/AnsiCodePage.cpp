/*
 * Converts text between the system's ANSI code page and UTF-8 by way of UTF-16, failing rather
 * than substituting characters. Both directions chain the same two helpers, which measure the
 * result before converting. Output is appended to the caller's string, not assigned.
 */
#include "app/AnsiCodePage.h"

#include <windows.h>

#include <climits>

namespace {

// Through UTF-16, refusing what the source does not define.
bool ToWide(UINT codePage, std::string_view text, std::wstring& wide) {
    wide.clear();
    // The API fails on a zero length, so empty text must succeed here.
    if (text.empty())
        return true;
    if (text.size() > INT_MAX)
        return false;
    const int length = static_cast<int>(text.size());
    const int needed =
        ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (needed <= 0)
        return false;
    wide.resize(static_cast<size_t>(needed));
    return ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), length, &wide[0],
                                 needed) == needed;
}

// No best-fit look-alike and no default character stands in for a
// character the target cannot hold.
bool FromWide(UINT codePage, const std::wstring& wide, std::string& out) {
    if (wide.empty())
        return true;
    const int length = static_cast<int>(wide.size());
    BOOL usedDefault = FALSE;
    // For UTF-8 the API rejects a used-default pointer, so only other code pages get one.
    BOOL* const check = codePage == CP_UTF8 ? nullptr : &usedDefault;
    const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int needed =
        ::WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0, nullptr, check);
    if (needed <= 0 || usedDefault)
        return false;
    // With 3 bytes already in out and 2 needed, out grows to 5 and writing starts at index 3.
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(needed));
    return ::WideCharToMultiByte(codePage, flags, wide.data(), length, &out[start], needed, nullptr,
                                 check) == needed &&
           !usedDefault;
}

} // namespace

bool CAnsiCodePage::ToUtf8(std::string_view bytes, std::string& utf8) const {
    std::wstring wide;
    return ToWide(CP_ACP, bytes, wide) && FromWide(CP_UTF8, wide, utf8);
}

// Under code page 1252, UTF-8 bytes C3 A9 become one UTF-16 unit, then byte E9.
bool CAnsiCodePage::FromUtf8(std::string_view utf8, std::string& bytes) const {
    std::wstring wide;
    return ToWide(CP_UTF8, utf8, wide) && FromWide(CP_ACP, wide, bytes);
}
