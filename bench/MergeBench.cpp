// The cost of a merge at Save for the largest diary (9999 records of 4095
// bytes): the base's memory and the time to hash it, and a merge as the
// window makes it (reading the other copy, merging it in and keeping its
// hashes as the next base) against loading the diary once. The
// target: the base within 1 MB, the merge within 3x of a load. Figures, not
// a test.
#include <chrono>
#include <cstdio>
#include <string>

#include "base/CodePage.h"
#include "bench/BenchDiary.h"
#include "data/copies/DiaryMerge.h"
#include "data/diary/DiaryData.h"
#include "data/diary/DiaryReader.h"

namespace {

const TimedRounds kRounds{5, 1};
const int kRecords = 9999; // the to-do list among them
const int kTextLength = 4095;

} // namespace

int main() {
    KeepFreedMemory();
    const CodePage1252 codePage;
    CDiaryData diary;
    // The base: the diary as both machines read it. Mine then changes every
    // 5th record, theirs every 3rd, so some records change on both sides.
    MakeDiary(diary, kRecords, kTextLength, true);
    std::string baseBytes;
    diary.WriteDiary(baseBytes, codePage);
    bool ok = true;
    const auto changeEvery = [&](int step, const char* mark) {
        LoadDiaryBytes(diary, baseBytes, codePage);
        int i = 0;
        for (const DiaryEntry* node = diary.FirstEntry(); node && node->m_pNext;
             node = node->m_pNext, ++i) {
            if (i % step == 0) // a key held already: the walk's nodes stay
                diary.SetEntry(node->m_nDay, node->m_nMonth, node->m_nYear,
                               MakeText(kTextLength - 8, i) + mark);
        }
        std::string bytes;
        diary.WriteDiary(bytes, codePage);
        return bytes;
    };
    const double load = [&] {
        const std::string bytes = baseBytes;
        return MedianSeconds(
            kRounds, [&] { diary.ResetEntries(); },
            [&] { ok &= LoadDiaryBytes(diary, bytes, codePage); });
    }();
    DiaryBase base;
    const double hash = MedianSeconds(kRounds, [&] { base = DiaryBase::Of(diary); });
    std::printf("%d records of %d bytes (%.1f MB); medians of %d rounds\n", kRecords, kTextLength,
                baseBytes.size() / 1e6, kRounds.timed);
    std::printf("base             %8.1f kB of memory (target: within 1024 kB)\n",
                base.MemoryBytes() / 1024.0);
    std::printf("hashing the base %8.1f ms, %5.2fx of a load\n", hash * 1e3, hash / load);
    std::printf("load             %8.1f ms\n", load * 1e3);

    // A week apart on two machines, and the worst: every 5th record changed
    // here and every 3rd there: each text of theirs hashed once, and those of
    // mine that differ from theirs hashed to tell the sides.
    const struct {
        const char* name;
        int mineStep, theirsStep;
    } cases[] = {{"merge, 100 days changed on each side", kRecords / 100, kRecords / 100 + 1},
                 {"merge, a third changed there, a fifth here", 5, 3}};
    for (const auto& c : cases) {
        const std::string mineBytes = changeEvery(c.mineStep, "mine");
        const std::string theirsBytes = changeEvery(c.theirsStep, "theirs");
        MergeSummary summary;
        const double merge = MedianSeconds(
            kRounds, [&] { ok &= LoadDiaryBytes(diary, mineBytes, codePage); },
            [&] {
                StringSource source(theirsBytes);
                DiaryStream stream(source);
                DiaryReader reader(stream, codePage);
                DiaryRecords theirs;
                ok &= ReadDiaryRecords(reader, theirs);
                DiaryBase next;
                summary = MergeIntoDiary(diary, std::move(theirs), &base, &next);
            });
        std::printf("%-44s %8.1f ms, %5.2fx of a load (target: within 3x): %d days taken, %d "
                    "joined\n",
                    c.name, merge * 1e3, merge / load, summary.daysTaken, summary.daysJoined);
    }
    return ok ? 0 : 1;
}
