/*
 * Lowers one code point with CharLowerBuffW, going through UTF-16 units and back.
 */
#include "platform/SystemCaseFold.h"

#include <windows.h>

char32_t SystemCaseFold(char32_t c) {
    WCHAR units[2];
    DWORD count = 1;
    if (c < 0x10000) {
        units[0] = static_cast<WCHAR>(c);
    } else {
        // U+10400 leaves 0x400: its upper ten bits give 0xD801, its lower ten 0xDC00.
        units[0] = static_cast<WCHAR>(0xD800 + ((c - 0x10000) >> 10));
        units[1] = static_cast<WCHAR>(0xDC00 + ((c - 0x10000) & 0x3FF));
        count = 2;
    }
    ::CharLowerBuffW(units, count);
    if (count == 1)
        return units[0];
    return 0x10000 + ((static_cast<char32_t>(units[0]) - 0xD800) << 10) +
           (static_cast<char32_t>(units[1]) - 0xDC00);
}
