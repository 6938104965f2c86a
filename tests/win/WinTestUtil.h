// Helpers for driving the program's real windows in process.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/Dialog.h"
#include "tests/common/TempFolder.h"

// Makes the dialog's window without a loop of its own, shows it in front
// and handles what that queued; false when no window could be made.
bool OpenModeless(CDialog& dialog);

// Handles what is waiting in the queue, then goes on for the given time.
void Pump(DWORD milliseconds = 0);

// Handles messages until done() holds or the deadline passes; whether it held.
bool PumpUntil(const std::function<bool()>& done, DWORD deadlineMilliseconds = 5000);

// Runs the action from inside the next modal loop (a dialog's, a message
// box's): it arrives as a thread timer that any loop dispatches.
void RunInModalLoop(std::function<void()> action, UINT delay = 10);

// Drops the actions that RunInModalLoop queued and no loop ran, so that none
// reaches a later test; how many were dropped.
size_t DropPendingModalActions();

// Answers the dialogs with this caption that the code under test opens, one
// answer each, in order, from inside their own modal loops; a dialog still
// open after its answer is closed with its button closeId. A dialog that
// comes when no answer is left fails the test and is closed the same way.
// Since a loop that asks for ever would hang the test, the program ends
// with a message when dialogs keep coming, or when deadline milliseconds
// pass with an answer still waiting. When the object goes, its poll stops
// and an answer no dialog took fails the test: declare it inside the row
// it serves.
class DialogAnswers {
public:
    using Answer = std::function<void(HWND)>;
    DialogAnswers(std::string caption, std::vector<Answer> answers, int closeId = IDCANCEL,
                  DWORD deadline = 15000);
    ~DialogAnswers();
    DialogAnswers(const DialogAnswers&) = delete;
    DialogAnswers& operator=(const DialogAnswers&) = delete;

    // How many dialogs came, those answered and those that came again.
    int Came() const { return m_came; }
    // Whether every answer was taken, by one dialog each.
    ::testing::AssertionResult AllTaken() const;

    // For the timer that polls; not for the tests.
    void Poll();
    UINT_PTR TimerId() const { return m_timer; }

private:
    [[noreturn]] void Abort(const std::string& why) const;

    std::string m_caption;
    std::vector<Answer> m_answers;
    size_t m_next = 0;
    int m_closeId;
    DWORD m_deadline;
    DWORD m_since; // the tick count of the start, or of the last answer
    UINT_PTR m_timer = 0;
    int m_came = 0;
    int m_extra = 0;
    bool m_busy = false;
};

// The length of each watched window's text as the window is destroyed, in
// order: a secret typed or shown must be gone from the control by then.
std::vector<int>& LengthsAtDestroy();
void WatchLengthAtDestroy(HWND window);

// The visible top-level window of this process with this caption.
HWND FindOwnWindow(const char* caption);

// How many top-level windows of this thread carry the caption, visible or not.
int CountOwnWindows(const char* caption);

// Clicks the dialog's button and handles what that queued.
void ClickButton(HWND dialog, int id);

// Types the text into the window as keyboard characters.
void TypeText(HWND hwnd, const std::string& text);

// Sends a key press and release to the window, through the dialog manager
// of the dialog that holds it, as a user's key would arrive.
void PressKey(HWND dialog, HWND target, WPARAM key);

// Clicks the day in the month calendar as a user would, after bringing its
// month into view; false if the day cannot be found.
bool ClickCalendarDay(HWND calendar, const SYSTEMTIME& day);

SYSTEMTIME CalendarSelection(HWND calendar);
std::string WindowText(HWND hwnd);

// The program's settings in the registry of the test prefix.
void DeleteSettingsKey();
void WriteRawSetting(const char* name, const std::string& text);

// "Дневник 日記 😀": a name no ANSI code page holds, with a character
// beyond the Basic Multilingual Plane (two UTF-16 units), in UTF-8.
inline const std::string kAnyScriptName =
    "\xD0\x94\xD0\xBD\xD0\xB5\xD0\xB2\xD0\xBD\xD0\xB8\xD0\xBA \xE6\x97\xA5\xE8\xA8\x98 "
    "\xF0\x9F\x98\x80";

// The file of a UTF-8 path.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
