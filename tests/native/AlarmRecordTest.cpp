/*
 * Checks the text form of an alarm record in both directions: fields to record, record to fields,
 * and there and back. A record holds day, month, year, hour and minute in 2, 2, 4, 2 and 2
 * characters, then one digit each for constant and flag, and the message from offset 14 on.
 * Parsing goes by these positions alone, so a number wider than its place does not survive the
 * trip. Results pass through FieldsOf into a tuple, so that one comparison covers a whole record.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "data/diary/AlarmRecord.h"

namespace {

// day, month, year, hour, minute, constant, flag, message
using Fields = std::tuple<int, int, int, int, int, int, int, std::string>;

// The seven ints look alike to the compiler, so two swapped here would show only as failing tests.
// ComposedRecordsParseBack also relies on this order, by index.
Fields FieldsOf(const AlarmRecord& a) {
    return Fields{a.day, a.month, a.year, a.hour, a.minute, a.constant, a.flag, a.message.Str()};
}

Fields Parse(const std::string& record) {
    return FieldsOf(ParseAlarmRecord(CString(record)));
}

TEST(ComposeAlarmRecord, WritesTheFieldsAsTheFormatGivesThem) {
    const std::string hundred(100, 'm');
    struct Case {
        int day, month, year, hour, minute, flag;
        std::string message;
        std::string expected;
    };
    // The digit before the flag is no parameter: it comes out as 1 in each case. Numbers are
    // padded with zeros, the year to four places (2 gives 0002) and the others to two. The percent
    // signs show that the message is copied as data and not used as a format.
    const Case cases[] = {
        {7, 3, 2002, 9, 5, 0, "Dentist", "07032002090510Dentist"},
        {31, 12, 9999, 23, 59, 1, "", "31129999235911"},
        {1, 1, 1601, 0, 0, 0, " ", "01011601000010 "},
        {5, 6, 2, 7, 8, 0, "x", "05060002070810x"},
        {7, 3, 2002, 9, 5, 2, "", "07032002090512"},
        {7, 3, 2002, 9, 5, 0, "50% off %s %d %n %%", "0703200209051050% off %s %d %n %%"},
        {7, 3, 2002, 9, 5, 0, hundred, "07032002090510" + hundred},
        // Out of range: more digits, and the layout shifts.
        {100, 3, 2002, 9, 5, 0, "", "100032002090510"},
        {-1, 3, 2002, 9, 5, 0, "", "-1032002090510"},
        {7, 3, 12345, 9, 5, 0, "", "070312345090510"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(
            ComposeAlarmRecord(c.day, c.month, c.year, c.hour, c.minute, c.flag, c.message.c_str())
                .Str(),
            c.expected);
    }
    // 14 characters of fields and the 100 of the message.
    EXPECT_EQ(ComposeAlarmRecord(7, 3, 2002, 9, 5, 0, hundred.c_str()).GetLength(), 114);
}

TEST(ParseAlarmRecord, ReadsEachFieldFromItsOwnPositions) {
    const std::string hundred(100, 'm');
    struct Case {
        std::string record;
        Fields expected;
    };
    // Digits are taken without a range check: 99/99/9999 reads as it stands. "Dentist" is shorter
    // than the 14 characters of fields, so its letters read as numbers, giving 0, and nothing is
    // left for a message.
    const Case cases[] = {
        {"07032002090510Dentist", {7, 3, 2002, 9, 5, 1, 0, "Dentist"}},
        {"31129999235911", {31, 12, 9999, 23, 59, 1, 1, ""}},
        {"99999999999999", {99, 99, 9999, 99, 99, 9, 9, ""}},
        {"07032002090502", {7, 3, 2002, 9, 5, 0, 2, ""}},
        {"07032002090510" + hundred, {7, 3, 2002, 9, 5, 1, 0, hundred}},
        {"0703200209051050% off %s", {7, 3, 2002, 9, 5, 1, 0, "50% off %s"}},
        {"07032002090510 Dentist ", {7, 3, 2002, 9, 5, 1, 0, " Dentist "}},
        {"Dentist", {0, 0, 0, 0, 0, 0, 0, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(Parse(c.record), c.expected);
    }
}

// Every length up to the message: the missing fields are 0, a field cut
// short reads its digits so far.
TEST(ParseAlarmRecord, ShortRecordsOfEveryLength) {
    const std::string full = "12345678901234";
    // Indexed by the record's length, hence 15 rows for 0 to 14. At length 7 the record is
    // 1234567: day 12, month 34, and year 567 from the three digits present.
    const Fields expected[] = {
        {0, 0, 0, 0, 0, 0, 0, ""},        {1, 0, 0, 0, 0, 0, 0, ""},
        {12, 0, 0, 0, 0, 0, 0, ""},       {12, 3, 0, 0, 0, 0, 0, ""},
        {12, 34, 0, 0, 0, 0, 0, ""},      {12, 34, 5, 0, 0, 0, 0, ""},
        {12, 34, 56, 0, 0, 0, 0, ""},     {12, 34, 567, 0, 0, 0, 0, ""},
        {12, 34, 5678, 0, 0, 0, 0, ""},   {12, 34, 5678, 9, 0, 0, 0, ""},
        {12, 34, 5678, 90, 0, 0, 0, ""},  {12, 34, 5678, 90, 1, 0, 0, ""},
        {12, 34, 5678, 90, 12, 0, 0, ""}, {12, 34, 5678, 90, 12, 3, 0, ""},
        {12, 34, 5678, 90, 12, 3, 4, ""},
    };
    for (size_t length = 0; length <= full.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_EQ(Parse(full.substr(0, length)), expected[length]);
    }
    EXPECT_EQ(Parse(full + "5"), (Fields{12, 34, 5678, 90, 12, 3, 4, "5"}));
}

TEST(ParseAlarmRecord, FieldsFollowTheAtoiRulesWithinTheirWidth) {
    struct Case {
        std::string record;
        Fields expected;
    };
    // Each field reads as if cut out first: leading white space is skipped, one sign is taken, and
    // reading stops at the first other character. So "12-3" gives 12, while "a1" and "+-" give 0,
    // and what a field leaves unread is not carried into the next.
    const Case cases[] = {
        {"              ", {0, 0, 0, 0, 0, 0, 0, ""}},
        {"               ", {0, 0, 0, 0, 0, 0, 0, " "}},
        // " 5" "-1" "  +7" "+3" "-0" " " "1", message " msg"
        {" 5-1  +7+3-0 1 msg", {5, -1, 7, 3, 0, 0, 1, " msg"}},
        // "5 " "a1" "-999" "\t9" "+-" "2" "x"
        {"5 a1-999\t9+-2x", {5, 0, -999, 9, 0, 2, 0, ""}},
        // "1a" "--" "12-3" "\n7" " -" "-" "2", message "%d"
        {"1a--12-3\n7 --2%d", {1, 0, 12, 7, 0, 0, 2, "%d"}},
        // "-9" "+0" " -12" "- " "\v4" "+" "9"
        {"-9+0 -12- \v4+9", {-9, 0, -12, 0, 4, 0, 9, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(Parse(c.record), c.expected);
    }
}

TEST(ParseAlarmRecord, RecordEndsAtAZeroByte) {
    // The literal is split after the zero byte, or the 2 would become part of the octal escape.
    // The length 22 is given because a string made from the bare literal would end at the zero.
    EXPECT_EQ(Parse(std::string("0703\0"
                                "2002090510Dentist",
                                22)),
              (Fields{7, 3, 0, 0, 0, 0, 0, ""}));
    EXPECT_EQ(Parse(std::string("07032002090510Den\0tist", 22)),
              (Fields{7, 3, 2002, 9, 5, 1, 0, "Den"}));
}

// Past 4096 characters the record is cut: the fields still read, and the
// message ends at position 4096.
TEST(ParseAlarmRecord, LongRecordsAreReadUpTo4096Characters) {
    const std::string head = "07032002090510";
    for (size_t length : {4095u, 4096u, 4097u, 5000u, 8192u, 1u << 20}) {
        SCOPED_TRACE(length);
        // At length 4097, kept is 4096: 14 characters of fields, 4082 of 'm' and one 'X'. An 'X'
        // in the message would mean a cut too late, a missing 'm' one too early.
        const size_t kept = std::min<size_t>(length, 4096);
        const std::string record =
            head + std::string(kept - head.size(), 'm') + std::string(length - kept, 'X');

        const AlarmRecord alarm = ParseAlarmRecord(CString(record));

        // The message is compared with itself here, so this checks the numbers alone.
        EXPECT_EQ(FieldsOf(alarm), (Fields{7, 3, 2002, 9, 5, 1, 0, alarm.message.Str()}));
        EXPECT_EQ(alarm.message.Str(), std::string(kept - head.size(), 'm'));
    }
}

TEST(AlarmRecord, ComposedRecordsParseBack) {
    // The constant must be 1 in each row, as composing takes no value for it. Numbers must fit
    // their widths: day 100 would give 100032002090510, which reads back as day 10, month 0, year
    // 3200.
    const Fields cases[] = {
        {7, 3, 2002, 9, 5, 1, 0, "Dentist"},
        {1, 1, 1601, 0, 0, 1, 1, ""},
        {31, 12, 9999, 23, 59, 1, 0, "100% sure: %s%n"},
        {29, 2, 2004, 12, 30, 1, 0, std::string(100, '%')},
    };
    for (const Fields& f : cases) {
        const CString record =
            ComposeAlarmRecord(std::get<0>(f), std::get<1>(f), std::get<2>(f), std::get<3>(f),
                               std::get<4>(f), std::get<6>(f), std::get<7>(f).c_str());
        EXPECT_EQ(FieldsOf(ParseAlarmRecord(record)), f) << record.GetString();
    }
}

} // namespace
