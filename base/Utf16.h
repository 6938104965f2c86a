// UTF-16, the form of the system's wide texts (file names, registry values),
// converted to and from the program's UTF-8 without <windows.h>. Ill-formed
// input becomes U+FFFD, as in utf8::Next and as Windows converts it.
#pragma once

#include <string>
#include <string_view>

namespace utf16 {

std::u16string FromUtf8(std::string_view utf8);
// An unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view units);

// The length of the first at most maxUnits units that never ends between
// the two halves of a surrogate pair.
size_t CutLength(std::u16string_view units, size_t maxUnits);

} // namespace utf16
