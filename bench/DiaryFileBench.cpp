// Saves and loads generated diaries from a file on disk, and reads the same
// file with a plain buffered read as the floor that loading is held against.
// Counters: us_per_record (microseconds per record) and, for loads, the
// floor's microseconds per record and load_over_floor, both measured in the
// same iterations. After the table it prints the two loading targets worked
// out from it: linearity (1000 against 9999 records) and the 41 MB diary's
// load against its floor.
//
// Memory is kept warm for every measured operation alike, floor included:
// freed memory stays in the process, and each benchmark does one untimed
// load and plain read first. Otherwise glibc hands big blocks back to the
// system after each iteration, and the page faults of touching them afresh
// (milliseconds per megabyte on some virtual machines) grow with the file
// and pass for the reader's own cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "bench/BenchDiary.h"
#include "data/copies/RecoveryCopy.h"
#include "data/diary/DiaryData.h"
#include "data/diary/DiarySearch.h"

namespace {

// In the folder that scripts/bench.sh names, else the current one.
std::string BenchPath(const benchmark::State& state) {
    const char* const folder = std::getenv("DIARY_BENCH_DIR");
    return std::string(folder && *folder ? folder : ".") + "/diary_bench_" +
           std::to_string(state.range(0)) + "_" + std::to_string(state.range(1)) + ".tmb";
}

// Microseconds per record over all iterations.
void PerRecord(benchmark::State& state, const char* name, double seconds) {
    state.counters[name] =
        seconds * 1e6 /
        (static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()));
}

// The floor: the same bytes read and nothing done with them.
void PlainRead(const std::string& path) {
    std::string plain = ReadWholeFile(path);
    benchmark::DoNotOptimize(plain.data());
}

bool LoadFile(CDiaryData& diary, const std::string& path) {
    return LoadDiaryFile(diary, path, CodePage1252());
}

bool SaveFile(const CDiaryData& diary, const std::string& path) {
    return SaveDiaryFile(diary, path, CodePage1252());
}

void BM_Save(benchmark::State& state) {
    CDiaryData diary;
    MakeDiary(diary, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::string path = BenchPath(state);
    SaveFile(diary, path); // untimed, like the loads' first round
    std::chrono::duration<double> save{0};
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        if (!SaveFile(diary, path))
            state.SkipWithError("cannot write the diary file");
        save += Clock::now() - t0;
    }
    PerRecord(state, "us_per_record", save.count());
    std::remove(path.c_str());
}

// The recovery copy as the window writes it: the header, the base of the
// next merge, then the diary with the entry edit's unstored text, through
// the same safe write as a save.
bool WriteRecoveryCopyFile(const CDiaryData& diary, const DiaryBase& base, const std::string& path,
                           const std::vector<UnstoredText>& unstored) {
    const std::string temporary = path + ".new";
    PosixFile file(temporary, O_WRONLY | O_CREAT | O_TRUNC);
    if (!file.IsOpen())
        return false;
    PosixSink sink(file);
    RecoveryHeader header;
    header.path = "C:\\Users\\someone\\Documents\\My Diary.tmb";
    header.stampKnown = true;
    const bool written = WriteRecoveryHeader(sink, header) && WriteRecoveryBase(sink, &base) &&
                         diary.WriteDiary(sink, CodePage1252(), unstored) && file.Close();
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// A save and a recovery copy of the same diary, taken in turns so that both
// meet the same disk and caches.
void BM_SaveAndRecoveryCopy(benchmark::State& state) {
    CDiaryData diary;
    MakeDiary(diary, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::string path = BenchPath(state);
    const std::string copyPath = path + ".tmbr";
    // What the edit holds beyond its stored entry: a whole changed entry.
    const std::vector<UnstoredText> unstored = {
        {1, 1, 2000, CString(std::string(static_cast<size_t>(state.range(1)), 'u').c_str())}};
    SaveFile(diary, path);
    // Held by the window since the diary was read.
    const DiaryBase base = DiaryBase::Of(diary);
    WriteRecoveryCopyFile(diary, base, copyPath, unstored);
    std::chrono::duration<double> save{0};
    std::chrono::duration<double> copy{0};
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        if (!SaveFile(diary, path))
            state.SkipWithError("cannot write the diary file");
        const Clock::time_point t1 = Clock::now();
        if (!WriteRecoveryCopyFile(diary, base, copyPath, unstored))
            state.SkipWithError("cannot write the recovery copy");
        const Clock::time_point t2 = Clock::now();
        save += t1 - t0;
        copy += t2 - t1;
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["save_ms"] = save.count() * 1e3 / runs;
    state.counters["copy_ms"] = copy.count() * 1e3 / runs;
    state.counters["copy_over_save"] = copy.count() / save.count();
    std::remove(path.c_str());
    std::remove(copyPath.c_str());
}

void BM_Load(benchmark::State& state) {
    const std::string path = BenchPath(state);
    CDiaryData diary;
    MakeDiary(diary, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::string saved;
    diary.WriteDiary(saved, CodePage1252());
    if (!WriteWholeFile(path, saved)) {
        state.SkipWithError("cannot write the diary file");
        return;
    }
    // Untimed: brings the heap and the page cache up to this size.
    PlainRead(path);
    LoadFile(diary, path);
    std::chrono::duration<double> load{0}, floor{0};
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        PlainRead(path);
        const Clock::time_point t1 = Clock::now();
        const bool loaded = LoadFile(diary, path);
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

const char* const kEveryEntry = "harbour lights";
const char* const kEveryEntryTyped = "Harbour Lights";
const char* const kNowhere = "lighthouse keeper";
const char* const kNowhereTyped = "LightHouse Keeper";

// A folding for the search: ASCII letters, which is all the generated texts hold.
char32_t AsciiFold(char32_t c) {
    return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
}

// Prose of common words in sentences and lines, as a diary holds, with
// the phrase kEveryEntry three quarters in.
CString MakeProse(int length, unsigned seed) {
    static const char* const kWords[] = {
        "the",  "harbour", "was",  "quiet", "when", "we",    "walked", "along", "shore",
        "and",  "light",   "fell", "on",    "old",  "boats", "while",  "gulls", "called",
        "over", "this",    "long", "grey",  "wall", "of",    "stone",  "then",  "home"};
    std::string text;
    for (int word = 0; static_cast<int>(text.size()) < length; ++word) {
        seed = seed * 1103515245u + 12345u;
        std::string next = kWords[(seed >> 16) % (sizeof kWords / sizeof kWords[0])];
        if (word % 12 == 0)
            next[0] = static_cast<char>(next[0] - ('a' - 'A'));
        text += next;
        text += word % 60 == 59 ? ".\r\n" : word % 12 == 11 ? ". " : " ";
    }
    text.resize(static_cast<size_t>(length));
    text.replace(text.size() * 3 / 4, std::strlen(kEveryEntry), kEveryEntry);
    return CString(std::move(text));
}

// A diary of count entries on days from 1990 on, the nth holding makeText(n).
template <class MakeText> void MakeEntries(CDiaryData& diary, int count, MakeText makeText) {
    diary.ResetEntries();
    int made = 0;
    for (short year = 1990; made < count; ++year)
        for (short month = 1; month <= 12 && made < count; ++month)
            for (short day = 1; day <= 28 && made < count; ++day, ++made)
                diary.SetEntry(day, month, year, makeText(made));
}

// Searches the largest diary for a phrase in every entry and for one found
// nowhere, each typed in other letter cases than the texts hold them, and
// scans the same texts with a case-sensitive std::string::find for the
// phrase as the texts hold it: the floor the search is held against.
// Argument: 1 = kEveryEntry, 0 = kNowhere.
void BM_Search(benchmark::State& state) {
    const bool everywhere = state.range(0) != 0;
    CDiaryData diary;
    MakeEntries(diary, 9999, [](int made) { return MakeProse(4095, static_cast<unsigned>(made)); });
    const std::string exact = everywhere ? kEveryEntry : kNowhere;
    const std::string typed = everywhere ? kEveryEntryTyped : kNowhereTyped;

    std::chrono::duration<double> search{0}, floor{0};
    size_t found = 0, scanned = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        size_t hits = 0;
        for (const DiaryEntry* node = diary.FirstEntry(); node; node = node->m_pNext)
            hits += node->m_strText.Str().find(exact) != std::string::npos;
        const Clock::time_point t1 = Clock::now();
        const std::vector<FoundEntry> entries = SearchDiary(diary, typed, AsciiFold);
        const Clock::time_point t2 = Clock::now();
        benchmark::DoNotOptimize(hits);
        floor += t1 - t0;
        search += t2 - t1;
        found = entries.size();
        scanned = hits;
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    if (found != scanned || found != (everywhere ? 9999u : 0u))
        state.SkipWithError("the search and the scan disagree");
    const double iterations = static_cast<double>(state.iterations());
    state.counters["search_ms"] = search.count() * 1e3 / iterations;
    state.counters["find_ms"] = floor.count() * 1e3 / iterations;
    state.counters["search_over_find"] = search.count() / floor.count();
}

// The search's worst case: texts of one letter over and over and a phrase of
// that letter but its last, so that a partial match starts at nearly every
// byte and fails late. The floor is glibc's memmem of the phrase as written,
// a case-sensitive scan linear in the text (std::string::find is not: it
// tries the phrase afresh at every byte).
void BM_SearchWorstCase(benchmark::State& state) {
    CDiaryData diary;
    MakeEntries(diary, 500, [](int) { return CString(std::string(4095, 'a')); });
    const std::string exact = std::string(2000, 'a') + "b";
    const std::string typed = std::string(2000, 'A') + "B";

    std::chrono::duration<double> search{0}, floor{0};
    size_t found = 0, scanned = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        size_t hits = 0;
        for (const DiaryEntry* node = diary.FirstEntry(); node; node = node->m_pNext) {
            const std::string& text = node->m_strText.Str();
            hits += memmem(text.data(), text.size(), exact.data(), exact.size()) != nullptr;
        }
        const Clock::time_point t1 = Clock::now();
        const std::vector<FoundEntry> entries = SearchDiary(diary, typed, AsciiFold);
        const Clock::time_point t2 = Clock::now();
        benchmark::DoNotOptimize(hits);
        floor += t1 - t0;
        search += t2 - t1;
        found = entries.size();
        scanned = hits;
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    if (found != 0 || scanned != 0)
        state.SkipWithError("the phrase was found where it is not");
    const double iterations = static_cast<double>(state.iterations());
    state.counters["search_ms"] = search.count() * 1e3 / iterations;
    state.counters["memmem_ms"] = floor.count() * 1e3 / iterations;
    state.counters["search_over_memmem"] = search.count() / floor.count();
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (const int records : {100, 1000, 9999})
        for (const int textLength : {100, 4095})
            b->Args({records, textLength});
    b->ArgNames({"records", "text"})->Unit(benchmark::kMicrosecond);
}

void NoteFreedMemoryKept() {
    if (KeepFreedMemory())
        benchmark::AddCustomContext("memory", "freed memory kept (M_MMAP_MAX 0, "
                                              "M_TRIM_THRESHOLD INT_MAX), warm-up load");
}

// The console table (counters as columns), then the loading targets from
// the loads' counters: medians when the runs are repeated. It stands in for
// the console format; --benchmark_out still writes JSON or CSV to a file.
class TargetReporter : public benchmark::ConsoleReporter {
public:
    TargetReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            // A repeated search's median replaces its single runs.
            if (run.run_name.function_name == "BM_Search" &&
                (run.run_type != Run::RT_Aggregate || run.aggregate_name == "median"))
                m_searches[run.run_name.args] = run.counters;
            if (run.run_name.function_name == "BM_SaveAndRecoveryCopy" &&
                (run.run_type != Run::RT_Aggregate || run.aggregate_name == "median"))
                m_recovery = run.counters;
            if (run.run_name.function_name == "BM_SearchWorstCase" &&
                (run.run_type != Run::RT_Aggregate || run.aggregate_name == "median"))
                m_worstCase = run.counters;
            if (run.run_name.function_name != "BM_Load")
                continue;
            Figures& figures = m_loads[run.run_name.args];
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median")
                    figures.median = run.counters;
            } else {
                figures.runs.push_back(run.counters);
            }
        }
    }

    void Finalize() override {
        // The project's loading targets: time linear in the number of records,
        // and the largest diary the format allows within three times a plain
        // read of its file.
        if (!m_loads.empty())
            std::printf("\nLoading targets (medians when repeated):\n");
        // The plain read's own growth shows what the caches add: 1000 records
        // of 4095 bytes still fit in them, 9999 do not.
        for (const char* text : {"text:100", "text:4095"}) {
            const double growth = Growth(text, "us_per_record");
            if (growth > 0)
                std::printf("  linear, %s: per record, 9999 records load in %.2f times the "
                            "time of 1000 (plain read %.2f); met when about 1 (under 1.5): %s\n",
                            text, growth, Growth(text, "floor_us_per_record"),
                            growth < 1.5 ? "yes" : "NO");
        }
        const double ratio = Counter("records:9999/text:4095", "load_over_floor");
        if (ratio > 0)
            std::printf("  9999 records of 4095 bytes: load over plain read %.2f; "
                        "met when at most 3: %s\n",
                        ratio, ratio <= 3 ? "yes" : "NO");
        if (!m_recovery.empty()) {
            const double over = m_recovery.at("copy_over_save").value;
            std::printf(
                "\nRecovery copy of 9999 records of 4095 bytes: save %.1f ms, copy %.1f ms, "
                "copy over save %.2f; met when at most 1.25: %s\n",
                m_recovery.at("save_ms").value, m_recovery.at("copy_ms").value, over,
                over <= 1.25 ? "yes" : "NO");
        }
        if (!m_searches.empty() || !m_worstCase.empty())
            std::printf("\nSearch targets (9999 entries of 4095 bytes unless said; medians when "
                        "repeated):\n");
        for (const auto& [args, counters] : m_searches) {
            const double over = counters.at("search_over_find").value;
            std::printf("  phrase %s: search %.2f ms, case-sensitive std::string::find %.2f ms, "
                        "ratio %.2f; met when at most 2: %s\n",
                        args == "found:1" ? "in every entry" : "found nowhere",
                        counters.at("search_ms").value, counters.at("find_ms").value, over,
                        over <= 2 ? "yes" : "NO");
        }
        if (!m_worstCase.empty()) {
            const double over = m_worstCase.at("search_over_memmem").value;
            std::printf("  worst case, 500 entries of 4095 \"a\", phrase 2000 \"a\" then \"b\": "
                        "search %.2f ms, case-sensitive memmem %.2f ms, ratio %.2f; met when at "
                        "most 3: %s\n",
                        m_worstCase.at("search_ms").value, m_worstCase.at("memmem_ms").value, over,
                        over <= 3 ? "yes" : "NO");
        }
        ConsoleReporter::Finalize();
    }

private:
    struct Figures {
        benchmark::UserCounters median;
        std::vector<benchmark::UserCounters> runs;
    };

    // The median of one counter of one load, or 0 when it did not run.
    double Counter(const std::string& args, const std::string& name) const {
        const auto found = m_loads.find(args);
        if (found == m_loads.end())
            return 0;
        const Figures& figures = found->second;
        if (figures.median.count(name))
            return figures.median.at(name).value;
        std::vector<double> values;
        for (const benchmark::UserCounters& counters : figures.runs)
            if (counters.count(name))
                values.push_back(counters.at(name).value);
        if (values.empty())
            return 0;
        std::sort(values.begin(), values.end());
        const size_t middle = values.size() / 2;
        return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    }

    // A counter per record at 9999 records over the same at 1000: 1 when linear.
    double Growth(const std::string& text, const std::string& counter) const {
        const double small = Counter("records:1000/" + text, counter);
        const double large = Counter("records:9999/" + text, counter);
        return small > 0 ? large / small : 0;
    }

    std::map<std::string, Figures> m_loads;
    std::map<std::string, benchmark::UserCounters> m_searches;
    benchmark::UserCounters m_worstCase;
    benchmark::UserCounters m_recovery;
};

} // namespace

BENCHMARK(BM_Save)->Apply(Sizes);
BENCHMARK(BM_SaveAndRecoveryCopy)
    ->Args({9999, 4095})
    ->ArgNames({"records", "text"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Apply(Sizes)->UseManualTime();
BENCHMARK(BM_Search)->Arg(1)->Arg(0)->ArgName("found")->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_SearchWorstCase)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    NoteFreedMemoryKept();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
