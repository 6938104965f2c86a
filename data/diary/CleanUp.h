// Clean Up: the question that names today, and the removal of every dated
// entry before it.
#pragma once

#include "data/diary/DiaryData.h"

// "Delete All Entries Before Tuesday 5th March 2002 ?" for the date given as
// the clock gives it (weekday 0 = Sunday). A field out of its range names
// nothing rather than reading past a table.
CString CleanUpQuestion(int dayOfWeek, int day, int month, int year);

// Removes the first entry of the list while it lies before the date, in
// three stages (earlier years, earlier months, earlier days). It stops at
// the alarm and to-do records and never removes the last node, so it ends
// whatever the list holds and whatever the date.
void PurgeEntriesBefore(CDiaryData& data, int day, int month, int year);
