// The import's readers, each format from small files written here after its
// public description: the days they give, the notes they leave, and what
// they refuse with the place named. Every case reads through ReadImport, so
// that the format is recognised by content as a user's file would be.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "data/exchange/ImportSource.h"
#include "data/exchange/RedNotebookImport.h"
#include "data/exchange/TimeZones.h"
#include "tests/native/ImportTestUtil.h"

namespace {

// One import flattened to strings, so that a case can compare days and notes with literals and a
// mismatch prints readably.
struct Read {
    bool ok;
    std::string days;
    std::string notes;
    std::string error;
    std::string format;
};

// The days and notes are turned to text after a failure too, which lets the refusal tests check
// that no day was left behind.
Read ImportFrom(const std::string& path) {
    // Built without a folder, unlike in AnOffsetHoldsFromItsTransitionsSecondOn, so names such as
    // Europe/Berlin must be found in its default place for the Day One tests to pass.
    ZoneInfoFiles zones;
    ImportedDays days;
    std::string error;
    const bool ok = ReadImport(path, zones, days, error);
    return {ok, DaysText(days), NotesText(days.notes), error, days.format};
}

// Takes the entries as JSON already joined by commas; an empty string gives a valid export with
// nothing written.
std::string DayOne(const std::string& entries) {
    return R"({"metadata": {"version": "1.0"}, "entries": [)" + entries + "]}";
}

// The text is inserted as raw JSON, so callers bring their own quotes. That is what lets the
// refusal cases pass 42 or null in its place.
std::string DayOneEntry(const char* created, const char* zone, const char* text) {
    return std::string(R"({"uuid": "A1", "creationDate": ")") + created + R"(", "timeZone": ")" +
           zone + R"(", "text": )" + text + "}";
}

struct Case {
    const char* name;
    std::string bytes;
    const char* days;  // as DaysText gives them
    const char* notes; // a part of the notes, "" for none
};

// The file name is part of the input: a RedNotebook file has its year and month nowhere else. A
// failed ASSERT returns from this helper alone, so the remaining cases of the table are skipped
// while the calling test goes on.
void ExpectCases(const std::vector<Case>& cases, const char* fileName) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so that no file of an earlier one is read along.
        const TempFolder folder;
        const Read read = ImportFrom(folder.Write(fileName, c.bytes));
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.days, c.days);
        // An empty expectation demands that there are no notes at all, not that notes go
        // unchecked.
        if (*c.notes)
            EXPECT_NE(read.notes.find(c.notes), std::string::npos) << read.notes;
        else
            EXPECT_EQ(read.notes, "");
    }
}

struct Refusal {
    const char* name;
    std::string bytes;
    const char* error; // a part of the error
};

// Uses EXPECT throughout, so one case that fails does not hide the others. The empty days matter
// as much as the error: a refused file must not give part of its entries.
void ExpectRefusals(const std::vector<Refusal>& cases, const char* fileName) {
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder folder;
        const Read read = ImportFrom(folder.Write(fileName, c.bytes));
        EXPECT_FALSE(read.ok);
        EXPECT_NE(read.error.find(c.error), std::string::npos) << read.error;
        EXPECT_EQ(read.days, "");
    }
}

// The stored times are in UTC and the entry's zone decides the day: 23:30 on 14 December is 00:30
// on the 15th in Berlin (+1:00), and 05:00 on the 15th is 21:00 on the 14th in Los Angeles
// (-8:00). Kolkata's +5:30 takes 18:45 to 00:15 of the next day, which whole hours of +5 would
// miss.
TEST(ImportDayOne, DaysComeFromTheZoneOfEachEntry) {
    // The last cases guard the arithmetic. 23:59:60 must not roll over into 2017. Etc/GMT+5 lies
    // five hours west of UTC despite its sign, so 00:30 on 1 January 1970 is 1800 - 18000 = -16200
    // seconds in local time; the division into days must round down to the day before, since
    // rounding toward zero would give 1 January.
    ExpectCases(
        {
            {"east of UTC, past midnight",
             DayOne(DayOneEntry("2026-12-14T23:30:00Z", "Europe/Berlin", R"("Late")")),
             "2026-12-15: Late\n", ""},
            {"west of UTC, before midnight",
             DayOne(DayOneEntry("2026-12-15T05:00:00Z", "America/Los_Angeles", R"("Early")")),
             "2026-12-14: Early\n", ""},
            {"summer time moves the day, winter time does not",
             DayOne(DayOneEntry("2026-07-01T22:30:00Z", "Europe/Berlin", R"("Summer")") + "," +
                    DayOneEntry("2026-01-01T22:30:00Z", "Europe/Berlin", R"("Winter")")),
             "2026-01-01: Winter\n2026-07-02: Summer\n", ""},
            {"half-hour zone",
             DayOne(DayOneEntry("2026-03-01T18:45:00Z", "Asia/Kolkata", R"("X")")),
             "2026-03-02: X\n", ""},
            {"fraction of a second",
             DayOne(DayOneEntry("2026-03-01T10:00:00.250Z", "UTC", R"("F")")), "2026-03-01: F\n",
             ""},
            {"a zone not known here dates in UTC and is named",
             DayOne(DayOneEntry("2026-12-14T23:30:00Z", "Mars/Olympus_Mons", R"("Red")")),
             "2026-12-14: Red\n", "the time zone \"Mars/Olympus_Mons\" is not known here"},
            {"a zone name that climbs out of the zone folder is not known",
             DayOne(DayOneEntry("2026-12-14T23:30:00Z", "../../etc/passwd", R"("P")")),
             "2026-12-14: P\n", "\"../../etc/passwd\" is not known here"},
            {"a time no clock shows is refused, the others kept",
             DayOne(DayOneEntry("2026-02-30T10:00:00Z", "UTC", R"("No")") + "," +
                    DayOneEntry("2026-02-28T10:00:00Z", "UTC", R"("Yes")")),
             "2026-02-28: Yes\n", "entry 1 (2026-02-30T10:00:00Z): no such time in UTC"},
            {"an entry without text is left out and named",
             DayOne(R"({"creationDate": "2026-02-28T10:00:00Z", "timeZone": "UTC"})"), "",
             "entry 1 (2026-02-28T10:00:00Z): no text, left out"},
            {"a leap second stays in the day it ends",
             DayOne(DayOneEntry("2016-12-31T23:59:60Z", "UTC", R"("Leap")")), "2016-12-31: Leap\n",
             ""},
            {"a 60th second anywhere else is no time",
             DayOne(DayOneEntry("2016-12-31T12:00:60Z", "UTC", R"("No")")), "",
             "entry 1 (2016-12-31T12:00:60Z): no such time in UTC"},
            {"before 1970, west of UTC",
             DayOne(DayOneEntry("1969-12-31T12:00:00Z", "Etc/GMT+5", R"("Noon")")),
             "1969-12-31: Noon\n", ""},
            {"just after 1970 began, west of UTC still the day before",
             DayOne(DayOneEntry("1970-01-01T00:30:00Z", "Etc/GMT+5", R"("Evening")")),
             "1969-12-31: Evening\n", ""},
        },
        "Journal.json");
}

// The order and the headings follow local time: 08:05 and 13:30 UTC become 09:05 and 14:30 in
// Berlin. The time lines appear when a day has several entries; a single one, as in the second
// case, stays without. The line break ending "Morning\n" is dropped, so one blank line separates
// the entries.
TEST(ImportDayOne, SeveralEntriesOfADayJoinInTimeOrderUnderTheirTimes) {
    ExpectCases(
        {
            {"given out of order",
             DayOne(DayOneEntry("2026-12-14T13:30:00Z", "Europe/Berlin", R"("Afternoon")") + "," +
                    DayOneEntry("2026-12-14T08:05:00Z", "Europe/Berlin", R"("Morning\n")")),
             "2026-12-14: ----- 09:05 -----\nMorning\n\n----- 14:30 -----\nAfternoon\n", ""},
            {"escapes and text in any script",
             DayOne(
                 DayOneEntry("2026-05-01T12:00:00Z", "UTC",
                             R"("Tab\there \"quoted\" back\\slash\r\n\u03a9 \ud83d\ude00 日記")")),
             "2026-05-01: Tab\there \"quoted\" back\\slash\nΩ 😀 日記\n", ""},
        },
        "Journal.json");
}

// A text of the wrong type refuses the whole file, whereas an entry with no "text" key is left out
// with a note, as the zone test shows. A repeated key is refused too, because keeping either value
// would silently lose the other.
TEST(ImportDayOne, BrokenFormsAreRefusedWithThePlace) {
    // The cut at 40 bytes falls inside the key "entries", before the shape of the export can be
    // seen, and must still be reported as broken JSON. The UTF-16 bytes are given with their
    // length, 6, because a string built from the bare literal would end at its first NUL.
    ExpectRefusals(
        {
            {"text as a number", DayOne(DayOneEntry("2026-05-01T12:00:00Z", "UTC", "42")),
             "entry 1: expected \"creationDate\", \"timeZone\" and \"text\" as texts"},
            {"text null", DayOne(DayOneEntry("2026-05-01T12:00:00Z", "UTC", "null")), "entry 1:"},
            {"a key twice",
             R"({"metadata": {}, "entries": [{"creationDate": "2026-05-01T12:00:00Z", "text": "a", "text": "b"}]})",
             "the key \"text\" comes twice"},
            {"cut off", DayOne(DayOneEntry("2026-05-01T12:00:00Z", "UTC", R"("a")")).substr(0, 40),
             "not valid JSON at byte"},
            {"100,000 nested lists",
             R"({"entries": )" + std::string(100000, '[') + std::string(100000, ']') + "}",
             "nested deeper than 256 levels"},
            {"UTF-16", std::string("\xFF\xFE{\0}\0", 6), "UTF-16 text"},
        },
        "Journal.json");
}

// The date is the key of each entry, so the days come out sorted whatever their order in the file.
// A title of blanks counts as empty: "  " with "Two" gives "Two" with no line before it.
TEST(ImportMiniDiary, EntriesByDateWithTheirTitles) {
    ExpectCases(
        {
            {"a title is the first line",
             R"({"metadata": {"application": "Mini Diary"}, "entries": {"2026-12-14": {"dateUpdated": "x", "title": "Snow", "text": "Cold.\nWhite."}}})",
             "2026-12-14: Snow\nCold.\nWhite.\n", ""},
            {"an empty title adds no line",
             R"({"entries": {"2026-12-14": {"title": "", "text": "Body"}, "2026-01-02": {"title": "  ", "text": "Two"}}})",
             "2026-01-02: Two\n2026-12-14: Body\n", ""},
            {"a day no calendar has is refused and named",
             R"({"entries": {"2026-02-30": {"title": "", "text": "Never"}, "2026-02-28": {"title": "", "text": "Ok"}}})",
             "2026-02-28: Ok\n", "2026-02-30: no such day in the calendar"},
            {"escapes and scripts",
             R"({"entries": {"2026-12-14": {"title": "\u00c9t\u00e9", "text": "\"Ω\" \\ 😀"}}})",
             "2026-12-14: Été\n\"Ω\" \\ 😀\n", ""},
        },
        "export.json");
}

// Compare "yesterday" with the 30th of February above: a key that does not have the form of a date
// refuses the file, while a well-formed key for a day that does not exist costs that entry alone
// and leaves a note.
TEST(ImportMiniDiary, BrokenFormsAreRefusedWithThePlace) {
    ExpectRefusals(
        {
            {"a day twice",
             R"({"entries": {"2026-12-14": {"title": "", "text": "a"}, "2026-12-14": {"title": "", "text": "b"}}})",
             "the key \"2026-12-14\" comes twice"},
            {"a null text", R"({"entries": {"2026-12-14": {"title": "", "text": null}}})",
             "the entry \"2026-12-14\": expected \"text\" and \"title\" as texts"},
            {"a number for a text", R"({"entries": {"2026-12-14": {"title": 7, "text": "a"}}})",
             "the entry \"2026-12-14\""},
            {"a key that is no date", R"({"entries": {"yesterday": {"title": "", "text": "a"}}})",
             "the entry \"yesterday\": no date of the form YYYY-MM-DD"},
        },
        "export.json");
}

// The keys inside give the day of the month alone; year and month come from the name 2026-12.txt.
// The file lists the 14th before the 2nd, and the result is in date order. The line break that a
// block text (|) keeps at its end does not become an extra empty line.
TEST(ImportRedNotebook, MonthFilesGiveTheirDays) {
    ExpectCases(
        {
            {"flow and block styles",
             "14: {text: \"Quoted \\u00e9 \\\"x\\\"\"}\n2:\n  text: |\n    Line one\n    Line "
             "two\n",
             "2026-12-02: Line one\nLine two\n2026-12-14: Quoted é \"x\"\n", ""},
            {"other keys of a day (its categories) are no text",
             "3: {Work: {Meeting: null}, text: 'It''s done'}\n", "2026-12-03: It's done\n", ""},
            {"a day without text, and an empty day", "4: {text: }\n5:\n", "", ""},
            {"text in any script", "6: {text: \"日記 Ω 😀\"}\n", "2026-12-06: 日記 Ω 😀\n", ""},
            {"an empty file", "", "", ""},
        },
        "2026-12.txt");
    // The same form under the name 2026-02.txt, where 30 is within 1 to 31 but not in that month;
    // the 28th beside it is kept.
    ExpectCases({{"the 30th of February is refused and named", "28: {text: a}\n30: {text: b}\n",
                  "2026-02-28: a\n", "2026-02-30: no such day in the calendar"}},
                "2026-02.txt");
}

// Only a month the calendar has names a month file; any other name is left
// to the dated text files.
TEST(ImportRedNotebook, MonthFileNames) {
    // Four digits, a dash, two digits and ".txt" make the form, and then the numbers count: month
    // 00 or 13 and year 0000 are refused, year 0001 is accepted. "2O26" has a letter O in place of
    // the zero.
    const struct {
        const char* name;
        bool month;
        int year, number;
    } cases[] = {
        {"2026-12.txt", true, 2026, 12}, {"2026-01.txt", true, 2026, 1},
        {"0001-06.txt", true, 1, 6},     {"2026-00.txt", false, 0, 0},
        {"2026-13.txt", false, 0, 0},    {"2026-99.txt", false, 0, 0},
        {"0000-06.txt", false, 0, 0},    {"2026-1.txt", false, 0, 0},
        {"2026-123.txt", false, 0, 0},   {"2026_12.txt", false, 0, 0},
        {"2026-12.md", false, 0, 0},     {"2026-12.txt.bak", false, 0, 0},
        {"2O26-12.txt", false, 0, 0},    {"2026-1x.txt", false, 0, 0},
    };
    for (const auto& c : cases) {
        int year = 0, month = 0;
        EXPECT_EQ(IsMonthFileName(c.name, year, month), c.month) << c.name;
        // The two numbers are compared for accepted names alone; what a refused name leaves in
        // them is not laid down here.
        if (c.month) {
            EXPECT_EQ(year, c.year) << c.name;
            EXPECT_EQ(month, c.number) << c.name;
        }
    }
}

TEST(ImportRedNotebook, BrokenFormsAreRefusedWithThePlace) {
    // 31 days of one 1,000-byte text: 31,000 bytes of text from 1,500.
    std::string bomb = "1: {text: &t \"" + std::string(1000, 'x') + "\"}\n";
    // Each further day costs 14 or 15 bytes and stands for another 1,000. The file comes to 1,459
    // bytes, so the limit of ten times its size is 14,590, well below the 31,000 the aliases
    // unfold to.
    for (int day = 2; day <= 31; ++day)
        bomb += std::to_string(day) + ": {text: *t}\n";
    ExpectRefusals(
        {
            {"malformed", "14: {text: \"open\n15: x\n", "not valid YAML at line"},
            {"a key that is no day", "14: {text: a}\nfoo: {text: b}\n",
             "line 2: expected a day of the month"},
            {"a list for a text", "14: {text: [a, b]}\n",
             "line 1: expected the day's \"text\" as a text"},
            {"a tag of a type it does not expect", "14: {text: !!binary aGVsbG8=}\n",
             "expected the day's \"text\" as a text"},
            {"a list for the month", "- 14\n", "line 1: expected the days of the month"},
            {"aliases that multiply past ten times the size", bomb,
             "its aliases repeat more text than ten times the file's size"},
            {"UTF-16",
             std::string("\xFF\xFE"
                         "1\0:\0",
                         6),
             "UTF-16 text"},
            {"not UTF-8", "14: {text: \"\xC3\x28\"}\n", "not valid YAML"},
        },
        "2026-12.txt");
}

TEST(ImportRedNotebook, ADataFolderReadsEveryMonthFile) {
    const TempFolder folder;
    folder.Write("data/2026-11.txt", "30: {text: November}\n");
    folder.Write("data/2026-12.txt", "1: {text: December}\n");
    folder.Write("data/notes.txt", "not a month");
    const Read read = ImportFrom(folder.Path());
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.days, "2026-11-30: November\n2026-12-01: December\n");
}

TEST(ImportTextFiles, EveryFormOfADatedName) {
    struct Named {
        const char* name;
        std::string bytes;
        const char* days;
    };
    // The date may be one name, as 2026-12-14 or 20261214, or be spread over the folders as
    // 2026/12/14, with other folders above it. The extension matches in capitals too. A leading
    // byte-order mark is removed, CR LF and lone CR become LF, and line breaks at the end are
    // dropped. Markdown is kept as written, including its "#".
    for (const Named& c : std::vector<Named>{
             {"2026-12-14.txt", "Dashes", "2026-12-14: Dashes\n"},
             {"2026/12/14.md", "# Folders\n", "2026-12-14: # Folders\n"},
             {"journal/2026/12/14.md", "Deeper", "2026-12-14: Deeper\n"},
             {"deep/down/20261214.TXT", "Digits", "2026-12-14: Digits\n"},
             {"2026-12-14.txt",
              "\xEF\xBB\xBF"
              "BOM",
              "2026-12-14: BOM\n"},
             {"2026-12-14.txt", "CR LF\r\nLF\nCR\rend\n\n", "2026-12-14: CR LF\nLF\nCR\nend\n"},
             {"2026-12-14.md", "日記 Ω 😀", "2026-12-14: 日記 Ω 😀\n"},
         }) {
        SCOPED_TRACE(c.name);
        const TempFolder folder;
        folder.Write(c.name, c.bytes);
        // The folder is passed, not the file, since in forms such as 2026/12/14.md the file's own
        // name holds only the day.
        const Read read = ImportFrom(folder.Path());
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.days, c.days);
    }
}

TEST(ImportTextFiles, AFolderNamesWhatItLeavesOutAndRefusesBadText) {
    {
        // Two files for one day are joined with a blank line between them and no time lines, as
        // their names give no time. The .md text comes first although it was written second, so
        // the order does not depend on that of creation.
        const TempFolder folder;
        folder.Write("2026-12-14.txt", "one");
        folder.Write("2026-12-14.md", "two");
        folder.Write("2026-02-30.txt", "never");
        folder.Write("todo.md", "undated");
        folder.Write("photo.jpg", "\xFF\xD8");
        const Read read = ImportFrom(folder.Path());
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.days, "2026-12-14: two\n\none\n");
        // Compared whole, so it also shows that photo.jpg is passed over without a note, while an
        // undated text file is named.
        EXPECT_EQ(read.notes, "2026-02-30.txt: no such day in the calendar\n"
                              "todo.md: not named by a date, left out\n");
    }
    // A file whose text cannot be read refuses the whole folder: the sound entry of 13 December
    // must not arrive either. Bytes are counted from 0, so after "ok " the bad sequence starts at
    // byte 3.
    for (const Refusal& c : std::vector<Refusal>{
             {"not UTF-8", "ok \xC3\x28", "2026-12-14.txt: not valid UTF-8 at byte 3"},
             {"UTF-16", std::string("\xFF\xFEh\0i\0", 6), "2026-12-14.txt: UTF-16 text"},
         }) {
        SCOPED_TRACE(c.name);
        const TempFolder folder;
        folder.Write("2026-12-13.txt", "fine");
        folder.Write("2026-12-14.txt", c.bytes);
        const Read read = ImportFrom(folder.Path());
        EXPECT_FALSE(read.ok);
        EXPECT_NE(read.error.find(c.error), std::string::npos) << read.error;
        EXPECT_EQ(read.days, "");
    }
}

TEST(ImportTextFiles, ALinkLoopIsNotWalked) {
    const TempFolder folder;
    folder.Write("2026/12/14.txt", "once");
    // The link leads from inside the tree back to its top. Followed, it would offer
    // 2026/loop/2026/12/14.txt and so on without end, and "once" would be joined to itself. The
    // folder 2026 must exist before the link is made, hence the Write first.
    std::filesystem::create_directory_symlink(folder.Path(), folder.File("2026/loop"));
    const Read read = ImportFrom(folder.Path());
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.days, "2026-12-14: once\n");
}

TEST(ImportZip, DayOneAndRedNotebookArchives) {
    // 08:00 UTC is 09:00 in Berlin and the travel entry below falls at 08:00. Work.json comes
    // first in the archive, yet Travel must come first in the day, so entries are sorted across
    // journals and not within each one.
    const std::string journal =
        DayOne(DayOneEntry("2026-12-14T08:00:00Z", "Europe/Berlin", R"("Work")"));
    const std::string travel =
        DayOne(DayOneEntry("2026-12-14T07:00:00Z", "Europe/Berlin", R"("Travel")"));
    struct Archive {
        const char* name;
        std::vector<ZipEntry> entries;
        const char* days;
    };
    for (const Archive& c : std::vector<Archive>{
             {"Day One, photos beside",
              {{"Journal.json", journal}, {"photos/a1.jpeg", std::string(3000, '\xFF')}},
              "2026-12-14: Work\n"},
             {"Day One, two journals join by time",
              {{"Work.json", journal}, {"Travel.json", travel}},
              "2026-12-14: ----- 08:00 -----\nTravel\n\n----- 09:00 -----\nWork\n"},
             {"RedNotebook backup",
              {{"2026-12.txt", "14: {text: Backup}\n"}},
              "2026-12-14: Backup\n"},
             {"dated text files", {{"2026/12/14.md", "Zipped"}}, "2026-12-14: Zipped\n"},
             // Windows archivers may write '\' between the folders.
             {"a RedNotebook data folder with backslashes",
              {{"data\\2026-12.txt", "14: {text: Backslash}\n"}},
              "2026-12-14: Backslash\n"},
             {"dated files with backslashes",
              {{"journal\\2026\\12\\14.md", "Folders"}, {"journal\\2026-12-15.txt", "Dashes"}},
              "2026-12-14: Folders\n2026-12-15: Dashes\n"},
         }) {
        SCOPED_TRACE(c.name);
        const TempFolder folder;
        // The extension says nothing about ZIP, so the archive has to be recognised by its bytes.
        const std::string path = folder.File("export.bin");
        ASSERT_TRUE(WriteZip(path, c.entries));
        const Read read = ImportFrom(path);
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.days, c.days);
    }
}

TEST(ImportZip, DangerousOrDamagedArchivesAreRefused) {
    struct Archive {
        const char* name;
        std::vector<ZipEntry> entries;
        const char* error;
    };
    const std::string text(5000, 'a');
    // Names are judged with '\' as a separator like '/': a/../.. ends above the starting folder
    // either way, and so do names from a root or a drive. An inner archive is told by its first
    // bytes, PK 03 04, even under the name of a text file. The last entry holds one byte but
    // declares 256 MB and one more, so the declared size itself must be enough to refuse it.
    for (const Archive& c : std::vector<Archive>{
             {"climbs out", {{"../2026-12-14.txt", "x"}}, "\"../2026-12-14.txt\" points out"},
             {"climbs out deeper", {{"a/../../2026-12-14.txt", "x"}}, "points out"},
             {"from the root", {{"/2026-12-14.txt", "x"}}, "points out"},
             {"from the root, with a backslash", {{"\\2026-12-14.txt", "x"}}, "points out"},
             {"climbs out with backslashes", {{"a\\..\\..\\2026-12-14.txt", "x"}}, "points out"},
             {"on a drive", {{"C:2026-12-14.txt", "x"}}, "\"C:2026-12-14.txt\" points out"},
             {"at a drive's root", {{"C:\\2026-12-14.txt", "x"}}, "points out"},
             {"encrypted", {{"2026-12-14.txt", "secret", "password"}}, "is encrypted"},
             {"an archive inside", {{"inner.zip", "PK\x03\x04"}}, "another ZIP archive"},
             {"an archive inside under another name",
              {{"2026-12-14.txt", "PK\x03\x04rest"}},
              "another ZIP archive"},
             {"claims more than 256 MB unpacked",
              {{"2026-12-14.txt", "x", nullptr, (256ULL << 20) + 1}},
              "more than 256 MB"},
         }) {
        SCOPED_TRACE(c.name);
        const TempFolder folder;
        const std::string path = folder.File("export.zip");
        ASSERT_TRUE(WriteZip(path, c.entries));
        const Read read = ImportFrom(path);
        EXPECT_FALSE(read.ok);
        EXPECT_NE(read.error.find(c.error), std::string::npos) << read.error;
    }
    // A flipped byte in the packed text: the entry's check sum tells.
    const TempFolder folder;
    const std::string path = folder.File("export.zip");
    ASSERT_TRUE(WriteZip(path, {{"2026-12-14.txt", text}}));
    std::string bytes;
    {
        // The inner block closes the stream before the file is written again below; an open handle
        // could block that on Windows.
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The local header of a ZIP entry is 30 bytes and is followed by the name, 14 bytes for
    // "2026-12-14.txt", so this is byte 5 of the packed data as long as the header has no extra
    // field. A longer name needs a new offset, or the flip would hit the name.
    bytes[30 + 14 + 5] ^= 0x55;
    folder.Write("export.zip", bytes);
    Read read = ImportFrom(path);
    EXPECT_FALSE(read.ok);
    EXPECT_NE(read.error.find("\"2026-12-14.txt\" is damaged"), std::string::npos) << read.error;
    // Cut off: no directory.
    folder.Write("export.zip", bytes.substr(0, bytes.size() / 2));
    // A ZIP file has its directory at the end, so the first half has none. The error is therefore
    // about the archive, although the flipped byte is still in it.
    read = ImportFrom(path);
    EXPECT_FALSE(read.ok);
    EXPECT_NE(read.error.find("damaged ZIP archive"), std::string::npos) << read.error;
}

// The format is told by what the file holds, an empty export's too.
TEST(ImportSource, TheFormatIsToldByWhatTheFileHolds) {
    // The JSON formats all have "entries" and differ in what stands around it: "format" marks the
    // diary's own, a list beside "tags" is jrnl, a list beside "metadata" is Day One, and an
    // object in place of the list is Mini Diary. These marks do not depend on any entry being
    // there. For the two text files it is the name that decides, a month or a full date.
    const struct {
        const char* name;
        const char* file;
        std::string bytes;
        const char* format;
    } cases[] = {
        {"own JSON", "a.json", R"({"format": "tamsel-diary", "version": 1, "entries": []})",
         "Tamsel Diary JSON"},
        {"jrnl", "a.json",
         R"({"tags": {}, "entries": [{"date": "2026-12-14", "title": "T", "body": ""}]})", "jrnl"},
        {"jrnl, nothing written", "a.json", R"({"tags": {}, "entries": []})", "jrnl"},
        {"Day One", "a.json", DayOne(DayOneEntry("2026-12-14T10:00:00Z", "UTC", R"("D")")),
         "Day One"},
        {"Day One, nothing written", "a.json", DayOne(""), "Day One"},
        {"Mini Diary", "a.json", R"({"entries": {}})", "Mini Diary"},
        {"RedNotebook", "2026-12.txt", "14: {text: R}\n", "RedNotebook"},
        {"a dated text file", "2026-12-14.txt", "T", "text files"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder folder;
        const Read read = ImportFrom(folder.Write(c.file, c.bytes));
        EXPECT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.format, c.format);
    }
}

TEST(ImportSource, UnknownFilesAreRefused) {
    const TempFolder folder;
    EXPECT_NE(ImportFrom(folder.Write("notes.txt", "plain words")).error.find("not a diary export"),
              std::string::npos);
    // File gives a path without creating anything, so this is a file that does not exist.
    EXPECT_NE(ImportFrom(folder.File("missing.json")).error.find("cannot be read"),
              std::string::npos);
    // A second folder is needed, as the first one now holds notes.txt.
    const TempFolder empty;
    EXPECT_NE(ImportFrom(empty.Path()).error.find("holds no diary files"), std::string::npos);
}

// A zone name comes from the imported file and is looked up as a path below the zone folder. Empty
// parts, "." and "..", a slash at either end, blanks, backslashes and drive letters are therefore
// refused, while '+' and '-' occur in real names and pass.
TEST(TimeZoneFiles, ZoneNamesStayBelowTheFolder) {
    for (const char* name : {"Europe/Berlin", "UTC", "Etc/GMT+5", "America/Port-au-Prince"})
        EXPECT_TRUE(IsZoneName(name)) << name;
    for (const char* name : {"", "/etc/passwd", "../x", "Europe/../UTC", "Europe//Berlin",
                             "Europe/Berlin/", "a b", "Europe/.", "C:\\x"})
        EXPECT_FALSE(IsZoneName(name)) << name;
}

// A zone file of the tz database's form, version 1: two transitions, the
// first into summer time, of a zone whose standard time before them is
// another type than the one after.
std::string SmallZoneFile(int64_t first, int64_t second) {
    // The format stores its numbers with the highest byte first, whatever the machine: 7200 is
    // 0x1C20 and becomes 00 00 1C 20.
    const auto be32 = [](uint32_t value) {
        std::string bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<char>(value >> (24 - 8 * i));
        return bytes;
    };
    // After the four letters comes the version, where NUL means version 1, and 15 reserved bytes;
    // one run of 16 NULs covers both.
    std::string file = "TZif";
    file += std::string(16, '\0');
    // isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt
    for (const uint32_t count : {0u, 0u, 0u, 2u, 3u, 12u})
        file += be32(count);
    // Version 1 holds times in 32 bits, so both must stay at or below 2,147,483,647; the test's
    // 1,000,000,000 and 1,100,000,000 do.
    file += be32(static_cast<uint32_t>(first)) + be32(static_cast<uint32_t>(second));
    // The first transition takes type 0 and the second type 2. No transition leads to type 1,
    // which is thus seen only before the first. The length is given because the literal starts
    // with a NUL.
    file += std::string("\0\2", 2); // the types taken at each
    // +2:00 summer, +1:00 standard, +0:00 standard: offset, is-dst, name.
    file += be32(7200) + std::string("\1\0", 2);
    // The second byte of each pair is the place of the name in the characters below: "SUM" starts
    // at 0, "STD" at 4 and "UTC" at 8, counting the NUL that ends each name.
    file += be32(3600) + std::string("\0\4", 2);
    file += be32(0) + std::string("\0\x08", 2);
    // The 12 must match the last of the counts written above, or a reader would take the file for
    // cut off or misread.
    file += std::string("SUM\0STD\0UTC\0", 12);
    return file;
}

// Before the first transition the first type that is not summer time holds, here type 1 with 3600
// seconds, and not simply type 0, which is the summer one. A transition counts from its own
// second: at 1,000,000,000 the offset is already 7200, one second earlier still 3600.
TEST(TimeZoneFiles, AnOffsetHoldsFromItsTransitionsSecondOn) {
    const int64_t first = 1000000000, second = 1100000000;
    const TempFolder folder;
    // The path below the folder is the zone's name, so "Test/Zone" is what Offset is asked for.
    folder.Write("Test/Zone", SmallZoneFile(first, second));
    ZoneInfoFiles zones(folder.Path());
    const struct {
        const char* when;
        int64_t utc;
        int offset;
    } cases[] = {
        {"long before the first transition: the first standard time", first - 86400 * 365, 3600},
        {"a second before the first", first - 1, 3600},
        {"at the first", first, 7200},
        {"a second after it", first + 1, 7200},
        {"a second before the second", second - 1, 7200},
        {"at the second", second, 0},
        {"after the last", second + 86400 * 365, 0},
    };
    for (const auto& c : cases) {
        // Starts at a value that no case expects, so an Offset that returned true without setting
        // it would be noticed, above all where 0 is the right answer.
        int offset = -1;
        EXPECT_TRUE(zones.Offset("Test/Zone", c.utc, offset)) << c.when;
        EXPECT_EQ(offset, c.offset) << c.when;
    }
}

} // namespace
