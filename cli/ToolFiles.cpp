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

std::string Reason() {
    return std::strerror(errno);
}

// Paths are UTF-8; on Windows they are opened by their wide name, so a name
// in any script will do.
std::FILE* OpenFile(const std::string& path, bool write) {
#if defined(_WIN32)
    return _wfopen(std::filesystem::u8path(path).c_str(), write ? L"wb" : L"rb");
#else
    return std::fopen(path.c_str(), write ? "wb" : "rb");
#endif
}

bool RemoveFile(const std::string& path) {
    std::error_code code;
    return std::filesystem::remove(std::filesystem::u8path(path), code);
}

// Writes and closes, checking each step: a full disk may show only at the end.
bool WriteAll(const std::string& path, const std::string& bytes, std::string& error) {
    std::FILE* const raw = OpenFile(path, true);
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
    RemoveFile(path);
    return false;
}

} // namespace

File OpenForReading(const std::string& path) {
    return File(OpenFile(path, false));
}

bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error) {
    const File file(OpenForReading(path));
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

bool MayCreate(const std::string& path, std::string& error) {
    std::error_code code;
    if (std::filesystem::exists(std::filesystem::u8path(path), code) || code) {
        error = path + ": already exists; give a new name";
        return false;
    }
    return true;
}

bool WriteNewFile(const std::string& path, const std::string& bytes, std::string& error) {
    return MayCreate(path, error) && WriteAll(path, bytes, error);
}

bool ReplaceFileBytes(const std::string& path, const std::string& bytes, std::string& error) {
    const std::string temporary = path + ".tmb-new";
    if (!WriteAll(temporary, bytes, error))
        return false;
    std::error_code code;
    std::filesystem::rename(std::filesystem::u8path(temporary), std::filesystem::u8path(path),
                            code);
    if (!code)
        return true;
    error = path + ": cannot replace: " + code.message();
    RemoveFile(temporary);
    return false;
}

bool MayWriteOver(const std::string& input, const std::string& out, std::string& error) {
    const std::filesystem::path inputPath = std::filesystem::u8path(input);
    const std::filesystem::path outPath = std::filesystem::u8path(out);
    std::error_code code;
    if (std::filesystem::is_directory(outPath, code)) {
        error = out + ": is a folder; give a file name";
        return false;
    }
    // The same device and file (on Windows the volume and file index), so
    // links and every spelling of the path count; an OUT not there yet is
    // no file at all.
    if (std::filesystem::exists(outPath, code) &&
        std::filesystem::equivalent(inputPath, outPath, code)) {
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
