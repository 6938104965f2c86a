// The tool's file access: whole-file reads and writes that leave no half
// file behind. Paths are UTF-8. Messages name the file and go to the caller.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Opens a file for reading in binary; null when it cannot, errno saying why.
File OpenForReading(const std::string& path);

bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error);

// Whether a new file may be made at path: false, with error naming it, when
// something is there already, a link that leads nowhere included.
bool MayCreate(const std::string& path, std::string& error);

// Who may read a file the tool makes.
enum class Readers {
    kUsual,     // as the system's defaults give (on POSIX, 0666 less the umask)
    kOwnerOnly, // the diary behind a password, now in plain: its owner alone (0600)
};

// Writes a file that must not exist yet: it is made anew in one step that
// fails on anything already there (a file, or a link, which is never
// followed), so that nothing else is ever written.
bool WriteNewFile(const std::string& path, const std::string& bytes, std::string& error,
                  Readers readers = Readers::kUsual);

// Writes a new file beside the target (made as WriteNewFile makes one) and
// puts it in the target's place in one step, so that a failure leaves any
// old file as it was; a link there is replaced, not followed.
bool ReplaceFileBytes(const std::string& path, const std::string& bytes, std::string& error,
                      Readers readers = Readers::kUsual);

// Whether the output may go to out: false, with error naming it, when out is
// a folder or the input file itself, under any name that reaches it (a link,
// another spelling of the path).
bool MayWriteOver(const std::string& input, const std::string& out, std::string& error);

// Standard output takes bytes as they are, also on Windows.
bool WriteStandardOutput(const std::string& bytes);
