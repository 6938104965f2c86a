// The temporary files that a save writes beside its target, and the ones
// that a save cut short by a crash or a kill leaves there for ever unless
// someone removes them. Paths are UTF-8 outside, wide inside.
#pragma once

#include <string>

#include "base/CString.h"

// The temporary file of a save of the target: "diary.tmb.1a2b.tmp", so that
// a file left behind says whose it is; value gives the four hex digits.
std::wstring TemporaryPathOf(const std::wstring& target, unsigned long value);

// Whether the file name is one that a save of the target's name makes.
bool IsTemporaryNameOf(const std::wstring& targetName, const std::wstring& name);

// Deletes the target's temporary files that no one holds open: a save in
// progress, in this window or another, holds its own without sharing, so
// the delete fails on it and only the orphans of ended saves go.
void RemoveLeftoverTemporaryFiles(const CString& target);
