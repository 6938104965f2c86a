// Letter case as Windows lowers it, for finding words whatever their case:
// one rule for the window's Find and for tmb.exe.
#pragma once

// The system's own lower case of a code point; a character beyond U+FFFF
// is lowered through its surrogate pair, as the system sees it in a text.
char32_t SystemCaseFold(char32_t c);
