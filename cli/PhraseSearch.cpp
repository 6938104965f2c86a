#include "cli/PhraseSearch.h"

#include "data/DiarySearch.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <clocale>
#include <cwctype>
#endif

namespace {

// The letter case of the system the tool runs on, as the window's Find
// takes it: Windows' own lower-casing there, the C library's in a UTF-8
// locale elsewhere. Characters beyond one UTF-16 unit stay as they are on
// Windows, as the window leaves them.
char32_t ToolCaseFold(char32_t c) {
#ifdef _WIN32
    if (c > 0xFFFF)
        return c;
    WCHAR unit = static_cast<WCHAR>(c);
    ::CharLowerBuffW(&unit, 1);
    return unit;
#else
    return static_cast<char32_t>(std::towlower(static_cast<wint_t>(c)));
#endif
}

} // namespace

void UseSystemLetterCase() {
#ifndef _WIN32
    // towlower knows only ASCII in the "C" locale.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        std::setlocale(LC_CTYPE, "");
#endif
}

size_t FindPhrase(const std::string& text, const std::string& phrase) {
    return PhraseFinder(phrase, ToolCaseFold).FindIn(text).begin;
}
