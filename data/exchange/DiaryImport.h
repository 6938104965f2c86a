// Reads a diary's content from JSON: the tool's own export, or a jrnl
// export (entries with date, time, title and body), whose entries of one day
// become that day's text.
#pragma once

#include <string>

#include "data/exchange/DiaryContent.h"

// False for anything else, with error saying what is wrong and where.
bool ParseDiaryJson(const std::string& json, DiaryContent& content, std::string& error);
