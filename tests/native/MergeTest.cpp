/*
 * Checks how a diary takes in the records of another copy, with or without a base that tells which
 * side changed. Records are built in key order and loaded into a list, the merge changes that list
 * in place, and the result is read back by key and held to the list's invariants. A table of base,
 * mine and theirs drives the main test. The others look at joined texts, interleaved days, the
 * reading of records from a file, the summary's wording and the base's hashes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "data/copies/DiaryMerge.h"
#include "data/diary/AlarmRecord.h"
#include "data/diary/DiaryData.h"
#include "data/diary/DiaryReader.h"
#include "tests/native/ListInvariants.h"

namespace {

using Text = std::optional<std::string>;
// No record at all, which is not the same as a record with an empty text.
const Text kNone;

struct Key {
    short day, month, year;
};
// Lies between the two neighbours, 1 January 2001 and 1 January 2003, so a change here has a node
// to disturb on either side.
const Key kDay{5, 3, 2002};
const Key kTodo{kTodoKey, kTodoKey, kPseudoYear};
const Key kAlarm{kAlarmKey, kAlarmKey, kPseudoYear};

// Neighbours that every row keeps, so that a merge that disturbs the rest of
// the list shows.
void Neighbours(std::vector<DiaryRecord>& records) {
    records.push_back({1, 1, 2001, "before"});
    records.push_back({1, 1, 2003, "after"});
}

// Gives the row's record and its neighbours in key order. Without a text the record is left out,
// not added empty, so the merge sees it as deleted or never written.
DiaryRecords MakeRecords(const Key& key, const Text& text) {
    DiaryRecords records;
    Neighbours(records);
    if (text)
        records.push_back({key.day, key.month, key.year, text->c_str()});
    // The row's record was added last, whatever its key, so it has to be sorted into place.
    std::sort(records.begin(), records.end(), [](const DiaryRecord& a, const DiaryRecord& b) {
        return CompareKeys(a.day, a.month, a.year, b.day, b.month, b.year) < 0;
    });
    return records;
}

// Replaces the whole list with the records. The modified flag is cleared last, after the entries
// are set, so that whatever it says later comes from the merge alone.
void Fill(CDiaryData& diary, const DiaryRecords& records) {
    diary.ResetEntries();
    for (const DiaryRecord& r : records)
        diary.SetEntry(r.day, r.month, r.year, r.text);
    diary.m_bModified = FALSE;
}

// What a row keeps of the record: as JoinTexts gives it when both are kept.
enum class Want { Absent, Base, Mine, Theirs, Joined };

// One combination of the three texts and its outcome, used for a dated day, the to-do list and the
// alarm alike. The outcomes differ only where both sides hold different new texts: day and to-do
// texts are joined, while of two alarms mine stays.
struct Row {
    const char* name;
    // Not the same as a base that lacks the record: here the merge gets a null pointer and cannot
    // tell a deletion from a day never written.
    bool withBase; // false: the merge is given no base at all
    Text base, mine, theirs;
    Want day;   // a dated entry and the to-do list
    Want alarm; // the alarm record
    // A deletion taken from theirs counts too: B, B and no text gives 1. A joined day does not
    // count here, nor does a change both sides made alike.
    int taken;  // days taken from theirs, for a dated entry
    // Their alarm, a change of theirs, gave way to mine: the summary says so.
    bool theirAlarmDropped = false;
};

// A change outweighs a deletion whichever side made it: B, none, T gives T and one day taken,
// while B, M, none keeps M and takes nothing. A record goes only when one side deleted it and the
// other left it at B or deleted it too.
const Row kRows[] = {
    {"unchanged on both", true, "B", "B", "B", Want::Base, Want::Base, 0},
    {"only theirs changed", true, "B", "B", "T", Want::Theirs, Want::Theirs, 1},
    {"only theirs deleted", true, "B", "B", kNone, Want::Absent, Want::Absent, 1},
    {"only mine changed", true, "B", "M", "B", Want::Mine, Want::Mine, 0},
    {"only mine deleted", true, "B", kNone, "B", Want::Absent, Want::Absent, 0},
    {"both changed differently", true, "B", "M", "T", Want::Joined, Want::Mine, 0, true},
    {"both changed alike", true, "B", "M", "M", Want::Mine, Want::Mine, 0},
    {"mine deleted, theirs changed", true, "B", kNone, "T", Want::Theirs, Want::Theirs, 1},
    {"mine changed, theirs deleted", true, "B", "M", kNone, Want::Mine, Want::Mine, 0},
    {"both deleted", true, "B", kNone, kNone, Want::Absent, Want::Absent, 0},
    {"only theirs added", true, kNone, kNone, "T", Want::Theirs, Want::Theirs, 1},
    {"only mine added", true, kNone, "M", kNone, Want::Mine, Want::Mine, 0},
    {"both added differently", true, kNone, "M", "T", Want::Joined, Want::Mine, 0, true},
    {"both added alike", true, kNone, "M", "M", Want::Mine, Want::Mine, 0},
    {"no base, theirs only", false, kNone, kNone, "T", Want::Theirs, Want::Theirs, 1},
    {"no base, mine only", false, kNone, "M", kNone, Want::Mine, Want::Mine, 0},
    {"no base, different", false, kNone, "M", "T", Want::Joined, Want::Mine, 0, true},
    {"no base, equal", false, kNone, "M", "M", Want::Mine, Want::Mine, 0},
};

// Turns a row's outcome into the text the diary should hold, or none when the record should be
// gone.
Text Expected(Want want, const Row& row) {
    switch (want) {
    case Want::Absent:
        return kNone;
    case Want::Base:
        return row.base;
    case Want::Mine:
        return row.mine;
    case Want::Theirs:
        return row.theirs;
    // Needs both texts, so a row may ask for Joined only where mine and theirs are set.
    case Want::Joined:
        return JoinTexts(row.mine->c_str(), row.theirs->c_str()).Str();
    }
    return kNone;
}

// Runs 18 rows for 3 kinds of record in 4 ways, 216 merges in all, each on a fresh diary and base
// so that no row depends on the one before.
TEST(MergeRules, EveryCombinationForDaysTodoAndAlarm) {
    const struct {
        const char* name;
        Key key;
        bool isAlarm;
        bool isDay;
    } kinds[] = {
        {"day", kDay, false, true}, {"to-do", kTodo, false, false}, {"alarm", kAlarm, true, false}};
    // The window asks for the next base too, whose hashes then serve the
    // merge; a base kept in a recovery copy is under an earlier run's key,
    // where they cannot: each row every way.
    const struct {
        bool withNext, kept;
    } ways[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    // Fixed bytes, used both to hash the kept base and to restore it. The base's hash of "B" then
    // matches only when "B" is hashed under this same key.
    const RecordHashKey earlierRun = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
    for (const auto& [withNext, kept] : ways)
        for (const auto& kind : kinds)
            for (const Row& row : kRows) {
                SCOPED_TRACE(std::string(kind.name) + ": " + row.name +
                             (withNext ? ", next base made" : "") +
                             (kept ? ", base of an earlier run" : ""));
                CDiaryData diary;
                Fill(diary, MakeRecords(kind.key, row.mine));
                // Built even for rows without a base, where it holds just the neighbours and is
                // not handed to the merge.
                DiaryBase base = DiaryBase::Of(MakeRecords(kind.key, row.base));
                // Puts the same records back in the form a recovery copy keeps, as hashes under
                // the earlier key, so the expected outcome stays the same.
                if (kept) {
                    std::vector<DiaryBase::Entry> entries;
                    for (const DiaryRecord& r : MakeRecords(kind.key, row.base))
                        entries.push_back(
                            {r.day, r.month, r.year, HashRecordText(r.text, earlierRun)});
                    ASSERT_TRUE(base.Restore(earlierRun, entries));
                }
                DiaryBase next;
                // Told before the merge: a day here that the merge takes away.
                const int deletes = CountMergeDeletions(diary, MakeRecords(kind.key, row.theirs),
                                                        row.withBase ? &base : nullptr);
                const MergeSummary summary =
                    MergeIntoDiary(diary, MakeRecords(kind.key, row.theirs),
                                   row.withBase ? &base : nullptr, withNext ? &next : nullptr);
                // The next base describes their records, not the merged diary. With B, M, B the
                // diary keeps M while the next base holds the hash of B, so mine still counts as
                // changed at the following merge.
                if (withNext) {
                    const RecordHash* const got =
                        next.Find(kind.key.day, kind.key.month, kind.key.year);
                    // Stops the test on a mismatch, because the hash is looked at only when an
                    // entry was found.
                    ASSERT_EQ(row.theirs.has_value(), got != nullptr);
                    if (got)
                        EXPECT_EQ(HashRecordText(row.theirs->c_str()), *got);
                    EXPECT_EQ(HashRecordText("after"), *next.Find(1, 1, 2003));
                }

                const Want want = kind.isAlarm ? row.alarm : row.day;
                // Worked out from the row alone, never from the merged diary.
                const Text expected = Expected(want, row);
                const CString got = diary.GetEntry(kind.key.day, kind.key.month, kind.key.year);
                // A missing record reads as an empty text, so none is compared as "". No row uses
                // an empty text, which keeps the two apart.
                EXPECT_EQ(expected.value_or(""), got.Str());
                EXPECT_EQ("before", diary.GetEntry(1, 1, 2001).Str());
                EXPECT_EQ("after", diary.GetEntry(1, 1, 2003).Str());
                EXPECT_EQ("", ListFault(diary));
                // Counts a dated day that mine had and the merge removed, which is the row where
                // only theirs deleted it. A day already gone from mine gives 0.
                EXPECT_EQ(kind.isDay && row.mine && !expected ? 1 : 0, deletes);
                // The to-do list and the alarm are not days, so taking them leaves the count at 0.
                EXPECT_EQ(kind.isDay ? row.taken : 0, summary.daysTaken);
                const bool joined = want == Want::Joined;
                EXPECT_EQ(kind.isDay && joined ? 1 : 0, summary.daysJoined);
                // The alarm column never asks for Joined, so a joined record that is not a day
                // must be the to-do list.
                EXPECT_EQ(!kind.isDay && joined, summary.todoJoined);
                // With B, M, T the alarm stays M and the summary carries T. Where they deleted the
                // alarm there is nothing to report, and the text stays empty.
                EXPECT_EQ(kind.isAlarm && row.theirAlarmDropped ? *row.theirs : "",
                          summary.theirAlarmNotTaken.Str());
                // Only a merge that changed the record leaves the diary modified.
                EXPECT_EQ(expected != row.mine, bool(diary.m_bModified));
            }
}

// Mine comes first, then the marker, then theirs. A CR LF goes before the marker only if mine does
// not already end with one, and the end of theirs is left as it is.
TEST(MergeRules, JoinPutsTheMarkerOnALineOfItsOwn) {
    const struct {
        const char* mine;
        const char* theirs;
        const char* joined;
    } cases[] = {
        {"mine", "theirs", "mine\r\n----- Also Written On The Other Copy -----\r\ntheirs"},
        // A text that ends its last line gets no blank line before the marker.
        {"mine\r\n", "theirs\r\n",
         "mine\r\n----- Also Written On The Other Copy -----\r\ntheirs\r\n"},
        // A bare line feed breaks no line in the text box.
        {"mine\n", "theirs", "mine\n\r\n----- Also Written On The Other Copy -----\r\ntheirs"},
        // Euro sign, Ctrl-Z and other scripts pass as they are.
        {"\xE2\x82\xAC \x1A", "\xD0\x94\xD0\xB5\xD0\xBD\xD1\x8C \xF0\x9F\x98\x80",
         "\xE2\x82\xAC \x1A\r\n----- Also Written On The Other Copy -----\r\n"
         "\xD0\x94\xD0\xB5\xD0\xBD\xD1\x8C \xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.joined, JoinTexts(c.mine, c.theirs).Str());
}

// Both texts have the greatest typed length, so the joined one is more than twice that and would
// show a limit applied while merging, writing or reading.
TEST(MergeRules, JoinedTextIsNeverCut) {
    const std::string mine(kMaxTypedText, 'm');
    const std::string theirs(kMaxTypedText, 't');
    CDiaryData diary;
    Fill(diary, MakeRecords(kDay, mine));
    // With no base, two different texts are both kept.
    MergeIntoDiary(diary, MakeRecords(kDay, theirs), nullptr);
    const std::string got = diary.GetEntry(kDay.day, kDay.month, kDay.year).Str();
    EXPECT_EQ(mine, got.substr(0, mine.size()));
    EXPECT_EQ(theirs, got.substr(got.size() - theirs.size()));
    // Written and read back whole.
    std::string bytes;
    diary.WriteDiary(bytes, CodePage1252());
    StringSource source(bytes);
    DiaryStream stream(source);
    const CodePage1252 codePage;
    DiaryReader reader(stream, codePage);
    DiaryRecords read;
    // Has to stop on failure, since the next check indexes the records. The joined day is at 1,
    // between the neighbours.
    ASSERT_TRUE(ReadDiaryRecords(reader, read));
    EXPECT_EQ(got, read[1].text.Str());
}

TEST(MergeRules, ManyDaysOnBothSidesKeepEveryDayInOrder) {
    // Mine wrote the even days, theirs the odd ones, and both wrote day 10.
    CDiaryData diary;
    // Each side gets ten days in rising order, and they alternate when put together.
    DiaryRecords mine, theirs;
    for (short day = 1; day <= 20; ++day)
        (day % 2 ? theirs : mine).push_back({day, 6, 2026, day % 2 ? "odd" : "even"});
    // The odd days 1, 3, 5, 7 and 9 fill places 0 to 4, so place 5 puts day 10 before day 11 and
    // keeps the order.
    theirs.insert(theirs.begin() + 5, DiaryRecord{10, 6, 2026, "theirs too"});
    Fill(diary, mine);
    const MergeSummary summary = MergeIntoDiary(diary, theirs, nullptr);
    EXPECT_EQ("", ListFault(diary));
    for (short day = 1; day <= 20; ++day) {
        if (day == 10)
            continue;
        EXPECT_EQ(day % 2 ? "odd" : "even", diary.GetEntry(day, 6, 2026).Str()) << day;
    }
    EXPECT_EQ(JoinTexts("even", "theirs too"), diary.GetEntry(10, 6, 2026));
    // The ten odd days. Day 10 counts as joined, and the even days that theirs lacks are not taken
    // as deletions, there being no base.
    EXPECT_EQ(10, summary.daysTaken);
    EXPECT_EQ(1, summary.daysJoined);
}

TEST(MergeRecordsRead, FollowTheLoadersRules) {
    // Ends each field, the leading record count included.
    const std::string S = "\x80";
    const auto rec = [&](const char* d, const char* m, const char* y, const char* t) {
        return std::string(d) + S + m + S + y + S + t + S;
    };
    // A file that breaks off yields no records at all: the third one promises two and stops after
    // the second's day, and even its complete first record is not kept.
    const struct {
        const char* name;
        std::string file;
        bool whole;
        std::vector<std::string> texts; // in key order
    } cases[] = {
        {"out of order, a key twice: the later wins",
         "3" + S + rec("2", "1", "2002", "b") + rec("1", "1", "2002", "a") +
             rec("2", "1", "2002", "b2"),
         true,
         {"a", "b2"}},
        {"keys the list cannot hold are dropped",
         "3" + S + rec("0", "0", "0", "head") + rec("99", "99", "9999", "end") +
             rec("98", "98", "9999", "todo"),
         true,
         {"todo"}},
        {"a file cut short", "2" + S + rec("1", "1", "2002", "a") + "1" + S, false, {}},
        {"an empty file", "", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StringSource source(c.file);
        DiaryStream stream(source);
        const CodePage1252 codePage;
        DiaryReader reader(stream, codePage);
        // Starts with a record in place, to show that reading drops old contents even when it
        // fails.
        DiaryRecords records{{1, 1, 1999, "left over"}};
        EXPECT_EQ(c.whole, ReadDiaryRecords(reader, records));
        std::vector<std::string> texts;
        for (const DiaryRecord& r : records)
            texts.push_back(r.text.Str());
        EXPECT_EQ(c.texts, texts);
    }
}

// The summary's text, and what it says of an alarm that gave way.
TEST(MergeSummaryText, NamesTheCountsAndTheirAlarmNotTaken) {
    // The joined to-do list adds nothing to the text. The alarm sentence appears only when a
    // record is given; it names the weekday, date and time, but not the alarm's own text.
    const struct {
        const char* name;
        MergeSummary summary;
        const char* text;
    } rows[] = {
        {"counts only",
         {2, 1, true, ""},
         "Merged The Other Copy: 2 Days Taken From It, 1 Days Changed On Both Kept Both Texts."},
        {"their alarm not taken",
         {0, 0, false, ComposeAlarmRecord(14, 12, 2026, 9, 5, 0, "Dentist")},
         "Merged The Other Copy: 0 Days Taken From It, 0 Days Changed On Both Kept Both Texts. "
         "Their Alarm For Monday 14 December 2026 09:05 Was Not Taken."},
        {"a disabled alarm of theirs",
         {1, 0, false, ComposeAlarmRecord(1, 1, 2027, 23, 59, 1, "")},
         "Merged The Other Copy: 1 Days Taken From It, 0 Days Changed On Both Kept Both Texts. "
         "Their Alarm For Friday 1 January 2027 23:59 Was Not Taken."},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.text, DescribeMerge(row.summary)) << row.name;
}

// The size of 3 is the to-do list and its two neighbours; the list's head and end marker are not
// counted. A key without a record gives null, and one added space is enough to change a hash.
TEST(MergeBase, HashesEveryRecordOfTheDiary) {
    CDiaryData diary;
    Fill(diary, MakeRecords(kTodo, "list"));
    const DiaryBase base = DiaryBase::Of(diary);
    EXPECT_EQ(3u, base.Size());
    ASSERT_NE(nullptr, base.Find(kTodo.day, kTodo.month, kTodo.year));
    EXPECT_EQ(HashRecordText("list"), *base.Find(kTodo.day, kTodo.month, kTodo.year));
    EXPECT_EQ(nullptr, base.Find(kDay.day, kDay.month, kDay.year));
    EXPECT_NE(HashRecordText("list"), HashRecordText("list "));
}

} // namespace
