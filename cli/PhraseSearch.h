// The tool's search rule: a phrase found anywhere in a text, letters
// compared without case (ASCII and Latin-1).
#pragma once

#include <string>

// The byte offset of the phrase's first occurrence in the UTF-8 text, or
// std::string::npos; an empty phrase is found nowhere.
size_t FindPhrase(const std::string& text, const std::string& phrase);
