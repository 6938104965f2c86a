/*
 * Importing takes two steps: PlanImport compares each day with the diary and sorts it into new,
 * added, already there or refused, and ApplyImport writes the result without comparing again. The
 * plan holds whole texts, not differences, so a day edited between the two calls would lose that
 * edit. ImportQuestion words the same plan as a question, which can be put before anything is
 * written.
 */
#include "data/exchange/ImportMerge.h"

#include <cstdio>

#include "data/diary/AlarmRecord.h"
#include "data/diary/Dates.h"
#include "data/diary/DiaryData.h"
#include "data/diary/DiarySearch.h"

namespace {

const char* const kImportedLine = "----- Imported -----";
constexpr size_t kMaxNamedRefusals = 20;

// What the entry edit holds, counted as it counts: in UTF-16 units.
bool Fits(const std::string& text) {
    return Utf16Length(text) <= static_cast<size_t>(kMaxTypedText);
}

} // namespace

void PlanImport(const CDiaryData& diary, const ImportedDays& days, ImportPlan& plan) {
    plan = ImportPlan();
    // The reader's notes go in first, so days refused while reading and those refused here form
    // one list.
    plan.refused = days.notes;
    for (const DatedText& day : days.content.entries) {
        const std::string date = FormatDateKey(day.day, day.month, day.year);
        if (!IsRealDay(day.day, day.month, day.year)) {
            plan.refused.push_back(date + ": no such day in the calendar");
            continue;
        }
        if (day.text.find('\0') != std::string::npos) {
            plan.refused.push_back(date + ": a NUL character, which a diary cannot hold");
            continue;
        }
        // An empty text is neither counted nor noted.
        if (day.text.empty())
            continue;
        const std::string existing = diary.GetEntry(day.day, day.month, day.year).Str();
        if (existing.empty()) {
            if (!Fits(day.text)) {
                plan.refused.push_back(date + ": longer than the " + std::to_string(kMaxTypedText) +
                                       " characters a day's entry holds");
                continue;
            }
            ++plan.newDays;
            plan.changes.push_back(day);
            continue;
        }
        if (existing.find(day.text) != std::string::npos) {
            ++plan.alreadyThere;
            continue;
        }
        DatedText joined = day;
        // The limit applies to the joined text, separator included: 100 units in the diary and 50
        // imported make 174, as the marker line takes 20 and its two line breaks 4.
        joined.text = existing + "\r\n" + kImportedLine + "\r\n" + day.text;
        if (!Fits(joined.text)) {
            plan.refused.push_back(date + ": with the imported text longer than the " +
                                   std::to_string(kMaxTypedText) +
                                   " characters a day's entry holds");
            continue;
        }
        ++plan.addedDays;
        plan.changes.push_back(std::move(joined));
    }
    const DiaryContent& content = days.content;
    // Unlike a day's text, a to-do list is never joined to an existing one; it is reported only
    // when the diary's list does not already contain it.
    if (content.todo && !content.todo->empty()) {
        const std::string existing = diary.GetTodo().Str();
        if (existing.empty())
            plan.todo = *content.todo;
        else if (existing.find(*content.todo) == std::string::npos)
            plan.refused.push_back("the to-do list: the diary keeps its own");
    }
    if (content.alarm) {
        const DiaryAlarm& alarm = *content.alarm;
        // Composed in the stored form first, so that a plain string comparison tells whether the
        // diary has this very alarm. The flag is passed inverted: 0 means enabled.
        const std::string record =
            ComposeAlarmRecord(alarm.day, alarm.month, alarm.year, alarm.hour, alarm.minute,
                               alarm.enabled ? 0 : 1, CString(alarm.message))
                .Str();
        const std::string existing = diary.GetAlarmRecord().Str();
        if (existing.empty())
            plan.alarm = record;
        else if (existing != record)
            plan.refused.push_back("the alarm: the diary keeps its own");
    }
}

bool ApplyImport(CDiaryData& diary, const ImportPlan& plan, DatedText* first) {
    for (const DatedText& day : plan.changes)
        diary.SetEntry(day.day, day.month, day.year, CString(day.text));
    if (plan.todo)
        diary.SetTodo(CString(*plan.todo));
    if (plan.alarm)
        diary.SetAlarmRecord(CString(*plan.alarm));
    const bool changed = !plan.changes.empty() || plan.todo || plan.alarm;
    if (changed)
        diary.m_bModified = TRUE;
    // When only the to-do list or the alarm was taken over, the result is true but first stays as
    // the caller left it.
    if (first && !plan.changes.empty())
        *first = plan.changes.front();
    return changed;
}

std::string ImportQuestion(const ImportPlan& plan) {
    char line[160];
    // The fixed words take 64 characters and four ints at most 11 each, so 108 at the longest fit
    // the buffer.
    std::snprintf(line, sizeof line,
                  "Import %d Days: %d New, %d Added To Existing Entries, %d Already There ?",
                  plan.Days(), plan.newDays, plan.addedDays, plan.alreadyThere);
    std::string question = line;
    if (plan.refused.empty())
        return question;
    question += "\n";
    for (size_t i = 0; i < plan.refused.size() && i < kMaxNamedRefusals; ++i)
        question += "\n" + plan.refused[i];
    // With 23 refusals, 20 are named and this line says "and 3 more".
    if (plan.refused.size() > kMaxNamedRefusals)
        question += "\nand " + std::to_string(plan.refused.size() - kMaxNamedRefusals) + " more";
    return question;
}
