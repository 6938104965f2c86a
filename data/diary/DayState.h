// Which days of a month hold an entry, as the month calendar takes it to
// draw them bold: bit d-1 of a month's mask is set when day d has an entry.
#pragma once

#include <cstdint>
#include <vector>

#include "data/diary/DiaryData.h"

// The masks of count months from the given one on (months past December
// run into the next year). Only real days count: the alarm and to-do
// records are none, nor is a key that names no day of its month.
std::vector<uint32_t> EntryDaysOfMonths(const CDiaryData& diary, int firstMonth, int firstYear,
                                        int count);
