#include "cli/Password.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/Console.h"
#include "cli/ToolFiles.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace {

// The first line, without a UTF-8 byte-order mark and the line's end. The
// file is read unbuffered, so that no buffer of the C runtime keeps a copy.
bool ReadFirstLine(const std::string& path, Secret& line, std::string& error) {
    const File file = OpenForReading(path);
    if (!file) {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    line.clear();
    char chunk[256];
    for (bool ended = false; !ended;) {
        const size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
        if (got == 0)
            break;
        const char* const begin = chunk;
        const char* const lineFeed = static_cast<const char*>(std::memchr(begin, '\n', got));
        line.insert(line.end(), begin, lineFeed ? lineFeed : begin + got);
        ended = lineFeed != nullptr;
    }
    sodium_memzero(chunk, sizeof chunk);
    if (std::ferror(file.get())) {
        error = path + ": cannot read: " + std::strerror(errno);
        return false;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    static const char kByteOrderMark[] = "\xEF\xBB\xBF";
    if (line.size() >= 3 && std::memcmp(line.data(), kByteOrderMark, 3) == 0)
        line.erase(line.begin(), line.begin() + 3);
    return true;
}

#if defined(_WIN32)

// The console's input mode, given back when the password has been read.
class ConsoleMode {
public:
    ConsoleMode(HANDLE input, DWORD mode) : m_input(input), m_old(mode) {}
    ~ConsoleMode() { ::SetConsoleMode(m_input, m_old); }
    ConsoleMode(const ConsoleMode&) = delete;
    ConsoleMode& operator=(const ConsoleMode&) = delete;

private:
    HANDLE m_input;
    DWORD m_old;
};

// Read wide, as the console holds any script whatever its code page.
bool ReadTerminal(const std::string& prompt, Secret& password, std::string& error) {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (!::GetConsoleMode(input, &mode)) {
        error = "cannot read the password from the console";
        return false;
    }
    const ConsoleMode restore(input, mode);
    ::SetConsoleMode(input,
                     (mode & ~ENABLE_ECHO_INPUT) | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT);
    WriteText(stderr, prompt);
    std::vector<wchar_t, WipingAllocator<wchar_t>> wide;
    wchar_t chunk[64];
    bool ended = false;
    while (!ended) {
        DWORD got = 0;
        if (!::ReadConsoleW(input, chunk, 64, &got, nullptr) || got == 0)
            break;
        for (DWORD i = 0; i < got && !ended; ++i) {
            ended = chunk[i] == L'\n';
            if (!ended)
                wide.push_back(chunk[i]);
        }
    }
    sodium_memzero(chunk, sizeof chunk);
    WriteText(stderr, "\n");
    if (!wide.empty() && wide.back() == L'\r')
        wide.pop_back();
    password.clear();
    if (wide.empty())
        return true;
    const int size = static_cast<int>(wide.size());
    const int bytes =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    password.resize(static_cast<size_t>(bytes));
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, password.data(), bytes, nullptr, nullptr);
    return true;
}

#else

// The terminal's settings, given back when the password has been read.
class TerminalSettings {
public:
    explicit TerminalSettings(const termios& old) : m_old(old) {}
    ~TerminalSettings() { ::tcsetattr(STDIN_FILENO, TCSANOW, &m_old); }
    TerminalSettings(const TerminalSettings&) = delete;
    TerminalSettings& operator=(const TerminalSettings&) = delete;

private:
    termios m_old;
};

bool ReadTerminal(const std::string& prompt, Secret& password, std::string& error) {
    termios old{};
    if (::tcgetattr(STDIN_FILENO, &old) != 0) {
        error = std::string("cannot read the password from the terminal: ") + std::strerror(errno);
        return false;
    }
    const TerminalSettings restore(old);
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK);
    quiet.c_lflag |= ICANON;
    // What was typed before the prompt was shown in plain: it is dropped.
    if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) != 0) {
        error = std::string("cannot turn the terminal's echo off: ") + std::strerror(errno);
        return false;
    }
    WriteText(stderr, prompt);
    password.clear();
    char c = 0;
    int readError = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            readError = errno;
        if (got <= 0 || c == '\n')
            break;
        password.push_back(c);
    }
    sodium_memzero(&c, sizeof c);
    // The Enter that ended the line was not echoed either.
    WriteText(stderr, "\n");
    if (readError != 0) {
        error =
            std::string("cannot read the password from the terminal: ") + std::strerror(readError);
        return false;
    }
    return true;
}

#endif

} // namespace

bool CanAskOnTerminal() {
#if defined(_WIN32)
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != FALSE;
#else
    return ::isatty(STDIN_FILENO) == 1;
#endif
}

PasswordGot GetPassword(const std::string& passwordFile, const std::string& prompt,
                        Secret& password, std::string& error) {
    if (!passwordFile.empty())
        return ReadFirstLine(passwordFile, password, error) ? PasswordGot::kGot
                                                            : PasswordGot::kFailed;
    if (!CanAskOnTerminal())
        return PasswordGot::kNone;
    return ReadTerminal(prompt, password, error) ? PasswordGot::kGot : PasswordGot::kFailed;
}
