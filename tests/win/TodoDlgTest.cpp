// The to-do list dialog driven through its real edit and keys.
#include <gtest/gtest.h>

#include <string>

#include "tests/win/DiaryWindowFixture.h"
#include "tests/win/FakeSeams.h"

namespace {

const char* const kTodoCaption = "A Tamsel To-Do List";

class TodoList : public DiaryWindowTest {
protected:
    // The action runs while the list is open and the closing OK comes after it: checks inside the
    // action see the diary before the list is stored, checks after this call see the result.
    void UseTodoDialog(const std::function<void(HWND)>& action) {
        UseDialog(IDC_TODO, kTodoCaption, IDOK, action);
    }
    // The list is kept as a diary entry under day 98, month 98, year 9999, which no calendar day
    // can collide with. An absent record also reads as "", so tests that care about the difference
    // ask HasRecord as well.
    std::string Record() const { return dlg.GetEntry(98, 98, 9999).Str(); }
    bool HasRecord() const { return HasNode(98, 98, 9999); }
};

TEST_F(TodoList, OkWithoutAChangeLeavesTheDiaryUnmodified) {
    for (const char* stored : {"", "milk\r\nbread"}) {
        SCOPED_TRACE(stored);
        dlg.ClearEntries();
        if (*stored)
            dlg.SetEntry(98, 98, 9999, stored);
        // Cleared after the set-up, so that the flag tells only what the dialog did.
        dlg.m_bModified = FALSE;
        UseTodoDialog([&](HWND todo) {
            EXPECT_EQ(GetWindowLongA(todo, GWL_STYLE) & WS_SYSMENU, 0);
            EXPECT_EQ(WindowText(GetDlgItem(todo, IDC_TODO_EDIT)), stored);
            // OK has the focus, so Enter closes the list at once.
            const HWND ok = GetDlgItem(todo, IDOK);
            ASSERT_EQ(GetFocus(), ok);
            PressKey(todo, ok, VK_RETURN);
            EXPECT_FALSE(IsWindowVisible(todo));
        });
        EXPECT_EQ(Record(), stored);
        // The empty case started without a record, and OK must not create one.
        EXPECT_EQ(HasRecord(), *stored != '\0');
        EXPECT_FALSE(dlg.m_bModified);
    }
}

TEST_F(TodoList, EmptyingTheListRemovesTheRecord) {
    dlg.SetEntry(98, 98, 9999, "old list");
    dlg.m_bModified = FALSE;
    UseTodoDialog([](HWND todo) {
        const HWND edit = GetDlgItem(todo, IDC_TODO_EDIT);
        SetFocus(edit);
        Pump();
        // 0 to -1 selects the whole text, so a single Delete empties the edit.
        SendMessageA(edit, EM_SETSEL, 0, -1);
        PressKey(todo, edit, VK_DELETE);
        EXPECT_EQ(WindowText(edit), "");
    });
    EXPECT_FALSE(HasRecord());
    EXPECT_TRUE(dlg.m_bModified);
    // Opened once more, the list must come up empty, not with the removed text.
    UseTodoDialog([](HWND todo) { EXPECT_EQ(WindowText(GetDlgItem(todo, IDC_TODO_EDIT)), ""); });
}

TEST_F(TodoList, BlanksAndLineBreaksAreAList) {
    struct Case {
        const char* name;
        const char* typed; // '\r' presses Return
        const char* stored;
    };
    // Nothing is trimmed: each Return adds two characters, so two of them alone store four, and
    // three blanks stay three.
    const Case cases[] = {
        {"line breaks", "\r\r", "\r\n\r\n"},
        {"blanks", "   ", "   "},
        {"lines", "milk\rbread", "milk\r\nbread"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg.ClearEntries();
        dlg.m_bModified = FALSE;
        UseTodoDialog([&](HWND todo) {
            const HWND edit = GetDlgItem(todo, IDC_TODO_EDIT);
            SetFocus(edit);
            Pump();
            for (const char* p = c.typed; *p; ++p) {
                if (*p == '\r')
                    PressKey(todo, edit, VK_RETURN); // a line break, not OK
                else
                    TypeText(edit, std::string(1, *p));
            }
            EXPECT_TRUE(IsWindowVisible(todo));
            // Typing alone stores nothing; the record appears only with OK.
            EXPECT_FALSE(HasRecord());
        });
        EXPECT_EQ(Record(), c.stored);
        EXPECT_TRUE(dlg.m_bModified);
    }
}

TEST_F(TodoList, EscAndCloseRequestsLeaveTheListOpen) {
    dlg.SetEntry(98, 98, 9999, "list");
    dlg.m_bModified = FALSE;
    UseTodoDialog([&](HWND todo) {
        const HWND edit = GetDlgItem(todo, IDC_TODO_EDIT);
        SetFocus(edit);
        Pump();
        // Puts the caret behind the four letters of "list", so the typed text is appended.
        SendMessageA(edit, EM_SETSEL, 4, 4);
        TypeText(edit, " more");
        PressKey(todo, edit, VK_ESCAPE);
        // Esc is tried with the button as its target too, as the edit might treat the key
        // differently.
        PressKey(todo, GetDlgItem(todo, IDOK), VK_ESCAPE);
        SendMessageA(todo, WM_CLOSE, 0, 0);
        SendMessageA(todo, WM_SYSCOMMAND, SC_CLOSE, 0);
        Pump();
        EXPECT_TRUE(IsWindowVisible(todo));
        EXPECT_EQ(WindowText(edit), "list more");
        // The edit already shows the longer text while the diary still holds the old one, so none
        // of the close requests has stored anything.
        EXPECT_EQ(Record(), "list");
        EXPECT_FALSE(dlg.m_bModified);
    });
    EXPECT_EQ(Record(), "list more");
    EXPECT_TRUE(dlg.m_bModified);
}

TEST_F(TodoList, TypingStopsAt4095Characters) {
    UseTodoDialog([](HWND todo) { ExpectEditStopsAt(GetDlgItem(todo, IDC_TODO_EDIT), 4095); });
    // Compared inside EXPECT_TRUE so that a failure prints the length instead of thousands of
    // letters.
    EXPECT_TRUE(Record() == std::string(4095, 'a')) << "length " << Record().size();

    // A line break takes two of them.
    dlg.SetEntry(98, 98, 9999, std::string(4093, 'a').c_str());
    UseTodoDialog([](HWND todo) {
        const HWND edit = GetDlgItem(todo, IDC_TODO_EDIT);
        SetFocus(edit);
        Pump();
        SendMessageA(edit, EM_SETSEL, 4093, 4093);
        // 4093 letters and the two characters of the break make exactly 4095, so the "b" that
        // follows finds no room.
        PressKey(todo, edit, VK_RETURN);
        EXPECT_EQ(GetWindowTextLengthA(edit), 4095);
        TypeText(edit, "b");
        EXPECT_EQ(GetWindowTextLengthA(edit), 4095);
    });
    EXPECT_TRUE(Record() == std::string(4093, 'a') + "\r\n") << "length " << Record().size();
}

} // namespace
