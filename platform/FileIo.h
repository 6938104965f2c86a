// Chunked file reads, safe file replacement and the stamps that tell whether
// a file changed on disk: Win32 file helpers, not about any one format.
// Paths are UTF-8 and reach the system through its wide calls, so a name in
// any script and of any length the system takes will do.
#pragma once

#include <functional>
#include <string>

#include "base/ByteStreams.h"
#include "base/CString.h"

// A file's size and last write time, to tell whether someone else has
// written it since this program read or wrote it.
struct FileStamp {
    bool known = false; // false: no file, or it could not be looked at
    unsigned long long size = 0;
    unsigned long long lastWrite = 0;
};

bool operator==(const FileStamp& a, const FileStamp& b);
inline bool operator!=(const FileStamp& a, const FileStamp& b) {
    return !(a == b);
}

// The stamp of the file as it is now on disk.
FileStamp StampOfFile(const CString& path);

// A file open for reading, its bytes taken a chunk at a time; closed when
// it goes out of scope.
class FileSource : public ByteSource {
public:
    explicit FileSource(const CString& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    bool IsOpen() const;
    // The file's stamp as it was opened.
    const FileStamp& Stamp() const { return m_stamp; }
    size_t Read(char* buffer, size_t size) override;

private:
    void* m_handle;
    FileStamp m_stamp;
};

// The full path of a path that may be relative to the current folder; the
// path as it is when it cannot be made full.
CString FullPathOf(const CString& path);

// Writes the bytes to a new file beside the target and named after it
// ("diary.tmb.1a2b.tmp"), checks every write, flushes and closes it, and
// only then puts it in the target's place in one step. On any failure the target is untouched and
// the new file is gone.
bool WriteFileSafely(const CString& path, const std::string& bytes);
// The same, with the bytes handed to the file as produce makes them; a
// false from produce fails the save like a failed write.
bool WriteFileSafely(const CString& path, const std::function<bool(ByteSink&)>& produce);
// The same, with beforeReplace given the target's full path just before the
// new file takes the place of one that exists: the moment to keep the old
// one under another name. What it returns undoes that when the replace
// then fails, so that a failed save leaves nothing new behind.
using BeforeReplace = std::function<std::function<void()>(const CString& target)>;
bool WriteFileSafely(const CString& path, const std::function<bool(ByteSink&)>& produce,
                     const BeforeReplace& beforeReplace);
// Who may open a file written here: whoever the folder lets in, or the
// current user alone (a secret, as tmb writes such files 0600): then the
// file carries a list of access of its own, granting that user only and
// nothing inherited from the folder.
enum class FileReaders { Usual, OwnerOnly };
bool WriteFileSafely(const CString& path, const std::function<bool(ByteSink&)>& produce,
                     FileReaders readers);
// The same for a file that must not exist yet: fails, leaving what is there,
// when it does.
bool WriteNewFileSafely(const CString& path, const std::function<bool(ByteSink&)>& produce);
