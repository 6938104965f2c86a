// The program's windows put out of sight for a while without closing them:
// every top-level window of the thread but the one kept is hidden, modal or
// not, so that the code that opened a dialog or message box waits in its
// loop and goes on unharmed once they are shown again. Meanwhile none of
// them, nor any control in them, hands out its text, to this program or to
// another, whether it was shown or not.
#pragma once

#include <windows.h>

#include <vector>

class CHiddenWindows {
public:
    CHiddenWindows() = default;
    // The texts are given back; what is hidden stays hidden.
    ~CHiddenWindows();
    CHiddenWindows(const CHiddenWindows&) = delete;
    CHiddenWindows& operator=(const CHiddenWindows&) = delete;

    // Hides every top-level window of the calling thread but keep, which
    // with its own controls is left as it is; an open menu is closed.
    void Hide(HWND keep);
    // Shows again each window that was shown, the one that was active
    // active again and the focus where it was.
    void Show();

private:
    std::vector<HWND> m_shown;   // the shown windows that were hidden
    std::vector<HWND> m_guarded; // the windows whose texts are held back
    HWND m_active = nullptr;
    HWND m_focus = nullptr;
};
