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

// What an import unpacks or reads at most, together, each file's name and
// place in the list counted too: many times any diary's export, and little
// enough to hold in memory while it is read. Past it a ZIP is a bomb, a
// folder not a diary; nothing is read that would pass it.
constexpr uint64_t kMaxImportBytes = uint64_t{256} << 20;
// What the readers' parsed trees (JSON's values, YAML's nodes) may take in
// memory, estimated before they are built.
constexpr uint64_t kMaxImportTree = uint64_t{512} << 20;
// "256 MB", for the refusals.
std::string MegabytesText(uint64_t bytes);

// The file's bytes when it holds at most room of them; its size is asked
// before anything is read, and the bytes read count too, as the file may
// grow meanwhile. False with error "cannot be read" or, past room, "more
// than 256 MB: no diary export is that big".
bool ReadFileWithin(const std::string& path, uint64_t room, std::string& bytes, std::string& error);

using WantedFile = std::function<bool(const std::string& name)>;

// The wanted files of the folder in name order. Links to folders are not
// followed, so a link loop ends nothing and repeats nothing. A file that
// would pass kMaxImportBytes with those before it is refused by its size,
// unread, and named.
bool ReadFolderFiles(const std::string& folder, const WantedFile& wanted,
                     std::vector<ImportFile>& files, std::string& error);

// The wanted files of the ZIP archive at path (a UTF-8 name), in name order.
// Refused with the entry named: a damaged archive or entry, an encrypted
// entry, an archive inside, a name that climbs out of the folder ("../", a
// root or a drive), and more than kMaxImportBytes unpacked, told by the
// sizes its directory gives before anything is unpacked (minizip unpacks no
// more than an entry's given size).
bool ReadZipFiles(const std::string& path, const WantedFile& wanted, std::vector<ImportFile>& files,
                  std::string& error);

// Whether the bytes begin as a ZIP archive does.
bool LooksLikeZip(const std::string& bytes);
