/*
 * Acts only when the edit is full: it compares the length with the limit, reads the caret and the
 * text, and looks at the units around the caret. If the unit before the caret has no partner, it
 * selects that unit and replaces it with nothing.
 */
#include "framework/EditLimit.h"

#include <string>

void DropHalfCharacterAtLimit(HWND edit) {
    const int length = ::GetWindowTextLengthW(edit);
    if (length <= 0 || length < ::SendMessageW(edit, EM_GETLIMITTEXT, 0, 0))
        return;
    DWORD start = 0, caret = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&caret));
    // A selection is left alone, and caret 0 has no unit before it, so caret - 1 below cannot
    // wrap.
    if (start != caret || caret == 0 || caret > static_cast<DWORD>(length))
        return;
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(
        static_cast<size_t>(::GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
    if (caret > text.size())
        return;
    const wchar_t before = text[caret - 1];
    const wchar_t after = caret < text.size() ? text[caret] : L'\0';
    // With D83D before the caret and the end of the text after it, after is zero and lonelyHigh
    // holds. With DE00 after it the pair is whole and stays.
    const bool lonelyHigh = IS_HIGH_SURROGATE(before) && !IS_LOW_SURROGATE(after);
    const bool lonelyLow =
        IS_LOW_SURROGATE(before) && (caret < 2 || !IS_HIGH_SURROGATE(text[caret - 2]));
    if (!lonelyHigh && !lonelyLow)
        return;
    // This change sends EN_CHANGE again, with the edit below its limit.
    ::SendMessageW(edit, EM_SETSEL, caret - 1, caret);
    ::SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
}
