#include "data/diary/CleanUp.h"

#include "data/diary/Dates.h"

namespace {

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

// The name followed by a space, or nothing when there is no name.
CString Spaced(const char* name) {
    return *name ? CString(name) + " " : CString();
}

// Removes the list's first entry while the test holds for it; stops at the
// alarm and to-do records, whatever year the clock says, and at the last
// node, which is never removed.
template <typename Before> void RemoveFirstWhile(CDiaryData& data, Before before) {
    for (;;) {
        const DiaryEntry* const first = data.FirstEntry();
        if (!first || !first->m_pNext || !CDiaryData::IsDatedEntry(*first) || !before(*first))
            return;
        data.RemoveEntry(first->m_nDay, first->m_nMonth, first->m_nYear);
        if (data.FirstEntry() == first)
            return;
    }
}

} // namespace

CString CleanUpQuestion(int dayOfWeek, int day, int month, int year) {
    CString question;
    question.Format("Delete All Entries Before %s%d%s%s%d ?",
                    Spaced(WeekdayName(dayOfWeek)).GetString(), day, Suffix(day),
                    Spaced(MonthName(month)).GetString(), year);
    return question;
}

void PurgeEntriesBefore(CDiaryData& data, int day, int month, int year) {
    RemoveFirstWhile(data, [&](const DiaryEntry& e) { return e.m_nYear < year; });
    RemoveFirstWhile(data,
                     [&](const DiaryEntry& e) { return e.m_nYear <= year && e.m_nMonth < month; });
    RemoveFirstWhile(data, [&](const DiaryEntry& e) {
        return e.m_nYear <= year && e.m_nMonth <= month && e.m_nDay < day;
    });
}
