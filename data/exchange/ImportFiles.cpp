/*
 * Brings files from disk, a folder or a ZIP archive into memory under a common cap.
 * ReadFolderFiles and ReadZipFiles follow the same path: take the next name, ask the caller's
 * filter, check the size against what is left of kMaxImportBytes, read the bytes, add them and
 * FileCost to the running total, and sort by name at the end. ReadWithin does the bounded reading
 * for single files and folders, while the small stream functions let minizip read the archive from
 * an ifstream. A refusal returns false with an error, and the list may then hold files read before
 * it.
 */
#include "data/exchange/ImportFiles.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

enum class Read { kWhole, kTooBig, kFailed };

// At most room bytes: the size first, so that a file too big is never
// read, then the bytes as they come, in case it grew.
Read ReadWithin(const fs::path& path, uint64_t room, std::string& bytes) {
    bytes.clear();
    std::error_code code;
    const uintmax_t size = fs::file_size(path, code);
    if (code)
        return Read::kFailed;
    if (size > room)
        return Read::kTooBig;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return Read::kFailed;
    // Sized by what the system reported, then cut to what really came, in case the file shrank in
    // between.
    bytes.resize(static_cast<size_t>(size));
    file.read(&bytes[0], static_cast<std::streamsize>(size));
    bytes.resize(static_cast<size_t>(file.gcount()));
    char more[64 * 1024];
    // Entered only if the first read got all it asked for; a short one has already set the
    // stream's end state. With room 100 and a size of 90, a file grown to 105 gives 15 more bytes
    // here, past the 10 left, and is refused.
    while (file) {
        file.read(more, sizeof more);
        const auto got = static_cast<size_t>(file.gcount());
        // The subtraction cannot wrap: the bytes held never pass room, by the size test above and
        // by this one.
        if (got > room - bytes.size()) {
            bytes.clear();
            return Read::kTooBig;
        }
        bytes.append(more, got);
    }
    // Reaching the end sets the fail state as well, so only bad tells a real read error.
    return file.bad() ? Read::kFailed : Read::kWhole;
}

// What a file costs besides its bytes, against the cap: its name and its
// place in the list, so that a million empty files are no way past it.
uint64_t FileCost(const std::string& name) {
    return name.size() + sizeof(ImportFile);
}

// minizip reads the archive through these, over a stream opened with the
// path's wide form where the system needs it.
voidpf OpenStream(voidpf opaque, const void*, int) {
    // The opaque pointer is the ifstream set up in ReadZipFiles. Handing it back makes it the
    // stream that the other functions receive, and the name is ignored.
    return opaque;
}
uLong ReadStream(voidpf, voidpf stream, void* buffer, uLong size) {
    auto& file = *static_cast<std::ifstream*>(stream);
    file.read(static_cast<char*>(buffer), static_cast<std::streamsize>(size));
    // A short count is how minizip learns of the end or of an error.
    return static_cast<uLong>(file.gcount());
}
uLong WriteStream(voidpf, voidpf, const void*, uLong) {
    // The archive is only read, so a write reports that nothing was written.
    return 0;
}
ZPOS64_T TellStream(voidpf, voidpf stream) {
    auto& file = *static_cast<std::ifstream*>(stream);
    const auto at = file.tellg();
    return at < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(at);
}
long SeekStream(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto& file = *static_cast<std::ifstream*>(stream);
    // A read that ran into the end leaves the stream failed, and seekg would then refuse to move.
    file.clear();
    const auto way = origin == ZLIB_FILEFUNC_SEEK_CUR   ? std::ios::cur
                     : origin == ZLIB_FILEFUNC_SEEK_END ? std::ios::end
                                                        : std::ios::beg;
    file.seekg(static_cast<std::streamoff>(offset), way);
    return file.fail() ? -1 : 0;
}
int CloseStream(voidpf, voidpf) {
    // Nothing to close here: the stream is a local of ReadZipFiles, which closes it on return.
    return 0;
}
int StreamError(voidpf, voidpf stream) {
    return static_cast<std::ifstream*>(stream)->bad() ? 1 : 0;
}

// Lets a unique_ptr close the archive on every return; it does not call this for a null handle.
struct CloseZip {
    void operator()(void* zip) const { unzClose(zip); }
};
using ZipHandle = std::unique_ptr<void, CloseZip>;

// The entry being unpacked, closed on every path; Close tells whether its
// bytes matched their CRC.
class OpenEntry {
public:
    explicit OpenEntry(void* zip) : m_zip(zip) {}
    ~OpenEntry() {
        if (m_zip)
            unzCloseCurrentFile(m_zip);
    }
    // A copy would close the same entry a second time.
    OpenEntry(const OpenEntry&) = delete;
    OpenEntry& operator=(const OpenEntry&) = delete;
    // To be called once, after the last byte is read, since minizip compares the CRC only for an
    // entry read to its end. The pointer is cleared first, so that the destructor does not close
    // again.
    bool Close() {
        void* const zip = m_zip;
        m_zip = nullptr;
        return unzCloseCurrentFile(zip) == UNZ_OK;
    }

private:
    void* m_zip;
};

// Splits the name at both kinds of slash, as Windows takes either, and looks for a part that is
// exactly "..": "a/../b" is refused although it would stay inside, "a/..b" is not. Empty names,
// leading slashes and a colon in second place, as in "C:x", are refused at once.
bool ClimbsOut(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'))
        return true;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find_first_of("/\\", start), name.size());
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
            return true;
        start = end + 1;
    }
    return false;
}

bool EndsWithZip(const std::string& name) {
    if (name.size() < 4)
        return false;
    std::string end = name.substr(name.size() - 4);
    // tolower is defined only for values of unsigned char, so bytes past 127 must not reach it as
    // negative numbers.
    std::transform(end.begin(), end.end(), end.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return end == ".zip";
}

// Compares bytes, not letters of a language, so the result does not depend on the order of the
// folder walk or the archive.
bool ByName(const ImportFile& a, const ImportFile& b) {
    return a.name < b.name;
}

} // namespace

std::string MegabytesText(uint64_t bytes) {
    // A shift by 20 divides by 1048576 and rounds down: 256 << 20 gives "256 MB".
    return std::to_string(bytes >> 20) + " MB";
}

bool ReadFileWithin(const std::string& path, uint64_t room, std::string& bytes,
                    std::string& error) {
    const Read read = ReadWithin(fs::u8path(path), room, bytes);
    if (read == Read::kFailed)
        error = "cannot be read";
    else if (read == Read::kTooBig)
        error = "more than " + MegabytesText(room) + ": no diary export is that big";
    return read == Read::kWhole;
}

bool LooksLikeZip(const std::string& bytes) {
    // An archive without entries has no file header and begins with its end record, hence the
    // second signature. Fewer than four bytes match neither.
    return bytes.compare(0, 4, "PK\x03\x04", 4) == 0 || bytes.compare(0, 4, "PK\x05\x06", 4) == 0;
}

bool ReadFolderFiles(const std::string& folder, const WantedFile& wanted,
                     std::vector<ImportFile>& files, std::string& error) {
    files.clear();
    const fs::path root = fs::u8path(folder);
    std::error_code code;
    fs::recursive_directory_iterator walk(root, fs::directory_options::none, code);
    if (code) {
        error = "cannot read the folder: " + code.message();
        return false;
    }
    uint64_t total = 0;
    for (; walk != fs::recursive_directory_iterator(); walk.increment(code)) {
        if (code) {
            error = "cannot read the folder: " + code.message();
            return false;
        }
        const fs::directory_entry& entry = *walk;
        // A link is never walked into: no loop, and nothing read twice.
        if (entry.is_symlink(code) && entry.is_directory(code))
            continue;
        // This follows links, so a link to a file is read like the file itself. An entry whose
        // kind cannot be told is passed over.
        if (!entry.is_regular_file(code))
            continue;
        const std::string name = entry.path().lexically_relative(root).generic_u8string();
        if (!wanted(name))
            continue;
        ImportFile file{name, std::string()};
        // Its size tells before its bytes are read: a file of gigabytes
        // costs nothing to refuse.
        const uintmax_t size = entry.file_size(code);
        if (code) {
            error = name + ": cannot be read";
            return false;
        }
        const uint64_t cost = FileCost(name);
        // Tests the file on its own, so that the error can say whether it alone is too big or only
        // together with those before it. It also keeps size + cost below from overflowing.
        if (size > kMaxImportBytes - cost) {
            error = name + ": more than " + MegabytesText(kMaxImportBytes) +
                    ": no diary export is that big";
            return false;
        }
        // With 200 MB taken, a file of 60 MB passes the test above but not this one, as only 56 MB
        // are left. Where it passes, the room handed to ReadWithin cannot wrap below zero.
        const Read read =
            size + cost > kMaxImportBytes - total
                ? Read::kTooBig
                : ReadWithin(entry.path(), kMaxImportBytes - total - cost, file.bytes);
        if (read == Read::kFailed) {
            error = name + ": cannot be read";
            return false;
        }
        if (read == Read::kTooBig) {
            error = name + ": with the files before it more than " +
                    MegabytesText(kMaxImportBytes) + ": no diary export is that big";
            return false;
        }
        // Counts the bytes really read, which may differ from the size asked for earlier.
        total += file.bytes.size() + cost;
        files.push_back(std::move(file));
    }
    // A failed step also puts the walk at its end, so the loop stops as if it were done; only the
    // code tells the two apart.
    if (code) {
        error = "cannot read the folder: " + code.message();
        return false;
    }
    std::sort(files.begin(), files.end(), ByName);
    return true;
}

bool ReadZipFiles(const std::string& path, const WantedFile& wanted, std::vector<ImportFile>& files,
                  std::string& error) {
    files.clear();
    // Declared before the archive's handle and so destroyed after it: minizip may still use the
    // stream while it closes.
    std::ifstream stream(fs::u8path(path), std::ios::binary);
    if (!stream) {
        error = "cannot be read";
        return false;
    }
    zlib_filefunc64_def functions{};
    functions.zopen64_file = OpenStream;
    functions.zread_file = ReadStream;
    functions.zwrite_file = WriteStream;
    functions.ztell64_file = TellStream;
    functions.zseek64_file = SeekStream;
    functions.zclose_file = CloseStream;
    functions.zerror_file = StreamError;
    functions.opaque = &stream;
    const ZipHandle zip(unzOpen2_64("", &functions));
    if (!zip) {
        error = "a damaged ZIP archive: its directory cannot be read";
        return false;
    }
    uint64_t total = 0;
    for (int status = unzGoToFirstFile(zip.get()); status != UNZ_END_OF_LIST_OF_FILE;
         status = unzGoToNextFile(zip.get())) {
        if (status != UNZ_OK) {
            error = "a damaged ZIP archive: its directory breaks off";
            return false;
        }
        unz_file_info64 info{};
        char name[1024];
        // A name that fills the buffer or is longer would be cut off, so it is refused instead.
        if (unzGetCurrentFileInfo64(zip.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
                UNZ_OK ||
            info.size_filename >= sizeof name) {
            error = "a damaged ZIP archive: an entry's name cannot be read";
            return false;
        }
        const std::string entry(name, info.size_filename);
        // Comes before the filter, so one such name refuses the whole archive even if nobody wants
        // that entry. It also rules out the empty name, for which back() below would be undefined.
        if (ClimbsOut(entry)) {
            error = "the entry \"" + entry + "\" points out of the archive's folder";
            return false;
        }
        if (entry.back() == '/' || !wanted(entry))
            continue;
        if (EndsWithZip(entry)) {
            error = "the entry \"" + entry + "\" is another ZIP archive: unpack it first";
            return false;
        }
        // The lowest bit of a ZIP entry's flags marks it as encrypted.
        if (info.flag & 1) {
            error = "the entry \"" + entry + "\" is encrypted";
            return false;
        }
        // The directory's size is all that minizip unpacks of an entry, so
        // a bomb is refused here, before a byte of it is unpacked.
        const uint64_t cost = FileCost(entry);
        // The cost is compared first, so that the second subtraction cannot wrap around to a huge
        // room.
        if (cost > kMaxImportBytes - total ||
            info.uncompressed_size > kMaxImportBytes - total - cost) {
            error = "the entry \"" + entry + "\" unpacks to more than " +
                    MegabytesText(kMaxImportBytes) + " with the others";
            return false;
        }
        if (unzOpenCurrentFile(zip.get()) != UNZ_OK) {
            error = "the entry \"" + entry + "\" cannot be unpacked";
            return false;
        }
        ImportFile file{entry, std::string()};
        file.bytes.resize(static_cast<size_t>(info.uncompressed_size));
        {
            // The inner block ends the entry's life before the loop moves on to the next one.
            OpenEntry open(zip.get());
            size_t at = 0;
            // Starts above zero so that an empty entry, which skips the loop, is not taken for a
            // failed read.
            int got = 1;
            while (at < file.bytes.size() && got > 0) {
                // At most 1 MB a call, which fits minizip's unsigned length and int result: 2.5 MB
                // take at least three calls.
                const size_t want = std::min<size_t>(file.bytes.size() - at, 1 << 20);
                got = unzReadCurrentFile(zip.get(), &file.bytes[at], static_cast<unsigned>(want));
                at += got > 0 ? static_cast<size_t>(got) : 0;
            }
            // Shorter or longer than its directory says is damaged too.
            char more = 0;
            // The order matters: the count must be full, then one more byte must not come, and
            // only then does Close give the verdict on the CRC. When an earlier test fails, the
            // destructor closes the entry.
            if (got < 0 || at != file.bytes.size() ||
                unzReadCurrentFile(zip.get(), &more, 1) != 0 || !open.Close()) {
                error = "the entry \"" + entry + "\" is damaged";
                return false;
            }
        }
        total += file.bytes.size() + cost;
        // The test by name above saves unpacking; this one finds an archive that goes by another
        // name.
        if (LooksLikeZip(file.bytes)) {
            error = "the entry \"" + entry + "\" is another ZIP archive: unpack it first";
            return false;
        }
        files.push_back(std::move(file));
    }
    std::sort(files.begin(), files.end(), ByName);
    return true;
}
