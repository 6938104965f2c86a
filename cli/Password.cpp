#include "cli/Password.h"

#include "data/protect/RecoveryKeyText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/Utf8.h"
#include "cli/Console.h"
#include "cli/ToolFiles.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// The longest password a file may give, in bytes; reading stops soon after,
// so that a file with no line end (a device that never ends) is not read
// into memory whole.
constexpr size_t kMaxPasswordBytes = 4096;

bool StartsWith(const Secret& line, const char* prefix, size_t size) {
    return line.size() >= size && std::memcmp(line.data(), prefix, size) == 0;
}

// Why the password cannot be taken, or empty: the window takes its
// password as UTF-8 from what is typed, which never holds an ill-formed
// sequence or a NUL, so a password with either could open no diary there.
std::string Unusable(const Secret& password) {
    if (password.empty())
        return std::string();
    if (std::memchr(password.data(), '\0', password.size()) != nullptr)
        return "holds a NUL byte, which no typed password has";
    if (!utf8::IsValid(View(password)))
        return "is not valid UTF-8";
    return std::string();
}

// The first line, without a UTF-8 byte-order mark and the line's end. The
// file is read unbuffered, so that no buffer of the C runtime keeps a copy.
bool ReadFirstLine(const std::string& path, Secret& line, std::string& error) {
    const File file = OpenForReading(path);
    if (!file) {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    // The mark, the password and a CR: anything longer is refused unread.
    const size_t mostBytes = 3 + kMaxPasswordBytes + 1;
    line.clear();
    char chunk[256];
    for (bool ended = false; !ended && line.size() <= mostBytes;) {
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
    // Either byte order's mark; a UTF-16 line has no LF byte of its own.
    if (StartsWith(line, "\xFF\xFE", 2) || StartsWith(line, "\xFE\xFF", 2)) {
        error = path + ": the file is in UTF-16; save it as UTF-8 (the password is taken as its "
                       "UTF-8 bytes)";
        return false;
    }
    if (StartsWith(line, "\xEF\xBB\xBF", 3))
        line.erase(line.begin(), line.begin() + 3);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.size() > kMaxPasswordBytes) {
        error = path + ": the first line is longer than " + std::to_string(kMaxPasswordBytes) +
                " bytes; a password file holds the password alone on its first line";
        return false;
    }
    const std::string problem = Unusable(line);
    if (!problem.empty()) {
        error = path + ": the password on the first line " + problem + "; save the file as UTF-8";
        return false;
    }
    return true;
}

#if defined(_WIN32)

// Read wide, as the console holds any script whatever its code page.
bool ReadTerminal(const std::string& prompt, Secret& password, std::string& error) {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    const EchoOff quiet;
    if (!quiet.Error().empty()) {
        error = "cannot read the password from the console: " + quiet.Error();
        return false;
    }
    WriteText(stderr, prompt);
    std::vector<wchar_t, WipingAllocator<wchar_t>> wide;
    wchar_t chunk[64];
    bool ended = false;
    bool failed = false;
    while (!ended) {
        DWORD got = 0;
        // Ctrl-C ends the read as a failure while its handler ends the tool.
        failed = !::ReadConsoleW(input, chunk, 64, &got, nullptr);
        if (failed || got == 0)
            break;
        for (DWORD i = 0; i < got && !ended; ++i) {
            ended = chunk[i] == L'\n';
            if (!ended)
                wide.push_back(chunk[i]);
        }
    }
    sodium_memzero(chunk, sizeof chunk);
    WriteText(stderr, "\n");
    if (failed) {
        error = "cannot read the password from the console";
        return false;
    }
    if (!wide.empty() && wide.back() == L'\r')
        wide.pop_back();
    password.clear();
    if (wide.empty())
        return true;
    // A lone surrogate has no UTF-8 form: refused, not replaced.
    const int size = static_cast<int>(wide.size());
    const int bytes = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), size,
                                            nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        error = "the typed password is not valid Unicode";
        return false;
    }
    password.resize(static_cast<size_t>(bytes));
    ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), size, password.data(), bytes,
                          nullptr, nullptr);
    return true;
}

#else

bool ReadTerminal(const std::string& prompt, Secret& password, std::string& error) {
    const EchoOff quiet;
    if (!quiet.Error().empty()) {
        error = "cannot read the password from the terminal: " + quiet.Error();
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
    const std::string problem = Unusable(password);
    if (!problem.empty()) {
        error = "the typed password " + problem + "; set the terminal to UTF-8";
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

bool GetRecoveryKey(const std::string& file, SecureBuffer& key, std::string& error) {
    Secret line;
    if (!ReadFirstLine(file, line, error))
        return false;
    int group = 0;
    switch (protect::ParseRecoveryKey(View(line), key, group)) {
    case protect::RecoveryKeyParse::kOk:
        if (key.Valid())
            return true;
        error = "not enough memory for the recovery key";
        return false;
    case protect::RecoveryKeyParse::kNotDigits:
        error = file + ": the recovery key holds a sign other than digits, dashes and spaces";
        return false;
    case protect::RecoveryKeyParse::kWrongLength:
        error = file + ": the recovery key is not 48 digits";
        return false;
    case protect::RecoveryKeyParse::kMistypedGroup:
        error = file + ": group " + std::to_string(group) + " of the recovery key is mistyped";
        return false;
    }
    return false;
}
