// The import: the own JSON back to the same file bytes for random diaries,
// a jrnl export joined per day, and what is refused with its reason.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "data/AlarmRecord.h"
#include "data/DiaryData.h"
#include "data/DiaryExport.h"
#include "data/DiaryImport.h"

namespace {

std::string FileBytes(const CDiaryData& diary) {
    std::string bytes;
    diary.WriteDiary(bytes, CodePage1252());
    return bytes;
}

// A text as the program's edits give it: UTF-8 without NUL, line breaks as
// CR LF; lone CRs, the euro sign, Ctrl-Z and characters of no code page
// among them.
std::string RandomText(std::mt19937& random, size_t maxLength) {
    static const std::string kPieces[] = {"\r\n",  "\r", "\x80", "\x1A", " ",    "#",  "- ",
                                          "<&>\"", "\\", "\xE9", "\x81", "\x9D", "\t", "1."};
    std::string text;
    const size_t length = random() % (maxLength + 1);
    while (text.size() < length) {
        if (random() % 3 == 0)
            text += kPieces[random() % std::size(kPieces)];
        else
            text += static_cast<char>(1 + random() % 255);
    }
    // No lone LF: a line break is CR LF in every text the program keeps.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            text[i] = 'n';
    }
    std::string utf8;
    CodePage1252().ToUtf8(text, utf8);
    if (random() % 4 == 0)
        utf8 += "\xCE\xA9\xF0\x9F\x98\x80";
    return utf8;
}

TEST(ImportJson, ExportThenImportGivesTheSameFileForRandomDiaries) {
    std::mt19937 random(20261213);
    for (int round = 0; round < 300; ++round) {
        CDiaryData diary;
        diary.ResetEntries();
        const int entries = static_cast<int>(random() % 12);
        for (int i = 0; i < entries; ++i) {
            diary.SetEntry(static_cast<short>(1 + random() % 31),
                           static_cast<short>(1 + random() % 12),
                           static_cast<short>(1 + random() % 9999), RandomText(random, 60));
        }
        if (random() % 2) {
            std::string todo = RandomText(random, 40);
            diary.SetEntry(kTodoKey, kTodoKey, kPseudoYear, todo.empty() ? "x" : todo);
        }
        if (random() % 2) {
            std::string message = RandomText(random, 100);
            diary.SetEntry(kAlarmKey, kAlarmKey, kPseudoYear,
                           ComposeAlarmRecord(1 + random() % 31, 1 + random() % 12,
                                              1601 + random() % 8399, random() % 24, random() % 60,
                                              random() % 2, message));
        }
        const std::string before = FileBytes(diary);

        DiaryContent content;
        std::string error;
        ContentFromList(diary, content);
        const std::string json = ExportDiary(content, ExportFormat::Json, "");
        DiaryContent back;
        ASSERT_TRUE(ParseDiaryJson(json, back, error)) << error << "\n" << json;
        ASSERT_TRUE(ContentToList(back, diary, error)) << error;
        ASSERT_EQ(FileBytes(diary), before) << "round " << round << "\n" << json;
    }
}

TEST(ImportJrnl, JoinsTheEntriesOfADayInTimeOrder) {
    const std::string jrnl = R"({"tags": {"@work": 1}, "entries": [
        {"date": "2026-12-13", "time": "18:30", "title": "Evening.", "body": "Tea.\n\n", "tags": []},
        {"date": "2026-12-01", "time": "10:00", "title": "Advent", "body": "", "starred": true},
        {"date": "2026-12-13", "time": "07:15", "title": "Morning.", "body": "Run\nthen coffee."}]})";
    DiaryContent content;
    std::string error;
    ASSERT_TRUE(ParseDiaryJson(jrnl, content, error)) << error;
    EXPECT_FALSE(content.todo);
    EXPECT_FALSE(content.alarm);
    ASSERT_EQ(content.entries.size(), 2u);
    EXPECT_EQ(
        FormatDateKey(content.entries[0].day, content.entries[0].month, content.entries[0].year),
        "2026-12-01");
    EXPECT_EQ(content.entries[0].text, "Advent");
    EXPECT_EQ(content.entries[1].text, "Morning.\r\nRun\r\nthen coffee.\r\n\r\nEvening.\r\nTea.");
}

TEST(ImportJson, RefusesWithTheReason) {
    const struct {
        const char* json;
        const char* error;
    } cases[] = {
        {"{\"format\": ", "not valid JSON"},
        {"[1]", "no object"},
        {R"({"format": "other"})", "not a diary export"},
        {R"({"format": "tamsel-diary", "version": 2, "entries": []})", "version 1"},
        {R"({"format": "tamsel-diary", "version": 1})", "no \"entries\""},
        {R"({"format": "tamsel-diary", "version": 1, "entries": [{"date": "13.12.2026", "text": ""}]})",
         "entry 1: no \"date\""},
        {R"({"format": "tamsel-diary", "version": 1, "entries": [{"date": "2026-12-13"}]})",
         "entry 1 (2026-12-13): no \"text\""},
        {R"({"format": "tamsel-diary", "version": 1, "entries": [], "todo": 5})", "to-do list"},
        {R"({"format": "tamsel-diary", "version": 1, "entries": [], "alarm": {"date": "2002-03-07", "time": "9:05", "enabled": true, "message": ""}})",
         "the alarm: expected"},
        {R"({"entries": [{"date": "2026-02-30", "title": "", "body": ""}]})", "jrnl entry 1"},
        {R"({"entries": [{"date": "2026-02-03", "body": ""}]})", "expected \"title\" and \"body\""},
    };
    for (const auto& c : cases) {
        DiaryContent content;
        std::string error;
        EXPECT_FALSE(ParseDiaryJson(c.json, content, error)) << c.json;
        EXPECT_NE(error.find(c.error), std::string::npos) << error << " for " << c.json;
    }
}

TEST(ImportToList, RefusesWhatTheDiaryCannotHoldNamingTheEntry) {
    const struct {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"format": "tamsel-diary", "version": 1, "entries": [{"date": "2026-12-13", "text": "a\u0000b"}]})",
         "the entry of 2026-12-13: a NUL character"},
        {R"({"format": "tamsel-diary", "version": 1, "entries": [{"date": "2026-12-13", "text": "a"}, {"date": "2026-12-13", "text": "b"}]})",
         "the date comes twice"},
        {R"({"format": "tamsel-diary", "version": 1, "entries": [{"date": "9999-98-98", "text": "a"}]})",
         "a date the diary cannot hold"},
        {R"({"format": "tamsel-diary", "version": 1, "entries": [{"date": "0000-00-00", "text": "a"}]})",
         "a date the diary cannot hold"},
    };
    for (const auto& c : cases) {
        DiaryContent content;
        std::string error;
        ASSERT_TRUE(ParseDiaryJson(c.json, content, error)) << error;
        CDiaryData diary;
        diary.ResetEntries();
        diary.SetEntry(1, 1, 2000, "old");
        EXPECT_FALSE(ContentToList(content, diary, error)) << c.json;
        EXPECT_NE(error.find(c.error), std::string::npos) << error << " for " << c.json;
        EXPECT_EQ(FileBytes(diary), std::string("0\x80")) << "a half-filled list is left";
    }
}

} // namespace
