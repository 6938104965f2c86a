// What the diary benchmarks share: generated diaries as the window holds
// them, files read and written a chunk at a time with plain POSIX calls,
// whole files read and written plainly as the floors they are held against,
// and the medians of timed rounds.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "base/ByteStreams.h"
#include "data/diary/DiaryData.h"

// Lines of letters ending in CR LF, as the entry edit delivers them; when
// accented, every 97th character is an "é" (two bytes in UTF-8, as the list
// holds it). Never longer than length, and no character cut at its end.
inline CString MakeText(int length, int seed, bool accented = false) {
    std::string text;
    text.reserve(static_cast<size_t>(length)); // no more room than the edit's text holds
    for (int i = 0; static_cast<int>(text.size()) < length; ++i) {
        const bool roomForTwo = static_cast<int>(text.size()) + 2 <= length;
        if (i % 64 == 63 && roomForTwo)
            text += "\r\n";
        else if (accented && i % 97 == 0 && roomForTwo)
            text += "\xC3\xA9";
        else
            text += static_cast<char>('a' + (i + seed) % 26);
    }
    return CString(std::move(text));
}

// A diary of consecutive dates, the to-do record included in the count.
inline void MakeDiary(CDiaryData& diary, int records, int textLength, bool accented = false) {
    diary.ResetEntries();
    int made = 0;
    for (short year = 1990; made < records - 1; ++year)
        for (short month = 1; month <= 12 && made < records - 1; ++month)
            for (short day = 1; day <= 28 && made < records - 1; ++day, ++made)
                diary.SetEntry(day, month, year, MakeText(textLength, made, accented));
    diary.SetTodo(MakeText(textLength, made, accented));
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using StdFile = std::unique_ptr<std::FILE, FileCloser>;

// The whole file into memory, or nothing when it cannot be read: the floor
// of loading and importing.
inline std::string ReadWholeFile(const std::string& path) {
    std::string bytes;
    const StdFile file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return bytes;
    std::fseek(file.get(), 0, SEEK_END);
    bytes.resize(static_cast<size_t>(std::ftell(file.get())));
    std::rewind(file.get());
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    return bytes;
}

// The floor of saving and exporting.
inline bool WriteWholeFile(const std::string& path, std::string_view bytes) {
    const StdFile file(std::fopen(path.c_str(), "wb"));
    return file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() &&
           std::fflush(file.get()) == 0;
}

// Freed memory stays in the process, for the measured steps and their floors
// alike: no block gets a mapping of its own, which would be unmapped when
// freed, and the heap is never trimmed. Otherwise the page faults of fresh
// memory (milliseconds per megabyte on some virtual machines) grow with the
// file and pass for the diary's own cost. False where it cannot be done.
inline bool KeepFreedMemory() {
#if defined(__GLIBC__)
    return mallopt(M_MMAP_MAX, 0) == 1 && mallopt(M_TRIM_THRESHOLD, INT_MAX) == 1;
#else
    return false;
#endif
}

// Windows's C runtime opens in text mode unless told otherwise, which
// would change the diary's bytes on their way.
#if defined(O_BINARY)
constexpr int kBinaryFlag = O_BINARY;
#else
constexpr int kBinaryFlag = 0;
#endif

// A file descriptor, closed when it goes out of scope unless closed first.
class PosixFile {
public:
    PosixFile(const std::string& path, int flags)
        : m_fd(::open(path.c_str(), flags | kBinaryFlag, 0644)) {}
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

// A diary from its file's bytes in memory.
inline bool LoadDiaryBytes(CDiaryData& diary, const std::string& bytes, const CodePage& codePage) {
    StringSource source(bytes);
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

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The middle value; of an even count, the upper of the two in the middle.
inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// How often a step is run for its median: the timed rounds, after the
// untimed ones that warm memory and the file cache alike for every case.
struct TimedRounds {
    int timed;
    int untimedFirst;
};

// The median time of run; prepare runs untimed before each round.
inline double MedianSeconds(const TimedRounds& rounds, const std::function<void()>& prepare,
                            const std::function<void()>& run) {
    std::vector<double> times;
    for (int i = 0; i < rounds.untimedFirst + rounds.timed; ++i) {
        prepare();
        const Clock::time_point start = Clock::now();
        run();
        if (i >= rounds.untimedFirst)
            times.push_back(Seconds(start));
    }
    return Median(times);
}

inline double MedianSeconds(const TimedRounds& rounds, const std::function<void()>& run) {
    return MedianSeconds(
        rounds, [] {}, run);
}
