// Helpers for driving the program's real windows in process.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "framework/Dialog.h"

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

// A fresh empty folder for the test's files, removed again with all it holds
// by its owner. Paths are UTF-8, as the program's are.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return m_path; }
    std::string File(const char* name) const { return m_path + "\\" + name; }
    // A folder made inside it, by its path.
    std::string Folder(const char* name) const;

private:
    std::string m_path;
};

// The file of a UTF-8 path.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
