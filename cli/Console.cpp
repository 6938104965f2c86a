#include "cli/Console.h"

#if defined(_WIN32)
#include <windows.h>

#include <shellapi.h>

#include <memory>

#include "base/Utf16.h"
#else
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#endif

#if defined(_WIN32)

namespace {

struct LocalFreer {
    void operator()(wchar_t** arguments) const { ::LocalFree(arguments); }
};

std::string Utf8(const wchar_t* wide) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "wide texts are UTF-16");
    return utf16::ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide)));
}

} // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    int count = 0;
    const std::unique_ptr<wchar_t*, LocalFreer> wide(
        ::CommandLineToArgvW(::GetCommandLineW(), &count));
    if (!wide)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(Utf8(wide.get()[i]));
    return arguments;
}

namespace {

// A control handler reaches only static storage: the console and the mode
// to give back, for the one prompt that waits at a time.
HANDLE g_echoInput = nullptr;
DWORD g_typedMode = 0;

BOOL WINAPI GiveEchoBack(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT)
        ::SetConsoleMode(g_echoInput, g_typedMode);
    // The next handler, in the end the system's own, ends the tool.
    return FALSE;
}

} // namespace

EchoOff::EchoOff() {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (!::GetConsoleMode(input, &mode)) {
        m_error = "standard input is no console";
        return;
    }
    g_echoInput = input;
    g_typedMode = mode;
    ::SetConsoleCtrlHandler(GiveEchoBack, TRUE);
    if (!::SetConsoleMode(input, (mode & ~ENABLE_ECHO_INPUT) | ENABLE_LINE_INPUT |
                                     ENABLE_PROCESSED_INPUT)) {
        ::SetConsoleCtrlHandler(GiveEchoBack, FALSE);
        m_error = "cannot turn the console's echo off";
        return;
    }
    m_off = true;
}

EchoOff::~EchoOff() {
    if (!m_off)
        return;
    ::SetConsoleMode(g_echoInput, g_typedMode);
    ::SetConsoleCtrlHandler(GiveEchoBack, FALSE);
}

bool WriteText(std::FILE* stream, std::string_view utf8) {
    const HANDLE handle = ::GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (::GetConsoleMode(handle, &mode)) {
        // A console shows UTF-16 whatever its code page; what the stream
        // still holds goes first.
        std::fflush(stream);
        const std::u16string units = utf16::FromUtf8(utf8);
        DWORD written = 0;
        return ::WriteConsoleW(handle, units.data(), static_cast<DWORD>(units.size()), &written,
                               nullptr) != FALSE;
    }
    return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size() &&
           std::fflush(stream) == 0;
}

#else

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

bool WriteText(std::FILE* stream, std::string_view utf8) {
    return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size() &&
           std::fflush(stream) == 0;
}

namespace {

// A signal handler reaches only static storage: the settings to give back
// and to take again, and the actions it stands in for, for the one prompt
// that waits at a time.
constexpr int kEchoSignals[] = {SIGINT, SIGTERM, SIGTSTP};
constexpr size_t kEchoSignalCount = sizeof kEchoSignals / sizeof kEchoSignals[0];
termios g_typed;
termios g_quiet;
struct sigaction g_previous[kEchoSignalCount];
bool g_handled[kEchoSignalCount];

extern "C" void GiveEchoBack(int signal) {
    const int savedErrno = errno;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &g_typed);
    // The signal again, now with its usual action: the tool ends, or stops
    // until it is continued and comes back here.
    struct sigaction usual {};
    usual.sa_handler = SIG_DFL;
    sigemptyset(&usual.sa_mask);
    struct sigaction ours {};
    ::sigaction(signal, &usual, &ours);
    ::raise(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::sigaction(signal, &ours, nullptr);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &g_quiet);
    errno = savedErrno;
}

sigset_t EchoSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kEchoSignals)
        sigaddset(&set, signal);
    return set;
}

// Back to the actions found; a signal ignored then was left ignored.
void GiveSignalsBack() {
    for (size_t i = 0; i < kEchoSignalCount; ++i) {
        if (g_handled[i])
            ::sigaction(kEchoSignals[i], &g_previous[i], nullptr);
        g_handled[i] = false;
    }
}

} // namespace

EchoOff::EchoOff() {
    if (::tcgetattr(STDIN_FILENO, &g_typed) != 0) {
        m_error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
        return;
    }
    g_quiet = g_typed;
    g_quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK);
    g_quiet.c_lflag |= ICANON;
    struct sigaction ours {};
    ours.sa_handler = GiveEchoBack;
    ours.sa_mask = EchoSignals();
    for (size_t i = 0; i < kEchoSignalCount; ++i) {
        ::sigaction(kEchoSignals[i], nullptr, &g_previous[i]);
        g_handled[i] = g_previous[i].sa_handler != SIG_IGN;
        if (g_handled[i])
            ::sigaction(kEchoSignals[i], &ours, nullptr);
    }
    // What was typed before the prompt was shown in plain: it is dropped.
    if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_quiet) != 0) {
        m_error = std::string("cannot turn the terminal's echo off: ") + std::strerror(errno);
        GiveSignalsBack();
        return;
    }
    m_off = true;
}

EchoOff::~EchoOff() {
    if (!m_off)
        return;
    // A signal that comes meanwhile waits until both are back, so that no
    // stop in between takes the echo away again.
    const sigset_t signals = EchoSignals();
    sigset_t before;
    ::sigprocmask(SIG_BLOCK, &signals, &before);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &g_typed);
    GiveSignalsBack();
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

#endif
