// Whole-file reads, safe file replacement and the stamps that tell whether
// a file changed on disk: Win32 file helpers, not about any one format.
#pragma once

#include <string>

#include "framework/CString.h"

// A file's size and last write time, to tell whether someone else has
// written it since this program read or wrote it.
struct FileStamp {
    bool known = false; // false: no file, or it could not be looked at
    unsigned long long size = 0;
    unsigned long long lastWrite = 0;
};

bool operator==(const FileStamp& a, const FileStamp& b);
inline bool operator!=(const FileStamp& a, const FileStamp& b) {
    return !(a == b);
}

// The stamp of the file as it is now on disk.
FileStamp StampOfFile(const CString& path);

// The file's bytes, and its stamp as it was read; false when it cannot be
// opened. A read error ends the bytes where it happened, so the reader meets
// it as the file's end.
bool ReadWholeFile(const CString& path, std::string& bytes, FileStamp& stamp);

// The full path of a path that may be relative to the current folder; the
// path as it is when it cannot be made full.
CString FullPathOf(const CString& path);

// Writes the bytes to a new file in the target's folder, checks every write,
// flushes and closes it, and only then puts it in the target's place in one
// step. On any failure the target is untouched and the new file is gone.
bool WriteFileSafely(const CString& path, const std::string& bytes);
