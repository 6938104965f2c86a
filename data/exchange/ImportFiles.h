// The files an import reads out of a folder (and its subfolders) or a ZIP
// archive: only those it wants, each whole in memory, named by its path
// inside with '/' between folders.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ImportFile {
    std::string name; // UTF-8, relative, '/' between folders
    std::string bytes;
};

// What an import unpacks or reads at most, together: past it a ZIP is a
// bomb, a folder not a diary.
constexpr uint64_t kMaxImportBytes = uint64_t{1} << 30;

using WantedFile = std::function<bool(const std::string& name)>;

// The wanted files of the folder in name order. Links to folders are not
// followed, so a link loop ends nothing and repeats nothing.
bool ReadFolderFiles(const std::string& folder, const WantedFile& wanted,
                     std::vector<ImportFile>& files, std::string& error);

// The wanted files of the ZIP archive at path (a UTF-8 name), in name order.
// Refused with the entry named: a damaged archive or entry, an encrypted
// entry, an archive inside, a name that climbs out of the folder ("../", a
// root or a drive), and more than kMaxImportBytes unpacked.
bool ReadZipFiles(const std::string& path, const WantedFile& wanted, std::vector<ImportFile>& files,
                  std::string& error);

// Whether the bytes begin as a ZIP archive does.
bool LooksLikeZip(const std::string& bytes);
