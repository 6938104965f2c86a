// A path taken apart at its last separator ('\' or '/', both of which
// Windows takes) and at its name's last dot: "C:\Diaries\My Diary.tmb" is
// the folder "C:\Diaries\", the stem "My Diary" and the extension ".tmb".
// Plain text work: nothing is asked of a file system.
#pragma once

#include <string>

template <class Char> struct BasicPathParts {
    // Up to and with the last separator, so that a name can be put after
    // it; empty for a path without one.
    std::basic_string<Char> folder;
    std::basic_string<Char> stem;
    // From the name's last dot on; none when the name has no dot but its
    // first character (".profile").
    std::basic_string<Char> extension;

    std::basic_string<Char> Name() const { return stem + extension; }
};
using PathParts = BasicPathParts<char>;
using WidePathParts = BasicPathParts<wchar_t>;

PathParts SplitPath(const std::string& path);
WidePathParts SplitPath(const std::wstring& path);

// A name's stem and extension alone: a separator in it is a character of
// the name, and the folder stays empty.
PathParts SplitFileName(const std::string& name);
