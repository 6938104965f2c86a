// Conversions between the program's UTF-8 texts, the system's wide (UTF-16)
// calls and ANSI strings. Ill-formed input becomes U+FFFD, as the system's
// own conversion gives it.
#pragma once

#include <string>
#include <string_view>

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);
// An ANSI string of the system code page (a fixed text, a file name) in UTF-8.
std::string Utf8FromAnsi(std::string_view ansi);
