// Exports the largest diary (9999 records of 4095 bytes) to each format and
// imports its JSON back, each against writing or reading the same number of
// bytes plainly. Prints the medians of several rounds and the ratio; the
// target is each export within 3x of its plain write. Figures, not a test.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/BenchDiary.h"
#include "data/diary/DiaryData.h"
#include "data/exchange/DiaryExport.h"
#include "data/exchange/DiaryImport.h"

namespace {

const TimedRounds kRounds{5, 1};
const int kRecords = 9999; // the to-do list among them
const int kTextLength = 4095;

void Report(const char* what, size_t bytes, double seconds, const char* floorName, double floor) {
    std::printf("%-16s %6.1f MB  %8.1f ms   %-12s %8.1f ms   ratio %5.2f\n", what, bytes / 1e6,
                seconds * 1e3, floorName, floor * 1e3, seconds / floor);
}

} // namespace

int main() {
    KeepFreedMemory();
    // The file it writes goes where the script keeps the benchmarks' files.
    const char* const folder = std::getenv("DIARY_BENCH_DIR");
    const std::string path = std::string(folder ? folder : "/tmp") + "/export_bench.out";
    const char* const kPath = path.c_str();
    CDiaryData diary;
    MakeDiary(diary, kRecords, kTextLength, true);
    std::printf("%d records of %d bytes; medians of %d rounds; target: export within 3x\n",
                kRecords, kTextLength, kRounds.timed);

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
        const double seconds = MedianSeconds(kRounds, [&] {
            DiaryContent content;
            ContentFromList(diary, content);
            out = ExportDiary(content, f.format, "bench");
            ok &= WriteWholeFile(kPath, out);
        });
        const double floor = MedianSeconds(kRounds, [&] { ok &= WriteWholeFile(kPath, out); });
        Report(f.name, out.size(), seconds, "plain write", floor);
        if (f.format == ExportFormat::Json)
            json = out;
    }

    ok &= WriteWholeFile(kPath, json);
    const double seconds = MedianSeconds(kRounds, [&] {
        DiaryContent content;
        std::string error;
        ok &= ParseDiaryJson(ReadWholeFile(kPath), content, error);
        ok &= ContentToList(content, diary, error);
    });
    const double floor = MedianSeconds(kRounds, [&] { ok &= !ReadWholeFile(kPath).empty(); });
    Report("import json", json.size(), seconds, "plain read", floor);
    std::remove(kPath);
    if (!ok)
        std::printf("a step failed: the figures do not count\n");
    return ok ? 0 : 1;
}
