// What reading the diary back costs on the largest diary (9,999 records of
// about 4 kB, two tags a day): "Diary Statistics" gathered in its one walk
// against a load of the diary (the target: within 1.3x), and On This Day
// against a Find that reads every entry (the target: as fast as one).
// Figures, not a test.
#include <cstdio>
#include <string>

#include "base/CodePage.h"
#include "bench/BenchDiary.h"
#include "data/diary/Dates.h"
#include "data/diary/DiaryData.h"
#include "data/diary/DiarySearch.h"
#include "data/reading/DiaryStatistics.h"
#include "data/reading/OnThisDay.h"
#include "data/reading/Tags.h"

namespace {

const TimedRounds kRounds{9, 2};
const int kRecords = 9999; // the to-do list among them
const int kTextLength = 4095;

char32_t AsciiFold(char32_t c) {
    return c >= U'A' && c <= U'Z' ? c + 0x20 : c;
}

} // namespace

int main() {
    KeepFreedMemory();
    const CodePage1252 codePage;
    CDiaryData diary;
    MakeDiary(diary, kRecords, kTextLength, true);
    // Two tags a day, among a thousand, inside the length a day holds.
    int i = 0;
    for (DiaryEntry* node = diary.FirstEntry(); node && CDiaryData::IsDatedEntry(*node);
         node = node->m_pNext, ++i) {
        const std::string tags = " #work #day" + std::to_string(i % 1000);
        diary.SetEntry(node->m_nDay, node->m_nMonth, node->m_nYear,
                       MakeText(kTextLength - static_cast<int>(tags.size()), i, true) +
                           tags.c_str());
    }
    std::string bytes;
    diary.WriteDiary(bytes, codePage);
    bool ok = true;
    const double load = MedianSeconds(
        kRounds, [&] { diary.ResetEntries(); },
        [&] { ok &= LoadDiaryBytes(diary, bytes, codePage); });

    const long long today = DayNumber(15, 6, 2020);
    reading::DiaryStatistics statistics;
    const double gather = MedianSeconds(
        kRounds, [&] { statistics = reading::GatherStatistics(diary, today, AsciiFold); });
    reading::YearFigures year;
    const double figures =
        MedianSeconds(kRounds, [&] { year = reading::FiguresOfYear(statistics, 2000); });

    // A Find of words no entry holds reads every text to its end.
    size_t found = 0;
    const double find = MedianSeconds(
        kRounds, [&] { found = reading::FindWords(diary, "kestrel", AsciiFold).size(); });
    const double findTag = MedianSeconds(
        kRounds, [&] { found += reading::FindWords(diary, "#day7", AsciiFold).size(); });
    size_t listed = 0;
    const double onThisDay =
        MedianSeconds(kRounds, [&] { listed = reading::OnThisDay(diary, 15, 6, 2020).size(); });

    std::printf("%d records of %d bytes (%.1f MB); medians of %d rounds\n", kRecords, kTextLength,
                bytes.size() / 1e6, kRounds.timed);
    std::printf("load                       %8.1f ms\n", load * 1e3);
    std::printf("statistics, one walk       %8.1f ms, %5.2fx of a load (target: within 1.3x): "
                "%zu days, %llu words, %zu tags\n",
                gather * 1e3, gather / load, statistics.days.size(), statistics.words,
                statistics.tags.size());
    std::printf("a year's heat map and bars %8.3f ms\n", figures * 1e3);
    std::printf("find, words found nowhere  %8.1f ms\n", find * 1e3);
    std::printf("find, a whole #tag         %8.1f ms\n", findTag * 1e3);
    std::printf("on this day                %8.3f ms, %5.3fx of a find (target: within 1x): %zu "
                "days listed\n",
                onThisDay * 1e3, onThisDay / find, listed);
    return ok && year.year == 2000 ? 0 : 1;
}
