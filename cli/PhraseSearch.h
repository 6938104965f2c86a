// The tool's search: the window's search rule, with letters compared
// without case as the system the tool runs on lower-cases them.
#pragma once

#include <string>

// Lets the search use the system's letter case; called once at the start.
void UseSystemLetterCase();

// The byte offset of the phrase's first occurrence in the UTF-8 text, or
// std::string::npos; an empty phrase is found nowhere.
size_t FindPhrase(const std::string& text, const std::string& phrase);
