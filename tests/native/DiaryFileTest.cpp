#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "base/CodePage.h"
#include "base/Utf8.h"
#include "data/diary/DiaryData.h"
#include "data/diary/DiaryReader.h"
#include "tests/native/ListInvariants.h"

namespace {

// Fields are glued with these; a hex escape in a literal would swallow the
// letters and digits that follow it.
const std::string S = "\x80";
const std::string kCtrlZ = "\x1A";
const std::string kNul(1, '\0');
// The pair that starts a text stored as UTF-8.
const std::string kUtf8 = kNul + "\x03";
const std::string kFffd = "\xEF\xBF\xBD";

struct Record {
    short day;
    short month;
    short year;
    std::string text;
    bool operator==(const Record& o) const {
        return std::tie(day, month, year, text) == std::tie(o.day, o.month, o.year, o.text);
    }
};

void PrintTo(const Record& r, std::ostream* os) {
    *os << r.day << '/' << r.month << '/' << r.year << " \"" << ::testing::PrintToString(r.text)
        << '"';
}

std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (const int b : bytes)
        s += static_cast<char>(b);
    return s;
}

// One record as a file holds it, the text given as its bytes on disk.
std::string Rec(const std::string& day, const std::string& month, const std::string& year,
                const std::string& text) {
    return day + S + month + S + year + S + text + S;
}

// The list between the head and the end marker.
std::vector<Record> Records(const CDiaryData& diary) {
    std::vector<Record> records;
    for (const DiaryEntry* node = diary.FirstEntry(); node && node->m_pNext; node = node->m_pNext)
        records.push_back({node->m_nDay, node->m_nMonth, node->m_nYear, node->m_strText.Str()});
    return records;
}

// Every case runs with the file read and written in tiny chunks as well as
// in real ones, so that chunk edges fall inside numbers, between CR and LF
// and inside escape pairs.
class DiaryFile : public ::testing::TestWithParam<size_t> {
protected:
    void SetUp() override { diary.ResetEntries(); }

    void Store(const std::vector<Record>& records) {
        for (const Record& r : records)
            diary.SetEntry(r.day, r.month, r.year, CString(r.text));
    }
    std::string Save() const {
        std::string out;
        StringSink sink(out);
        EXPECT_TRUE(diary.WriteDiary(sink, codePage, GetParam()));
        return out;
    }
    bool Load(const std::string& bytes) {
        StringSource source(bytes);
        DiaryStream stream(source, GetParam());
        return diary.ReadDiary(stream, codePage);
    }

    CDiaryData diary;
    const CodePage1252 codePage;
};

TEST_P(DiaryFile, WritesTheDocumentedBytesAndReadsThemBack) {
    struct Case {
        const char* name;
        std::vector<Record> records;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty diary", {}, Bytes({0x30, 0x80})},
        {"entry and to-do",
         {{5, 3, 2002, "Hi"}, {98, 98, 9999, "milk"}},
         Bytes({0x32, 0x80, 0x35, 0x80, 0x33, 0x80, 0x32, 0x30, 0x30, 0x32,
                0x80, 0x48, 0x69, 0x80, 0x39, 0x38, 0x80, 0x39, 0x38, 0x80,
                0x39, 0x39, 0x39, 0x39, 0x80, 0x6D, 0x69, 0x6C, 0x6B, 0x80})},
        {"line break",
         {{5, 3, 2002, "a\r\nb"}},
         Bytes({0x31, 0x80, 0x35, 0x80, 0x33, 0x80, 0x32, 0x30, 0x30, 0x32, 0x80, 0x61, 0x0D, 0x0D,
                0x0A, 0x62, 0x80})},
        {"negative key", {{-1, 3, 2002, "x"}}, "1" + S + Rec("-1", "3", "2002", "x")},
        // Texts of code page 1252 keep the plain layout, in that code page.
        {"1252 letters, euro sign, 0x1A and a line break",
         {{5, 3, 2002,
           "caf\xC3\xA9 \xE2\x82\xAC"
           "5\x1A\r\n\xC5\xB8"}},
         "1" + S +
             Rec("5", "3", "2002",
                 "caf\xE9 " + kNul +
                     "\x01"
                     "5" +
                     kNul + "\x02\r\r\n\x9F")},
        {"a C1 control that Windows maps to 0x81",
         {{5, 3, 2002, "\xC2\x81"}},
         "1" + S + Rec("5", "3", "2002", "\x81")},
        // Any other character makes the whole text UTF-8, its 0x80 bytes escaped.
        {"Greek with a line break",
         {{5, 3, 2002, "\xCE\xA9\r\n\xCE\xB1"}},
         "1" + S + Rec("5", "3", "2002", kUtf8 + "\xCE\xA9\r\r\n\xCE\xB1")},
        {"emoji with 0x80 inside, beside a 1252 letter",
         {{5, 3, 2002, "\xC3\xA9\xF0\x9F\x98\x80"}},
         "1" + S + Rec("5", "3", "2002", kUtf8 + "\xC3\xA9\xF0\x9F\x98" + kNul + "\x01")},
        {"a C1 control outside 1252",
         {{5, 3, 2002, "\xC2\x80\x1A"}},
         "1" + S + Rec("5", "3", "2002", kUtf8 + "\xC2" + kNul + "\x01" + kNul + "\x02")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        diary.ResetEntries();
        Store(c.records);
        EXPECT_EQ(Save(), c.bytes);
        diary.ResetEntries();
        EXPECT_TRUE(Load(c.bytes));
        EXPECT_EQ(Records(diary), c.records);
    }
}

TEST_P(DiaryFile, ReadsForeignAndDamagedFiles) {
    const std::string hiMilk =
        "2" + S + Rec("5", "3", "2002", "Hi") + Rec("98", "98", "9999", "milk");
    const std::string longText = std::string(5000, 'x') + "\r\r\n" + std::string(5000, 'y');
    struct Case {
        const char* name;
        std::string file;
        bool complete; // false: the file ends unexpectedly
        std::vector<Record> records;
    };
    const Case cases[] = {
        {"zero count, the rest ignored", "0" + S + Rec("5", "3", "2002", "Hi") + kCtrlZ, true, {}},
        {"negative count", "-3" + S + Rec("5", "3", "2002", "Hi"), true, {}},
        {"ends right after the last separator",
         hiMilk,
         true,
         {{5, 3, 2002, "Hi"}, {98, 98, 9999, "milk"}}},
        {"bytes behind the last record are not read",
         hiMilk + kCtrlZ + "junk",
         true,
         {{5, 3, 2002, "Hi"}, {98, 98, 9999, "milk"}}},
        {"last byte missing", hiMilk.substr(0, hiMilk.size() - 1), false, {}},
        {"zero-length file", "", false, {}},
        {"count without separator", "1", false, {}},
        {"count promises more records", "2" + S + Rec("5", "3", "2002", "Hi"), false, {}},
        {"file ends inside a number", "1" + S + "5" + S + "3" + S + "20", false, {}},
        {"0x1A inside a text", "1" + S + Rec("5", "3", "2002", "a" + kCtrlZ + "b"), false, {}},
        {"a key read twice keeps the later text",
         "2" + S + Rec("5", "3", "2002", "one") + Rec("5", "3", "2002", "two"),
         true,
         {{5, 3, 2002, "two"}}},
        {"unsorted records load sorted",
         "4" + S + Rec("98", "98", "9999", "todo") + Rec("1", "3", "2002", "c") +
             Rec("31", "12", "2001", "b") + Rec("1", "1", "2002", "a2"),
         true,
         {{31, 12, 2001, "b"}, {1, 1, 2002, "a2"}, {1, 3, 2002, "c"}, {98, 98, 9999, "todo"}}},
        {"day -1, month of letters",
         "1" + S + Rec("-1", "abc", "2002", "x"),
         true,
         {{-1, 0, 2002, "x"}}},
        {"numbers by atoi's rules",
         "1" + S + Rec(" \t7", "+3junk", "\r\n2002", "x"),
         true,
         {{7, 3, 2002, "x"}}},
        {"number fields of any length",
         "0000000000000000000001" + S + Rec("000000000005", "00000003", "00000000002002", "x"),
         true,
         {{5, 3, 2002, "x"}}},
        {"lone CR, CR CR LF and a trailing CR",
         "1" + S + Rec("5", "3", "2002", "a\rb\r\r\nc\r"),
         true,
         {{5, 3, 2002, "a\rb\r\nc\r"}}},
        {"text longer than 4095 bytes kept whole",
         "1" + S + Rec("5", "3", "2002", longText),
         true,
         {{5, 3, 2002, std::string(5000, 'x') + "\r\n" + std::string(5000, 'y')}}},
        {"a NUL ends a text, the rest of the field is skipped",
         "2" + S + Rec("5", "3", "2002", "ab" + kNul + "cd") + Rec("6", "3", "2002", "e"),
         true,
         {{5, 3, 2002, "ab"}, {6, 3, 2002, "e"}}},
        {"escape pairs",
         "1" + S + Rec("5", "3", "2002", "a" + kNul + "\x01" + "b" + kNul + "\x02" + "c"),
         true,
         {{5, 3, 2002, "a\xE2\x82\xAC" + std::string("b\x1A") + "c"}}},
        {"1252 bytes read as their characters",
         "1" + S + Rec("5", "3", "2002", "caf\xE9 \x81\x9F\xFF"),
         true,
         {{5, 3, 2002, "caf\xC3\xA9 \xC2\x81\xC5\xB8\xC3\xBF"}}},
        {"UTF-8 text with both escapes and a line break",
         "1" + S +
             Rec("5", "3", "2002", kUtf8 + "\xF0\x9F\x98" + kNul + "\x01" + kNul + "\x02\r\r\n"),
         true,
         {{5, 3, 2002, "\xF0\x9F\x98\x80\x1A\r\n"}}},
        {"UTF-8 text cut mid-sequence by its separator",
         "1" + S + Rec("5", "3", "2002", kUtf8 + "ok\xF0\x9F\x98"),
         true,
         {{5, 3, 2002, "ok" + kFffd}}},
        {"invalid UTF-8 becomes U+FFFD",
         "1" + S + Rec("5", "3", "2002", kUtf8 + "a\xFF\xC3(\xED\xA0" + kNul + "\x01"),
         true,
         {{5, 3, 2002, "a" + kFffd + kFffd + "(" + kFffd + kFffd + kFffd}}},
        {"file ends inside a UTF-8 sequence",
         "1" + S + "5" + S + "3" + S + "2002" + S + kUtf8 + "\xF0\x9F",
         false,
         {}},
        {"only the marker: an empty text",
         "1" + S + Rec("5", "3", "2002", kUtf8),
         true,
         {{5, 3, 2002, ""}}},
        {"the marker behind other bytes ends the text",
         "1" + S + Rec("5", "3", "2002", "ab" + kUtf8 + "\xCE\xA9"),
         true,
         {{5, 3, 2002, "ab"}}},
        {"a second marker ends the text",
         "1" + S + Rec("5", "3", "2002", kUtf8 + "\xCE\xA9" + kUtf8 + "x"),
         true,
         {{5, 3, 2002, "\xCE\xA9"}}},
        {"an escape pair cut short ends the text",
         "1" + S + Rec("5", "3", "2002", "a" + kNul),
         true,
         {{5, 3, 2002, "a"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        diary.ResetEntries();
        EXPECT_EQ(Load(c.file), c.complete);
        EXPECT_EQ(ListFault(diary), "");
        if (c.complete) {
            EXPECT_EQ(Records(diary), c.records);
        }
    }
}

// A damaged file never reaches the list: what was loaded before, and its
// unsaved-changes flag, stay exactly as they were.
TEST_P(DiaryFile, DamagedFileLeavesTheListAsItWas) {
    const std::string hiMilk =
        "2" + S + Rec("5", "3", "2002", "Hi") + Rec("98", "98", "9999", "milk");
    for (const BOOL modified : {FALSE, TRUE}) {
        // Cut at every byte, so the end falls in every field of every record.
        for (size_t cut = 0; cut < hiMilk.size(); ++cut) {
            SCOPED_TRACE(cut);
            diary.ResetEntries();
            Store({{1, 1, 2001, "before"}, {97, 97, 9999, "alarm"}});
            diary.m_bModified = modified;
            EXPECT_FALSE(Load(hiMilk.substr(0, cut)));
            EXPECT_EQ(Records(diary),
                      (std::vector<Record>{{1, 1, 2001, "before"}, {97, 97, 9999, "alarm"}}));
            EXPECT_EQ(diary.m_bModified, modified);
            EXPECT_EQ(ListFault(diary), "");
        }
    }
}

TEST_P(DiaryFile, UnsortedFileIsWrittenBackInKeyOrder) {
    ASSERT_TRUE(Load("2" + S + Rec("98", "98", "9999", "milk") + Rec("5", "3", "2002", "Hi")));
    EXPECT_EQ(Save(), "2" + S + Rec("5", "3", "2002", "Hi") + Rec("98", "98", "9999", "milk"));
}

// The first read past the end returns EOF quietly; only the next one stops.
TEST_P(DiaryFile, ReadCharStopsOnTheReadAfterTheEnd) {
    StringSource source(std::string_view("7"));
    DiaryStream stream(source, GetParam());
    const CodePage1252 codePage;
    DiaryReader reader(stream, codePage);
    EXPECT_EQ(reader.Char(), '7');
    EXPECT_EQ(reader.Char(), EOF);
    EXPECT_FALSE(reader.Stopped());
    EXPECT_EQ(reader.Char(), EOF);
    EXPECT_TRUE(reader.Stopped());
}

TEST_P(DiaryFile, NumbersSaturateAtTheIntRange) {
    const std::pair<const char*, int> cases[] = {
        {"2147483647", INT_MAX},  {"2147483648", INT_MAX},  {"99999999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN}, {"-2147483649", INT_MIN}, {"-99999999999999999999999", INT_MIN},
        {"65537", 65537},
    };
    for (const auto& [field, value] : cases) {
        SCOPED_TRACE(field);
        const std::string file = field + S + "12" + S;
        StringSource source(file);
        DiaryStream stream(source, GetParam());
        const CodePage1252 codePage;
        DiaryReader reader(stream, codePage);
        EXPECT_EQ(reader.Number(), value);
        EXPECT_EQ(reader.Number(), 12); // the separator was consumed
    }
}

TEST_P(DiaryFile, KeysBeyondSixteenBitsKeepTheirSide) {
    struct Case {
        const char* day;
        const char* month;
        const char* year;
        std::vector<Record> records;
    };
    const Case cases[] = {
        {"32767", "-32768", "2002", {{32767, -32768, 2002, "x"}}},
        {"32768", "3", "2002", {{32767, 3, 2002, "x"}}},
        {"65537", "3", "2002", {{32767, 3, 2002, "x"}}}, // not 1, as wrapping would give
        {"5", "-32769", "2002", {{5, -32768, 2002, "x"}}},
        {"5", "3", "70000", {}},  // year 32767: after the end marker, skipped
        {"5", "3", "-70000", {}}, // year -32768: before the head, skipped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.day) + "/" + c.month + "/" + c.year);
        diary.ResetEntries();
        EXPECT_TRUE(Load("1" + S + Rec(c.day, c.month, c.year, "x")));
        EXPECT_EQ(Records(diary), c.records);
        EXPECT_EQ(ListFault(diary), "");
    }
}

// Keys only a damaged file holds: those at or before the head's and at or
// after the end marker's are skipped, every other one is kept in order.
TEST_P(DiaryFile, DamagedKeysKeepTheListSound) {
    const short values[] = {SHRT_MIN, -1, 0, 1, 12, 97, 98, 99, 100, 9998, 9999, 10000, SHRT_MAX};
    std::mt19937 random(7);
    auto pick = [&] { return values[random() % std::size(values)]; };
    for (int round = 0; round < 200; ++round) {
        std::map<std::tuple<short, short, short>, std::string> model;
        const int count = static_cast<int>(random() % 40);
        std::string file = std::to_string(count) + S;
        for (int i = 0; i < count; ++i) {
            const short day = pick(), month = pick(), year = pick();
            const std::string text = "t" + std::to_string(i);
            file += Rec(std::to_string(day), std::to_string(month), std::to_string(year), text);
            if (CompareKeys(0, 0, 0, day, month, year) < 0 &&
                CompareKeys(day, month, year, kEndMarkerKey, kEndMarkerKey, kPseudoYear) < 0)
                model[{year, month, day}] = text;
        }
        diary.ResetEntries();
        ASSERT_TRUE(Load(file));
        ASSERT_EQ(ListFault(diary), "") << "round " << round;
        std::vector<Record> expected;
        for (const auto& [key, text] : model)
            expected.push_back({std::get<2>(key), std::get<1>(key), std::get<0>(key), text});
        ASSERT_EQ(Records(diary), expected) << "round " << round;
        diary.ClearEntries();
        ASSERT_EQ(Records(diary), std::vector<Record>());
    }
}

// More than 9999 records make a count of five digits, which reads back whole.
TEST_P(DiaryFile, DiaryOfMoreThan9999RecordsRoundTrips) {
    std::vector<Record> records;
    for (short year = 1980; records.size() < 10001; ++year)
        for (short month = 1; month <= 12; ++month)
            for (short day = 1; day <= 28 && records.size() < 10001; ++day)
                records.push_back({day, month, year, std::to_string(records.size()) + "\r\n."});
    records.push_back({97, 97, 9999, "alarm"});
    records.push_back({98, 98, 9999, "todo"});
    Store(records);
    const std::string bytes = Save();
    EXPECT_EQ(bytes.substr(0, 6), "10003" + S);
    diary.ResetEntries();
    EXPECT_TRUE(Load(bytes));
    EXPECT_EQ(Records(diary), records);
}

// The fields a reader following the plain layout sees: text-mode translation,
// then a split at every separator.
std::vector<std::string> PlainFields(const std::string& bytes) {
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == S[0])
            fields.emplace_back();
        else if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
            fields.back() += bytes[i];
    }
    fields.pop_back(); // nothing follows the last separator
    return fields;
}

// A text of characters from every group the format treats apart: ASCII with
// the bytes it escapes, letters of code page 1252, C1 controls (only five of
// them are in 1252), Greek, CJK and emoji (whose UTF-8 holds 0x80 bytes).
std::string RandomText(std::mt19937& random) {
    static const char32_t special[] = {0x1A, '\r',   '\n', 0x01,  0x02, 0x03, ' ',
                                       0xFF, 0x20AC, 0x81, 0x178, 0x80, 0x9F, 0xFFFD};
    const size_t inPage = 11; // the specials before U+0080 are in code page 1252
    static const std::pair<char32_t, char32_t> ranges[] = {
        {0x01, 0x7F}, {0xA0, 0xFF}, {0x391, 0x3C9}, {0x4E00, 0x9FFF}, {0x1F300, 0x1F64F}};
    const size_t length = random() % 8 == 0 ? random() % 6000 : random() % 40;
    // Most texts stay within one code page, so both layouts come up often.
    const size_t groups = random() % 3 == 0 ? std::size(ranges) : 2;
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        if (random() % 2) {
            const size_t specials = groups == 2 ? inPage : std::size(special);
            utf8::Append(special[random() % specials], text);
        } else {
            const auto [low, high] = ranges[random() % groups];
            utf8::Append(low + random() % (high - low + 1), text);
        }
    }
    return text;
}

// What a reader of the plain layout makes of a text: its code-page bytes up
// to the first escaped byte, or nothing for a text stored as UTF-8.
std::string PlainText(const std::string& text, const CodePage& codePage) {
    std::string bytes;
    if (!codePage.FromUtf8(text, bytes))
        return "";
    return bytes.substr(0, bytes.find_first_of("\x80\x1A"));
}

// Any list of calendar keys and texts of any characters but NUL survives a
// save and a load byte for byte; a reader of the plain layout keeps the
// file's structure and loses at most the rest of a text behind an encoded
// byte, or a text its code page cannot hold.
TEST_P(DiaryFile, RoundTripKeepsEveryListByteForByte) {
    std::mt19937 random(20020305);
    int unicodeTexts = 0;
    for (int round = 0; round < 300; ++round) {
        std::map<std::tuple<short, short, short>, std::string> model;
        const int count = static_cast<int>(random() % 30);
        diary.ResetEntries();
        for (int i = 0; i < count; ++i) {
            short day = static_cast<short>(1 + random() % 31);
            short month = static_cast<short>(1 + random() % 12);
            short year = static_cast<short>(1 + random() % 9999);
            if (random() % 10 == 0) {
                day = month = random() % 2 ? kAlarmKey : kTodoKey;
                year = kPseudoYear;
            }
            const std::string text = RandomText(random);
            model[{year, month, day}] = text;
            diary.SetEntry(day, month, year, CString(text));
        }
        std::vector<Record> expected;
        for (const auto& [key, text] : model)
            expected.push_back({std::get<2>(key), std::get<1>(key), std::get<0>(key), text});

        const std::string bytes = Save();
        ASSERT_EQ(bytes.find(kCtrlZ), std::string::npos);
        const std::vector<std::string> fields = PlainFields(bytes);
        ASSERT_EQ(fields.size(), 1 + 4 * expected.size()) << "round " << round;
        for (size_t i = 0; i < expected.size(); ++i) {
            const std::string plain = fields[4 + 4 * i];
            unicodeTexts += plain.rfind(kUtf8, 0) == 0;
            EXPECT_EQ(plain.substr(0, plain.find('\0')), PlainText(expected[i].text, codePage));
        }

        diary.ResetEntries();
        ASSERT_TRUE(Load(bytes));
        ASSERT_EQ(Records(diary), expected) << "round " << round;
        ASSERT_EQ(Save(), bytes);
    }
    EXPECT_GT(unicodeTexts, 100); // both layouts were tried
}

// Texts typed in any script, each with line breaks, up to the edit's 4095
// characters of four bytes each, survive a save and a load.
TEST_P(DiaryFile, TextsOfEveryScriptRoundTrip) {
    std::string emoji4095;
    for (int i = 0; i < 4095; ++i)
        utf8::Append(0x1F600 + i % 80, emoji4095);
    struct Case {
        const char* name;
        std::string text;
        bool plain; // stored in code page 1252, without the marker
    };
    const Case cases[] = {
        {"ASCII", "Dear diary\r\nok", true},
        {"1252 letters", "caf\xC3\xA9 \xC3\x9F\xC3\xB1\r\n\xC3\x86", true},
        {"euro sign",
         "\xE2\x82\xAC"
         "5\r\n\xE2\x82\xAC",
         true},
        {"Greek", "\xCE\x93\xCE\xB5\xCE\xB9\xCE\xB1\r\n\xCE\xA9", false},
        {"CJK", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 ok\r\n\xE4\xB8\xAD", false},
        {"emoji", "\xF0\x9F\x98\x80\r\n\xF0\x9F\x8E\x89", false},
        {"4095 four-byte characters", emoji4095 + "\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        diary.ResetEntries();
        diary.SetEntry(5, 3, 2002, CString(c.text));
        diary.SetEntry(kTodoKey, kTodoKey, kPseudoYear, CString(c.text));
        const std::string bytes = Save();
        EXPECT_EQ(bytes.find(kUtf8) == std::string::npos, c.plain);
        diary.ResetEntries();
        ASSERT_TRUE(Load(bytes));
        EXPECT_EQ(Records(diary), (std::vector<Record>{{5, 3, 2002, c.text},
                                                       {kTodoKey, kTodoKey, kPseudoYear, c.text}}));
        EXPECT_EQ(Save(), bytes);
    }
}

// A code page of two-byte characters (lead 0x81) in which 0xFF is undefined:
// what Windows refuses to decode becomes U+FFFD, the rest of the text stays.
class TwoByteCodePage : public CodePage {
public:
    bool ToUtf8(std::string_view bytes, std::string& out) const override {
        for (size_t i = 0; i < bytes.size(); ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            if (byte == 0xFF || (byte == 0x81 && i + 1 == bytes.size()))
                return false;
            if (byte == 0x81)
                utf8::Append(0x4E00 + static_cast<unsigned char>(bytes[++i]), out);
            else
                utf8::Append(byte, out);
        }
        return true;
    }
    bool FromUtf8(std::string_view, std::string&) const override { return false; }
};

TEST_P(DiaryFile, UndecodableCodePageBytesBecomeReplacementCharacters) {
    const TwoByteCodePage twoByte;
    const std::string file = "1" + S +
                             Rec("5", "3", "2002",
                                 "a\x81"
                                 "Ab\xFF"
                                 "c\x81");
    StringSource source(file);
    DiaryStream stream(source, GetParam());
    ASSERT_TRUE(diary.ReadDiary(stream, twoByte));
    EXPECT_EQ(Records(diary), (std::vector<Record>{{5, 3, 2002,
                                                    "a\xE4\xB9\x81"
                                                    "b" +
                                                        kFffd + "c" + kFffd}}));
}

// A sink whose write number failAt (from 1) fails, as on a full disk; it
// counts every write it is asked for.
// Texts not yet stored are written as storing them would write them, and
// the list stays as it was: the same bytes as a diary that stored them.
TEST_P(DiaryFile, UnstoredTextsWriteAsIfStored) {
    const std::vector<Record> base = {
        {5, 3, 2002, "fifth"}, {9, 3, 2002, "ninth"}, {kAlarmKey, kAlarmKey, kPseudoYear, "alarm"}};
    struct Case {
        const char* name;
        std::vector<UnstoredText> unstored;
    };
    const std::vector<Case> cases = {
        {"nothing", {}},
        {"a new first entry", {{1, 1, 1990, "first"}}},
        {"a new entry between two", {{7, 3, 2002, "seventh"}}},
        {"a new last entry", {{1, 1, 2030, "last"}}},
        {"a changed entry", {{9, 3, 2002, "ninth, changed"}}},
        {"an emptied entry", {{5, 3, 2002, ""}}},
        {"an empty text where there is none", {{6, 3, 2002, ""}}},
        {"the same text", {{5, 3, 2002, "fifth"}}},
        {"a new to-do list", {{kTodoKey, kTodoKey, kPseudoYear, "eggs"}}},
        {"a removed alarm", {{kAlarmKey, kAlarmKey, kPseudoYear, ""}}},
        {"several, out of order",
         {{kTodoKey, kTodoKey, kPseudoYear, "milk"}, {9, 3, 2002, ""}, {1, 1, 1990, "first"}}},
        {"a key no list can hold", {{kEndMarkerKey, kEndMarkerKey, kPseudoYear, "end"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list has one owner at a time: the same diary stores them first.
        diary.ResetEntries();
        Store(base);
        for (const UnstoredText& t : c.unstored) {
            if (t.text.IsEmpty())
                diary.RemoveEntry(t.day, t.month, t.year);
            else
                diary.SetEntry(t.day, t.month, t.year, t.text);
        }
        std::string expected;
        diary.WriteDiary(expected, codePage);

        diary.ResetEntries();
        Store(base);
        diary.m_bModified = FALSE;
        const auto changes = diary.ChangeCount();
        std::string out;
        StringSink sink(out);
        EXPECT_TRUE(diary.WriteDiary(sink, codePage, c.unstored, GetParam()));
        EXPECT_EQ(out, expected);
        EXPECT_EQ(Records(diary), base);
        EXPECT_FALSE(diary.m_bModified);
        EXPECT_EQ(diary.ChangeCount(), changes);
    }
}

class FailingSink : public ByteSink {
public:
    explicit FailingSink(int failAt) : m_failAt(failAt) {}
    bool Write(std::string_view bytes) override {
        ++writes;
        if (writes >= m_failAt)
            return false;
        taken.append(bytes);
        return true;
    }
    int writes = 0;
    std::string taken;

private:
    int m_failAt;
};

// The writer stops at the first write that fails and says so; nothing is
// written after it.
TEST(DiaryWriter, StopsAtTheFirstFailedWrite) {
    CDiaryData diary;
    diary.ResetEntries();
    for (short day = 1; day <= 4; ++day)
        diary.SetEntry(day, 3, 2002, "text");
    const CodePage1252 codePage;
    std::string whole;
    diary.WriteDiary(whole, codePage);

    // With chunks of one byte, every record is a write of its own: 4 writes.
    for (const int failAt : {1, 2, 4}) {
        SCOPED_TRACE(failAt);
        FailingSink sink(failAt);
        EXPECT_FALSE(diary.WriteDiary(sink, codePage, 1));
        EXPECT_EQ(sink.writes, failAt);
        EXPECT_EQ(whole.compare(0, sink.taken.size(), sink.taken), 0); // what went, in order
    }
    FailingSink fine(5);
    EXPECT_TRUE(diary.WriteDiary(fine, codePage, 1));
    EXPECT_EQ(fine.writes, 4);
    EXPECT_EQ(fine.taken, whole);
}

INSTANTIATE_TEST_SUITE_P(Chunks, DiaryFile,
                         ::testing::Values(size_t{1}, size_t{2}, size_t{3}, size_t{7},
                                           DiaryStream::kChunkSize));

} // namespace
