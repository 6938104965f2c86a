// What a password costs. Portable, so the Windows build runs it under Wine
// too. Four parts, each printing medians of several runs:
//   - the key derivation under the default limits, a new password and an
//     opening, and a password change: one key derivation and one new data
//     key, sealed under it and to the recovery key;
//   - loading and saving the largest diary protected against the same
//     unprotected, in memory, so that only the work of the format is timed;
//   - the same from and to files on disk, each in a fresh process that
//     reports its own time, the time of its key derivation and its peak
//     memory, for the targets: the protected load and save within 1.5 times
//     the unprotected ones plus the key derivation, and the peak within the
//     unprotected peak plus the key derivation's memory;
//   - the rewrite that protects 20 kept versions of the largest diary with
//     a new password (each read whole, moved to the new key in a file
//     beside it, which then takes its place), per file against a protected
//     Save of the same diary to a file, and against a protected load and
//     Save, since a rewrite decrypts as well as encrypts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>

#include <psapi.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "base/CodePage.h"
#include "base/SecureBuffer.h"
#include "bench/BenchDiary.h"
#include "data/diary/DiaryData.h"
#include "data/protect/DiaryKey.h"
#include "data/protect/ProtectedLayout.h"
#include "data/protect/ProtectedStream.h"

namespace {

constexpr int kRuns = 5;
constexpr int kRecords = 9999;
constexpr int kTextLength = 4095;
const char* const kPassword = "a password of some length";
const char* const kNewPassword = "another password of some length";
constexpr int kVersions = 20;

// The median time of work; -1 when a run fails, which is run no more.
double MedianOfWork(const std::function<bool()>& work) {
    bool ok = true;
    const double seconds = MedianSeconds(TimedRounds{kRuns, 0}, [&] { ok = ok && work(); });
    if (ok)
        return seconds;
    std::printf("failed\n");
    return -1;
}

// This process's peak resident memory so far, in MiB.
double PeakMib() {
#if defined(_WIN32)
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters))
        return 0;
    return static_cast<double>(counters.PeakWorkingSetSize) / (1024 * 1024);
#else
    // The high-water mark of this program's own memory: ru_maxrss would
    // keep the parent's from before the exec.
    const StdFile status(std::fopen("/proc/self/status", "r"));
    char line[256];
    while (status && std::fgets(line, sizeof line, status.get()))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            return std::atof(line + 6) / 1024; // in kB
    return 0;
#endif
}

// The key of a protected file, opened from its header as the window does.
bool OpenKey(const std::string& path, std::unique_ptr<protect::DiaryKey>& key) {
    const PosixFile file(path, O_RDONLY);
    std::string header(protect::kKeyHeaderSize, '\0');
    return file.IsOpen() &&
           ::read(file.Get(), &header[0], static_cast<unsigned>(header.size())) ==
               static_cast<ssize_t>(header.size()) &&
           protect::DiaryKey::Open(header, kPassword, key) == protect::OpenResult::Opened;
}

bool LoadProtected(CDiaryData& diary, const std::string& path, const protect::DiaryKey& key,
                   const CodePage& codePage) {
    const PosixFile file(path, O_RDONLY);
    if (!file.IsOpen())
        return false;
    PosixSource inner(file);
    protect::ProtectedSource source(inner, key);
    DiaryStream stream(source);
    return diary.ReadDiary(stream, codePage);
}

// As SaveDiaryFile, through the stream: a new file beside the target, which
// then takes its place.
bool SaveProtected(const CDiaryData& diary, const std::string& path, const protect::DiaryKey& key,
                   const CodePage& codePage) {
    const std::string temporary = path + ".new";
    PosixFile file(temporary, O_WRONLY | O_CREAT | O_TRUNC);
    if (!file.IsOpen())
        return false;
    PosixSink inner(file);
    bool written = false;
    {
        protect::ProtectedSink sink(inner, key);
        written = diary.WriteDiary(sink, codePage) && sink.Finish();
    }
    written = file.Close() && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// The child's side: does one thing, timed, and writes to result its time,
// the part of it spent deriving the key, and its peak memory. A save first
// loads the diary, untimed.
int Child(const std::string& what, const std::string& source, const std::string& target,
          const std::string& result) {
    const CodePage1252 codePage;
    CDiaryData diary;
    diary.ResetEntries();
    std::unique_ptr<protect::DiaryKey> key;
    double work = 0, kdf = 0;
    bool done = false;
    if (what == "load") {
        const Clock::time_point start = Clock::now();
        done = LoadDiaryFile(diary, source, codePage);
        work = Seconds(start);
    } else if (what == "load-protected") {
        const Clock::time_point start = Clock::now();
        done = OpenKey(source, key);
        kdf = Seconds(start);
        done = done && LoadProtected(diary, source, *key, codePage);
        work = Seconds(start);
    } else if (what == "save") {
        done = LoadDiaryFile(diary, source, codePage);
        const Clock::time_point start = Clock::now();
        done = done && SaveDiaryFile(diary, target, codePage);
        work = Seconds(start);
    } else if (what == "save-protected") {
        // The key is held since the diary was opened: a save derives none.
        done = OpenKey(source, key) && LoadProtected(diary, source, *key, codePage);
        const Clock::time_point start = Clock::now();
        done = done && SaveProtected(diary, target, *key, codePage);
        work = Seconds(start);
    }
    const double peak = PeakMib();
    diary.ClearEntries();
    if (!done)
        return 1;
    const StdFile out(std::fopen(result.c_str(), "w"));
    return out && std::fprintf(out.get(), "%.6f %.6f %.3f\n", work, kdf, peak) > 0 ? 0 : 1;
}

struct Run {
    double work = 0, kdf = 0, peakMib = 0;
};

// Runs this program again as a child doing what, and reads its figures.
bool Measure(const std::string& what, const std::string& source, const std::string& target,
             const std::string& result, Run& run) {
    std::remove(target.c_str());
    std::remove(result.c_str());
#if defined(_WIN32)
    char self[MAX_PATH];
    if (::GetModuleFileNameA(nullptr, self, MAX_PATH) == 0)
        return false;
    std::string command = "\"" + std::string(self) + "\" child " + what + " \"" + source + "\" \"" +
                          target + "\" \"" + result + "\"";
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
        ::execl(self, self, "child", what.c_str(), source.c_str(), target.c_str(), result.c_str(),
                static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return false;
#endif
    const StdFile in(std::fopen(result.c_str(), "r"));
    return in && std::fscanf(in.get(), "%lf %lf %lf", &run.work, &run.kdf, &run.peakMib) == 3;
}

void KeyDerivation() {
    std::unique_ptr<protect::DiaryKey> key;
    SecureBuffer recovery;
    const double create = MedianOfWork([&] {
        key = protect::DiaryKey::Create(kPassword, protect::kDefaultLimits, &recovery);
        return key != nullptr;
    });
    const std::string header = key ? key->Header() : std::string();
    const double open = MedianOfWork([&] {
        std::unique_ptr<protect::DiaryKey> opened;
        return protect::DiaryKey::Open(header, kPassword, opened) == protect::OpenResult::Opened;
    });
#if defined(_WIN32)
    const double target = 1.0; // the Windows build, under Wine
#else
    const double target = 0.5;
#endif
    std::printf("key derivation (%llu passes, %llu MiB): new password %.3f s, open %.3f s; "
                "target at most %.1f s (0.5 s natively, 1 s under Wine): %s\n",
                static_cast<unsigned long long>(protect::kDefaultLimits.opsLimit),
                static_cast<unsigned long long>(protect::kDefaultLimits.memLimit >> 20), create,
                open, target, create <= target && open <= target ? "met" : "MISSED");
    if (!key)
        return;
    // A change is one derivation and one new data key, sealed under the new
    // password and to the recovery key's public half; a new recovery key
    // alone derives nothing.
    const double change = MedianOfWork([&] { return key->WithPassword(kNewPassword) != nullptr; });
    SecureBuffer renewed;
    const double newKey = MedianOfWork([&] { return key->WithNewRecoveryKey(renewed) != nullptr; });
    std::printf("password change: %.3f s, one key derivation (an opening takes %.3f s) and a new "
                "data key with its seals (which is all a new recovery key costs: %.1f ms)\n",
                change, open, newKey * 1e3);
}

// The format's own work, in memory; leaves the two files' bytes behind.
void InMemory(const protect::DiaryKey& key, std::string& plain, std::string& protectedFile) {
    const CodePage1252 codePage;
    CDiaryData diary;
    MakeDiary(diary, kRecords, kTextLength);
    const double plainSave = MedianOfWork([&] {
        plain.clear();
        StringSink sink(plain);
        return diary.WriteDiary(sink, codePage);
    });
    const double protectedSave = MedianOfWork([&] {
        protectedFile.clear();
        StringSink inner(protectedFile);
        protect::ProtectedSink sink(inner, key);
        return diary.WriteDiary(sink, codePage) && sink.Finish();
    });
    const double plainLoad = MedianOfWork([&] {
        StringSource source(plain);
        DiaryStream stream(source);
        return diary.ReadDiary(stream, codePage);
    });
    const double protectedLoad = MedianOfWork([&] {
        StringSource inner(protectedFile);
        protect::ProtectedSource source(inner, key);
        DiaryStream stream(source);
        return diary.ReadDiary(stream, codePage);
    });
    std::printf("largest diary (%d x %d, %zu bytes plain, %zu protected), in memory, the key "
                "held:\n",
                kRecords, kTextLength, plain.size(), protectedFile.size());
    std::printf("  save: plain %.3f s, protected %.3f s (x%.2f)\n", plainSave, protectedSave,
                protectedSave / plainSave);
    std::printf("  load: plain %.3f s, protected %.3f s (x%.2f)\n", plainLoad, protectedLoad,
                protectedLoad / plainLoad);
    diary.ClearEntries();
}

// Fresh processes loading and saving files on disk.
int WholeProcesses(const std::string& plain, const std::string& protectedFile) {
    const char* const folder = std::getenv("DIARY_BENCH_DIR");
    const std::string base = std::string(folder && *folder ? folder : ".") + "/protected_bench_";
    const std::string plainPath = base + "plain.tmb";
    const std::string protectedPath = base + "protected.tmb";
    const std::string target = base + "saved.tmb";
    const std::string result = base + "result.txt";
    if (!WriteWholeFile(plainPath, plain) || !WriteWholeFile(protectedPath, protectedFile)) {
        std::fprintf(stderr, "cannot write the diaries in %s\n", base.c_str());
        return 1;
    }
    const char* const kinds[] = {"load", "load-protected", "save", "save-protected"};
    std::vector<double> work[4], kdf[4], peak[4];
    for (int i = 0; i < kRuns; ++i) {
        for (int k = 0; k < 4; ++k) {
            Run run;
            if (!Measure(kinds[k], k % 2 ? protectedPath : plainPath, target, result, run)) {
                std::fprintf(stderr, "the %s child failed\n", kinds[k]);
                return 1;
            }
            work[k].push_back(run.work);
            kdf[k].push_back(run.kdf);
            peak[k].push_back(run.peakMib);
        }
    }
    std::remove(plainPath.c_str());
    std::remove(protectedPath.c_str());
    std::remove(target.c_str());
    std::remove(result.c_str());

    Run m[4];
    std::printf("largest diary from and to files, each a fresh process; medians of %d runs:\n",
                kRuns);
    std::printf("  %-15s %10s %22s %10s\n", "", "time ms", "of it key derivation", "peak MiB");
    for (int k = 0; k < 4; ++k) {
        m[k] = {Median(work[k]), Median(kdf[k]), Median(peak[k])};
        std::printf("  %-15s %10.1f %22.1f %10.1f\n", kinds[k], m[k].work * 1e3, m[k].kdf * 1e3,
                    m[k].peakMib);
    }
    const double loadRatio = (m[1].work - m[1].kdf) / m[0].work;
    const double saveRatio = (m[3].work - m[3].kdf) / m[2].work;
    const double bothRatio =
        (m[1].work + m[3].work - m[1].kdf - m[3].kdf) / (m[0].work + m[2].work);
    std::printf("  load: protected %.1f ms - key derivation %.1f ms over unprotected %.1f ms = "
                "%.2fx; target at most 1.5x: %s\n",
                m[1].work * 1e3, m[1].kdf * 1e3, m[0].work * 1e3, loadRatio,
                loadRatio <= 1.5 ? "met" : "MISSED");
    std::printf("  save: protected %.1f ms (the key is held, none derived) over unprotected "
                "%.1f ms = %.2fx; target at most 1.5x: %s\n",
                m[3].work * 1e3, m[2].work * 1e3, saveRatio, saveRatio <= 1.5 ? "met" : "MISSED");
    std::printf("  load and save: %.2fx; target at most 1.5x: %s\n", bothRatio,
                bothRatio <= 1.5 ? "met" : "MISSED");
    const double kdfMib = static_cast<double>(protect::kDefaultLimits.memLimit) / (1024 * 1024);
    for (int k = 0; k < 4; k += 2) {
        const double limit = m[k].peakMib + kdfMib;
        std::printf("  %s peak: protected %.1f MiB, unprotected %.1f MiB + key derivation "
                    "%.0f MiB = %.1f MiB; target at most that: %s\n",
                    k == 0 ? "load" : "save", m[k + 1].peakMib, m[k].peakMib, kdfMib, limit,
                    m[k + 1].peakMib <= limit ? "met" : "MISSED");
    }
    return 0;
}

// Puts the new file in the place of the old in one step, as the window's
// safe replacement does.
bool ReplaceWith(const std::string& temporary, const std::string& path) {
#if defined(_WIN32)
    return ::MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
#else
    return std::rename(temporary.c_str(), path.c_str()) == 0;
#endif
}

// One kept version protected with the new key: read whole, moved to the
// new key into a file beside it, which then takes its place.
bool ProtectWithNewKey(const std::string& path, const protect::DiaryKey& from,
                       const protect::DiaryKey& to) {
    const std::string bytes = ReadWholeFile(path);
    const std::string temporary = path + ".new";
    PosixFile file(temporary, O_WRONLY | O_CREAT | O_TRUNC);
    if (bytes.empty() || !file.IsOpen())
        return false;
    PosixSink sink(file);
    StringSource source(bytes);
    bool written = protect::Reprotect(source, from, sink, to);
    written = file.Close() && written;
    if (!written || !ReplaceWith(temporary, path)) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// The re-protect question's Yes for 20 versions of the largest diary, per
// file against a protected Save of the same diary.
int ProtectVersions(const protect::DiaryKey& key, const std::string& protectedFile) {
    const std::unique_ptr<protect::DiaryKey> newKey = key.WithPassword(kNewPassword);
    if (!newKey)
        return 1;
    const char* const folder = std::getenv("DIARY_BENCH_DIR");
    const std::string base = std::string(folder && *folder ? folder : ".") + "/protected_bench_";
    std::vector<std::string> versions;
    for (int i = 0; i < kVersions; ++i)
        versions.push_back(base + "version" + std::to_string(i) + ".tmb");
    bool ok = true;
    // Each round starts from versions under the old key, written untimed.
    const double all = MedianSeconds(
        TimedRounds{kRuns, 0},
        [&] {
            for (const std::string& version : versions)
                ok = ok && WriteWholeFile(version, protectedFile);
        },
        [&] {
            for (const std::string& version : versions)
                ok = ok && ProtectWithNewKey(version, key, *newKey);
        });
    const CodePage1252 codePage;
    CDiaryData diary;
    MakeDiary(diary, kRecords, kTextLength);
    const std::string saved = base + "saved.tmb";
    // Each Save makes the file anew: a rename on Windows takes no target.
    const double save = MedianSeconds(
        TimedRounds{kRuns, 0}, [&] { std::remove(saved.c_str()); },
        [&] { ok = ok && SaveProtected(diary, saved, key, codePage); });
    // A rewrite reads each file as well as writing it: a load with the key
    // held is the other half of its floor.
    const double load = MedianOfWork([&] { return LoadProtected(diary, saved, key, codePage); });
    diary.ClearEntries();
    for (const std::string& version : versions)
        std::remove(version.c_str());
    std::remove(saved.c_str());
    if (!ok) {
        std::fprintf(stderr, "the versions could not be written or protected anew\n");
        return 1;
    }
    const double perFile = all / kVersions;
    std::printf("protecting %d kept versions of the largest diary with a new password: %.3f s, "
                "%.1f ms a file; a protected Save of it %.1f ms (x%.2f), a protected load and "
                "Save %.1f ms (x%.2f); target at most 1.5x the load and Save: %s\n",
                kVersions, all, perFile * 1e3, save * 1e3, perFile / save, (load + save) * 1e3,
                perFile / (load + save), perFile <= 1.5 * (load + save) ? "met" : "MISSED");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "child")
        return Child(argv[2], argv[3], argv[4], argv[5]);

    KeyDerivation();
    const std::unique_ptr<protect::DiaryKey> key = protect::DiaryKey::Create(kPassword);
    if (!key) {
        std::fprintf(stderr, "no key\n");
        return 1;
    }
    std::string plain, protectedFile;
    InMemory(*key, plain, protectedFile);
    if (const int failed = WholeProcesses(plain, protectedFile))
        return failed;
    return ProtectVersions(*key, protectedFile);
}
