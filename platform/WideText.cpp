/*
 * Converts text between UTF-8, UTF-16 and the system's ANSI code page. Each conversion asks
 * Windows for the length first, then fills a string of that size; ANSI text reaches UTF-8 by way
 * of UTF-16.
 */
#include "platform/WideText.h"

#include <windows.h>

namespace {

std::wstring ToWide(UINT codePage, std::string_view bytes) {
    // Returned early because the Windows call treats a size of 0 as an error.
    if (bytes.empty())
        return std::wstring();
    const int size = static_cast<int>(bytes.size());
    const int length = ::MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    if (length > 0)
        ::MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), length);
    return wide;
}

} // namespace

std::wstring WideFromUtf8(std::string_view utf8) {
    return ToWide(CP_UTF8, utf8);
}

std::string Utf8FromWide(std::wstring_view wide) {
    // As in ToWide, a size of 0 would count as an error.
    if (wide.empty())
        return std::string();
    const int size = static_cast<int>(wide.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length), '\0');
    if (length > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::string Utf8FromAnsi(std::string_view ansi) {
    return Utf8FromWide(ToWide(CP_ACP, ansi));
}
