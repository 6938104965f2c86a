#include "cli/PhraseSearch.h"

#include "data/DiarySearch.h"

namespace {

// The tool's letter case: ASCII letters, and the Latin-1 capitals but for
// the multiplication sign, as their small forms.
char32_t ToolCaseFold(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 0x20;
    return c;
}

} // namespace

size_t FindPhrase(const std::string& text, const std::string& phrase) {
    return PhraseFinder(phrase, ToolCaseFold).FindIn(text).begin;
}
