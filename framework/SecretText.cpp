/*
 * Sizes a wide buffer by the edit's text length, fills it, then converts in two passes, one to
 * measure and one to write. Empty text and failures both give an empty Secret.
 */
#include "framework/SecretText.h"

Secret SecretTextOf(HWND edit) {
    const int length = ::GetWindowTextLengthW(edit);
    std::vector<wchar_t, WipingAllocator<wchar_t>> wide(static_cast<size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(edit, wide.data(), length + 1);
    Secret utf8;
    if (copied <= 0)
        return utf8;
    // Passing the copied count leaves the terminator out of the result.
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), copied, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return utf8;
    utf8.resize(static_cast<size_t>(size));
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), copied, utf8.data(), size, nullptr, nullptr);
    return utf8;
}
