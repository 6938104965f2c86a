// What keeping versions costs, under Wine or on Windows: a Save of the
// largest diary (9999 entries of 4095 bytes) over an existing file, with and
// without the replaced file kept as a version (target: within 1.05 times on
// a volume with hard links), and the listing of a folder of 66 versions of
// that diary, which reads names and sizes only, against reading one
// version's body (what the dialog does for the selected line alone).
// Prints medians of several runs.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "bench/BenchDiary.h"
#include "data/diary/DiaryData.h"
#include "data/diary/DiaryStream.h"
#include "files/DiaryVersions.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/Seams.h"

namespace {

constexpr int kRuns = 7;
constexpr int kRecords = 9999;
constexpr int kTextLength = 4095;
constexpr int kVersions = 66;

void RemoveFolder(const std::string& folder) {
    for (const FolderFile& file : FilesInFolder(CString(folder.c_str())))
        RemoveFile(CString((folder + "\\" + file.name).c_str()));
    ::RemoveDirectoryA(folder.c_str());
}

} // namespace

int main() {
    const char* const base = std::getenv("DIARY_BENCH_DIR");
    const std::string folder = FullPathOf(CString(base ? base : ".")).Str();
    const CString path((folder + "\\versions-bench.tmb").c_str());
    const std::string versions = VersionsFolderOf(path).Str();
    RemoveFolder(versions);

    CDiaryData diary;
    MakeDiary(diary, kRecords, kTextLength);
    std::string bytes;
    diary.WriteDiary(bytes, CodePage1252());
    if (!WriteFileSafely(path, bytes)) {
        std::fprintf(stderr, "cannot write %s\n", path.GetString());
        return 1;
    }

    // Each save replaces the file the one before it wrote, in turns, so
    // that both meet the same disk state.
    std::vector<double> plain, kept;
    for (int run = 0; run < kRuns; ++run) {
        Clock::time_point start = Clock::now();
        WriteFileSafely(path, bytes);
        plain.push_back(Seconds(start));

        start = Clock::now();
        WriteFileSafely(
            path, [&](ByteSink& sink) { return sink.Write(bytes); },
            [](const CString& target) { return KeepVersionOf(target).undo; });
        SYSTEMTIME now;
        AfxGetLocalTime(&now);
        PruneVersionsOf(path, now);
        kept.push_back(Seconds(start));
    }
    const size_t made = VersionsOf(path).size();
    const double plainMedian = Median(plain), keptMedian = Median(kept);
    std::printf("Save of the largest diary (%zu bytes), median of %d:\n", bytes.size(), kRuns);
    std::printf("  without a version      %8.1f ms\n", plainMedian * 1000);
    std::printf("  keeping a version      %8.1f ms  (%zu versions made)\n", keptMedian * 1000,
                made);
    std::printf("  ratio                  %8.3f    target: at most 1.05\n",
                keptMedian / plainMedian);

    // 66 versions: hard links to the one file, as a Save makes them.
    RemoveFolder(versions);
    MakeFolder(CString(versions.c_str()));
    for (int i = 0; i < kVersions; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "\\versions-bench 2026-%02d-%02d 10-00-00.tmb", 1 + i / 28,
                      1 + i % 28);
        KeepFileAs(path, CString((versions + name).c_str()));
    }
    std::vector<double> listing, reading;
    size_t listed = 0;
    for (int run = 0; run < kRuns; ++run) {
        Clock::time_point start = Clock::now();
        const std::vector<DiaryVersion> found = VersionsOf(path);
        std::vector<std::string> lines;
        for (const DiaryVersion& version : found)
            lines.push_back(VersionTimeText(version.name.time));
        listing.push_back(Seconds(start));
        listed = lines.size();

        start = Clock::now();
        CDiaryData one;
        FileSource file(found.front().path);
        DiaryStream stream(file);
        one.ReadDiary(stream, CodePage1252());
        reading.push_back(Seconds(start));
    }
    std::printf("The Versions dialog's list of %zu versions of the largest diary, median of %d:\n",
                listed, kRuns);
    std::printf("  listing (names, sizes) %8.2f ms\n", Median(listing) * 1000);
    std::printf("  reading one version    %8.1f ms  (the selected line only)\n",
                Median(reading) * 1000);

    RemoveFolder(versions);
    RemoveFile(path);
    return 0;
}
