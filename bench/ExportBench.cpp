// Exports the largest diary (9999 entries of 4095 bytes) to each format and
// imports its JSON back, each against writing or reading the same number of
// bytes plainly. Prints the medians of several rounds and the ratio; the
// target is each export within 3x of its plain write. Figures, not a test.
#include <algorithm>
#include <cstdlib>
#include <climits>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "data/DiaryData.h"
#include "data/DiaryExport.h"
#include "data/DiaryImport.h"

namespace {

using Clock = std::chrono::steady_clock;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

const int kRounds = 5;

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    const File file(std::fopen(path.c_str(), "wb"));
    return file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() &&
           std::fflush(file.get()) == 0;
}

std::string ReadWholeFile(const std::string& path) {
    std::string bytes;
    const File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return bytes;
    std::fseek(file.get(), 0, SEEK_END);
    bytes.resize(static_cast<size_t>(std::ftell(file.get())));
    std::rewind(file.get());
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    return bytes;
}

// Lines of letters with a few above 0x7F, ending in CR LF as the edit gives them.
std::string MakeText(int seed) {
    std::string text;
    for (int i = 0; text.size() < 4095; ++i) {
        if (i % 64 == 63)
            text += "\r\n";
        else if (i % 97 == 0)
            text += "\xC3\xA9"; // é, in UTF-8 as the list holds it
        else
            text += static_cast<char>('a' + (i + seed) % 26);
    }
    text.resize(4095);
    return text;
}

void MakeDiary(CDiaryData& diary) {
    diary.ResetEntries();
    int made = 0;
    for (short year = 1990; made < 9999; ++year)
        for (short month = 1; month <= 12 && made < 9999; ++month)
            for (short day = 1; day <= 28 && made < 9999; ++day, ++made)
                diary.SetEntry(day, month, year, CString(MakeText(made)));
}

double MedianSeconds(const std::function<void()>& run) {
    run(); // untimed: memory and file cache warm alike for every case
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i) {
        const auto start = Clock::now();
        run();
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void Report(const char* what, size_t bytes, double seconds, const char* floorName, double floor) {
    std::printf("%-16s %6.1f MB  %8.1f ms   %-12s %8.1f ms   ratio %5.2f\n", what, bytes / 1e6,
                seconds * 1e3, floorName, floor * 1e3, seconds / floor);
}

} // namespace

int main() {
#if defined(__GLIBC__)
    // Freed memory stays in the process, for the measured steps and their
    // floors alike: otherwise the page faults of fresh memory, slow on some
    // virtual machines, pass for the export's own cost.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
#endif
    // The file it writes goes where the script keeps the benchmarks' files.
    const char* const folder = std::getenv("DIARY_BENCH_DIR");
    const std::string path = std::string(folder ? folder : "/tmp") + "/export_bench.out";
    const char* const kPath = path.c_str();
    CDiaryData diary;
    MakeDiary(diary);
    std::printf("9999 entries of 4095 bytes; medians of %d rounds; target: export within 3x\n",
                kRounds);

    const struct {
        ExportFormat format;
        const char* name;
    } formats[] = {{ExportFormat::Html, "export html"},
                   {ExportFormat::Markdown, "export md"},
                   {ExportFormat::Text, "export txt"},
                   {ExportFormat::Json, "export json"}};
    std::string json;
    bool ok = true;
    for (const auto& f : formats) {
        std::string out;
        const double seconds = MedianSeconds([&] {
            DiaryContent content;
            ContentFromList(diary, content);
            out = ExportDiary(content, f.format, "bench");
            ok &= WriteWholeFile(kPath, out);
        });
        const double floor = MedianSeconds([&] { ok &= WriteWholeFile(kPath, out); });
        Report(f.name, out.size(), seconds, "plain write", floor);
        if (f.format == ExportFormat::Json)
            json = out;
    }

    ok &= WriteWholeFile(kPath, json);
    const double seconds = MedianSeconds([&] {
        DiaryContent content;
        std::string error;
        ok &= ParseDiaryJson(ReadWholeFile(kPath), content, error);
        ok &= ContentToList(content, diary, error);
    });
    const double floor = MedianSeconds([&] { ok &= !ReadWholeFile(kPath).empty(); });
    Report("import json", json.size(), seconds, "plain read", floor);
    std::remove(kPath);
    if (!ok)
        std::printf("a step failed: the figures do not count\n");
    return ok ? 0 : 1;
}
