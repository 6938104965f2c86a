// Hostile files for the import, each made here, small or sparse: YAML nested
// past 64 levels by brackets and by indentation, files past what an import
// reads (a sparse file of gigabytes among dated files, a ZIP whose directory
// claims more), JSON whose tree would not fit the memory, and a day of
// hundreds of entries in every format that joins a day's texts. Each is
// refused with its reason and the file named, or the day left out without
// its texts ever joined whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/diary/DiaryData.h"
#include "data/diary/DiaryEntry.h"
#include "data/diary/DiarySearch.h"
#include "data/exchange/ImportMerge.h"
#include "data/exchange/ImportSource.h"
#include "data/exchange/TimeZones.h"
#include "tests/native/ImportTestUtil.h"

namespace fs = std::filesystem;

namespace {

struct Read {
    bool ok;
    ImportedDays days;
    std::string error;
};

Read ImportFrom(const std::string& path) {
    ZoneInfoFiles zones;
    Read read{false, ImportedDays(), std::string()};
    read.ok = ReadImport(path, zones, read.days, read.error);
    return read;
}

std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// A file of the given size that holds no blocks, where the file system
// allows it.
void WriteSparse(const fs::path& path, uintmax_t size) {
    std::ofstream(path, std::ios::binary).close();
    fs::resize_file(path, size);
}

TEST(ImportHostile, YamlNestedPast64LevelsIsRefusedAtItsLine) {
    std::string indented = "14:\n";
    for (int level = 1; level < 100; ++level)
        indented += std::string(static_cast<size_t>(level), ' ') + "a:\n";
    const struct {
        const char* name;
        std::string bytes;
        const char* error; // "" when the month is read
    } cases[] = {
        {"60,000 brackets", "14: " + std::string(60000, '[') + std::string(60000, ']') + "\n",
         "line 1: nested deeper than 64 levels"},
        {"60,000 flow mappings", "14: " + Repeat("{a: ", 60000) + std::string(60000, '}') + "\n",
         "line 1: nested deeper than 64 levels"},
        // The month, the day, then a mapping a line: the 65th opens on line 65.
        {"indentation", indented, "line 65: nested deeper than 64 levels"},
        {"block lists on one line", Repeat("- ", 100) + "x\n",
         "line 1: nested deeper than 64 levels"},
        {"64 levels: the month, the day and 62 lists",
         "14: {text: Deep, more: " + std::string(62, '[') + std::string(62, ']') + "}\n", ""},
        {"65 levels",
         "14: {text: Deep, more: " + std::string(63, '[') + std::string(63, ']') + "}\n",
         "line 1: nested deeper than 64 levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Alone the file is named by whoever names the path; in a folder or
        // a ZIP its name comes first.
        const TempFolder folder;
        const std::string alone = folder.Write("alone/2026-12.txt", c.bytes);
        folder.Write("data/2026-12.txt", c.bytes);
        const std::string zip = (std::filesystem::path(folder.Path()) / "backup.zip").string();
        ASSERT_TRUE(WriteZip(zip, {{"2026-12.txt", c.bytes}}));
        for (const auto& [path, named] :
             {std::pair<std::string, bool>{alone, false},
              {(std::filesystem::path(folder.Path()) / "data").string(), true},
              {zip, true}}) {
            SCOPED_TRACE(path);
            const Read read = ImportFrom(path);
            if (!*c.error) {
                ASSERT_TRUE(read.ok) << read.error;
                EXPECT_EQ(DaysText(read.days), "2026-12-14: Deep\n");
                continue;
            }
            EXPECT_FALSE(read.ok);
            EXPECT_EQ(read.error, (named ? "2026-12.txt: " : "") + std::string(c.error));
            EXPECT_EQ(DaysText(read.days), "");
        }
    }
}

TEST(ImportHostile, FilesPastWhatAnImportReadsAreRefusedUnreadAndNamed) {
    const TempFolder folder;
    // A dated file of 3 GB among others: refused by its size, never read.
    folder.Write("texts/2026-12-13.txt", "fine");
    WriteSparse(std::filesystem::path(folder.Path()) / "texts" / "2026-12-14.txt", 3ULL << 30);
    Read read = ImportFrom((std::filesystem::path(folder.Path()) / "texts").string());
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error, "2026-12-14.txt: more than 256 MB: no diary export is that big");
    read = ImportFrom((std::filesystem::path(folder.Path()) / "texts" / "2026-12-14.txt").string());
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error, "more than 256 MB: no diary export is that big");

    // Two that pass it together: whichever comes second is named.
    folder.Write("two/2026-12-13.txt", "");
    WriteSparse(std::filesystem::path(folder.Path()) / "two" / "2026-12-13.txt", 130ULL << 20);
    WriteSparse(std::filesystem::path(folder.Path()) / "two" / "2026-12-14.txt", 130ULL << 20);
    read = ImportFrom((std::filesystem::path(folder.Path()) / "two").string());
    EXPECT_FALSE(read.ok);
    EXPECT_NE(read.error.find(".txt: with the files before it more than 256 MB"), std::string::npos)
        << read.error;

    // A ZIP of 900 MB of blanks, as its directory says: refused before a
    // byte is unpacked; and an entry that holds more than its directory
    // says is damaged, its extra bytes never unpacked.
    struct Archive {
        const char* name;
        std::vector<ZipEntry> entries;
        const char* error;
    };
    for (const Archive& c : std::vector<Archive>{
             {"900 MB of blanks",
              {{"Journal.json", "{}", nullptr, 900ULL << 20}},
              "the entry \"Journal.json\" unpacks to more than 256 MB with the others"},
             {"a 1 MB entry that claims 10 bytes",
              {{"2026-12-14.txt", std::string(1 << 20, ' '), nullptr, 10}},
              "the entry \"2026-12-14.txt\" is damaged"},
         }) {
        SCOPED_TRACE(c.name);
        const std::string path = (std::filesystem::path(folder.Path()) / "export.zip").string();
        ASSERT_TRUE(WriteZip(path, c.entries));
        read = ImportFrom(path);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.error, c.error);
    }
}

TEST(ImportHostile, JsonWhoseTreeWouldNotFitIsRefusedBeforeItIsBuilt) {
    // Six million empty objects in 18 MB: a tree of some 600 MB.
    const TempFolder folder;
    const std::string path =
        folder.Write("export.json", R"({"entries": [)" + Repeat("{},", 6000000) + "{}]}");
    const Read read = ImportFrom(path);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error, "too big to read: its values would take more than 512 MB of memory");
}

// The texts as one format's files, all on 14 December 2026 but the last,
// which is the 15th's; the path to import.
std::string WriteDay(const TempFolder& folder, const std::string& format,
                     const std::vector<std::string>& texts) {
    std::string json;
    for (size_t i = 0; i < texts.size(); ++i) {
        const bool last = i + 1 == texts.size();
        const std::string date = last ? "2026-12-15" : "2026-12-14";
        char time[16];
        std::snprintf(time, sizeof time, "%02zu:%02zu:%02zu", i / 3600 % 24, i / 60 % 60, i % 60);
        if (format == "Day One")
            json += std::string(i ? "," : "") + R"({"creationDate": ")" + date + "T" + time +
                    R"(Z", "timeZone": "UTC", "text": ")" + texts[i] + "\"}";
        else if (format == "jrnl")
            json += std::string(i ? "," : "") + R"({"date": ")" + date + R"(", "time": ")" +
                    std::string(time, 5) + R"(", "title": ")" + texts[i] + R"(", "body": ""})";
        else if (format == "text files")
            folder.Write("texts/" + std::to_string(i) + "/" + date + ".txt", texts[i]);
        else if (format == "RedNotebook")
            folder.Write("data/" + std::to_string(i) + "/2026-12.txt",
                         (last ? "15" : "14") + std::string(": {text: ") + texts[i] + "}\n");
    }
    if (format == "Day One")
        return folder.Write("Journal.json", R"({"metadata": {}, "entries": [)" + json + "]}");
    if (format == "jrnl")
        return folder.Write("jrnl.json", R"({"tags": {}, "entries": [)" + json + "]}");
    return (std::filesystem::path(folder.Path()) / (format == "text files" ? "texts" : "data"))
        .string();
}

TEST(ImportHostile, ADayPastAnEntryStopsJoiningAndIsLeftOutNamed) {
    // What joining texts adds: a blank line between two, and in Day One
    // each text's line of its time.
    const struct {
        const char* format;
        size_t timeLine;
    } formats[] = {{"Day One", 19}, {"jrnl", 0}, {"text files", 0}, {"RedNotebook", 0}};
    const size_t limit = kMaxTypedText;
    for (const auto& f : formats) {
        SCOPED_TRACE(f.format);
        const auto joining = [&](size_t texts) { return texts * f.timeLine + (texts - 1) * 4; };
        const std::string first(1000, 'a');
        const struct {
            const char* name;
            std::vector<std::string> texts; // the last is the 15th's
            bool taken;
        } cases[] = {
            {"two texts that join to an entry's length",
             {first, std::string(limit - joining(2) - first.size(), 'b'), "Next"},
             true},
            {"one unit more",
             {first, std::string(limit - joining(2) - first.size() + 1, 'b'), "Next"},
             false},
            // The third comes when the day is just short of an entry.
            {"three texts that join to an entry's length",
             {first, std::string(limit - joining(3) - first.size() - 1, 'b'), "c", "Next"},
             true},
            {"500 texts", std::vector<std::string>(500, std::string(20, 'c')), false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const TempFolder folder;
            const Read read = ImportFrom(WriteDay(folder, f.format, c.texts));
            ASSERT_TRUE(read.ok) << read.error;
            ASSERT_EQ(read.days.content.entries.size(), 2u);
            const std::string& day = read.days.content.entries[0].text;
            if (c.taken) {
                EXPECT_EQ(Utf16Length(day), limit);
            } else {
                // Joining stopped as soon as the day passed an entry.
                EXPECT_GT(Utf16Length(day), limit);
                EXPECT_LT(day.size(), 2 * limit) << day.size();
            }
            CDiaryData diary;
            diary.ResetEntries();
            ImportPlan plan;
            PlanImport(diary, read.days, plan);
            EXPECT_EQ(plan.newDays, c.taken ? 2 : 1);
            EXPECT_EQ(NotesText(plan.refused),
                      c.taken ? ""
                              : "2026-12-14: longer than the 4095 characters a day's entry "
                                "holds\n");
        }
    }
}

} // namespace
