// Session-lock notices (WM_WTSSESSION_CHANGE) for one window, for as long
// as the object lives.
#pragma once

#include <windows.h>

class CSessionNotice {
public:
    CSessionNotice() = default;
    ~CSessionNotice();
    CSessionNotice(const CSessionNotice&) = delete;
    CSessionNotice& operator=(const CSessionNotice&) = delete;

    // False when the system gives no notices; the window then simply gets none.
    bool Register(HWND window);

private:
    HWND m_hWnd = nullptr;
};
