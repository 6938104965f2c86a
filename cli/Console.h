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

// Standard input's terminal (on Windows, its console) without echo while
// this lives, lines still ending at Enter. The echo comes back when it goes,
// and also when Ctrl-C, Ctrl-Break or a request to end the tool comes
// meanwhile, before the tool ends as it would have; a stop (Ctrl-Z) gives
// the echo back too, and takes it away again when the tool goes on. One at
// a time.
class EchoOff {
public:
    EchoOff();
    ~EchoOff();
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

    // Empty when the echo is off; else why it could not be turned off.
    const std::string& Error() const { return m_error; }

private:
    std::string m_error;
    bool m_off = false;
};
