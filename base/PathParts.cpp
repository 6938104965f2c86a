/*
 * Both path forms and the bare file name go through one template, which cuts the text by index so
 * that folder, stem and extension joined give back the input.
 */
#include "base/PathParts.h"

namespace {

template <class Char>
BasicPathParts<Char> Split(const std::basic_string<Char>& path, size_t nameStart) {
    BasicPathParts<Char> parts;
    parts.folder = path.substr(0, nameStart);
    const size_t dot = path.rfind(Char('.'));
    // The search covers the whole path, so the dot may lie in the folder: in "C:\a.b\name" it is
    // at 4, before the name's start at 7.
    if (dot == std::basic_string<Char>::npos || dot <= nameStart) {
        parts.stem = path.substr(nameStart);
        return parts;
    }
    parts.stem = path.substr(nameStart, dot - nameStart);
    parts.extension = path.substr(dot);
    return parts;
}

template <class Char> BasicPathParts<Char> SplitAtSeparator(const std::basic_string<Char>& path) {
    // The closing zero ends the set, since find_last_of takes it as a null-terminated string.
    static const Char kSeparators[] = {Char('\\'), Char('/'), Char(0)};
    const size_t slash = path.find_last_of(kSeparators);
    return Split(path, slash == std::basic_string<Char>::npos ? 0 : slash + 1);
}

} // namespace

PathParts SplitPath(const std::string& path) {
    return SplitAtSeparator(path);
}

WidePathParts SplitPath(const std::wstring& path) {
    return SplitAtSeparator(path);
}

PathParts SplitFileName(const std::string& name) {
    return Split(name, 0);
}
