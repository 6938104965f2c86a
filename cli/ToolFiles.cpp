#include "cli/ToolFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string Reason() {
    return std::strerror(errno);
}

// Writes and closes, checking each step: a full disk may show only at the end.
bool WriteAll(const std::string& path, const std::string& bytes, std::string& error) {
    std::FILE* const raw = std::fopen(path.c_str(), "wb");
    if (!raw) {
        error = path + ": cannot create: " + Reason();
        return false;
    }
    File file(raw);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), raw) == bytes.size() &&
                         std::fflush(raw) == 0 && !std::ferror(raw);
    const bool closed = std::fclose(file.release()) == 0;
    if (written && closed)
        return true;
    error = path + ": cannot write: " + Reason();
    std::remove(path.c_str());
    return false;
}

} // namespace

bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error) {
    const File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = path + ": cannot open: " + Reason();
        return false;
    }
    bytes.clear();
    char buffer[1 << 16];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        bytes.append(buffer, got);
    if (std::ferror(file.get())) {
        error = path + ": cannot read: " + Reason();
        return false;
    }
    return true;
}

bool WriteNewFile(const std::string& path, const std::string& bytes, std::string& error) {
    std::error_code code;
    if (std::filesystem::exists(path, code) || code) {
        error = path + ": already exists; give a new name";
        return false;
    }
    return WriteAll(path, bytes, error);
}

bool ReplaceFileBytes(const std::string& path, const std::string& bytes, std::string& error) {
    const std::string temporary = path + ".tmb-new";
    if (!WriteAll(temporary, bytes, error))
        return false;
    std::error_code code;
    std::filesystem::rename(temporary, path, code);
    if (!code)
        return true;
    error = path + ": cannot replace: " + code.message();
    std::remove(temporary.c_str());
    return false;
}

bool MayWriteOver(const std::string& input, const std::string& out, std::string& error) {
    std::error_code code;
    if (std::filesystem::is_directory(out, code)) {
        error = out + ": is a folder; give a file name";
        return false;
    }
    // The same device and file (on Windows the volume and file index), so
    // links and every spelling of the path count; an OUT not there yet is
    // no file at all.
    if (std::filesystem::exists(out, code) && std::filesystem::equivalent(input, out, code)) {
        error = out + ": is the same file as " + input + "; give another name";
        return false;
    }
    return true;
}

bool WriteStandardOutput(const std::string& bytes) {
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
           std::fflush(stdout) == 0;
}
