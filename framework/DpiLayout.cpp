/*
 * Scales a dialog to a new DPI from a snapshot of its first layout. Attach must come first: it
 * records the base DPI, the client size, the font and the children's rectangles, and Apply returns
 * at once without it. Apply works from that snapshot and not from the present layout, so rounding
 * does not add up over repeated moves. It sets the window first, then the fonts, then the
 * controls.
 */
#include "framework/DpiLayout.h"

#include <algorithm>

namespace {

// Both functions came with Windows 10; earlier systems have neither.
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using SetDialogDpiChangeBehaviorFn = BOOL(WINAPI*)(HWND, int, int);
const int kDialogDpiChangeDisableAll = 1;

// Looked up at run time, because a direct import would keep the program from starting where user32
// lacks the function. GetModuleHandleW adds no reference, so there is nothing to free.
FARPROC User32Function(const char* name) {
    const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    return user32 ? ::GetProcAddress(user32, name) : nullptr;
}

// MulDiv rounds to the nearest whole number and keeps the sign: 75 at 96 DPI is 112.5 at 144 and
// becomes 113.
int Scale(int value, UINT to, UINT from) {
    return ::MulDiv(value, static_cast<int>(to), static_cast<int>(from));
}

bool IsEmpty(const RECT& rect) {
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

} // namespace

UINT WindowDpi(HWND hwnd) {
    if (const auto getDpi =
            reinterpret_cast<GetDpiForWindowFn>(User32Function("GetDpiForWindow"))) {
        const UINT dpi = getDpi(hwnd);
        // Zero is the answer for an invalid window; the screen's DPI is used then.
        if (dpi != 0)
            return dpi;
    }
    const HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

void CDpiLayout::Attach(HWND dialog) {
    m_hDialog = dialog;
    m_nBaseDpi = m_nDpi = WindowDpi(dialog);
    // Windows would scale the dialog on its own as well, and twice is too much.
    if (const auto setBehavior = reinterpret_cast<SetDialogDpiChangeBehaviorFn>(
            User32Function("SetDialogDpiChangeBehavior")))
        setBehavior(dialog, kDialogDpiChangeDisableAll, kDialogDpiChangeDisableAll);

    RECT client;
    ::GetClientRect(dialog, &client);
    m_baseClient = {client.right - client.left, client.bottom - client.top};
    const HFONT font = reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0));
    // WM_GETFONT gives null for a dialog in the system font, and Apply then leaves the fonts
    // alone.
    m_bHasFont = font && ::GetObjectW(font, sizeof m_baseFont, &m_baseFont) != 0;
    m_controls.clear();
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        // Kept relative to the client area, so the rectangle stays true wherever the dialog moves.
        // Only controls that exist at this moment are ever scaled.
        RECT rect;
        ::GetWindowRect(child, &rect);
        ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
        m_controls.push_back({child, rect});
    }
}

void CDpiLayout::Apply(UINT dpi, const RECT* suggested) {
    if (!m_hDialog || dpi == 0)
        return;
    m_nDpi = dpi;

    // The window: the suggestion, or the current place with the frame
    // around the scaled client area.
    RECT window;
    if (suggested && !IsEmpty(*suggested)) {
        window = *suggested;
    } else {
        RECT now;
        ::GetWindowRect(m_hDialog, &now);
        // The client area is scaled and the frame added after, since the frame need not grow in
        // the same ratio. The frame pushes left and top below zero, so the size is taken as a
        // difference of edges.
        RECT client = {0, 0, Scale(m_baseClient.cx, dpi, m_nBaseDpi),
                       Scale(m_baseClient.cy, dpi, m_nBaseDpi)};
        ::AdjustWindowRectEx(&client, static_cast<DWORD>(::GetWindowLongW(m_hDialog, GWL_STYLE)),
                             FALSE, static_cast<DWORD>(::GetWindowLongW(m_hDialog, GWL_EXSTYLE)));
        window = {now.left, now.top, now.left + client.right - client.left,
                  now.top + client.bottom - client.top};
    }
    // Null comes back only when the rectangle touches no monitor; a window partly in view stays
    // where it is.
    if (!::MonitorFromRect(&window, MONITOR_DEFAULTTONULL)) {
        MONITORINFO monitor = {};
        monitor.cbSize = sizeof monitor;
        ::GetMonitorInfoW(::MonitorFromRect(&window, MONITOR_DEFAULTTONEAREST), &monitor);
        const RECT& area = monitor.rcWork;
        const LONG width = window.right - window.left;
        const LONG height = window.bottom - window.top;
        // With a work area from 0 to 1920, a window 600 wide at 2500 moves to 1320. For one wider
        // than the area the outer max wins, so its left edge shows.
        const LONG x = std::max(area.left, std::min(window.left, area.right - width));
        const LONG y = std::max(area.top, std::min(window.top, area.bottom - height));
        window = {x, y, x + width, y + height};
    }
    ::SetWindowPos(m_hDialog, nullptr, window.left, window.top, window.right - window.left,
                   window.bottom - window.top, SWP_NOZORDER | SWP_NOACTIVATE);

    if (m_bHasFont) {
        LOGFONTW font = m_baseFont;
        // The height may be negative, which asks for a character height, and keeps its sign. A
        // width of 0 lets the system choose and stays 0.
        font.lfHeight = Scale(m_baseFont.lfHeight, dpi, m_nBaseDpi);
        font.lfWidth = Scale(m_baseFont.lfWidth, dpi, m_nBaseDpi);
        OwnedFont scaled(::CreateFontIndirectW(&font));
        // If no font could be made, the controls keep the one they have and m_font is untouched.
        if (scaled) {
            for (const Control& control : m_controls)
                ::SendMessageW(control.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(scaled.get()),
                               FALSE);
            // The controls hold the new font before the old one goes.
            m_font = std::move(scaled);
        }
    }
    for (const Control& control : m_controls) {
        const RECT& r = control.rect;
        // Edges are scaled and the size is their difference, so neighbours that touch still touch:
        // from 96 to 144 DPI, 0 to 75 and 75 to 150 become 0 to 113 and 113 to 225.
        const int left = Scale(r.left, dpi, m_nBaseDpi);
        const int top = Scale(r.top, dpi, m_nBaseDpi);
        ::SetWindowPos(control.hwnd, nullptr, left, top, Scale(r.right, dpi, m_nBaseDpi) - left,
                       Scale(r.bottom, dpi, m_nBaseDpi) - top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::InvalidateRect(m_hDialog, nullptr, TRUE);
}
