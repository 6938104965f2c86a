// One step from another diary's files to days: the file or folder is
// recognised by what it holds (a ZIP archive, JSON of Day One, Mini Diary,
// jrnl or this program, RedNotebook's month files, or text files named by
// their dates), not by its name's extension.
#pragma once

#include <string>

#include "data/exchange/ImportedDays.h"
#include "data/exchange/TimeZones.h"

// False when nothing can be imported from path (a UTF-8 name), with error
// naming the file inside a folder or ZIP and the place; days then holds
// nothing.
bool ReadImport(const std::string& path, TimeZones& zones, ImportedDays& days, std::string& error);
