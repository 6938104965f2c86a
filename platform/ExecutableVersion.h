// The file version text from an executable's version record.
#pragma once

#include "base/CString.h"

// What the version text reads when the record, its translation entry or its
// FileVersion string is missing.
extern const char* const kNoFileVersion; // "(n/a)"

// The FileVersion string of the first translation in the file's version
// record, cut to 255 characters, in UTF-8; kNoFileVersion when there is
// none. The path is UTF-8.
CString ReadFileVersion(const char* path);
