// An import into an open diary, from each format the import reads: reading
// and checking the file leaves the diary's list exactly as it was, the
// preview counts against the diary as it stands, and applying it keeps every
// earlier day and the to-do list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/diary/DiaryData.h"
#include "data/exchange/ImportMerge.h"
#include "data/exchange/ImportSource.h"
#include "data/exchange/TimeZones.h"
#include "tests/native/ImportTestUtil.h"

namespace {

// Every record of the list, one a line, pseudo-dates included.
std::string ListText(const CDiaryData& diary) {
    std::string text;
    for (const DiaryEntry* node = diary.FirstEntry(); node && node->m_pNext; node = node->m_pNext)
        text += std::to_string(node->m_nYear) + "-" + std::to_string(node->m_nMonth) + "-" +
                std::to_string(node->m_nDay) + ": " + node->m_strText.Str() + "\n";
    return text;
}

TEST(ImportIntoDiary, ReadingAnyFormatLeavesTheOpenDiaryWhole) {
    struct Case {
        const char* format;
        const char* name; // the file or folder written, relative to the folder
        std::string bytes;
    };
    // Each gives one day, 2026-12-20, that the diary lacks.
    for (
        const Case& c : std::vector<Case>{
            {"own JSON", "one.json",
             R"({"format": "tamsel-diary", "version": 1, "entries": [{"date": "2026-12-20", "text": "Imported"}]})"},
            {"jrnl JSON", "jrnl.json",
             R"({"tags": {}, "entries": [{"date": "2026-12-20", "time": "10:00", "title": "Imported", "body": ""}]})"},
            {"Day One", "Journal.json",
             R"({"metadata": {"version": "1.0"}, "entries": [{"uuid": "A1", "creationDate": "2026-12-20T10:00:00Z", "timeZone": "UTC", "text": "Imported"}]})"},
            {"Mini Diary", "mini.json",
             R"({"metadata": {"application": "Mini Diary"}, "entries": {"2026-12-20": {"title": "", "text": "Imported"}}})"},
            {"RedNotebook", "2026-12.txt", "20: {text: Imported}\n"},
            {"dated folder", "texts/2026-12-20.txt", "Imported"},
        }) {
        SCOPED_TRACE(c.format);
        const TempFolder folder;
        std::string path = folder.Write(c.name, c.bytes);
        if (std::string(c.format) == "dated folder")
            path = folder.File("texts");

        CDiaryData diary;
        diary.ResetEntries();
        diary.SetEntry(1, 12, 2026, "First");
        diary.SetEntry(2, 12, 2026, "Second");
        diary.SetEntry(3, 12, 2026, "Third");
        diary.SetTodo("Buy milk");
        diary.m_bModified = FALSE;
        const std::string before = ListText(diary);

        ZoneInfoFiles zones;
        ImportedDays days;
        std::string error;
        ASSERT_TRUE(ReadImport(path, zones, days, error)) << error;
        EXPECT_EQ(ListText(diary), before) << "reading the file changed the open diary";

        ImportPlan plan;
        PlanImport(diary, days, plan);
        EXPECT_EQ(plan.newDays, 1);
        EXPECT_EQ(plan.addedDays, 0);
        EXPECT_EQ(plan.alreadyThere, 0);
        EXPECT_EQ(ListText(diary), before) << "the preview changed the open diary";

        ASSERT_TRUE(ApplyImport(diary, plan));
        EXPECT_EQ(diary.GetEntry(1, 12, 2026), "First");
        EXPECT_EQ(diary.GetEntry(2, 12, 2026), "Second");
        EXPECT_EQ(diary.GetEntry(3, 12, 2026), "Third");
        EXPECT_EQ(diary.GetTodo(), "Buy milk");
        EXPECT_NE(diary.GetEntry(20, 12, 2026).Str().find("Imported"), std::string::npos)
            << diary.GetEntry(20, 12, 2026).Str();
        EXPECT_TRUE(diary.m_bModified);
    }
}

} // namespace
