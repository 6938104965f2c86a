// Saves and loads generated diaries from a file on disk, and reads the same
// file with a plain buffered read as the floor that loading is held against.
// Counters: us_per_record (microseconds per record) and, for loads, the
// floor's microseconds per record and load_over_floor, both measured in the
// same iterations.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "data/DiaryData.h"

namespace {

using Clock = std::chrono::steady_clock;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The whole file into memory, as the window reads it before parsing.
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

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    const File file(std::fopen(path.c_str(), "wb"));
    return file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() &&
           std::fflush(file.get()) == 0;
}

// Lines of letters ending in CR LF, as the entry edit delivers them.
CString MakeText(int length, int seed) {
    std::string text;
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
void MakeDiary(CDiaryData& diary, int records, int textLength) {
    diary.ResetEntries();
    int made = 0;
    for (short year = 1990; made < records - 1; ++year)
        for (short month = 1; month <= 12 && made < records - 1; ++month)
            for (short day = 1; day <= 28 && made < records - 1; ++day, ++made)
                diary.SetEntry(day, month, year, MakeText(textLength, made));
    diary.SetEntry(kTodoKey, kTodoKey, kPseudoYear, MakeText(textLength, made));
}

std::string BenchPath(const benchmark::State& state) {
    return "/tmp/diary_bench_" + std::to_string(state.range(0)) + "_" +
           std::to_string(state.range(1)) + ".tmb";
}

// Microseconds per record over all iterations.
void PerRecord(benchmark::State& state, const char* name, double seconds) {
    state.counters[name] =
        seconds * 1e6 /
        (static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()));
}

void BM_Save(benchmark::State& state) {
    CDiaryData diary;
    MakeDiary(diary, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::string path = BenchPath(state);
    std::chrono::duration<double> save{0};
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        std::string bytes;
        diary.WriteDiary(bytes);
        if (!WriteWholeFile(path, bytes))
            state.SkipWithError("cannot write the diary file");
        save += Clock::now() - t0;
    }
    PerRecord(state, "us_per_record", save.count());
    std::remove(path.c_str());
}

void BM_Load(benchmark::State& state) {
    const std::string path = BenchPath(state);
    CDiaryData diary;
    MakeDiary(diary, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::string saved;
    diary.WriteDiary(saved);
    if (!WriteWholeFile(path, saved)) {
        state.SkipWithError("cannot write the diary file");
        return;
    }
    std::chrono::duration<double> load{0}, floor{0};
    for (auto _ : state) {
        // The floor: the same bytes read and nothing done with them.
        const Clock::time_point t0 = Clock::now();
        std::string plain = ReadWholeFile(path);
        benchmark::DoNotOptimize(plain.data());
        plain = std::string();
        const Clock::time_point t1 = Clock::now();
        DiaryStream stream(ReadWholeFile(path));
        const bool loaded = diary.ReadDiary(stream);
        const Clock::time_point t2 = Clock::now();
        if (!loaded)
            state.SkipWithError("the diary did not load");
        floor += t1 - t0;
        load += t2 - t1;
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    PerRecord(state, "us_per_record", load.count());
    PerRecord(state, "floor_us_per_record", floor.count());
    state.counters["load_over_floor"] = load.count() / floor.count();
    state.SetBytesProcessed(static_cast<int64_t>(saved.size()) * state.iterations());
    std::remove(path.c_str());
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (const int records : {100, 1000, 9999})
        for (const int textLength : {100, 4095})
            b->Args({records, textLength});
    b->ArgNames({"records", "text"})->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(BM_Save)->Apply(Sizes);
BENCHMARK(BM_Load)->Apply(Sizes)->UseManualTime();

BENCHMARK_MAIN();
