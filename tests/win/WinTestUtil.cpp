/*
 * Drives the program's real windows from the thread that owns them. Messages are pumped by hand,
 * input is sent as window messages, and work needed while a modal loop holds the caller comes in
 * through thread timers. A timer callback gets only the timer's id, so two function-local lists
 * lead from an id to its action or its DialogAnswers. Neither list is locked, so the timers and
 * the code that sets them belong on one thread.
 */
#include "tests/win/WinTestUtil.h"

#include <commctrl.h>

#include "platform/WideText.h"
#include "settings/SettingsStore.h"
#include "tests/common/SettingsCases.h"
#include "tests/win/SettingsTestUtil.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <vector>

bool OpenModeless(CDialog& dialog) {
    if (!dialog.Create())
        return false;
    dialog.ShowWindow(SW_SHOW);
    SetForegroundWindow(dialog.m_hWnd);
    Pump();
    return true;
}

void Pump(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    // The body runs before the time is tested, so Pump(0) still empties the queue once. The
    // unsigned difference also survives a wrap of the tick count: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    do {
        MSG msg;
        // A null window takes the thread's own messages too, among them WM_TIMER, which
        // DispatchMessageA hands to the timer's callback. An action from RunInModalLoop can
        // therefore also run from here, if its delay passes while pumping.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (milliseconds)
            Sleep(5);
    } while (GetTickCount() - start < milliseconds);
}

void ClickButton(HWND dialog, int id) {
    // The click is sent, not posted: if its handler opens a modal dialog, this call returns only
    // when that dialog ends. Answers must be arranged beforehand.
    SendDlgItemMessageA(dialog, id, BM_CLICK, 0, 0);
    Pump();
}

bool PumpUntil(const std::function<bool()>& done, DWORD deadlineMilliseconds) {
    const DWORD start = GetTickCount();
    for (;;) {
        Pump();
        // Tested after pumping and before the deadline, so even a deadline of 0 gives the
        // condition one try.
        if (done())
            return true;
        if (GetTickCount() - start >= deadlineMilliseconds)
            return false;
        Sleep(5);
    }
}

namespace {
std::vector<std::pair<UINT_PTR, std::function<void()>>>& PendingActions() {
    static std::vector<std::pair<UINT_PTR, std::function<void()>>> actions;
    return actions;
}

void CALLBACK RunPendingAction(HWND, UINT, UINT_PTR id, DWORD) {
    // A timer from SetTimer repeats. Unless it is stopped first, it would tick again in a loop the
    // action opens.
    KillTimer(nullptr, id);
    auto& actions = PendingActions();
    for (auto it = actions.begin(); it != actions.end(); ++it) {
        if (it->first == id) {
            // Moved out and erased before the call: the action may queue or drop others, which
            // would invalidate the iterator.
            const std::function<void()> action = std::move(it->second);
            actions.erase(it);
            action();
            return;
        }
    }
}
} // namespace

void RunInModalLoop(std::function<void()> action, UINT delay) {
    // With no window, SetTimer picks the id itself. The callback cannot run before the action is
    // listed, since it needs a message loop on this thread to dispatch it.
    const UINT_PTR id = SetTimer(nullptr, 0, delay, RunPendingAction);
    PendingActions().emplace_back(id, std::move(action));
}

size_t DropPendingModalActions() {
    auto& actions = PendingActions();
    const size_t dropped = actions.size();
    for (const auto& action : actions)
        KillTimer(nullptr, action.first);
    // A tick already in the queue then finds no entry in RunPendingAction and does nothing.
    actions.clear();
    return dropped;
}

namespace {
// The live answerers, each found by its timer.
std::vector<DialogAnswers*>& Answerers() {
    static std::vector<DialogAnswers*> answerers;
    return answerers;
}

void CALLBACK PollAnswerer(HWND, UINT, UINT_PTR id, DWORD) {
    // Found first: an answer may make or end answerers of its own.
    const auto& answerers = Answerers();
    const auto found = std::find_if(answerers.begin(), answerers.end(),
                                    [id](const DialogAnswers* a) { return a->TimerId() == id; });
    if (found != answerers.end())
        (*found)->Poll();
}

// A dialog that keeps coming this often after its answers ran out is asked
// by a loop that will not end.
constexpr int kMostExtra = 3;
} // namespace

DialogAnswers::DialogAnswers(std::string caption, std::vector<Answer> answers, int closeId,
                             DWORD deadline)
    : m_caption(std::move(caption)), m_answers(std::move(answers)), m_closeId(closeId),
      m_deadline(deadline), m_since(GetTickCount()) {
    // The list holds the object's address, so the destructor must take it out again.
    Answerers().push_back(this);
    // A thread timer, which any modal loop dispatches.
    m_timer = SetTimer(nullptr, 0, 10, PollAnswerer);
}

DialogAnswers::~DialogAnswers() {
    KillTimer(nullptr, m_timer);
    auto& answerers = Answerers();
    answerers.erase(std::remove(answerers.begin(), answerers.end(), this), answerers.end());
    // Only answers left over are reported here; Poll has already reported dialogs beyond the last
    // answer.
    if (m_next < m_answers.size())
        ADD_FAILURE() << "the dialog \"" << m_caption << "\" came " << m_came << " time(s), "
                      << m_answers.size() << " answer(s) were waiting for it";
}

::testing::AssertionResult DialogAnswers::AllTaken() const {
    // Both must hold: with two answers and three dialogs m_next is 2, but m_extra is 1 and the
    // result is a failure.
    if (m_next == m_answers.size() && m_extra == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the dialog \"" << m_caption << "\" came " << m_came
                                         << " time(s) for " << m_answers.size() << " answer(s)";
}

void DialogAnswers::Abort(const std::string& why) const {
    ADD_FAILURE() << why;
    std::fprintf(stderr, "win_tests: ending the program: %s\n", why.c_str());
    // TerminateProcess skips the C runtime's own flushing at exit, so buffered test output would
    // be lost without this.
    std::fflush(nullptr);
    // No loop of the program's will end on its own: the test program does.
    TerminateProcess(GetCurrentProcess(), 3);
    // Keeps the promise of [[noreturn]] should the call above come back.
    for (;;)
        Sleep(INFINITE);
}

void DialogAnswers::Poll() {
    // An answer under way may open loops of its own that poll again.
    if (m_busy)
        return;
    const HWND dialog = FindOwnWindow(m_caption.c_str());
    if (!dialog) {
        // The deadline counts only while an answer is waiting; once they are used up, no dialog is
        // the expected state.
        if (m_next < m_answers.size() && GetTickCount() - m_since > m_deadline)
            Abort("the dialog \"" + m_caption + "\" did not come within " +
                  std::to_string(m_deadline / 1000) + " s");
        return;
    }
    m_busy = true;
    ++m_came;
    if (m_next < m_answers.size()) {
        // The index moves before the call, so an answer that returns early on a failed ASSERT
        // still counts as taken.
        const Answer answer = m_answers[m_next++];
        answer(dialog);
    } else {
        ++m_extra;
        ADD_FAILURE() << "the dialog \"" << m_caption << "\" came again after its "
                      << m_answers.size() << " answer(s)";
        // The first three extra dialogs are only closed; the fourth ends the program.
        if (m_extra > kMostExtra)
            Abort("the dialog \"" + m_caption + "\" keeps coming: a loop that asks for ever");
    }
    // The answer may have closed the dialog itself.
    if (IsWindow(dialog) && IsWindowVisible(dialog))
        SendDlgItemMessageA(dialog, m_closeId, BM_CLICK, 0, 0);
    // Each further answer gets the full deadline again, counted from the end of this one.
    m_since = GetTickCount();
    m_busy = false;
}

namespace {
// The top-level windows of this thread with the caption, visible or not.
std::vector<HWND> OwnWindows(const char* caption) {
    struct Search {
        const char* caption;
        std::vector<HWND> found;
    } search{caption, {}};
    // Only a lambda without captures converts to the callback type, so the caption and the list
    // travel through the LPARAM.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM param) -> BOOL {
            Search* const s = reinterpret_cast<Search*>(param);
            char text[256] = "";
            GetWindowTextA(hwnd, text, sizeof text);
            if (lstrcmpA(text, s->caption) == 0)
                s->found.push_back(hwnd);
            // Going on after a match lets CountOwnWindows see windows that share a caption.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}
} // namespace

HWND FindOwnWindow(const char* caption) {
    for (const HWND hwnd : OwnWindows(caption)) {
        if (IsWindowVisible(hwnd))
            return hwnd;
    }
    return nullptr;
}

int CountOwnWindows(const char* caption) {
    return static_cast<int>(OwnWindows(caption).size());
}

void TypeText(HWND hwnd, const std::string& text) {
    for (const char c : text) {
        if (c == '\n')
            continue; // a line break is typed as the Return key's '\r'
        // Without the cast a byte above 127 would be sign-extended where char is signed: 0xE9
        // would arrive as a huge WPARAM.
        SendMessageA(hwnd, WM_CHAR, static_cast<unsigned char>(c), 1);
    }
}

void PressKey(HWND dialog, HWND target, WPARAM key) {
    MSG down = {target, WM_KEYDOWN, key, 1, 0, {}};
    // A key the dialog manager has handled, such as Tab, must not be dispatched a second time.
    if (!IsDialogMessageA(dialog, &down)) {
        TranslateMessage(&down);
        DispatchMessageA(&down);
    }
    Pump();
    // The bits of a real release: repeat count 1, with bits 30 and 31 saying that the key was down
    // and is going up.
    MSG up = {target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001), 0, {}};
    if (!IsDialogMessageA(dialog, &up))
        DispatchMessageA(&up);
    Pump();
}

bool ClickCalendarDay(HWND calendar, const SYSTEMTIME& day) {
    // Bring the month into view without selecting the day itself: select the
    // first of that month (or the second, if the day is the first), which a
    // user would see as turning the page.
    SYSTEMTIME page = day;
    page.wDay = day.wDay == 1 ? 2 : 1;
    SendMessageA(calendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&page));
    RECT client;
    GetClientRect(calendar, &client);
    // Probes a grid of points 3 pixels apart and asks the control what lies there, so no cell size
    // or layout is assumed.
    for (int y = client.top + 1; y < client.bottom; y += 3) {
        for (int x = client.left + 1; x < client.right; x += 3) {
            MCHITTESTINFO hit = {};
            hit.cbSize = sizeof hit;
            hit.pt = {x, y};
            SendMessageA(calendar, MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
            // Equality leaves out the grey days of the neighbouring months, whose hit codes carry
            // further bits.
            if (hit.uHit == MCHT_CALENDARDATE && hit.st.wDay == day.wDay &&
                hit.st.wMonth == day.wMonth && hit.st.wYear == day.wYear) {
                SendMessageA(calendar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
                SendMessageA(calendar, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
                Pump();
                return true;
            }
        }
    }
    return false;
}

SYSTEMTIME CalendarSelection(HWND calendar) {
    SYSTEMTIME selected = {};
    SendMessageA(calendar, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&selected));
    return selected;
}

std::string WindowText(HWND hwnd) {
    const int length = GetWindowTextLengthA(hwnd);
    // One more than the length, for the terminator GetWindowTextA writes; the resize below cuts it
    // off. "abc" needs 4 bytes and ends as 3.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(hwnd, &text[0], length + 1);
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return text;
}

void DeleteSettingsKey() {
    // The program's handle would name the deleted key: the next window
    // opens the new one.
    CloseSettingsRegistryKey();
    RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKeyPath);
}

void WriteRawSetting(const char* name, const std::string& text) {
    // The two zero bytes are the UTF-16 terminator of the REG_SZ value. A literal "\0\0" would add
    // nothing, as it reads as an empty string.
    WriteWideValue(name, REG_SZ, WideBytes(text.c_str()) + std::string(2, '\0'));
}

std::string ReadFileBytes(const std::string& path) {
    std::string bytes;
    if (FILE* const file = _wfopen(WideFromUtf8(path).c_str(), L"rb")) {
        char buffer[4096];
        // Ends at the first read of 0 bytes: a file of 10000 comes as 4096, 4096 and 1808. A file
        // that cannot be opened gives the same empty result as an empty one.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.append(buffer, n);
        std::fclose(file);
    }
    return bytes;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    if (FILE* const file = _wfopen(WideFromUtf8(path).c_str(), L"wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

bool FileExists(const std::string& path) {
    // True for a folder as well.
    return GetFileAttributesW(WideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

namespace {

LRESULT CALLBACK RecordLengthAtDestroy(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR) {
    if (message == WM_DESTROY) {
        // Measured before the message goes on to the control, while its text can still be asked
        // for.
        LengthsAtDestroy().push_back(GetWindowTextLengthW(hwnd));
        RemoveWindowSubclass(hwnd, RecordLengthAtDestroy, id);
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

} // namespace

std::vector<int>& LengthsAtDestroy() {
    static std::vector<int> lengths;
    return lengths;
}

void WatchLengthAtDestroy(HWND window) {
    // The procedure and the id 1 name the subclass, so watching a window twice still records one
    // length.
    SetWindowSubclass(window, RecordLengthAtDestroy, 1, 0);
}
