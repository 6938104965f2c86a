// A tooltip window that shows a text over each of a dialog's controls it
// was given; it goes with this object.
#pragma once

#include <windows.h>

class CToolTips {
public:
    CToolTips() = default;
    ~CToolTips();
    CToolTips(const CToolTips&) = delete;
    CToolTips& operator=(const CToolTips&) = delete;

    // Makes the window, owned by the dialog; false when it could not be made.
    bool Create(HWND dialog);
    // Shows the text (UTF-8) while the mouse rests on the control.
    bool Add(HWND control, const char* text);
    HWND GetSafeHwnd() const { return m_hWnd; }

private:
    HWND m_hWnd = nullptr;
    HWND m_hDialog = nullptr;
};
