// The copies that sync services leave beside a diary both machines changed,
// on disk: found in the diary's folder by the names the services give them,
// and set aside by a rename once their merge is saved. Paths are UTF-8.
#pragma once

#include <string>
#include <vector>

#include "data/copies/ConflictCopies.h"

struct FoundCopy {
    std::string path;
    unsigned long long lastWrite;
    ConflictCopyForm form;
};

// The copies of the diary at path in its folder, oldest first.
std::vector<FoundCopy> FindConflictCopies(const std::string& path);

// Renames the merged copy beside itself, so that it is never offered again
// and nothing is lost; "-2" and on when that name is taken.
bool SetMergedCopyAside(const std::string& path);
