// Imports 10,000 entries from each format into an empty diary (read,
// recognised, planned and applied) against a plain read of the same files'
// bytes. Prints the median of a few rounds; the target is under 5 seconds
// for each format. Then the hostile files, each imported in a fresh process
// that reports its time and the memory it took beyond its own: YAML nested
// 60,000 deep, a dated file of 3 GB in a folder, a ZIP of 900 MB of blanks
// and a Day One export of 300,000 entries on one day; the target is under
// 1 s and under 100 MB each. Portable, so the Windows build runs it under
// Wine too. Figures, not a test.
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>

#include <psapi.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "bench/BenchDiary.h"
#include "data/diary/DiaryData.h"
#include "data/exchange/ImportMerge.h"
#include "data/exchange/ImportSource.h"
#include "data/exchange/TimeZones.h"

namespace fs = std::filesystem;

namespace {

const TimedRounds kRounds{3, 0};
const int kEntries = 10000;

// The i-th day from 1 January 1990 on: 10,000 days reach into 2017.
void Day(int i, int& year, int& month, int& day) {
    year = 1990;
    month = 1;
    // Starts as a day count that may run far past the month; the loop takes off whole months until
    // the rest fits. For i = 59: 60 - 31 (January) = 29, - 28 (February) = 1, so 1 March 1990.
    day = 1 + i;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    while (true) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        // The bool adds 1 to February in leap years: 29 days in 1992, and in 2000 by the 400-year
        // rule.
        const int length = kDays[month - 1] + (month == 2 && leap);
        if (day <= length)
            return;
        day -= length;
        if (++month == 13) {
            month = 1;
            ++year;
        }
    }
}

std::string Text(int i) {
    return "Entry " + std::to_string(i) + ": " + std::string(300, 'a' + i % 26) + " \\u03a9";
}

void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// One buffer shared by all calls of DateText: each result must be copied, as into a string or
// path, before the next call overwrites it.
char Date[32];
const char* DateText(int i, const char* format) {
    int year, month, day;
    Day(i, year, month, day);
    // A format may use fewer than the three numbers, as "%04d-%02d.txt" does: printf ignores
    // surplus arguments.
    std::snprintf(Date, sizeof Date, format, year, month, day);
    return Date;
}

// Loads each file whole, so the time covers fetching the bytes and not just looking up sizes; the
// sum is the size printed for the format.
size_t PlainRead(const fs::path& path) {
    size_t total = 0;
    const auto add = [&](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        total += std::string(std::istreambuf_iterator<char>(in), {}).size();
    };
    if (fs::is_directory(path)) {
        for (const auto& entry : fs::recursive_directory_iterator(path))
            if (entry.is_regular_file())
                add(entry.path());
    } else {
        add(path);
    }
    return total;
}

// The size of the file, or of every file in the folder, unread.
uintmax_t Bytes(const fs::path& path) {
    if (!fs::is_directory(path))
        return fs::file_size(path);
    uintmax_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(path))
        if (entry.is_regular_file())
            total += entry.file_size();
    return total;
}

// A ZIP archive of deflated entries, written by hand with zlib (minizip's
// writer is not in every build).
struct Packed {
    std::string name;
    std::string deflated; // raw deflate
    uint32_t crc;
    uint32_t size;
};

std::string Little(uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

void WriteZip(const fs::path& path, const std::vector<Packed>& entries) {
    std::string local, directory;
    for (const Packed& entry : entries) {
        const std::string fields =
            Little(20, 2) + Little(0, 2) + Little(8, 2) + Little(0, 4) + Little(entry.crc, 4) +
            Little(static_cast<uint32_t>(entry.deflated.size()), 4) + Little(entry.size, 4) +
            Little(static_cast<uint32_t>(entry.name.size()), 2);
        directory += "PK\x01\x02" + Little(20, 2) + fields + Little(0, 12) +
                     Little(static_cast<uint32_t>(local.size()), 4) + entry.name;
        local += "PK\x03\x04" + fields + Little(0, 2) + entry.name + entry.deflated;
    }
    Write(path, local + directory + "PK\x05\x06" + Little(0, 4) +
                    Little(static_cast<uint32_t>(entries.size()), 2) +
                    Little(static_cast<uint32_t>(entries.size()), 2) +
                    Little(static_cast<uint32_t>(directory.size()), 4) +
                    Little(static_cast<uint32_t>(local.size()), 4) + Little(0, 2));
}

// The bytes deflated, repeated times: the deflate of one copy ends with a
// full flush, after which nothing refers back, so the copies of it unpack
// to the copies of the bytes; an empty last block closes the stream.
Packed Deflated(const std::string& name, const std::string& bytes, int times = 1) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string once(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(&once[0]);
    stream.avail_out = static_cast<uInt>(once.size());
    deflate(&stream, Z_FULL_FLUSH);
    once.resize(once.size() - stream.avail_out);
    deflateEnd(&stream);
    const uLong one =
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    Packed packed{name, std::string(), 0, static_cast<uint32_t>(bytes.size() * times)};
    uLong crc = 0;
    for (int i = 0; i < times; ++i) {
        packed.deflated += once;
        crc = crc32_combine(crc, one, static_cast<z_off_t>(bytes.size()));
    }
    packed.deflated += std::string("\x03\x00", 2); // a last block, fixed codes, empty
    packed.crc = static_cast<uint32_t>(crc);
    return packed;
}

// This process's peak memory so far, in MB.
double PeakMb() {
#if defined(_WIN32)
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters))
        return 0;
    return static_cast<double>(counters.PeakWorkingSetSize) / 1e6;
#else
    // The high-water mark of this program's own memory.
    const StdFile status(std::fopen("/proc/self/status", "r"));
    char line[256];
    while (status && std::fgets(line, sizeof line, status.get()))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            return std::atof(line + 6) * 1024 / 1e6; // in kB
    return 0;
#endif
}

// The child's side: imports path as tmb and the window do, up to the
// question, and writes to result its time, the memory it took beyond the
// process's own, and what it said.
int Child(const std::string& path, const std::string& result) {
    const double own = PeakMb();
    const Clock::time_point start = Clock::now();
    ZoneInfoFiles zones;
    ImportedDays days;
    std::string said;
    const bool read = ReadImport(path, zones, days, said);
    if (read) {
        CDiaryData diary;
        diary.ResetEntries();
        ImportPlan plan;
        PlanImport(diary, days, plan);
        said = plan.refused.empty() ? "nothing refused" : "left out: " + plan.refused.front();
    }
    const double seconds = Seconds(start);
    const double beyond = PeakMb() - own;
    const StdFile out(std::fopen(result.c_str(), "w"));
    return out && std::fprintf(out.get(), "%.6f %.3f %s\n", seconds, beyond, said.c_str()) > 0 ? 0
                                                                                               : 1;
}

struct Run {
    double seconds = 0, beyondMb = 0;
    std::string said;
};

// Runs this program again as a child importing path, and reads its figures.
bool Measure(const std::string& path, const std::string& result, Run& run) {
    std::remove(result.c_str());
#if defined(_WIN32)
    char self[MAX_PATH];
    if (::GetModuleFileNameA(nullptr, self, MAX_PATH) == 0)
        return false;
    std::string command = "\"" + std::string(self) + "\" child \"" + path + "\" \"" + result + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process))
        return false;
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    if (code != 0)
        return false;
#else
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return false;
    self[length] = '\0';
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(self, self, "child", path.c_str(), result.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return false;
#endif
    const StdFile in(std::fopen(result.c_str(), "r"));
    char said[1024] = {};
    if (!in || std::fscanf(in.get(), "%lf %lf ", &run.seconds, &run.beyondMb) != 2)
        return false;
    if (std::fgets(said, sizeof said, in.get()))
        said[std::strcspn(said, "\r\n")] = '\0';
    run.said = said;
    return true;
}

// The hostile files, each made small or sparse where it can be, and each
// imported in fresh processes.
int Hostile(const fs::path& bench) {
    const fs::path root = bench / "hostile";
    fs::create_directories(root / "deep");
    Write(root / "deep" / "2026-12.txt",
          "14: " + std::string(60000, '[') + std::string(60000, ']') + "\n");
    Write(root / "texts" / "2026-12-13.txt", "fine");
    {
        std::ofstream(root / "texts" / "2026-12-14.txt", std::ios::binary).close();
        std::error_code code;
        fs::resize_file(root / "texts" / "2026-12-14.txt", 3ULL << 30, code);
        if (code) {
            std::fprintf(stderr, "cannot make a file of 3 GB: %s\n", code.message().c_str());
            return 1;
        }
    }
    WriteZip(root / "blanks.zip", {Deflated("Journal.json", std::string(1 << 20, ' '), 900)});
    std::string many = R"({"metadata": {"version": "1.0"}, "entries": [)";
    for (int i = 0; i < 300000; ++i) {
        char entry[128];
        std::snprintf(
            entry, sizeof entry,
            R"(%s{"creationDate": "2026-12-14T%02d:%02d:%02dZ", "timeZone": "UTC", "text": "Entry %d"})",
            i ? "," : "", i / 3600 % 24, i / 60 % 60, i % 60, i);
        many += entry;
    }
    Write(root / "many.json", many + "]}");

    const struct {
        const char* name;
        fs::path path;
    } files[] = {
        {"YAML 60,000 deep", root / "deep" / "2026-12.txt"},
        {"3 GB dated file", root / "texts"},
        {"ZIP of 900 MB blanks", root / "blanks.zip"},
        {"300,000 on one day", root / "many.json"},
    };
    const std::string result = (root / "result.txt").string();
    std::printf("\nhostile files, each refused in a fresh process; medians of %d runs:\n",
                kRounds.timed);
    std::printf("%-22s %10s %12s %14s   %s\n", "file", "MB", "refused ms", "MB beyond own",
                "target under 1 s and 100 MB");
    for (const auto& file : files) {
        std::vector<double> seconds, beyond;
        Run run;
        for (int i = 0; i < kRounds.timed; ++i) {
            if (!Measure(file.path.string(), result, run)) {
                std::fprintf(stderr, "%s: the child failed\n", file.name);
                return 1;
            }
            seconds.push_back(run.seconds);
            beyond.push_back(run.beyondMb);
        }
        const double s = Median(seconds), mb = Median(beyond);
        std::printf("%-22s %10.1f %12.1f %14.1f   %s: %s\n", file.name,
                    static_cast<double>(Bytes(file.path)) / 1e6, s * 1e3, mb,
                    s < 1 && mb < 100 ? "met" : "MISSED", run.said.c_str());
    }
    std::remove(result.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The child's side of the hostile files' part.
    if (argc == 4 && std::strcmp(argv[1], "child") == 0)
        return Child(argv[2], argv[3]);
    const char* const folder = std::getenv("DIARY_BENCH_DIR");
    const fs::path root = (folder && *folder ? fs::u8path(folder) : fs::temp_directory_path()) /
                          "tamsel-import-bench";
    fs::remove_all(root);
    std::string dayOne = R"({"metadata": {"version": "1.0"}, "entries": [)";
    std::string mini = R"({"entries": {)";
    std::vector<std::string> months(12 * 30);
    for (int i = 0; i < kEntries; ++i) {
        const std::string text = Text(i);
        dayOne += std::string(i ? "," : "") + R"({"creationDate": ")" +
                  DateText(i, "%04d-%02d-%02dT12:00:00Z") +
                  R"(", "timeZone": "Europe/Berlin", "text": ")" + text + "\"}";
        mini += std::string(i ? "," : "") + "\"" + DateText(i, "%04d-%02d-%02d") +
                R"(": {"title": "Title", "text": ")" + text + "\"}";
        Write(root / "texts" / (std::string(DateText(i, "%04d-%02d-%02d")) + ".txt"), text);
        int year, month, day;
        Day(i, year, month, day);
        if (day == 1 || i == 0)
            Write(root / "rednotebook" / DateText(i, "%04d-%02d.txt"), "");
        std::ofstream(root / "rednotebook" / DateText(i, "%04d-%02d.txt"),
                      std::ios::binary | std::ios::app)
            << day << ": {text: \"" << text << "\"}\n";
    }
    Write(root / "dayone.json", dayOne + "]}");
    Write(root / "mini.json", mini + "}}");
    WriteZip(root / "dayone.zip", {Deflated("Journal.json", dayOne + "]}")});
    std::printf("%-22s %10s %12s %12s\n", "format", "MB", "import ms", "plain read ms");
    for (const char* name : {"dayone.json", "dayone.zip", "mini.json", "rednotebook", "texts"}) {
        const fs::path path = root / name;
        size_t bytes = 0;
        // Read once untimed, so that both start from the file cache.
        bytes = PlainRead(path);
        const double plain = MedianSeconds(kRounds, [&] { bytes = PlainRead(path); });
        int imported = 0;
        const double seconds = MedianSeconds(kRounds, [&] {
            ZoneInfoFiles zones;
            ImportedDays days;
            std::string error;
            if (!ReadImport(path.string(), zones, days, error)) {
                std::fprintf(stderr, "%s: %s\n", name, error.c_str());
                std::exit(1);
            }
            CDiaryData diary;
            diary.ResetEntries();
            ImportPlan plan;
            PlanImport(diary, days, plan);
            ApplyImport(diary, plan);
            imported = plan.newDays;
        });
        std::printf("%-22s %10.1f %12.1f %12.1f   (%d days)\n", name, bytes / 1e6, seconds * 1e3,
                    plain * 1e3, imported);
    }
    const int hostile = Hostile(root);
    fs::remove_all(root);
    return hostile;
}
