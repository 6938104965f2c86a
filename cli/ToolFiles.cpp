/*
 * Reads whole files into memory and writes whole files from it, with failures returned as false
 * and, apart from standard output, a message in error. New files go through WriteAll, which has
 * one body for Windows and one for POSIX, refuses a name already taken and removes its own
 * part-written file. ReplaceFileBytes runs it on a temporary neighbour and then renames that over
 * the target. MayCreate and MayWriteOver only look, so the creation in WriteAll still decides by
 * itself whether a name is free.
 */
#include "cli/ToolFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Takes errno as it stands, so it must run before another call can change the value.
std::string Reason() {
    return std::strerror(errno);
}

// Paths are UTF-8; on Windows they are opened by their wide name, so a name
// in any script will do.
std::FILE* OpenFile(const std::string& path) {
#if defined(_WIN32)
    return _wfopen(std::filesystem::u8path(path).c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

// The error code overload keeps a failed cleanup from throwing. Callers ignore the result and have
// already set error, so the first failure is the one reported.
bool RemoveFile(const std::string& path) {
    std::error_code code;
    return std::filesystem::remove(std::filesystem::u8path(path), code);
}

std::string AlreadyThere(const std::string& path) {
    return path + ": already exists; give a new name";
}

#if defined(_WIN32)

// A file handle, closed once.
class Handle {
public:
    // Takes ownership of the handle; INVALID_HANDLE_VALUE stands for nothing to close.
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle() {
        if (m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Get() const { return m_handle; }
    // Hands back the result that the destructor would drop. It does not test for an open handle,
    // so call it once and only after a successful open; clearing m_handle then keeps the
    // destructor from closing again.
    bool Close() {
        const bool closed = ::CloseHandle(m_handle) != FALSE;
        m_handle = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE m_handle;
};

std::string WindowsReason(DWORD code) {
    return std::system_category().message(static_cast<int>(code));
}

// Through Win32 handles, each step checked: the C runtime's streams under
// Wine can lose a write error. CREATE_NEW fails on any name already there,
// a link included. Readers are what the folder's inheritance gives.
bool WriteAll(const std::string& path, const std::string& bytes, std::string& error, Readers) {
    // A share mode of 0 keeps others from opening the file while it is being filled.
    Handle file(::CreateFileW(std::filesystem::u8path(path).c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
        // Fetched before the message is built, since later system calls may overwrite it.
        const DWORD code = ::GetLastError();
        error = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS
                    ? AlreadyThere(path)
                    : path + ": cannot create: " + WindowsReason(code);
        return false;
    }
    bool written = true;
    DWORD code = 0;
    for (size_t done = 0; written && done < bytes.size();) {
        // WriteFile counts in a DWORD, which a size_t may exceed, so the bytes go in parts of at
        // most 1 MiB: 2.5 MiB is written as 1, 1 and 0.5. Empty input skips the loop and leaves an
        // empty file.
        const DWORD part = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
        DWORD wrote = 0;
        written =
            ::WriteFile(file.Get(), bytes.data() + done, part, &wrote, nullptr) && wrote == part;
        done += wrote;
    }
    if (!written)
        code = ::GetLastError();
    // Closed before success is judged, as a failing close counts as a failed write. It also has to
    // come before RemoveFile, because the handle shares no access and would block the deletion.
    const bool closed = file.Close();
    if (!closed && written)
        code = ::GetLastError();
    if (written && closed)
        return true;
    error = path + ": cannot write: " + WindowsReason(code);
    RemoveFile(path);
    return false;
}

#else

// A descriptor, closed once.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }
    // The number is forgotten even when close fails: the system may already have given it to
    // another file, which a second close would hit.
    bool Close() {
        const bool closed = ::close(m_fd) == 0;
        m_fd = -1;
        return closed;
    }

private:
    int m_fd;
};

// O_EXCL fails on any name already there, a link included, which O_NOFOLLOW
// says once more; the permissions are set as the file is made, so that no
// moment shows it to others.
bool WriteAll(const std::string& path, const std::string& bytes, std::string& error,
              Readers readers) {
    // The umask can only take bits away: under 022, 0666 becomes 0644, while 0600 stays as it is.
    const mode_t mode = readers == Readers::kOwnerOnly ? 0600 : 0666;
    Descriptor file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (file.Get() < 0) {
        error = errno == EEXIST ? AlreadyThere(path) : path + ": cannot create: " + Reason();
        return false;
    }
    bool written = true;
    for (size_t done = 0; written && done < bytes.size();) {
        // A write may take fewer bytes than offered. If 4 of 10 go out, done becomes 4 and the
        // next turn offers the other 6. An interrupted call has written nothing and is simply
        // repeated.
        const ssize_t wrote = ::write(file.Get(), bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        written = wrote > 0;
        if (written)
            done += static_cast<size_t>(wrote);
    }
    // Saved before Close can change errno. A failing close supplies the reason only when the
    // writes went well, so the earliest failure is reported.
    int code = written ? 0 : errno;
    const bool closed = file.Close();
    if (!closed && written)
        code = errno;
    if (written && closed)
        return true;
    // Reason reads errno, so the saved code is put back first.
    errno = code;
    error = path + ": cannot write: " + Reason();
    RemoveFile(path);
    return false;
}

#endif

} // namespace

File OpenForReading(const std::string& path) {
    return File(OpenFile(path));
}

// A failed open leaves bytes untouched, while a read error leaves the part read so far in it; use
// bytes only after true.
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
    // fread returns 0 both at the end and on an error, and only ferror tells them apart.
    if (std::ferror(file.get())) {
        error = path + ": cannot read: " + Reason();
        return false;
    }
    return true;
}

bool MayCreate(const std::string& path, std::string& error) {
    // The link itself, not what it leads to.
    std::error_code code;
    const std::filesystem::file_status status =
        std::filesystem::symlink_status(std::filesystem::u8path(path), code);
    // A lookup that fails for a reason other than a missing name is refused too, since it does not
    // show that the name is free.
    if (std::filesystem::exists(status) || (code && code != std::errc::no_such_file_or_directory)) {
        error = AlreadyThere(path);
        return false;
    }
    return true;
}

bool WriteNewFile(const std::string& path, const std::string& bytes, std::string& error,
                  Readers readers) {
    return WriteAll(path, bytes, error, readers);
}

bool ReplaceFileBytes(const std::string& path, const std::string& bytes, std::string& error,
                      Readers readers) {
    // In the target's own folder, so the rename stays within one file system. The name is fixed,
    // so a leftover from a stopped run is met again by the next one.
    const std::string temporary = path + ".tmb-new";
    // MayCreate's message is replaced by one that explains a name the user never typed.
    if (!MayCreate(temporary, error)) {
        error = temporary + ": already exists, perhaps left by an export that was stopped; remove "
                            "it, or give another name";
        return false;
    }
    if (!WriteAll(temporary, bytes, error, readers))
        return false;
    std::error_code code;
    // Until this succeeds the old target is intact; on failure only the temporary is removed.
    std::filesystem::rename(std::filesystem::u8path(temporary), std::filesystem::u8path(path),
                            code);
    if (!code)
        return true;
    error = path + ": cannot replace: " + code.message();
    RemoveFile(temporary);
    return false;
}

// The lookups report through code instead of throwing, and one that fails counts as no conflict.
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
    // In text mode the C runtime would write each line feed as a carriage return and line feed.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    // fwrite may only fill the stream's buffer, so a full disk can first show at the flush.
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
           std::fflush(stdout) == 0;
}
