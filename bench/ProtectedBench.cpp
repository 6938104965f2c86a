// What a password costs: the key derivation under the default limits, and
// loading and saving the largest diary protected against the same unprotected,
// all in memory so that only the work of the format is timed. Portable, so the
// Windows build runs it under Wine too. Prints medians of several runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "bench/BenchDiary.h"
#include "data/DiaryData.h"
#include "data/ProtectedFile.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;

double Median(const std::function<bool()>& work) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const Clock::time_point start = Clock::now();
        if (!work()) {
            std::printf("failed\n");
            return -1;
        }
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[kRuns / 2];
}

} // namespace

int main() {
    const CodePage1252 codePage;
    const std::string password = "a password of some length";

    std::unique_ptr<protect::DiaryKey> key;
    const double create = Median([&] {
        key = protect::DiaryKey::Create(password);
        return key != nullptr;
    });
    std::string header = key->Header();
    const double open = Median([&] {
        std::unique_ptr<protect::DiaryKey> opened;
        return protect::DiaryKey::Open(header, password, opened) == protect::OpenResult::Opened;
    });
    std::printf(
        "key derivation (3 passes, 64 MiB): new password %.3f s, open %.3f s (target: 0.5 s "
        "natively, 1 s under Wine)\n",
        create, open);

    CDiaryData diary;
    MakeDiary(diary, 9999, 4095);
    std::string plain, protectedFile;
    const double plainSave = Median([&] {
        plain.clear();
        StringSink sink(plain);
        return diary.WriteDiary(sink, codePage);
    });
    const double protectedSave = Median([&] {
        protectedFile.clear();
        StringSink inner(protectedFile);
        protect::ProtectedSink sink(inner, *key);
        return diary.WriteDiary(sink, codePage) && sink.Finish();
    });
    const double plainLoad = Median([&] {
        StringSource source(plain);
        DiaryStream stream(source);
        return diary.ReadDiary(stream, codePage);
    });
    const double protectedLoad = Median([&] {
        StringSource inner(protectedFile);
        protect::ProtectedSource source(inner, *key);
        DiaryStream stream(source);
        return diary.ReadDiary(stream, codePage);
    });
    std::printf("largest diary (9999 x 4095, %zu bytes plain, %zu protected), in memory:\n",
                plain.size(), protectedFile.size());
    std::printf("  save: plain %.3f s, protected %.3f s (x%.2f)\n", plainSave, protectedSave,
                protectedSave / plainSave);
    std::printf("  load: plain %.3f s, protected %.3f s (x%.2f)\n", plainLoad, protectedLoad,
                protectedLoad / plainLoad);
    std::printf("  target: within 1.5x of the plain load and save plus the key derivation: "
                "save %s, load %s\n",
                protectedSave <= 1.5 * plainSave + open ? "met" : "MISSED",
                protectedLoad <= 1.5 * plainLoad + open ? "met" : "MISSED");
    diary.ClearEntries();
    return 0;
}
