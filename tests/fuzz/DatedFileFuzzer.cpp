// Feeds arbitrary bytes to the reader of one dated text file, and the first
// line of them as a file name to the name's date rule: neither crashes, and
// a text it takes is valid UTF-8 with CR LF line breaks only.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/Utf8.h"
#include "data/exchange/DatedFilesImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    int year = 0, month = 0, day = 0;
    DatedFileName(bytes.substr(0, bytes.find('\n')), year, month, day);
    DayCollector collector;
    std::vector<std::string> notes;
    std::string error;
    if (!ReadDatedFile(bytes, 2026, 12, 14, "2026-12-14.txt", collector, notes, error))
        return 0;
    DiaryContent content;
    collector.MoveTo(content.entries);
    for (const DatedText& entry : content.entries) {
        if (!utf8::IsValid(entry.text))
            std::abort();
        for (size_t i = 0; i < entry.text.size(); ++i) {
            const char c = entry.text[i];
            if ((c == '\r' && (i + 1 >= entry.text.size() || entry.text[i + 1] != '\n')) ||
                (c == '\n' && (i == 0 || entry.text[i - 1] != '\r')))
                std::abort();
        }
    }
    return 0;
}
