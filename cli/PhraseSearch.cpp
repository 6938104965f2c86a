#include "cli/PhraseSearch.h"

namespace {

// Lower case of the same length: ASCII letters, and the Latin-1 capitals
// (C3 80..C3 9E but for the multiplication sign) as their small forms.
std::string Fold(const std::string& text) {
    std::string folded = text;
    for (size_t i = 0; i < folded.size(); ++i) {
        char& c = folded[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        } else if (c == '\xC3' && i + 1 < folded.size()) {
            const auto next = static_cast<unsigned char>(folded[i + 1]);
            if (next >= 0x80 && next <= 0x9E && next != 0x97)
                folded[i + 1] = static_cast<char>(next + 0x20);
            ++i;
        }
    }
    return folded;
}

} // namespace

size_t FindPhrase(const std::string& text, const std::string& phrase) {
    if (phrase.empty())
        return std::string::npos;
    return Fold(text).find(Fold(phrase));
}
