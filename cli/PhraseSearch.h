// The tool's search: the window's search rule, with letters compared
// without case for ASCII and Latin-1.
#pragma once

#include <string>

// The byte offset of the phrase's first occurrence in the UTF-8 text, or
// std::string::npos; an empty phrase is found nowhere.
size_t FindPhrase(const std::string& text, const std::string& phrase);
