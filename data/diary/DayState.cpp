/*
 * Walks the date-ordered list once and turns each real day in the requested months into one bit of
 * that month's mask.
 */
#include "data/diary/DayState.h"

#include "data/diary/Dates.h"

std::vector<uint32_t> EntryDaysOfMonths(const CDiaryData& diary, int firstMonth, int firstYear,
                                        int count) {
    std::vector<uint32_t> masks(count > 0 ? static_cast<size_t>(count) : 0, 0);
    const long first = firstYear * 12L + (firstMonth - 1);
    // The list is in date order: the walk ends past the last month asked for.
    for (const DiaryEntry* node = diary.FirstEntry(); node; node = node->m_pNext) {
        if (!CDiaryData::IsDatedEntry(*node))
            break;
        // Months are numbered continuously: from December 2026, January 2027 is index 1.
        const long month = node->m_nYear * 12L + (node->m_nMonth - 1) - first;
        if (month >= static_cast<long>(masks.size()))
            break;
        // Without the day check, day 0 would shift by -1.
        if (month < 0 || !IsRealDay(node->m_nDay, node->m_nMonth, node->m_nYear))
            continue;
        masks[static_cast<size_t>(month)] |= uint32_t{1} << (node->m_nDay - 1);
    }
    return masks;
}
