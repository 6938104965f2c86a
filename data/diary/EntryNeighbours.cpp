#include "data/diary/EntryNeighbours.h"

#include "data/diary/Dates.h"

std::optional<EntryDay> NeighbourEntryDay(const CDiaryData& diary, short day, short month,
                                          short year, StepDirection direction) {
    std::optional<EntryDay> found;
    // The list is in date order: the dated entries come first.
    for (const DiaryEntry* node = diary.FirstEntry(); node; node = node->m_pNext) {
        if (!CDiaryData::IsDatedEntry(*node))
            break;
        // A key from a damaged file that names no day cannot be shown.
        if (!IsRealDay(node->m_nDay, node->m_nMonth, node->m_nYear))
            continue;
        const int order =
            CompareKeys(node->m_nDay, node->m_nMonth, node->m_nYear, day, month, year);
        if (direction == StepDirection::Previous) {
            if (order >= 0)
                break;
            found = EntryDay{node->m_nDay, node->m_nMonth, node->m_nYear};
        } else if (order > 0) {
            return EntryDay{node->m_nDay, node->m_nMonth, node->m_nYear};
        }
    }
    return found;
}
