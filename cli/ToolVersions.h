// tmb versions: the kept versions of a diary, and the history of one day
// through them.
#pragma once

#include <string>

#include "base/CodePage.h"
#include "cli/Password.h"

// Lists the versions kept beside the diary file, newest first: the time,
// the size, the number of entries, and whether each is protected. With a
// day ("YYYY-MM-DD"), prints that day's text in the diary file and in each
// version where it differs from the next newer one, newest first.
int VersionsCommand(const std::string& file, const std::string& day, const KeyFiles& keyFiles,
                    const CodePage& codePage);
