/*
 * Wraps one system tooltip window that serves a dialog. Create must come first, since without its
 * window the other calls do nothing. A tool is either a whole control, known by its handle, or a
 * rectangle inside a window, known by a number; the flag that marks the first kind lets
 * RemoveAreas take away the second alone.
 */
#include "framework/ToolTips.h"

#include <commctrl.h>

#include <string>

#include "platform/WideText.h"

CToolTips::~CToolTips() {
    // The owner's end may have taken the window already.
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
}

bool CToolTips::Create(HWND dialog) {
    if (m_hWnd)
        return false;
    m_hDialog = dialog;
    m_hWnd = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog,
                               nullptr, ::GetModuleHandleW(nullptr), nullptr);
    return m_hWnd != nullptr;
}

bool CToolTips::Add(HWND control, const char* text) {
    if (!m_hWnd || !control)
        return false;
    // Kept in a variable because lpszText points into it until the send returns; the tooltip keeps
    // its own copy.
    std::wstring wide = WideFromUtf8(text);
    TOOLINFOW tool = {};
    // The size every version of the common controls takes.
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = m_hDialog;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = wide.data();
    return ::SendMessageW(m_hWnd, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)) != FALSE;
}

bool CToolTips::AddArea(HWND window, UINT_PTR id, const RECT& area, const char* text) {
    if (!m_hWnd || !window)
        return false;
    std::wstring wide = WideFromUtf8(text);
    TOOLINFOW tool = {};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = window;
    tool.uId = id;
    tool.rect = area;
    tool.lpszText = wide.data();
    return ::SendMessageW(m_hWnd, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)) != FALSE;
}

void CToolTips::RemoveAreas(HWND window) {
    if (!m_hWnd)
        return;
    for (UINT index = 0;;) {
        TOOLINFOW tool = {};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        if (!::SendMessageW(m_hWnd, TTM_ENUMTOOLSW, index, reinterpret_cast<LPARAM>(&tool)))
            return;
        // Deleting a tool moves the later ones down, so the index stays: with a control at 0 and
        // areas at 1 and 2, both areas are deleted at index 1.
        if (tool.hwnd == window && !(tool.uFlags & TTF_IDISHWND))
            ::SendMessageW(m_hWnd, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        else
            ++index;
    }
}
