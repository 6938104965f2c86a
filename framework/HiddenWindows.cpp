#include "framework/HiddenWindows.h"

#include <commctrl.h>

namespace {

// The subclass that holds a window's texts back; its id, any value the
// program uses for no other subclass.
constexpr UINT_PTR kHoldBackId = 0x3700;

// Every way another program (or a screen reader) reads a control's text
// through messages, each answered as by an empty control; copying and
// cutting would carry the text out through the clipboard.
LRESULT CALLBACK HoldBackText(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                              DWORD_PTR) {
    switch (message) {
    case WM_GETTEXT:
        if (wParam > 0 && lParam)
            *reinterpret_cast<wchar_t*>(lParam) = L'\0';
        return 0;
    case LB_GETTEXT:
    case CB_GETLBTEXT:
        if (lParam)
            *reinterpret_cast<wchar_t*>(lParam) = L'\0';
        return 0;
    case WM_GETTEXTLENGTH:
    case LB_GETTEXTLEN:
    case CB_GETLBTEXTLEN:
    case EM_GETLINE:
    case WM_COPY:
    case WM_CUT:
        return 0;
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(window, HoldBackText, id);
        break;
    default:
        break;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

BOOL CALLBACK GuardChild(HWND child, LPARAM guarded) {
    if (::SetWindowSubclass(child, HoldBackText, kHoldBackId, 0))
        reinterpret_cast<std::vector<HWND>*>(guarded)->push_back(child);
    return TRUE;
}

// A menu and a tooltip close by themselves; neither holds a text of the
// program's content, and shown again they would stand where nothing
// called for them.
bool ClosesByItself(HWND window) {
    wchar_t name[32] = L"";
    ::GetClassNameW(window, name, 32);
    return ::lstrcmpiW(name, L"#32768") == 0 || ::lstrcmpiW(name, TOOLTIPS_CLASSW) == 0;
}

void SetShown(HWND window, bool shown) {
    ::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                   (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOSIZE | SWP_NOMOVE |
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

void GiveTextsBack(std::vector<HWND>& guarded) {
    for (const HWND window : guarded) {
        if (::IsWindow(window))
            ::RemoveWindowSubclass(window, HoldBackText, kHoldBackId);
    }
    guarded.clear();
}

} // namespace

CHiddenWindows::~CHiddenWindows() {
    GiveTextsBack(m_guarded);
}

void CHiddenWindows::Hide(HWND keep) {
    m_active = ::GetActiveWindow();
    m_focus = ::GetFocus();
    ::EndMenu();
    std::vector<HWND> windows;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM found) {
            reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    for (const HWND window : windows) {
        if (window == keep || ClosesByItself(window))
            continue;
        // A window out of sight already (the Find window closed) still
        // holds its lines.
        GuardChild(window, reinterpret_cast<LPARAM>(&m_guarded));
        ::EnumChildWindows(window, GuardChild, reinterpret_cast<LPARAM>(&m_guarded));
        if (::IsWindowVisible(window)) {
            SetShown(window, false);
            m_shown.push_back(window);
        }
    }
}

void CHiddenWindows::Show() {
    GiveTextsBack(m_guarded);
    // Each in its place in the order of windows, which hiding kept.
    for (const HWND window : m_shown) {
        if (::IsWindow(window))
            SetShown(window, true);
    }
    m_shown.clear();
    if (m_active && ::IsWindow(m_active))
        ::SetActiveWindow(m_active);
    if (m_focus && ::IsWindow(m_focus))
        ::SetFocus(m_focus);
    m_active = nullptr;
    m_focus = nullptr;
}
