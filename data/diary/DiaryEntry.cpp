/*
 * Holds the list's shared head, whose initial key 0/0/0 sorts before every real date, and the key
 * order.
 */
#include "data/diary/DiaryEntry.h"

DiaryEntry g_entryHead;

int CompareKeys(short day1, short month1, short year1, short day2, short month2, short year2) {
    if (year1 != year2)
        return year1 < year2 ? -1 : 1;
    if (month1 != month2)
        return month1 < month2 ? -1 : 1;
    if (day1 != day2)
        return day1 < day2 ? -1 : 1;
    return 0;
}
