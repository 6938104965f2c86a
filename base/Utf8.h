// UTF-8, the form every diary text takes inside the program: decoding with
// U+FFFD for anything ill-formed, encoding, and checks. Ill-formed input is
// replaced as Unicode recommends (one U+FFFD per maximal subpart), the way
// Windows converts it, so the shell and the core agree on every byte.
#pragma once

#include <string>
#include <string_view>

namespace utf8 {

constexpr char32_t kReplacement = 0xFFFD;

// The code point that starts at text[i], with i moved past it (i must be
// below text.size()). An ill-formed sequence gives kReplacement, moves past
// its maximal subpart (at least one byte) and sets *invalid when given.
char32_t Next(std::string_view text, size_t& i, bool* invalid = nullptr);

// Appends the UTF-8 form of a code point (a surrogate or a value beyond
// U+10FFFF appends kReplacement).
void Append(char32_t c, std::string& out);

// True when no byte is above 0x7F: the text reads the same in UTF-8 and in
// every ANSI code page.
bool IsAscii(std::string_view text);

bool IsValid(std::string_view text);

// Appends the text with every ill-formed sequence replaced by U+FFFD.
void AppendSanitized(std::string_view text, std::string& out);

} // namespace utf8
