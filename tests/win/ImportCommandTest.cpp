// The system menu's Import through the real main window: the Open dialog
// answered by the test, the preview's counts and refusals, Yes adding to the
// open diary without saving it, No leaving it as it was, and a folder of
// dated files chosen through any file in it.
#include <gtest/gtest.h>

#include <string>

#include "tests/win/FileCommandsFixture.h"

namespace {

// 5 March 2002 holds "Hi" in the fixture: one day added to, one new, one
// refused.
const std::string kMiniDiary = R"({"metadata": {"application": "Mini Diary"}, "entries": {)"
                               R"("2002-03-05": {"title": "", "text": "From Mini Diary"},)"
                               R"("2002-03-06": {"title": "Title", "text": "\u03a9 body"},)"
                               R"("2002-02-30": {"title": "", "text": "Never"}}})";

// Sends the Import command to the real main window and reads back what it shows. Each test sets
// chosen and answer before calling Import(), because the file dialog and the message box are
// answered while the command is still running. Both keep their values until changed, so a second
// Import() with neither touched repeats the same file and the same answer.
class ImportCommand : public FileCommands {
protected:
    void Import() {
        // SendMessageA returns only after the window has handled the command, dialogs included, so
        // the recorded boxes can be checked as soon as Import() returns.
        SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, IDM_IMPORT, 0);
        Pump();
    }
    // Reads the selection from the calendar control itself, not from the dialog's own state. The
    // zero padding gives the same form as the dates in the import files, such as 2002-03-05.
    std::string SelectedDay() const {
        SYSTEMTIME day = {};
        SendMessageA(calendar, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&day));
        char text[16];
        snprintf(text, sizeof text, "%04d-%02d-%02d", day.wYear, day.wMonth, day.wDay);
        return text;
    }
};

TEST_F(ImportCommand, ThePreviewCountsAndYesAddsToTheOpenDiaryWithoutSaving) {
    const std::string diary = OpenFixture();
    chosen = folder.File("export.json");
    WriteFileBytes(chosen, kMiniDiary);
    answer = IDYES;
    Import();
    ASSERT_EQ(fake::fileDialogs.size(), 1u);
    EXPECT_TRUE(fake::fileDialogs[0].open);
    EXPECT_EQ(fake::fileDialogs[0].title, "Import Diary");
    // The total of 2 leaves out the refused 30 February, which is listed under the question with
    // its reason. 5 March already holds "Hi" and counts as added to; 6 March is empty and counts
    // as new.
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{
                  "Import 2 Days: 1 New, 1 Added To Existing Entries, 0 Already There ?\n\n"
                  "2002-02-30: no such day in the calendar"});
    // The old text stays first and the imported text follows a separator line, so nothing written
    // before is lost.
    EXPECT_EQ(dlg.GetEntry(5, 3, 2002), "Hi\r\n----- Imported -----\r\nFrom Mini Diary");
    EXPECT_EQ(dlg.GetEntry(6, 3, 2002), "Title\r\n\xCE\xA9 body");
    EXPECT_TRUE(dlg.m_bModified);
    // The first imported day is shown; nothing is saved without Save.
    EXPECT_EQ(SelectedDay(), "2002-03-05");
    EXPECT_EQ(EditText(), "Hi\r\n----- Imported -----\r\nFrom Mini Diary");
    EXPECT_EQ(ReadFileBytes(diary), kDiaryBytes);

    // The same file again: everything is there already.
    fake::messageBoxes.clear();
    // The first import set this flag. Clearing it lets the check below show whether the second
    // import sets it again.
    dlg.m_bModified = FALSE;
    Import();
    // 5 March counts as already there although its entry is longer than the imported text: finding
    // that text after the separator is enough. Without this, each repeated import would append
    // another copy.
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{
                  "Import 2 Days: 0 New, 0 Added To Existing Entries, 2 Already There ?\n\n"
                  "2002-02-30: no such day in the calendar"});
    EXPECT_FALSE(dlg.m_bModified);
    EXPECT_EQ(dlg.GetEntry(5, 3, 2002), "Hi\r\n----- Imported -----\r\nFrom Mini Diary");
}

// Neither JSON file carries a to-do list or the 5th, so both must survive from the open diary: an
// import adds to the diary and does not replace it.
TEST_F(ImportCommand, OwnAndJrnlJsonKeepEveryDayAndTheToDoOfTheOpenDiary) {
    struct Case {
        const char* format;
        const char* json; // one day the diary lacks, 2002-03-06
    };
    for (
        const Case& c : {
            Case{
                "own JSON",
                R"({"format": "tamsel-diary", "version": 1, "entries": [{"date": "2002-03-06", "text": "Sixth"}]})"},
            Case{
                "jrnl JSON",
                R"({"entries": [{"date": "2002-03-06", "time": "10:00", "title": "Sixth", "body": ""}]})"},
        }) {
        SCOPED_TRACE(c.format);
        // Each row starts from the fixture, loaded anew unmodified.
        if (!dlg.m_hWnd) {
            // Only the first row finds no main window yet; later rows reuse the window and load
            // the fixture again through the Load button.
            OpenFixture();
        } else {
            // The Yes at the end of the previous row left the diary modified.
            dlg.m_bModified = FALSE;
            // The same variable answers Load's file dialog here and Import's further down, so it
            // has to be set again before each command.
            chosen = folder.File("fixture.tmb");
            Click(IDC_LOAD);
        }
        // Cleared after the load, so that the list compared below holds only what Import showed.
        fake::messageBoxes.clear();
        chosen = folder.File("one.json");
        WriteFileBytes(chosen, c.json);
        answer = IDNO;
        Import();
        // The preview counts against the diary as it is, and No leaves it so.
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Import 1 Days: 1 New, 0 Added To Existing "
                                                    "Entries, 0 Already There ?"});
        EXPECT_EQ(dlg.GetEntry(5, 3, 2002), "Hi");
        EXPECT_EQ(dlg.GetTodo(), "milk");
        EXPECT_FALSE(dlg.m_bModified);

        fake::messageBoxes.clear();
        answer = IDYES;
        Import();
        EXPECT_EQ(dlg.GetEntry(5, 3, 2002), "Hi");
        EXPECT_EQ(dlg.GetEntry(6, 3, 2002), "Sixth");
        EXPECT_EQ(dlg.GetTodo(), "milk");
        EXPECT_TRUE(dlg.m_bModified);
    }
}

TEST_F(ImportCommand, NoLeavesTheDiaryAsItWas) {
    OpenFixture();
    chosen = folder.File("export.json");
    WriteFileBytes(chosen, kMiniDiary);
    answer = IDNO;
    Import();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(dlg.GetEntry(5, 3, 2002), "Hi");
    EXPECT_EQ(dlg.GetEntry(6, 3, 2002), "");
    EXPECT_FALSE(dlg.m_bModified);
}

// A ZIP whose directory says its Journal.json unpacks to 900 MB of blanks:
// one stored entry of three, its sizes made so.
std::string BlanksZip() {
    // Writes a value as little-endian bytes, lowest first, as ZIP headers store them: number(10,
    // 2) gives 0A 00. Zero bytes are kept, since the string is built by appending characters.
    const auto number = [](uint32_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
        return out;
    };
    const std::string name = "Journal.json";
    // Checksum, packed size, unpacked size and name length, in the order both headers use. The
    // packed size is the 3 blanks really present; the unpacked size is 900 * 2^20 = 943718400,
    // which still fits the 32-bit field.
    const std::string sizes = number(0, 4) + number(3, 4) + number(900u << 20, 4) +
                              number(static_cast<uint32_t>(name.size()), 2);
    const std::string local =
        "PK\x03\x04" + number(10, 2) + number(0, 8) + sizes + number(0, 2) + name + "   ";
    const std::string directory = "PK\x01\x02" + number(10, 2) + number(10, 2) + number(0, 8) +
                                  sizes + number(0, 12) + number(0, 4) + name;
    // The end record gives the directory's size and its offset. The offset equals the length of
    // the local part, 30 header bytes + 12 of name + 3 of data = 45, because the directory follows
    // it directly.
    return local + directory + "PK\x05\x06" + number(0, 4) + number(1, 2) + number(1, 2) +
           number(static_cast<uint32_t>(directory.size()), 4) +
           number(static_cast<uint32_t>(local.size()), 4) + number(0, 2);
}

TEST_F(ImportCommand, AHostileFileIsRefusedWithItsReasonAndTheDiaryStaysAsItWas) {
    OpenFixture();
    CreateDirectoryA(folder.File("deep").c_str(), nullptr);
    WriteFileBytes(folder.File("deep\\2026-12.txt"),
                   "14: " + std::string(60000, '[') + std::string(60000, ']') + "\n");
    // A dated file of 3 GB among others, holding no blocks.
    CreateDirectoryA(folder.File("texts").c_str(), nullptr);
    // A readable neighbour for the big file. Its day, 13 December 2026, must stay empty too: one
    // refused file refuses the whole folder.
    WriteFileBytes(folder.File("texts\\2026-12-13.txt"), "fine");
    {
        const HANDLE big = CreateFileA(folder.File("texts\\2026-12-14.txt").c_str(), GENERIC_WRITE,
                                       0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(big, INVALID_HANDLE_VALUE);
        LARGE_INTEGER size;
        // The LL suffix matters: 3 << 30 does not fit a 32-bit int.
        size.QuadPart = 3LL << 30;
        EXPECT_TRUE(SetFilePointerEx(big, size, nullptr, FILE_BEGIN) && SetEndOfFile(big));
        // The handle was opened with no sharing, so the import could not open the file until it is
        // closed.
        CloseHandle(big);
    }
    WriteFileBytes(folder.File("blanks.zip"), BlanksZip());
    const struct {
        const char* name;
        std::string chosen;
        DWORD filter; // 3: the folder of the file chosen
        // The whole message. A file chosen alone is named by its path; in a folder import the
        // folder is named first and the file inside it before the reason.
        std::string box;
    } cases[] = {
        {"deep YAML", folder.File("deep\\2026-12.txt"), 1,
         "Cannot Import " + folder.File("deep\\2026-12.txt") +
             ":\nline 1: nested deeper than 64 levels"},
        {"deep YAML in a folder", folder.File("deep\\2026-12.txt"), 3,
         "Cannot Import " + folder.File("deep") +
             ":\n2026-12.txt: line 1: nested deeper than 64 levels"},
        {"a 3 GB dated file in a folder", folder.File("texts\\2026-12-13.txt"), 3,
         "Cannot Import " + folder.File("texts") +
             ":\n2026-12-14.txt: more than 256 MB: no diary export is that big"},
        {"a ZIP of 900 MB of blanks", folder.File("blanks.zip"), 1,
         "Cannot Import " + folder.File("blanks.zip") +
             ":\nthe entry \"Journal.json\" unpacks to more than 256 MB with the others"},
    };
    const std::string shown = EditText();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake::messageBoxes.clear();
        chosen = c.chosen;
        fake::chosenFilterIndex = c.filter;
        answer = IDYES;
        Import();
        // Put back at once, so the folder choice does not carry over to the next row.
        fake::chosenFilterIndex = 0;
        // Comparing the whole list also shows that no preview question came before or after the
        // refusal, even with Yes waiting as the answer.
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.box});
        EXPECT_EQ(dlg.GetEntry(5, 3, 2002), "Hi");
        EXPECT_EQ(dlg.GetEntry(13, 12, 2026), "");
        EXPECT_EQ(dlg.GetTodo(), "milk");
        EXPECT_FALSE(dlg.m_bModified);
        EXPECT_EQ(EditText(), shown);
        EXPECT_EQ(ReadFileBytes(folder.File("fixture.tmb")), kDiaryBytes);
    }
}

TEST_F(ImportCommand, AFolderOfDatedFilesComesThroughAnyDaysFile) {
    OpenFixture();
    // CreateDirectoryA makes one level at a time, so each parent has to come before its child.
    CreateDirectoryA(folder.File("texts").c_str(), nullptr);
    CreateDirectoryA(folder.File("texts\\2002").c_str(), nullptr);
    CreateDirectoryA(folder.File("texts\\2002\\03").c_str(), nullptr);
    WriteFileBytes(folder.File("texts\\2002\\03\\07.md"), "Seventh");
    WriteFileBytes(folder.File("texts\\2002-03-08.txt"), "Eighth");
    // The chosen file lies two folders below the other one. Both days arrive, so the import starts
    // from texts, above the year and month folders that spell the date, and not from the folder
    // 03.
    chosen = folder.File("texts\\2002\\03\\07.md");
    fake::chosenFilterIndex = 3;
    answer = IDYES;
    Import();
    fake::chosenFilterIndex = 0;
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Import 2 Days: 2 New, 0 Added To Existing "
                                                "Entries, 0 Already There ?"});
    EXPECT_EQ(dlg.GetEntry(7, 3, 2002), "Seventh");
    EXPECT_EQ(dlg.GetEntry(8, 3, 2002), "Eighth");
    EXPECT_EQ(SelectedDay(), "2002-03-07");
}

// One file chosen by its full Windows path (backslashes, a drive) is known
// by its name alone: a dated text file, or a RedNotebook month file.
TEST_F(ImportCommand, ADatedFileOrAMonthFileChosenAlone) {
    // The first two rows take the whole date from the file name and the text from the bytes. The
    // third name gives only year and month; the day is the key 9 inside the file.
    const struct {
        const char* name;
        const char* bytes;
        short day;
        const char* text;
    } cases[] = {
        {"2002-03-07.txt", "Seventh", 7, "Seventh"},
        {"20020308.md", "Eighth", 8, "Eighth"},
        {"2002-03.txt", "9: {text: Ninth}\n", 9, "Ninth"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from the fixture, loaded anew unmodified.
        if (!dlg.m_hWnd) {
            OpenFixture();
        } else {
            dlg.m_bModified = FALSE;
            chosen = folder.File("fixture.tmb");
            Click(IDC_LOAD);
        }
        fake::messageBoxes.clear();
        chosen = folder.File(c.name);
        // Makes sure the path has a drive and a backslash, without which the row would not test
        // that the folders are ignored.
        ASSERT_NE(chosen.find(":\\"), std::string::npos);
        WriteFileBytes(chosen, c.bytes);
        answer = IDYES;
        Import();
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Import 1 Days: 1 New, 0 Added To Existing "
                                                    "Entries, 0 Already There ?"});
        EXPECT_EQ(dlg.GetEntry(c.day, 3, 2002), c.text);
        EXPECT_TRUE(dlg.m_bModified);
    }
}

TEST_F(ImportCommand, AFileItCannotReadIsNamedAndNothingChanges) {
    OpenFixture();
    chosen = folder.File("broken.json");
    WriteFileBytes(chosen, R"({"entries": {"2002-03-06": {"title": "", "text": null}}})");
    answer = IDYES;
    Import();
    ASSERT_EQ(Boxes().size(), 1u);
    // Only the end of the path, the entry's date and the start of the reason are compared; the
    // wording after "expected" is left open, and the full message is printed on failure.
    EXPECT_NE(Boxes()[0].find("broken.json:\nthe entry \"2002-03-06\": expected"),
              std::string::npos)
        << Boxes()[0];
    EXPECT_EQ(dlg.GetEntry(6, 3, 2002), "");
    EXPECT_FALSE(dlg.m_bModified);
}

} // namespace
