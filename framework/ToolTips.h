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
    // Shows the text while the mouse rests on an area of a window, given in
    // its client coordinates; id tells the areas of one window apart.
    bool AddArea(HWND window, UINT_PTR id, const RECT& area, const char* text);
    // Takes away every area of the window.
    void RemoveAreas(HWND window);
    HWND GetSafeHwnd() const { return m_hWnd; }

private:
    HWND m_hWnd = nullptr;
    HWND m_hDialog = nullptr;
};
