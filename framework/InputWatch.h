// The time of the last key or mouse input to any window of the program's
// thread, whichever loop takes it: the program's own, a message box's or a
// common dialog's. Kept in the application object, by the tick count seam.
#pragma once

#include <windows.h>

class CInputWatch {
public:
    CInputWatch() = default;
    ~CInputWatch();
    CInputWatch(const CInputWatch&) = delete;
    CInputWatch& operator=(const CInputWatch&) = delete;

    // Starts watching the calling thread; false when the system refuses.
    bool Start();

private:
    HHOOK m_hHook = nullptr;
};
