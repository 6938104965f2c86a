#include "framework/InputWatch.h"

#include "framework/WinApp.h"
#include "platform/Seams.h"

namespace {

bool IsInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

LRESULT CALLBACK WatchInput(int code, WPARAM removal, LPARAM message) {
    // The pointer is read only under HC_ACTION; other codes go straight on to the next hook.
    const MSG* const msg = reinterpret_cast<const MSG*>(message);
    // A message only looked at, not taken, would count twice at most: harmless.
    if (code == HC_ACTION && removal == PM_REMOVE && IsInput(msg->message)) {
        if (CWinApp* const app = AfxGetApp())
            app->m_nLastInputTick = AfxGetTickCount64();
    }
    return ::CallNextHookEx(nullptr, code, removal, message);
}

} // namespace

CInputWatch::~CInputWatch() {
    if (m_hHook)
        ::UnhookWindowsHookEx(m_hHook);
}

bool CInputWatch::Start() {
    // A second call keeps the first hook, so the destructor has just one to remove.
    if (m_hHook)
        return true;
    m_hHook = ::SetWindowsHookExW(WH_GETMESSAGE, WatchInput, nullptr, ::GetCurrentThreadId());
    return m_hHook != nullptr;
}
