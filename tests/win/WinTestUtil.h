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

// A fresh empty folder for the test's files, removed again by its owner.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return m_path; }
    std::string File(const char* name) const { return m_path + "\\" + name; }

private:
    std::string m_path;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
