// Loading and saving the largest diary as a user meets them: each in a fresh
// process, against fresh processes that only read the same file into memory
// or only write the same bytes. For every child the wall time of its work
// (reported by the child), the wall time of the whole process and its peak
// resident memory (from wait4) are taken; the medians of several runs and
// their ratios are printed with the targets. The driver itself stays small,
// as a fork's memory would count towards the child's peak.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchDiary.h"
#include "base/CodePage.h"

namespace {

constexpr int kRecords = 9999;
constexpr int kTextLength = 4095;
constexpr int kRuns = 7;

// The child's side: does one thing and prints how long it took. A save first
// loads the diary and a plain write first reads the bytes, untimed.
int Child(const std::string& what, const std::string& source, const std::string& target) {
    const CodePage1252 codePage;
    if (what == "make") {
        CDiaryData diary;
        MakeDiary(diary, kRecords, kTextLength);
        std::string bytes;
        diary.WriteDiary(bytes, codePage);
        PosixFile file(source, O_WRONLY | O_CREAT | O_TRUNC);
        return file.IsOpen() && WriteFully(file.Get(), bytes) && file.Close() ? 0 : 1;
    }
    double seconds = 0;
    if (what == "load") {
        CDiaryData diary;
        diary.ResetEntries();
        const Clock::time_point start = Clock::now();
        if (!LoadDiaryFile(diary, source, codePage))
            return 1;
        seconds = Seconds(start);
    } else if (what == "save") {
        CDiaryData diary; // loaded first, as the plain write reads its bytes first
        diary.ResetEntries();
        if (!LoadDiaryFile(diary, source, codePage))
            return 1;
        const Clock::time_point start = Clock::now();
        if (!SaveDiaryFile(diary, target, codePage))
            return 1;
        seconds = Seconds(start);
    } else if (what == "read" || what == "write") {
        const Clock::time_point start = Clock::now();
        PosixFile in(source, O_RDONLY);
        std::string bytes(static_cast<size_t>(::lseek(in.Get(), 0, SEEK_END)), '\0');
        if (!in.IsOpen() ||
            ::pread(in.Get(), &bytes[0], bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
            return 1;
        seconds = Seconds(start);
        if (what == "write") {
            const Clock::time_point written = Clock::now();
            PosixFile out(target, O_WRONLY | O_CREAT | O_TRUNC);
            if (!out.IsOpen() || !WriteFully(out.Get(), bytes) || !out.Close())
                return 1;
            seconds = Seconds(written);
        }
    } else {
        return 2;
    }
    std::printf("%.6f\n", seconds);
    return 0;
}

struct Run {
    double work = 0;    // seconds, as the child measured its work
    double process = 0; // seconds, from start to exit
    double peakMb = 0;  // peak resident memory
};

// Runs this program again as a child doing what, and measures it.
bool Measure(const char* self, const char* what, const std::string& source,
             const std::string& target, Run& run) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return false;
    const Clock::time_point start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::execl(self, self, what, source.c_str(), target.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    ::close(pipeEnds[1]);
    char reported[64] = {};
    const ssize_t got = pid > 0 ? ::read(pipeEnds[0], reported, sizeof reported - 1) : -1;
    ::close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid)
        return false;
    run.process = Seconds(start);
    run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0; // KiB on Linux
    run.work = got > 0 ? std::atof(reported) : 0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Result {
    double work, process, peakMb;
};

// Whether two files hold the same bytes, compared a chunk at a time.
bool SameBytes(const std::string& a, const std::string& b) {
    const PosixFile fa(a, O_RDONLY), fb(b, O_RDONLY);
    if (!fa.IsOpen() || !fb.IsOpen())
        return false;
    std::string ba(1 << 16, '\0'), bb(1 << 16, '\0');
    for (;;) {
        const ssize_t na = ::read(fa.Get(), &ba[0], ba.size());
        const ssize_t nb = ::read(fb.Get(), &bb[0], bb.size());
        if (na != nb || na < 0)
            return false;
        if (na == 0)
            return true;
        if (std::memcmp(ba.data(), bb.data(), static_cast<size_t>(na)) != 0)
            return false;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4)
        return Child(argv[1], argv[2], argv[3]);

    const char* const folder = std::getenv("DIARY_BENCH_DIR");
    const std::string base = std::string(folder && *folder ? folder : ".") + "/process_bench_";
    const std::string diary = base + "diary.tmb";
    const std::string saved = base + "saved.tmb";
    const std::string plain = base + "plain.tmb";
    Run run;
    if (!Measure(argv[0], "make", diary, diary, run)) {
        std::fprintf(stderr, "cannot write %s\n", diary.c_str());
        return 1;
    }
    PosixFile probe(diary, O_RDONLY);
    const double fileMb = static_cast<double>(::lseek(probe.Get(), 0, SEEK_END)) / (1024 * 1024);
    probe.Close();

    const char* const kinds[] = {"read", "load", "write", "save"};
    std::vector<double> work[4], process[4], peak[4];
    for (int i = 0; i < kRuns; ++i) {
        for (int k = 0; k < 4; ++k) {
            const std::string& target = k == 2 ? plain : saved;
            if (!Measure(argv[0], kinds[k], diary, target, run)) {
                std::fprintf(stderr, "the %s child failed\n", kinds[k]);
                return 1;
            }
            work[k].push_back(run.work);
            process[k].push_back(run.process);
            peak[k].push_back(run.peakMb);
        }
    }
    Result r[4];
    std::printf("Whole processes, %d records of %d bytes, a %.1f MB file; medians of %d runs\n",
                kRecords, kTextLength, fileMb, kRuns);
    std::printf("%-8s %10s %12s %10s %12s\n", "", "work ms", "process ms", "peak MB",
                "peak / file");
    for (int k = 0; k < 4; ++k) {
        r[k] = {Median(work[k]), Median(process[k]), Median(peak[k])};
        std::printf("%-8s %10.1f %12.1f %10.1f %12.2f\n", kinds[k], r[k].work * 1e3,
                    r[k].process * 1e3, r[k].peakMb, r[k].peakMb / fileMb);
    }
    const bool same = SameBytes(diary, saved);
    std::printf("load / plain read:   time %.2fx (process %.2fx)   target <= 1.25x\n",
                r[1].work / r[0].work, r[1].process / r[0].process);
    std::printf("save / plain write:  time %.2fx (process %.2fx)   target <= 1.25x\n",
                r[3].work / r[2].work, r[3].process / r[2].process);
    std::printf("load peak:  %.1f MB, %.2fx the file   target <= 1.15x the file + a few MB\n",
                r[1].peakMb, r[1].peakMb / fileMb);
    std::printf("save peak:  %.1f MB, %.2fx the file   target <= 1.15x the file + a few MB\n",
                r[3].peakMb, r[3].peakMb / fileMb);
    std::printf("saved file %s the generated one byte for byte\n",
                same ? "matches" : "DIFFERS FROM");
    std::remove(saved.c_str());
    std::remove(plain.c_str());
    std::remove(diary.c_str());
    return same ? 0 : 1;
}
