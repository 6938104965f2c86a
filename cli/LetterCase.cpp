/*
 * Gives search its case folding: Windows' own there, elsewhere towlower, which follows the
 * LC_CTYPE locale, so UseSystemLetterCase has to run before a search folds its first character.
 */
#include "cli/LetterCase.h"

#ifdef _WIN32
#include "platform/SystemCaseFold.h"
#else
#include <clocale>
#include <cwctype>
#endif

namespace {

#ifndef _WIN32
char32_t LibraryCaseFold(char32_t c) {
    return static_cast<char32_t>(std::towlower(static_cast<wint_t>(c)));
}
#endif

} // namespace

void UseSystemLetterCase() {
#ifndef _WIN32
    // towlower knows only ASCII in the "C" locale.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        std::setlocale(LC_CTYPE, "");
#endif
}

CaseFold ToolCaseFold() {
#ifdef _WIN32
    return SystemCaseFold;
#else
    return LibraryCaseFold;
#endif
}
