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
// something is there already.
bool MayCreate(const std::string& path, std::string& error);

// Writes a file that must not exist yet; an existing one is refused.
bool WriteNewFile(const std::string& path, const std::string& bytes, std::string& error);

// Writes beside the target and puts the result in its place in one step,
// so that a failure leaves any old file as it was.
bool ReplaceFileBytes(const std::string& path, const std::string& bytes, std::string& error);

// Whether the output may go to out: false, with error naming it, when out is
// a folder or the input file itself, under any name that reaches it (a link,
// another spelling of the path).
bool MayWriteOver(const std::string& input, const std::string& out, std::string& error);

// Standard output takes bytes as they are, also on Windows.
bool WriteStandardOutput(const std::string& bytes);
