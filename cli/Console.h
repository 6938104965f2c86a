// The tool's edges to the command line and the console, so that names and
// texts in any script arrive and show whole: arguments in UTF-8 (on Windows
// from the wide command line, not the code page), and text written as a
// console shows it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The arguments, the program's name first, in UTF-8. Elsewhere than on
// Windows they are taken as given.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Writes UTF-8 text to stdout or stderr: on Windows as UTF-16 when the
// stream is a console, else as its bytes. False when it could not.
bool WriteText(std::FILE* stream, std::string_view utf8);
