// The days a user steps through with the keys for the previous and next
// entry: real days that hold an entry, in date order.
#pragma once

#include <optional>

#include "data/diary/DiaryData.h"

struct EntryDay {
    short day;
    short month;
    short year;
};

enum class StepDirection { Previous, Next };

// The nearest real day before (or after) the given one that holds an entry;
// none when there is no such day. The given day need not hold one itself.
std::optional<EntryDay> NeighbourEntryDay(const CDiaryData& diary, short day, short month,
                                          short year, StepDirection direction);
