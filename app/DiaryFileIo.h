// Whole-file reads and safe saves of diary files.
#pragma once

#include <string>

#include "framework/CString.h"

// The file's bytes; false when it cannot be opened. A read error ends the
// bytes where it happened, so the reader meets it as the file's end.
bool ReadWholeFile(const CString& path, std::string& bytes);

// Writes the bytes to a new file in the target's folder, checks every write,
// flushes and closes it, and only then puts it in the target's place in one
// step. On any failure the target is untouched and the new file is gone.
bool WriteFileSafely(const CString& path, const std::string& bytes);
