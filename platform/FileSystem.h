// The file work of the program's files on disk: a second name for a file at
// next to no cost (a hard link, or a copy where the volume has none), the
// one walk through a folder's files, and a file's last write in local time.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "base/CString.h"

enum class KeepResult { Linked, Copied, NameTaken, Failed };

// Keeps the file existing also under the path kept, which must not exist
// yet: a hard link, else a copy written whole before it takes the name.
// error, when given, takes the system's error of a Failed copy.
KeepResult KeepFileAs(const CString& existing, const CString& kept, DWORD* error = nullptr);

// Whether the file could now be deleted or replaced: not held open by a
// program that shares no deletion.
bool MayBeReplaced(const CString& path);

enum class FolderResult { Ready, FileInItsPlace, Failed };
// Whether a folder is at path, made now if nothing was there; error, when
// given, takes the system's error of a Failed one.
FolderResult MakeFolder(const CString& path, DWORD* error = nullptr);

struct FoundFile {
    std::wstring name;
    unsigned long long size = 0;
    unsigned long long lastWrite = 0; // a FILETIME's count, UTC
};
// The files (not folders) in the folder whose names match the pattern's
// wildcards; none when the folder cannot be read. The folder ends with its
// separator, as SplitPath gives it. The system's wildcards also match the
// short names of long ones: "*.tmb" finds "diary.tmbx".
std::vector<FoundFile> FilesMatching(const std::wstring& folder, const std::wstring& pattern);
// The files in the folder whose whole names end with the suffix.
std::vector<FoundFile> FilesEndingWith(const std::wstring& folder, const std::wstring& suffix);

struct FolderFile {
    std::string name; // UTF-8
    unsigned long long size = 0;
};
// The files (not folders) in the folder; none when it cannot be read.
std::vector<FolderFile> FilesInFolder(const CString& folder);

bool RemoveFile(const CString& path);
// Removes the folder only when nothing is in it.
void RemoveEmptyFolder(const CString& path);

// The file's last write in local time; false when it cannot be had.
bool LocalWriteTime(const CString& path, SYSTEMTIME* local);

// The system's own short text for an error ("Access denied"), UTF-8, without
// the full stop and line break it ends with; "Error 5" when it has none.
std::string SystemErrorText(DWORD error);
