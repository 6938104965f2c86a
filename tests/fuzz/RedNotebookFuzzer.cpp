// Feeds arbitrary bytes to the RedNotebook month reader: it never crashes,
// overruns, hangs or runs out of memory (aliases stay within ten times the
// input), and every day it keeps is a day of December 2026.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/exchange/RedNotebookImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DayCollector collector;
    std::vector<std::string> notes;
    std::string error;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!ReadRedNotebookMonth(bytes, 2026, 12, collector, notes, error))
        return 0;
    DiaryContent content;
    collector.MoveTo(content.entries);
    size_t total = 0;
    for (const DatedText& day : content.entries) {
        if (day.year != 2026 || day.month != 12 || day.day < 1 || day.day > 31)
            std::abort();
        total += day.text.size();
    }
    // Line breaks may double (LF to CR LF); nothing more than the budget.
    if (total > 2 * 10 * size + 64)
        std::abort();
    return 0;
}
