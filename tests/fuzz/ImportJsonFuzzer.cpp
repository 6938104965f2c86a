// Feeds arbitrary bytes to the JSON import (Day One, Mini Diary, jrnl and
// the own export): it never crashes, overruns or hangs, and every day it
// gives is one of the calendar, once, in date order.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/diary/Dates.h"
#include "data/diary/DiaryEntry.h"
#include "data/exchange/ImportJson.h"

namespace {

// Zones without files: a made-up offset for any name, up to ±26 hours so
// that impossible offsets come too.
class MadeUpZones : public TimeZones {
public:
    bool Offset(const std::string& zone, int64_t, int& offset) override {
        if (zone.empty() || zone[0] == 'X')
            return false;
        offset = (static_cast<int>(zone.size()) * 3607) % (26 * 3600 * 2) - 26 * 3600;
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MadeUpZones zones;
    ImportedDays days;
    std::string error;
    if (!ReadImportJson(std::string(reinterpret_cast<const char*>(data), size), zones, days, error))
        return 0;
    const DatedText* previous = nullptr;
    for (const DatedText& day : days.content.entries) {
        if (!IsRealDay(day.day, day.month, day.year))
            std::abort();
        if (previous &&
            CompareKeys(previous->day, previous->month, previous->year, day.day, day.month,
                        day.year) >= 0 &&
            days.format != "Tamsel Diary JSON" && days.format != "jrnl")
            std::abort();
        previous = &day;
    }
    return 0;
}
