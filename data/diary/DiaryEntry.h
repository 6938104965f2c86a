// One node of the diary's entry list: the text stored under one date key.
#pragma once

#include "base/CString.h"

struct DiaryEntry {
    CString m_strText;
    short m_nDay = 0;
    short m_nMonth = 0;
    short m_nYear = 0;
    DiaryEntry* m_pNext = nullptr;
    DiaryEntry* m_pPrev = nullptr;
};

// The head of the one entry list; every other node hangs off it.
extern DiaryEntry g_entryHead;

// The most characters the entry and to-do edits take, typed or pasted: the
// length the file format has always promised its readers for one text. The
// reader here takes texts of any length; older readers need not.
constexpr int kMaxTypedText = 4095;

// Keys of the records that share the list with the dated entries; the
// diary's own accessors are the one place that tells them apart.
constexpr short kAlarmKey = 97;
constexpr short kTodoKey = 98;
constexpr short kEndMarkerKey = 99;
constexpr short kPseudoYear = 9999;

// Orders keys by year, then month, then day: <0, 0 or >0 like strcmp.
int CompareKeys(short day1, short month1, short year1, short day2, short month2, short year2);
