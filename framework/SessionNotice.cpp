/*
 * The window is remembered only once registered, so the destructor undoes just that; a second
 * successful Register is impossible.
 */
#include "framework/SessionNotice.h"

#include <wtsapi32.h>

CSessionNotice::~CSessionNotice() {
    if (m_hWnd)
        ::WTSUnRegisterSessionNotification(m_hWnd);
}

bool CSessionNotice::Register(HWND window) {
    if (m_hWnd || !::WTSRegisterSessionNotification(window, NOTIFY_FOR_THIS_SESSION))
        return false;
    m_hWnd = window;
    return true;
}
