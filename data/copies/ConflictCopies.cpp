#include "data/copies/ConflictCopies.h"

#include <string>

#include "base/Utf8.h"

namespace {

std::u32string Folded(std::string_view text, CaseFold fold) {
    std::u32string folded;
    for (size_t i = 0; i < text.size();)
        folded += fold(utf8::Next(text, i));
    return folded;
}

bool StartsWith(const std::u32string& text, const std::u32string& start) {
    return text.size() >= start.size() && text.compare(0, start.size(), start) == 0;
}

bool EndsWith(const std::u32string& text, const std::u32string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::u32string Ascii(const char* text) {
    return std::u32string(text, text + std::char_traits<char>::length(text));
}

bool LooksLikeComputerName(const std::u32string& name) {
    if (name.empty() || name.size() > 15)
        return false;
    bool letter = false;
    for (const char32_t c : name) {
        if (c >= 'A' && c <= 'Z')
            letter = true;
        else if (!(c >= '0' && c <= '9') && c != '-')
            return false;
    }
    return letter;
}

} // namespace

bool IsConflictCopyName(std::string_view diaryName, std::string_view candidate,
                        std::string_view computerName, CaseFold fold) {
    const size_t dot = diaryName.rfind('.');
    const std::u32string stem = Folded(diaryName.substr(0, dot), fold);
    const std::u32string ext =
        Folded(dot == std::string_view::npos ? "" : diaryName.substr(dot), fold);
    const std::u32string name = Folded(candidate, fold);
    if (name == stem + ext || !EndsWith(name, ext))
        return false;
    // What stands between the stem and the extension.
    const auto middleAfter = [&](const std::u32string& start) {
        return name.substr(start.size(), name.size() - start.size() - ext.size());
    };

    const std::u32string paren = stem + Ascii(" (");
    if (StartsWith(name, paren) && name.size() > paren.size() + ext.size()) {
        const std::u32string middle = middleAfter(paren);
        if (middle.back() == U')' && middle.find(Ascii("conflicted copy")) != std::u32string::npos)
            return true;
    }
    const std::u32string sync = stem + Ascii(".sync-conflict-");
    if (StartsWith(name, sync) && name.size() > sync.size() + ext.size())
        return true;
    const std::u32string dash = stem + Ascii("-");
    if (StartsWith(name, dash) && name.size() > dash.size() + ext.size()) {
        const std::u32string middle = middleAfter(dash);
        if (!computerName.empty() && middle == Folded(computerName, fold))
            return true;
        // The form is judged on the name as written: folding keeps each
        // character's place.
        const std::u32string written = Folded(candidate, [](char32_t c) { return c; });
        return LooksLikeComputerName(
            written.substr(dash.size(), written.size() - dash.size() - ext.size()));
    }
    return false;
}
