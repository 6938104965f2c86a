// The import: the own JSON back to the same file bytes for random diaries,
// a jrnl export joined per day, and what is refused with its reason.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "data/diary/AlarmRecord.h"
#include "data/diary/Dates.h"
#include "data/diary/DiaryData.h"
#include "data/exchange/DiaryExport.h"
#include "data/exchange/DiaryImport.h"

namespace {

// Two diaries count as the same here when their files are, byte for byte. That covers the to-do
// list and the alarm too, since they are records of the same list.
std::string FileBytes(const CDiaryData& diary) {
    std::string bytes;
    diary.WriteDiary(bytes, CodePage1252());
    return bytes;
}

// A text as the program's edits give it: UTF-8 without NUL, line breaks as
// CR LF; lone CRs, the euro sign, Ctrl-Z and characters of no code page
// among them.
std::string RandomText(std::mt19937& random, size_t maxLength) {
    // These are bytes of code page 1252, not UTF-8: \x80 is the euro sign there, and \x81 and \x9D
    // have no character assigned. The quote and the backslash have to be escaped in JSON.
    static const std::string kPieces[] = {"\r\n",  "\r", "\x80", "\x1A", " ",    "#",  "- ",
                                          "<&>\"", "\\", "\xE9", "\x81", "\x9D", "\t", "1."};
    std::string text;
    // From 0 to maxLength, both included. The last piece can pass the length drawn by up to 3
    // bytes, as the longest piece has 4.
    const size_t length = random() % (maxLength + 1);
    while (text.size() < length) {
        if (random() % 3 == 0)
            text += kPieces[random() % std::size(kPieces)];
        else
            text += static_cast<char>(1 + random() % 255);
    }
    // No lone LF: a line break is CR LF in every text the program keeps.
    for (size_t i = 0; i < text.size(); ++i) {
        // The test for i == 0 comes first because text[i - 1] would otherwise reach before the
        // start. An LF right after a CR stays, whether it came as a piece or by chance.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            text[i] = 'n';
    }
    std::string utf8;
    // The length was counted in bytes of the code page; in UTF-8 the text can be longer, as the
    // euro sign takes 3 bytes.
    CodePage1252().ToUtf8(text, utf8);
    // An omega and an emoji, 3 UTF-16 units together. They are UTF-8 already, so they must come
    // after the conversion, which would take each of their bytes for a character.
    if (random() % 4 == 0)
        utf8 += "\xCE\xA9\xF0\x9F\x98\x80";
    return utf8;
}

TEST(ImportJson, ExportThenImportGivesTheSameFileForRandomDiaries) {
    // A fixed seed, so that a round that fails can be run again with the same diary.
    std::mt19937 random(20261213);
    for (int round = 0; round < 300; ++round) {
        CDiaryData diary;
        diary.ResetEntries();
        // From 0 to 11, so diaries without a single day are among them.
        const int entries = static_cast<int>(random() % 12);
        for (int i = 0; i < entries; ++i) {
            const int month = 1 + static_cast<int>(random() % 12);
            const int year = 1 + static_cast<int>(random() % 9999);
            // The day is drawn last, within the month's real length, because ContentToList refuses
            // a date that no calendar has.
            diary.SetEntry(static_cast<short>(1 + random() % DaysInMonth(month, year)),
                           static_cast<short>(month), static_cast<short>(year),
                           RandomText(random, 60));
        }
        if (random() % 2) {
            std::string todo = RandomText(random, 40);
            // An empty draw becomes "x", so a to-do record set here has a text.
            diary.SetEntry(kTodoKey, kTodoKey, kPseudoYear, todo.empty() ? "x" : todo);
        }
        if (random() % 2) {
            // Short enough for the dialog, counted in UTF-16 units.
            std::string message = RandomText(random, 90);
            // Days stop at 28 to exist in every month, and years run from 1601 to 9999. The
            // message has at most 90 + 3 + 3 = 96 units: the length drawn, the overshoot of the
            // last piece, and the omega with the emoji. That stays within the 100 that
            // ContentToList accepts; raising the 90 by more than 4 could make rounds fail.
            diary.SetEntry(kAlarmKey, kAlarmKey, kPseudoYear,
                           ComposeAlarmRecord(1 + random() % 28, 1 + random() % 12,
                                              1601 + random() % 8399, random() % 24, random() % 60,
                                              random() % 2, message));
        }
        // Taken now, because the same diary is filled again from the JSON below.
        const std::string before = FileBytes(diary);

        DiaryContent content;
        std::string error;
        ContentFromList(diary, content);
        const std::string json = ExportDiary(content, ExportFormat::Json, "");
        // A fresh object, so that whatever reaches the list again has come through the JSON.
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
    // The same parser reads the diary's own JSON and jrnl's; this text has no "format" and is
    // taken as jrnl's.
    ASSERT_TRUE(ParseDiaryJson(jrnl, content, error)) << error;
    EXPECT_FALSE(content.todo);
    EXPECT_FALSE(content.alarm);
    // Three entries on two days: the two of 13 December become one text.
    ASSERT_EQ(content.entries.size(), 2u);
    // The days come out in date order, though the file begins with the 13th.
    EXPECT_EQ(
        FormatDateKey(content.entries[0].day, content.entries[0].month, content.entries[0].year),
        "2026-12-01");
    // An empty body adds no line break after the title.
    EXPECT_EQ(content.entries[0].text, "Advent");
    // 07:15 comes before 18:30 although the file has them the other way round. Title and body are
    // parted by one line break, two entries by a blank line, each LF becomes CR LF, and the line
    // breaks at the end of "Tea." are dropped.
    EXPECT_EQ(content.entries[1].text, "Morning.\r\nRun\r\nthen coffee.\r\n\r\nEvening.\r\nTea.");
}

TEST(ImportJson, RefusesWithTheReason) {
    // Each error is only a part of the full message. Entries are counted from 1, and the date is
    // named as well once it could be read.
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
        // Digits in the right places, another byte between them.
        {R"({"format": "tamsel-diary", "version": 1, "entries": [], "alarm": {"date": "2002-03-07", "time": "09x05", "enabled": true, "message": ""}})",
         "the alarm: expected"},
        {R"({"entries": [{"date": "2026-02-30", "title": "", "body": ""}]})", "jrnl entry 1"},
        {R"({"entries": [{"date": "2026-02-03", "body": ""}]})", "expected \"title\" and \"body\""},
    };
    for (const auto& c : cases) {
        DiaryContent content;
        std::string error;
        // All of these fail while parsing. A jrnl entry of 30 February is refused here already,
        // while the same date in the diary's own JSON passes the parser and is refused by
        // ContentToList.
        EXPECT_FALSE(ParseDiaryJson(c.json, content, error)) << c.json;
        EXPECT_NE(error.find(c.error), std::string::npos) << error << " for " << c.json;
    }
}

TEST(ImportToList, RefusesWhatTheDiaryCannotHoldNamingTheEntry) {
    // Every text here is well formed, with digits where a date or time needs them, so only the
    // values are wrong. 2100-02-29 is one: a year divisible by 100 but not by 400 has no leap day.
    const struct {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"format": "tamsel-diary", "version": 1, "entries": [{"date": "2026-12-13", "text": "a\u0000b"}]})",
         "the entry of 2026-12-13: a NUL character"},
        {R"({"format": "tamsel-diary", "version": 1, "entries": [], "todo": "milk\u0000eggs"})",
         "the to-do list: a NUL character"},
        {R"({"format": "tamsel-diary", "version": 1, "entries": [], "alarm": {"date": "2026-12-13", "time": "09:05", "enabled": true, "message": "Dentist\u0000at nine"}})",
         "the alarm's message: a NUL character"},
        {R"({"format": "tamsel-diary", "version": 1, "entries": [{"date": "2026-12-13", "text": "a"}, {"date": "2026-12-13", "text": "b"}]})",
         "the date comes twice"},
        {R"({"format": "tamsel-diary", "version": 1, "entries": [{"date": "9999-98-98", "text": "a"}]})",
         "the entry of 9999-98-98: no such day"},
        {R"({"format": "tamsel-diary", "version": 1, "entries": [{"date": "0000-00-00", "text": "a"}]})",
         "the entry of 0000-00-00: no such day"},
        // Keys that order inside the list but that no calendar has.
        {R"({"format": "tamsel-diary", "version": 1, "entries": [{"date": "2026-02-30", "text": "a"}]})",
         "the entry of 2026-02-30: no such day"},
        {R"({"format": "tamsel-diary", "version": 1, "entries": [{"date": "2100-02-29", "text": "a"}]})",
         "the entry of 2100-02-29: no such day"},
        {R"({"format": "tamsel-diary", "version": 1, "entries": [{"date": "0000-01-01", "text": "a"}]})",
         "the entry of 0000-01-01: no such day"},
        {R"({"format": "tamsel-diary", "version": 1, "entries": [{"date": "9999-98-97", "text": "a"}]})",
         "the entry of 9999-98-97: no such day"},
        {R"({"format": "tamsel-diary", "version": 1, "entries": [{"date": "2026-13-01", "text": "a"}]})",
         "the entry of 2026-13-01: no such day"},
        {R"({"format": "tamsel-diary", "version": 1, "entries": [{"date": "2026-12-13", "text": "a"}], "alarm": {"date": "2026-12-13", "time": "99:99", "enabled": true, "message": ""}})",
         "the alarm: no such date and time as 2026-12-13 99:99"},
        {R"({"format": "tamsel-diary", "version": 1, "entries": [], "alarm": {"date": "2026-12-13", "time": "24:00", "enabled": true, "message": ""}})",
         "the alarm: no such date and time"},
        {R"({"format": "tamsel-diary", "version": 1, "entries": [], "alarm": {"date": "2026-12-13", "time": "12:60", "enabled": true, "message": ""}})",
         "the alarm: no such date and time"},
        {R"({"format": "tamsel-diary", "version": 1, "entries": [], "alarm": {"date": "2026-02-30", "time": "09:05", "enabled": true, "message": ""}})",
         "the alarm: no such date and time as 2026-02-30 09:05"},
    };
    for (const auto& c : cases) {
        DiaryContent content;
        std::string error;
        // Parsing must succeed, or the refusal below would not be that of ContentToList.
        ASSERT_TRUE(ParseDiaryJson(c.json, content, error)) << error;
        CDiaryData diary;
        diary.ResetEntries();
        // An earlier day, to show what a refusal does to a list that was not empty.
        diary.SetEntry(1, 1, 2000, "old");
        EXPECT_FALSE(ContentToList(content, diary, error)) << c.json;
        EXPECT_NE(error.find(c.error), std::string::npos) << error << " for " << c.json;
        // These two bytes are the file of a list without records. A refusal therefore empties the
        // list, and "old" is gone too: a caller that wants to keep its diary has to pass another
        // one.
        EXPECT_EQ(FileBytes(diary), std::string("0\x80")) << "a half-filled list is left";
    }
}

// The alarm dialog's edit counts UTF-16 units: an emoji is two of them.
TEST(ImportToList, TakesAnAlarmMessageUpToWhatTheDialogHolds) {
    // Four bytes in UTF-8, one code point, two UTF-16 units.
    const std::string emoji = "\xF0\x9F\x98\x80";
    // The cases tell the ways of counting apart: 98 letters and an emoji are 98 + 2 = 100 units
    // and fit, 99 and an emoji are 101 and do not, though they are just 100 code points.
    const struct {
        const char* name;
        std::string message;
        bool taken;
    } cases[] = {
        {"100 letters", std::string(100, 'a'), true},
        {"101 letters", std::string(101, 'a'), false},
        {"98 letters and an emoji", std::string(98, 'a') + emoji, true},
        {"99 letters and an emoji", std::string(99, 'a') + emoji, false},
        {"100 two-byte letters",
         [] {
             std::string text;
             // 200 bytes but 100 units, so a limit counted in bytes would wrongly refuse it.
             for (int i = 0; i < 100; ++i)
                 text += "\xC3\xA9";
             return text;
         }(),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiaryContent content;
        // Set directly, without JSON, and with a valid date and time, so the message's length is
        // the only thing that can be refused.
        content.alarm = DiaryAlarm{7, 3, 2002, 9, 5, true, c.message};
        CDiaryData diary;
        diary.ResetEntries();
        std::string error;
        EXPECT_EQ(ContentToList(content, diary, error), c.taken) << error;
        if (c.taken) {
            // Read back from the stored record, to show that a message at the limit is kept whole
            // and not cut.
            EXPECT_EQ(ParseAlarmRecord(diary.GetEntry(kAlarmKey, kAlarmKey, kPseudoYear)).message,
                      c.message.c_str());
        } else {
            EXPECT_NE(error.find("the alarm's message: longer than the 100 characters"),
                      std::string::npos)
                << error;
            // A refused message also leaves the list empty, not filled without its alarm.
            EXPECT_EQ(FileBytes(diary), std::string("0\x80"));
        }
    }
}

} // namespace
