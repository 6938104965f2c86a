/*
 * Keeps the diary as one doubly linked list sorted by key, between the global head g_entryHead and
 * the last node, m_pLast. ResetEntries puts the end marker in place; after that SetEntry inserts
 * or replaces in front of it, and RemoveEntry unlinks nodes between the two ends. The to-do text
 * and the alarm record are ordinary nodes under reserved keys. Changes to the content raise both
 * m_bModified and m_nChanges.
 */
#include "data/diary/DiaryData.h"

#include <utility>

namespace {

bool IsKey(const DiaryEntry* node, short day, short month, short year) {
    return node->m_nDay == day && node->m_nMonth == month && node->m_nYear == year;
}

int CompareNode(const DiaryEntry* node, short day, short month, short year) {
    return CompareKeys(node->m_nDay, node->m_nMonth, node->m_nYear, day, month, year);
}

void FreeNodesAfterHead() {
    DiaryEntry* node = g_entryHead.m_pNext;
    while (node) {
        DiaryEntry* const next = node->m_pNext;
        delete node;
        node = next;
    }
    g_entryHead.m_pNext = nullptr;
}

} // namespace

CDiaryData::~CDiaryData() {
    // The head is global, so an object that never stored a node must not free nodes that belong to
    // another.
    if (m_pLast)
        FreeNodesAfterHead();
}

void CDiaryData::ResetEntries() {
    FreeNodesAfterHead();
    g_entryHead.m_strText.Empty();
    g_entryHead.m_nDay = g_entryHead.m_nMonth = g_entryHead.m_nYear = 0;
    g_entryHead.m_pNext = g_entryHead.m_pPrev = nullptr;
    // Must be null before SetEntry, which then takes the empty-list branch and makes the marker
    // the last node. That call also sets m_bModified.
    m_pLast = nullptr;
    SetEntry(kEndMarkerKey, kEndMarkerKey, kPseudoYear, "");
}

// Gives the first node whose key is not below the one sought, or the last node if there is none.
// The key may therefore differ, and callers test it with IsKey.
DiaryEntry* CDiaryData::Find(short day, short month, short year) const {
    DiaryEntry* node = &g_entryHead;
    while (node->m_pNext && CompareNode(node, day, month, year) < 0)
        node = node->m_pNext;
    return node;
}

void CDiaryData::SetEntry(short day, short month, short year, const CString& text) {
    SetEntry(day, month, year, CString(text));
}

// An empty text is stored like any other; only SetTodo and SetAlarmRecord turn it into a removal.
void CDiaryData::SetEntry(short day, short month, short year, CString&& text) {
    DiaryEntry* next;
    if (!m_pLast) {
        // The empty list takes its end marker behind the head.
        if (CompareNode(&g_entryHead, day, month, year) >= 0)
            return;
        next = nullptr;
    } else {
        // Keys at or before the head's, or at or after the end marker's, come
        // only from damaged files; storing them would break the list's order.
        if (CompareNode(&g_entryHead, day, month, year) >= 0 ||
            CompareNode(m_pLast, day, month, year) <= 0)
            return;
        // Records arrive in key order from a file: appending is then O(1).
        next =
            CompareNode(m_pLast->m_pPrev, day, month, year) < 0 ? m_pLast : Find(day, month, year);
        if (IsKey(next, day, month, year)) {
            // Storing the same text again doesn't count as a change.
            if (next->m_strText != text) {
                m_bModified = TRUE;
                ++m_nChanges;
            }
            next->m_strText = std::move(text);
            return;
        }
    }

    DiaryEntry* const node = new DiaryEntry;
    node->m_strText = std::move(text);
    node->m_nDay = day;
    node->m_nMonth = month;
    node->m_nYear = year;
    node->m_pNext = next;
    // The new node goes in before next, so the end marker stays last.
    node->m_pPrev = next ? next->m_pPrev : &g_entryHead;
    node->m_pPrev->m_pNext = node;
    if (next)
        next->m_pPrev = node;
    else
        m_pLast = node;
    m_bModified = TRUE;
    ++m_nChanges;
}

void CDiaryData::RemoveEntry(short day, short month, short year) {
    DiaryEntry* const node = Find(day, month, year);
    // Neither the head nor the last node is ever unlinked.
    if (!IsKey(node, day, month, year) || !node->m_pPrev || !node->m_pNext)
        return;
    node->m_pPrev->m_pNext = node->m_pNext;
    node->m_pNext->m_pPrev = node->m_pPrev;
    delete node;
    m_bModified = TRUE;
    ++m_nChanges;
}

CString CDiaryData::GetEntry(short day, short month, short year) const {
    const DiaryEntry* const node = Find(day, month, year);
    return IsKey(node, day, month, year) ? node->m_strText : CString();
}

CString CDiaryData::GetTodo() const {
    return GetEntry(kTodoKey, kTodoKey, kPseudoYear);
}

void CDiaryData::SetTodo(const CString& text) {
    if (text.IsEmpty())
        RemoveEntry(kTodoKey, kTodoKey, kPseudoYear);
    else
        SetEntry(kTodoKey, kTodoKey, kPseudoYear, text);
}

CString CDiaryData::GetAlarmRecord() const {
    return GetEntry(kAlarmKey, kAlarmKey, kPseudoYear);
}

void CDiaryData::SetAlarmRecord(const CString& record) {
    if (record.IsEmpty())
        RemoveEntry(kAlarmKey, kAlarmKey, kPseudoYear);
    else
        SetEntry(kAlarmKey, kAlarmKey, kPseudoYear, record);
}

bool CDiaryData::IsDatedKey(short day, short month, short year) {
    // Month 12 of year 9999 is still dated, while month 97, the alarm's, is not.
    return CompareKeys(day, month, year, 0, 0, 0) > 0 &&
           (year < kPseudoYear || (year == kPseudoYear && month < kAlarmKey));
}

const DiaryEntry* CDiaryData::FirstEntry() const {
    return g_entryHead.m_pNext;
}

DiaryEntry* CDiaryData::FirstEntry() {
    return g_entryHead.m_pNext;
}

void CDiaryData::ClearEntries() {
    DiaryEntry* node = g_entryHead.m_pNext;
    while (node && node->m_pNext) {
        // Taken before RemoveEntry deletes the node. The loop leaves the last node, so the list
        // keeps its end marker.
        DiaryEntry* const next = node->m_pNext;
        RemoveEntry(node->m_nDay, node->m_nMonth, node->m_nYear);
        node = next;
    }
}
