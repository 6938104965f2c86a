// Where a damaged file goes wrong: cut at every byte, bad numbers, a count
// that promises too much, and the records kept before the damage.
#include <gtest/gtest.h>

#include <string>

#include "data/diary/DiaryCheck.h"

namespace {

const std::string S = "\x80";

// Count 3: two entries and the to-do list; the second text has a line break.
const std::string kSound = "3" + S + "5" + S + "3" + S + "2002" + S + "Hi" + S + //
                           "6" + S + "3" + S + "2002" + S + "a\r\r\nb" + S +     //
                           "98" + S + "98" + S + "9999" + S + "milk" + S;

const char* const kFields[] = {"the day (a number)", "the month (a number)", "the year (a number)",
                               "the text and its separator"};

TEST(DiaryCheck, ASoundFileKeepsEveryRecord) {
    const DiaryCheck check = CheckDiaryFile(kSound, CodePage1252());
    EXPECT_TRUE(check.sound);
    EXPECT_EQ(check.count, 3);
    ASSERT_EQ(check.records.size(), 3u);
    EXPECT_EQ(check.records[1].text.Str(), "a\r\nb");
    EXPECT_EQ(check.records[2].day, 98);
    EXPECT_TRUE(CheckDiaryFile("0" + S, CodePage1252()).sound);
}

// Each cut names the end of the file at the cut, the record and the field
// it falls in, and keeps exactly the records whose last separator it spares.
TEST(DiaryCheck, ACutAtEveryByteIsFoundWhereItIs) {
    // Where each field ends (the offset behind its separator).
    std::vector<size_t> ends;
    for (size_t i = 0; i < kSound.size(); ++i) {
        if (kSound[i] == '\x80')
            ends.push_back(i + 1);
    }
    ASSERT_EQ(ends.size(), 13u);
    for (size_t cut = 0; cut < kSound.size(); ++cut) {
        const DiaryCheck check = CheckDiaryFile(kSound.substr(0, cut), CodePage1252());
        ASSERT_FALSE(check.sound) << cut;
        size_t field = 0; // the field the cut falls in: 0 the count, then 4 per record
        while (ends[field] <= cut)
            ++field;
        EXPECT_EQ(check.offset, cut);
        EXPECT_EQ(check.found, "the end of the file") << cut;
        if (field == 0) {
            EXPECT_EQ(check.record, 0) << cut;
            EXPECT_EQ(check.expected, "the record count (a number)") << cut;
            continue;
        }
        EXPECT_EQ(check.record, static_cast<int>((field - 1) / 4 + 1)) << cut;
        EXPECT_EQ(check.expected, kFields[(field - 1) % 4]) << cut;
        EXPECT_EQ(check.records.size(), (field - 1) / 4) << cut;
    }
}

TEST(DiaryCheck, BadFieldsAreNamedWithTheirOffset) {
    const struct {
        std::string file;
        size_t offset;
        int record;
        const char* expected;
        const char* found;
        size_t kept;
    } cases[] = {
        {"x" + S, 0, 0, "the record count (a number)", "\"x\"", 0},
        {"-1" + S, 0, 0, "the record count (a number)", "\"-1\"", 0},
        {"1" + S + "ab" + S + "3" + S + "2002" + S + "t" + S, 2, 1, "the day (a number)", "\"ab\"",
         0},
        {"2" + S + "5" + S + "3" + S + "2002" + S + "t" + S + "6" + S + " 3" + S, 15, 2,
         "the month (a number)", "\" 3\"", 1},
        {"1" + S + "5" + S + "3" + S + "40000" + S + "t" + S, 6, 1, "the year (a number)",
         "\"40000\"", 0},
        {"1" + S + "5" + S + "3" + S + "2002" + S + "t\x1Au" + S, 12, 1,
         "the text and its separator", "the end of the file", 0},
        // A count promising more records than the file holds.
        {"2" + S + "5" + S + "3" + S + "2002" + S + "t" + S, 13, 2, "the day (a number)",
         "the end of the file", 1},
        // Bytes behind the last record.
        {"1" + S + "5" + S + "3" + S + "2002" + S + "t" + S + "zz", 13, 2,
         "the end of the file after the last record", "more bytes", 1},
    };
    for (const auto& c : cases) {
        const DiaryCheck check = CheckDiaryFile(c.file, CodePage1252());
        EXPECT_FALSE(check.sound) << c.file;
        EXPECT_EQ(check.offset, c.offset) << c.file;
        EXPECT_EQ(check.record, c.record) << c.file;
        EXPECT_EQ(check.expected, c.expected) << c.file;
        EXPECT_EQ(check.found, c.found) << c.file;
        EXPECT_EQ(check.records.size(), c.kept) << c.file;
    }
}

TEST(DiaryCheck, DescribesTheDamageInOneLine) {
    const std::string cut = kSound.substr(0, 17);
    EXPECT_EQ(DescribeDamage(CheckDiaryFile(cut, CodePage1252())),
              "byte 17, record 2 of 3: expected the month (a number), found the end of the file");
    EXPECT_EQ(DescribeDamage(CheckDiaryFile("", CodePage1252())),
              "byte 0, the record count: expected the record count (a number), found the end of "
              "the file");
    EXPECT_EQ(DescribeDamage(CheckDiaryFile("0" + S + "x", CodePage1252())),
              "byte 2, after the last of 0 records: expected the end of the file after the last "
              "record, found more bytes");
}

} // namespace
