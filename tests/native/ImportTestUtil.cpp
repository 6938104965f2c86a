/*
 * Builds the archives an import test reads and flattens what the import gave into plain strings
 * that one comparison can check. An entry passes through open, write and close in that order, with
 * its checksum worked out beforehand. The first step to fail turns off the later writing steps.
 */
#include "tests/native/ImportTestUtil.h"

#include <minizip/zip.h>
#include <zlib.h>

#include "data/diary/Dates.h"

bool WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const ZipEntry& entry : entries) {
        zip_fileinfo info{};
        // A claimed size needs raw mode: the bytes go in as they are, and the size and checksum in
        // the headers come from the caller instead of minizip's count.
        const bool raw = entry.declaredSize != 0;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(entry.bytes.data()),
                                static_cast<uInt>(entry.bytes.size()));
        ok = ok && zipOpenNewFileInZip3_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0,
                                           nullptr, raw ? 0 : Z_DEFLATED, Z_DEFAULT_COMPRESSION,
                                           raw, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                           entry.password, entry.password ? crc : 0, 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, entry.bytes.data(),
                                       static_cast<unsigned>(entry.bytes.size())) == ZIP_OK;
        ok = ok && (raw ? zipCloseFileInZipRaw64(zip, entry.declaredSize, crc)
                        : zipCloseFileInZip(zip)) == ZIP_OK;
    }
    // Closes even after a failed entry, since zipClose also frees the handle.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

std::string DaysText(const ImportedDays& days) {
    std::string out;
    for (const DatedText& day : days.content.entries) {
        std::string text = day.text;
        // Searches on from the line feed just put in, so "\r\n\r\n" becomes "\n\n".
        for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
            text.replace(at, 2, "\n");
        out += FormatDateKey(day.day, day.month, day.year) + ": " + text + "\n";
    }
    return out;
}

std::string NotesText(const std::vector<std::string>& notes) {
    std::string out;
    for (const std::string& note : notes)
        out += note + "\n";
    return out;
}
