#include "cli/Console.h"

#if defined(_WIN32)
#include <windows.h>

#include <shellapi.h>

#include <memory>

#include "base/Utf16.h"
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

#endif
