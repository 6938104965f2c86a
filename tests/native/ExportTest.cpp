// The export formats over a small table of diaries: what each format must
// hold for each, the rules every output keeps, and the JSON read back with
// the library field by field.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "data/diary/AlarmRecord.h"
#include "data/diary/DiaryData.h"
#include "data/exchange/DiaryExport.h"

namespace {

struct Key {
    short day, month, year;
    std::string text; // code-page bytes, as the list holds them
};

struct ExportCase {
    const char* name;
    std::vector<Key> records;
    // Pieces each format must hold.
    std::vector<std::string> html, markdown, text;
};

// Defined before kCases, which copies it while the file's constants are initialised in order. The
// sixth argument, 0, is what the JSON test reads back as "enabled": true; a 1 there gives false.
const std::string kAlarm = ComposeAlarmRecord(7, 3, 2002, 9, 5, 0, "Dentist & <co>").Str();

const ExportCase kCases[] = {
    {"Empty", {}, {"<h1>Diary</h1>"}, {"# Diary\r\n\r\n"}, {"Diary\r\n\r\n"}},
    {"OneEntry",
     {{13, 12, 2026, "Snow."}},
     {"<h2>December 2026</h2>\r\n<h3>Sunday 13 December 2026</h3>\r\n<div "
      "class=\"text\">Snow.</div>"},
     {"## Sunday 13 December 2026\r\n\r\nSnow.\r\n"},
     {"Sunday 13 December 2026\r\nSnow.\r\n\r\n"}},
    {"TodoAndAlarm",
     {{kAlarmKey, kAlarmKey, kPseudoYear, kAlarm},
      {kTodoKey, kTodoKey, kPseudoYear, "milk\r\neggs"}},
     {"<h2>To-do list</h2>", "milk\r\neggs</div>",
      "Thursday 7 March 2002 at 09:05: Dentist &amp; &lt;co&gt;"},
     {"## To-do list\r\n\r\nmilk\\\r\neggs\r\n",
      "## Alarm\r\n\r\nThursday 7 March 2002 at 09:05: Dentist \\& \\<co\\>\r\n"},
     {"To-do list\r\nmilk\r\neggs\r\n\r\nAlarm: Thursday 7 March 2002 at 09:05: Dentist & "
      "<co>\r\n"}},
    {"LineBreaks",
     {{1, 1, 2026, "one\r\ntwo\r\n\r\nfour"}},
     {"one\r\ntwo\r\n\r\nfour</div>"},
     {"one\\\r\ntwo\r\n\r\nfour\r\n"},
     {"one\r\ntwo\r\n\r\nfour\r\n\r\n"}},
    {"LoneCr", {{2, 1, 2026, "a\rb"}}, {"a\r\nb</div>"}, {"a\\\r\nb\r\n"}, {"a\r\nb\r\n"}},
    {"HtmlCharacters",
     {{3, 1, 2026, "<b>&\"x\"</b>"}},
     {"&lt;b&gt;&amp;&quot;x&quot;&lt;/b&gt;"},
     {"\\<b\\>\\&\"x\"\\</b\\>"},
     {"<b>&\"x\"</b>\r\n"}},
    {"MarkdownAtLineStarts",
     {{4, 1, 2026,
       "# not a heading\r\n- not a list\r\n1. not numbered\r\n> no quote\r\n    no code\r\n*a* _b_ "
       "`c` [d](e)"}},
     {"# not a heading\r\n- not a list"},
     {"\\# not a heading\\\r\n\\- not a list\\\r\n1\\. not numbered\\\r\n\\> no quote\\\r\n"
      "&#32;&#32;&#32;&#32;no code\\\r\n\\*a\\* \\_b\\_ \\`c\\` \\[d\\](e)\r\n"},
     {"# not a heading\r\n- not a list\r\n1. not numbered\r\n"}},
    {"LettersAbove7F",
     {{5, 1, 2026, "Caf\xE9 \x80 5"}},
     {"Caf\xC3\xA9 \xE2\x82\xAC 5"},
     {"Caf\xC3\xA9 \xE2\x82\xAC 5"},
     {"Caf\xC3\xA9 \xE2\x82\xAC 5"}},
};

// GoogleTest finds this overload through the type's namespace and prints the case's name where it
// would otherwise dump the bytes of the struct.
void PrintTo(const ExportCase& c, std::ostream* os) {
    *os << c.name;
}

// Checks the shape of the sequences: the top bits of the lead byte give the length, and the bytes
// after it must be of the form 10xxxxxx. 0xE2 >> 4 is 14, so the euro sign E2 82 AC takes three
// bytes; a stray continuation byte such as 0x82 matches no lead form and gives length 0.
bool IsUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t length = c < 0x80         ? 1
                              : (c >> 5) == 6  ? 2
                              : (c >> 4) == 14 ? 3
                              : (c >> 3) == 30 ? 4
                                               : 0;
        // The second half refuses a sequence cut off by the end of the string, which also keeps
        // the loop below within bounds.
        if (length == 0 || i + length > s.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

// Every LF ends a CR LF, and no CR stands alone.
bool HasOnlyCrLf(const std::string& s) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r'))
            return false;
        // The check of LF above looks back and this one looks ahead, so LF CR fails as well as
        // either character alone.
        if (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n'))
            return false;
    }
    return true;
}

// Builds the list and its DiaryContent anew for each pairing of a test with a case. Both TEST_P
// bodies start from content, so ContentFromList must run after the last SetEntry.
class Export : public ::testing::TestWithParam<ExportCase> {
protected:
    void SetUp() override {
        diary.ResetEntries();
        // The cases give their texts in code page 1252; the list holds UTF-8.
        for (const Key& key : GetParam().records) {
            std::string utf8;
            CodePage1252().ToUtf8(key.text, utf8);
            diary.SetEntry(key.day, key.month, key.year, CString(utf8));
        }
        ContentFromList(diary, content);
    }

    CDiaryData diary;
    DiaryContent content;
};

TEST_P(Export, EachFormatHoldsItsPiecesAndKeepsTheRules) {
    const ExportCase& c = GetParam();
    const struct {
        ExportFormat format;
        // A reference into the case, which GoogleTest keeps alive for the length of the test, so
        // the lists of pieces are not copied.
        const std::vector<std::string>& pieces;
    } formats[] = {{ExportFormat::Html, c.html},
                   {ExportFormat::Markdown, c.markdown},
                   {ExportFormat::Text, c.text}};
    for (const auto& f : formats) {
        const std::string out = ExportDiary(content, f.format, "Diary");
        EXPECT_TRUE(IsUtf8(out));
        // The title and headings do not matter here: compare looks at the first three bytes alone,
        // and an output shorter than that simply differs.
        EXPECT_NE(out.compare(0, 3, "\xEF\xBB\xBF"), 0) << "a byte-order mark";
        EXPECT_TRUE(HasOnlyCrLf(out)) << out;
        for (const std::string& piece : f.pieces)
            EXPECT_NE(out.find(piece), std::string::npos) << piece << "\nnot in:\n" << out;
    }
    const std::string html = ExportDiary(content, ExportFormat::Html, "Diary");
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
    // No case has "http" in its text, so a match could come only from the page's own markup, such
    // as a linked style sheet or script.
    EXPECT_EQ(html.find("http"), std::string::npos) << "the page must need no network";
}

TEST_P(Export, JsonReadsBackFieldByField) {
    const std::string out = ExportDiary(content, ExportFormat::Json, "ignored");
    ASSERT_TRUE(IsUtf8(out));
    // The last argument turns exceptions off: malformed output gives a discarded value, and the
    // assertion below can then print the whole text.
    const nlohmann::json json = nlohmann::json::parse(out, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << out;
    EXPECT_EQ(json.at("format"), "tamsel-diary");
    EXPECT_EQ(json.at("version"), 1);

    // The to-do list and the alarm share the list with the days but have fields of their own in
    // the JSON, so records of the pseudo year are left out of the expected entries.
    std::vector<Key> entries;
    for (const Key& key : GetParam().records) {
        if (key.year != kPseudoYear)
            entries.push_back(key);
    }
    // Asserted rather than expected, because the loop below indexes the JSON array by the
    // positions in entries.
    ASSERT_EQ(json.at("entries").size(), entries.size());
    const auto toJsonText = [](const std::string& bytes) {
        std::string utf8;
        CodePage1252().ToUtf8(bytes, utf8);
        std::string text;
        for (size_t i = 0; i < utf8.size(); ++i) {
            // At a CR LF the CR is skipped and the LF appended, so "one\r\ntwo" becomes
            // "one\ntwo". A lone CR does not match and stays, as in the LoneCr case, where JSON
            // must keep "a\rb" although the other formats write a line break.
            if (utf8.compare(i, 2, "\r\n") == 0)
                ++i;
            text += utf8[i];
        }
        return text;
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        const nlohmann::json& item = json.at("entries")[i];
        EXPECT_EQ(item.at("date"),
                  FormatDateKey(entries[i].day, entries[i].month, entries[i].year));
        EXPECT_EQ(item.at("text"), toJsonText(entries[i].text));
        // Exactly the two keys checked above; a further field in an entry would change the format
        // and fails here.
        EXPECT_EQ(item.size(), 2u);
    }
    EXPECT_EQ(json.contains("todo"), content.todo.has_value());
    if (content.todo) {
        EXPECT_EQ(json.at("todo"), "milk\neggs");
    }
    EXPECT_EQ(json.contains("alarm"), content.alarm.has_value());
    if (content.alarm) {
        // Comparing parsed objects ignores the order of the keys;
        // KeepsTheDocumentedOrderAndLineBreaks checks the order on the raw text.
        EXPECT_EQ(json.at("alarm"), nlohmann::json::parse(R"({"date": "2002-03-07", "time": "09:05",
            "enabled": true, "message": "Dentist & <co>"})"));
    }
}

// The case's name becomes part of the test's name, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Diaries, Export, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExportJson, KeepsTheDocumentedOrderAndLineBreaks) {
    CDiaryData diary;
    diary.ResetEntries();
    diary.SetEntry(13, 12, 2026, "a\r\nb\rc");
    diary.SetEntry(kAlarmKey, kAlarmKey, kPseudoYear, ComposeAlarmRecord(7, 3, 2002, 9, 5, 1, "x"));
    diary.SetEntry(kTodoKey, kTodoKey, kPseudoYear, "t");
    DiaryContent content;
    ContentFromList(diary, content);
    // Compares the whole output byte for byte, which fixes the key order, the indentation and the
    // final line break. Of the entry's two breaks, CR LF comes out as \n while the lone CR stays
    // \r. The file itself breaks its lines with LF, unlike the other formats.
    EXPECT_EQ(
        ExportDiary(content, ExportFormat::Json, ""),
        "{\n  \"format\": \"tamsel-diary\",\n  \"version\": 1,\n  \"entries\": [\n    {\n"
        "      \"date\": \"2026-12-13\",\n      \"text\": \"a\\nb\\rc\"\n    }\n  ],\n"
        "  \"todo\": \"t\",\n  \"alarm\": {\n    \"date\": \"2002-03-07\",\n"
        "    \"time\": \"09:05\",\n    \"enabled\": false,\n    \"message\": \"x\"\n  }\n}\n");
}

// Every line break (CR LF, a lone CR or LF) as CR LF, every other byte as
// the format writes it.
std::string ByCharacter(const std::string& text, std::string (*write)(char)) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            // Adds 1 when a CR is followed by LF, so the pair counts as one break. LF CR does not
            // qualify and gives two breaks, as does CR CR.
            i += c == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        } else {
            out += write(c);
        }
    }
    return out;
}

// Works on single bytes: those of a multi-byte UTF-8 letter match none of the four characters and
// pass one by one, which leaves the letter whole.
std::string HtmlCharacter(char c) {
    return c == '&'   ? "&amp;"
           : c == '<' ? "&lt;"
           : c == '>' ? "&gt;"
           : c == '"' ? "&quot;"
                      : std::string(1, c);
}

std::string PlainCharacter(char c) {
    return std::string(1, c);
}

// A JSON library's own string, after CR LF became the one line break.
std::string JsonByLibrary(const std::string& text) {
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i) {
        // The condition is evaluated before text[++i], so at a CR LF the CR is tested, then
        // stepped over, and the LF is appended. A lone CR goes through unchanged.
        lines +=
            text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? text[++i] : text[i];
    }
    // dump adds the quotes and the escapes and leaves letters beyond ASCII as they are. It throws
    // on invalid UTF-8, so the pieces tested must be whole sequences.
    return nlohmann::json(lines).dump();
}

// The formats find the bytes they change many to a test and let CR LF pass
// inside a run: every such byte, at every place in a block of bytes and
// around runs longer than one, gives what a character-by-character writer
// gives.
TEST(ExportEscapes, EveryChangedByteAtEveryPlaceInAWord) {
    // The bytes a format changes, letters beyond ASCII (which pass as they
    // are), line breaks in every form, and every control character.
    std::vector<std::string> pieces = {
        "&", "<", ">", "\"", "\\", "\x7F", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
    for (const char* breaks : {"\r\n", "\r", "\n", "\n\r", "\n\n", "\r\r", "&\r\n", "\r\n\r\n"})
        pieces.emplace_back(breaks);
    // Starts at 1, leaving NUL out; 0x7F, the control character above this range, is in the list
    // at the top.
    for (int c = 1; c < 0x20; ++c)
        pieces.emplace_back(1, static_cast<char>(c));
    // 62 characters that no format changes, so a difference in the output comes from the piece or
    // its surroundings.
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (const std::string& piece : pieces) {
        // Starting offsets 0 to 40 carry the piece across the edges of 8, 16 and 32 byte blocks.
        // The second copy ends the text, where a search by blocks has to deal with a short
        // remainder.
        for (size_t at = 0; at <= 40; ++at) {
            const std::string text = letters.substr(0, at) + piece + letters + piece;
            SCOPED_TRACE(::testing::PrintToString(text));
            DiaryContent content;
            // Filled in directly, without the list or a code page, so that the bytes reach the
            // writers exactly as composed.
            content.entries.push_back({2, 1, 2026, text});
            const std::string date = LongDate(2, 1, 2026);
            EXPECT_EQ(ExportDiary(content, ExportFormat::Text, "T"),
                      "T\r\n\r\n" + date + "\r\n" + ByCharacter(text, PlainCharacter) + "\r\n\r\n");
            const std::string html = ExportDiary(content, ExportFormat::Html, "T");
            const std::string div = "<h3>" + date + "</h3>\r\n<div class=\"text\">";
            const size_t start = html.find(div);
            ASSERT_NE(start, std::string::npos);
            // The first "</div>" after the opening tag closes the entry, since no piece contains
            // that tag itself. What lies between is the escaped text alone.
            EXPECT_EQ(
                html.substr(start + div.size(), html.find("</div>", start) - start - div.size()),
                ByCharacter(text, HtmlCharacter));
            EXPECT_EQ(
                ExportDiary(content, ExportFormat::Json, "T"),
                "{\n  \"format\": \"tamsel-diary\",\n  \"version\": 1,\n  \"entries\": [\n    {\n"
                "      \"date\": \"2026-01-02\",\n      \"text\": " +
                    JsonByLibrary(text) + "\n    }\n  ]\n}\n");
        }
    }
}

TEST(ExportDates, KeysReadBackFromTheirNumbers) {
    short day, month, year;
    // A minus sign where a number is due belongs to that number: "-003-02--1" splits into -003, 02
    // and -1. Asserted, because the variables hold nothing to compare if parsing fails.
    ASSERT_TRUE(ParseDateKey("-003-02--1", day, month, year));
    EXPECT_EQ(std::make_tuple(day, month, year), std::make_tuple(-1, 2, -3));
    // Missing parts, trailing characters, other separators, a five-digit year and letters are
    // refused as a whole.
    for (const char* bad : {"", "2026-12", "2026-12-13x", "2026/12/13", "99999-1-1", "a-b-c"})
        EXPECT_FALSE(ParseDateKey(bad, day, month, year)) << bad;
}

// Folders end at either kind of slash. The diary's own extension is dropped in any case of
// letters, as with ".TMB", but ".bak" after it stays, so "notes.tmb.bak" is kept entire.
TEST(ExportTitle, IsTheFileNameWithoutFolderOrExtension) {
    EXPECT_EQ(DiaryTitle(""), "Untitled");
    EXPECT_EQ(DiaryTitle("C:\\Users\\me\\My Diary.TMB"), "My Diary");
    EXPECT_EQ(DiaryTitle("/home/me/notes.tmb.bak"), "notes.tmb.bak");
    EXPECT_EQ(DiaryTitle("plain"), "plain");
}

} // namespace
