// How imported days join a diary without loss or doubling: a day the diary
// lacks becomes its entry; a day with text gets the imported text after a
// line "----- Imported -----", unless its text holds the imported text whole
// already, so that a second import of the same file changes nothing. A text
// the entry edit could not hold is refused, never cut.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/exchange/DiaryContent.h"
#include "data/exchange/ImportedDays.h"

class CDiaryData;

struct ImportPlan {
    int newDays = 0;
    int addedDays = 0;
    int alreadyThere = 0;
    std::vector<DatedText> changes;   // each day's whole text after the import
    std::optional<std::string> todo;  // the to-do list, when the diary had none
    std::optional<std::string> alarm; // the alarm record, when the diary had none
    std::vector<std::string> refused; // what is left out, each with its reason

    int Days() const { return newDays + addedDays + alreadyThere; }
};

// What importing the days into the diary would do; the diary is not touched.
void PlanImport(const CDiaryData& diary, const ImportedDays& days, ImportPlan& plan);
// Does it: the diary is modified when anything changed. The first changed
// day is returned through first (false when nothing changed).
bool ApplyImport(CDiaryData& diary, const ImportPlan& plan, DatedText* first = nullptr);

// "Import 3 Days: 1 New, 1 Added To Existing Entries, 1 Already There ?",
// then the refused, at most 20 and "and N more".
std::string ImportQuestion(const ImportPlan& plan);
