// What the diary benchmarks share: generated diaries as the window holds
// them, and files read and written a chunk at a time with plain POSIX calls.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "data/DiaryData.h"
#include "base/ByteStreams.h"

// Lines of letters ending in CR LF, as the entry edit delivers them.
inline CString MakeText(int length, int seed) {
    std::string text;
    text.reserve(static_cast<size_t>(length)); // no more room than the edit's text holds
    for (int i = 0; static_cast<int>(text.size()) < length; ++i) {
        if (i % 64 == 63 && static_cast<int>(text.size()) + 2 <= length)
            text += "\r\n";
        else
            text += static_cast<char>('a' + (i + seed) % 26);
    }
    text.resize(static_cast<size_t>(length));
    return CString(std::move(text));
}

// A diary of consecutive dates, the to-do record included in the count.
inline void MakeDiary(CDiaryData& diary, int records, int textLength) {
    diary.ResetEntries();
    int made = 0;
    for (short year = 1990; made < records - 1; ++year)
        for (short month = 1; month <= 12 && made < records - 1; ++month)
            for (short day = 1; day <= 28 && made < records - 1; ++day, ++made)
                diary.SetEntry(day, month, year, MakeText(textLength, made));
    diary.SetTodo(MakeText(textLength, made));
}

// A file descriptor, closed when it goes out of scope unless closed first.
class PosixFile {
public:
    PosixFile(const std::string& path, int flags) : m_fd(::open(path.c_str(), flags, 0644)) {}
    ~PosixFile() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int Get() const { return m_fd; }
    bool Close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

class PosixSource : public ByteSource {
public:
    explicit PosixSource(const PosixFile& file) : m_file(file) {}
    size_t Read(char* buffer, size_t size) override {
        const ssize_t got = ::read(m_file.Get(), buffer, size);
        return got > 0 ? static_cast<size_t>(got) : 0;
    }

private:
    const PosixFile& m_file;
};

// Writes every piece in full, or fails.
inline bool WriteFully(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(put));
    }
    return true;
}

class PosixSink : public ByteSink {
public:
    explicit PosixSink(const PosixFile& file) : m_file(file) {}
    bool Write(std::string_view bytes) override { return WriteFully(m_file.Get(), bytes); }

private:
    const PosixFile& m_file;
};

// As the window loads a diary file: a chunk at a time into the reader.
inline bool LoadDiaryFile(CDiaryData& diary, const std::string& path, const CodePage& codePage) {
    const PosixFile file(path, O_RDONLY);
    if (!file.IsOpen())
        return false;
    PosixSource source(file);
    DiaryStream stream(source);
    return diary.ReadDiary(stream, codePage);
}

// As the window saves a diary file: the writer's chunks go out as they are
// made to a new file beside the target, which then takes its place.
inline bool SaveDiaryFile(const CDiaryData& diary, const std::string& path,
                          const CodePage& codePage) {
    const std::string temporary = path + ".new";
    PosixFile file(temporary, O_WRONLY | O_CREAT | O_TRUNC);
    if (!file.IsOpen())
        return false;
    PosixSink sink(file);
    const bool written = diary.WriteDiary(sink, codePage) && file.Close();
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
