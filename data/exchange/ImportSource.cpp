/*
 * Turns a path into days by trying the forms in a fixed order: a folder, a ZIP archive by its
 * first bytes, then a single file by its content and last by its name. Files of a folder or
 * archive are loaded into memory and sorted by kind in FromFiles, which reads one kind per import:
 * JSON before month files, month files before dated texts. Month and dated files gather in a
 * DayCollector that hands over its days only after the last file is read, while JSON readers fill
 * the result themselves.
 */
#include "data/exchange/ImportSource.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "base/PathParts.h"
#include "data/exchange/DatedFilesImport.h"
#include "data/exchange/ImportFiles.h"
#include "data/exchange/ImportJson.h"
#include "data/exchange/RedNotebookImport.h"

namespace fs = std::filesystem;

namespace {

// Only the name is lowered, so end must be given in lower case. The name must be longer than the
// ending: a file called just ".json" does not match.
bool EndsWith(const std::string& name, const char* end) {
    std::string lower = name;
    // The unsigned char parameter matters: tolower is undefined for the negative values that bytes
    // of a UTF-8 name can have as plain char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string tail(end);
    return lower.size() > tail.size() &&
           lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
}

std::string BaseName(const std::string& name) {
    return SplitPath(name).Name();
}

bool Wanted(const std::string& name) {
    return EndsWith(name, ".json") || IsTextFileName(name) || EndsWith(name, ".zip");
}

bool FromJsonFiles(const std::vector<const ImportFile*>& json, TimeZones& zones, ImportedDays& days,
                   std::string& error) {
    // A lone file may be any of the known JSON forms. Two or more are all read as Day One, and one
    // that is not fails the whole import.
    if (json.size() == 1) {
        if (!ReadImportJson(json[0]->bytes, zones, days, error)) {
            error = json[0]->name + ": " + error;
            return false;
        }
        return true;
    }
    // Day One's archive holds one JSON file per journal.
    days.format = "Day One";
    DayOneEntries entries;
    for (const ImportFile* file : json) {
        if (!entries.Add(file->bytes, file->name, zones, days.notes, error)) {
            error = file->name + ": " + error;
            return false;
        }
    }
    entries.MoveTo(days.content);
    return true;
}

// The days of the files; nameFiles puts each file's name before its error.
bool FromFiles(const std::vector<ImportFile>& files, TimeZones& zones, ImportedDays& days,
               std::string& error, bool nameFiles = true) {
    // These point into files, which must not grow or move while they are in use.
    std::vector<const ImportFile*> json, months, texts;
    for (const ImportFile& file : files) {
        int year = 0, month = 0;
        // The month test comes before the general text test, so that a month file is not taken for
        // a text of one day.
        if (EndsWith(file.name, ".json"))
            json.push_back(&file);
        else if (IsMonthFileName(BaseName(file.name), year, month))
            months.push_back(&file);
        else if (IsTextFileName(file.name))
            texts.push_back(&file);
    }
    if (!json.empty())
        return FromJsonFiles(json, zones, days, error);
    DayCollector collector;
    if (!months.empty()) {
        days.format = "RedNotebook";
        for (const ImportFile* file : months) {
            int year = 0, month = 0;
            // Called again just for the year and month; the name passed this same test when the
            // files were sorted.
            IsMonthFileName(BaseName(file->name), year, month);
            if (!ReadRedNotebookMonth(file->bytes, year, month, collector, days.notes, error)) {
                if (nameFiles)
                    error = file->name + ": " + error;
                return false;
            }
        }
    } else {
        days.format = "text files";
        for (const ImportFile* file : texts) {
            int year = 0, month = 0, day = 0;
            // A text without a date in its name costs only a note. If no text has one, the import
            // still succeeds, with notes and no days; it fails below only when there are no texts
            // at all.
            if (!DatedFileName(file->name, year, month, day)) {
                days.notes.push_back(file->name + ": not named by a date, left out");
                continue;
            }
            if (!ReadDatedFile(file->bytes, year, month, day, file->name, collector, days.notes,
                               error)) {
                if (nameFiles)
                    error = file->name + ": " + error;
                return false;
            }
        }
        if (texts.empty()) {
            error = "holds no diary files: no JSON, no month files and no text files named by "
                    "their dates";
            return false;
        }
    }
    collector.MoveTo(days.content.entries);
    return true;
}

bool ReadHead(const fs::path& path, std::string& head) {
    std::ifstream file(path, std::ios::binary);
    char bytes[4] = {};
    file.read(bytes, sizeof bytes);
    head.assign(bytes, static_cast<size_t>(file.gcount()));
    // A file shorter than 4 bytes sets the stream's fail bit, so that bit is not tested: a file of
    // 2 bytes gives a head of 2 and true.
    return !file.bad() && file.is_open();
}

} // namespace

bool ReadImport(const std::string& path, TimeZones& zones, ImportedDays& days, std::string& error) {
    days = ImportedDays();
    // The path is UTF-8; a plain std::string would be read in the system's code page on Windows.
    const fs::path where = fs::u8path(path);
    std::error_code code;
    std::vector<ImportFile> files;
    bool ok = false;
    // With the error code this does not throw: a missing path counts as no folder and ends in
    // "cannot be read" below.
    if (fs::is_directory(where, code)) {
        ok = ReadFolderFiles(path, Wanted, files, error) && FromFiles(files, zones, days, error);
    } else {
        std::string head;
        if (!ReadHead(where, head)) {
            error = "cannot be read";
            return false;
        }
        if (LooksLikeZip(head)) {
            ok = ReadZipFiles(path, Wanted, files, error) && FromFiles(files, zones, days, error);
        } else {
            // One file: its name matters only for the month or day it names.
            ImportFile whole{BaseName(path), std::string()};
            if (!ReadFileWithin(path, kMaxImportBytes, whole.bytes, error))
                return false;
            // An empty file passes through here without an exception, since comparing from
            // position 0 is allowed even at length 0. With either mark found, ok stays false and
            // no reader sees the bytes.
            if (whole.bytes.compare(0, 2, "\xFF\xFE") == 0 ||
                whole.bytes.compare(0, 2, "\xFE\xFF") == 0) {
                error = "UTF-16 text: save it as UTF-8 first";
            } else if (LooksLikeJson(whole.bytes)) {
                ok = ReadImportJson(whole.bytes, zones, days, error);
            } else {
                int year = 0, month = 0, day = 0;
                if (IsMonthFileName(whole.name, year, month) ||
                    DatedFileName(whole.name, year, month, day)) {
                    // Handed on as a list of one, so that a single file takes the same way as
                    // those of a folder.
                    files.push_back(std::move(whole));
                    // The file is named already: its errors need only the place.
                    ok = FromFiles(files, zones, days, error, false);
                } else {
                    error = "not a diary export this import knows: no ZIP archive, no JSON, no "
                            "month file (YYYY-MM.txt) and no text file named by its date";
                }
            }
        }
    }
    // A reader may have set the format or added notes before it failed; clearing here keeps such
    // leftovers from the caller.
    if (!ok)
        days = ImportedDays();
    return ok;
}
