// The entry list's invariants, checked from outside: shared by the unit tests
// and the fuzzer, so every list a file can produce is held to the same rules.
#pragma once

#include <string>

#include "data/diary/DiaryData.h"

// An empty string when the list holds its invariants, else what is wrong:
// the head first with the key 0/0/0, the end marker last with an empty text,
// both links of every node agreeing, keys strictly ascending, and every node
// found again by its key.
inline std::string ListFault(const CDiaryData& data) {
    const DiaryEntry* const head = &g_entryHead;
    if (head->m_pPrev || head->m_nDay || head->m_nMonth || head->m_nYear)
        return "the head is not first with the key 0/0/0";
    // Bounds the walk should a link close a cycle.
    long budget = 1L << 24;
    const DiaryEntry* node = head;
    for (; node->m_pNext; node = node->m_pNext) {
        const DiaryEntry* const next = node->m_pNext;
        if (--budget == 0)
            return "the list does not end";
        if (next->m_pPrev != node)
            return "a node's predecessor link does not match";
        if (CompareKeys(node->m_nDay, node->m_nMonth, node->m_nYear, next->m_nDay, next->m_nMonth,
                        next->m_nYear) >= 0)
            return "keys are not strictly ascending";
        if (next->m_pNext &&
            data.GetEntry(next->m_nDay, next->m_nMonth, next->m_nYear) != next->m_strText)
            return "a node is not found by its key";
    }
    if (node == head || node->m_nDay != kEndMarkerKey || node->m_nMonth != kEndMarkerKey ||
        node->m_nYear != kPseudoYear || !node->m_strText.IsEmpty())
        return "the end marker is not last";
    return std::string();
}
