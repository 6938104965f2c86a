/*
 * Words the question about a purge and carries the purge out. PurgeEntriesBefore works on the
 * front of the sorted list in three passes, by year, month and day, each relying on the one
 * before.
 */
#include "data/CleanUp.h"

namespace {

// The blank belongs to the name, so that a name left out as "" leaves no gap behind.
const char* const kWeekdays[] = {"Sunday ",   "Monday ", "Tuesday ", "Wednesday ",
                                 "Thursday ", "Friday ", "Saturday "};
const char* const kMonths[] = {"January ",   "February ", "March ",    "April ",
                               "May ",       "June ",     "July ",     "August ",
                               "September ", "October ",  "November ", "December "};

const char* Suffix(int day) {
    switch (day) {
    case 1:
    case 21:
    case 31:
        return "st ";
    case 2:
    case 22:
        return "nd ";
    case 3:
    case 23:
        return "rd ";
    default:
        return "th ";
    }
}

template <size_t N> const char* Name(const char* const (&table)[N], int index) {
    return index >= 0 && static_cast<size_t>(index) < N ? table[index] : "";
}

// The alarm and to-do records sort after every date and are never purged,
// whatever year the clock says.
bool IsPseudoRecord(const DiaryEntry& entry) {
    return entry.m_nYear == kPseudoYear && entry.m_nMonth >= kAlarmKey;
}

// Removes the list's first entry while the test holds for it; stops at the
// last node, which is never removed.
template <typename Before> void RemoveFirstWhile(CDiaryData& data, Before before) {
    for (;;) {
        const DiaryEntry* const first = data.FirstEntry();
        if (!first || !first->m_pNext || IsPseudoRecord(*first) || !before(*first))
            return;
        data.RemoveEntry(first->m_nDay, first->m_nMonth, first->m_nYear);
        // The front node is still there, so nothing was removed and another round would never end.
        // The old pointer is only compared, not followed, as its node may be gone.
        if (data.FirstEntry() == first)
            return;
    }
}

} // namespace

CString CleanUpQuestion(int dayOfWeek, int day, int month, int year) {
    CString question;
    // Gives for example "Delete All Entries Before Sunday 3rd March 2024 ?".
    question.Format("Delete All Entries Before %s%d%s%s%d ?", Name(kWeekdays, dayOfWeek), day,
                    Suffix(day), Name(kMonths, month - 1), year);
    return question;
}

void PurgeEntriesBefore(CDiaryData& data, int day, int month, int year) {
    // For 15 March 2024 this pass takes everything up to the end of 2023, the next January and
    // February 2024, the last 1 to 14 March.
    RemoveFirstWhile(data, [&](const DiaryEntry& e) { return e.m_nYear < year; });
    RemoveFirstWhile(data,
                     [&](const DiaryEntry& e) { return e.m_nYear <= year && e.m_nMonth < month; });
    RemoveFirstWhile(data, [&](const DiaryEntry& e) {
        return e.m_nYear <= year && e.m_nMonth <= month && e.m_nDay < day;
    });
}
