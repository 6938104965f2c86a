/*
 * Passes window calls on to the system for one handle, and routes incoming messages to handler
 * methods. OnWndMsg reduces a message to its number, notification code and control id; FindEntry
 * looks for these along the chain of maps, starting at the one GetMessageMap gives, and the
 * entry's signature tells how to call the handler. A handler that calls Default makes OnWndMsg
 * report the message as unhandled, so that its caller can turn to the system's processing. Text
 * goes through the A calls in the ANSI code page, or through the W calls, converted to and from
 * UTF-8.
 */
#include "framework/Wnd.h"

#include "platform/Seams.h"
#include "platform/WideText.h"

CWnd::~CWnd() = default;

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

CWnd* CWnd::GetDlgItem(int id) {
    const HWND control = ::GetDlgItem(m_hWnd, id);
    if (!control)
        return nullptr;
    // One object is kept for each id, so repeated calls return the same pointer. Its handle is set
    // again each time, as the control may have been made anew. The pointer lasts until
    // ReleaseChildren or the end of this window object.
    std::unique_ptr<CWnd>& child = m_children[id];
    if (!child)
        child = std::make_unique<CWnd>();
    child->m_hWnd = control;
    return child.get();
}

void CWnd::SetDlgItemText(int id, const char* text) const {
    ::SetDlgItemTextA(m_hWnd, id, text);
}

int CWnd::GetDlgItemText(int id, CString& text) const {
    const HWND control = ::GetDlgItem(m_hWnd, id);
    if (!control) {
        text.Empty();
        return 0;
    }
    // The wrapper only borrows the handle, which is cleared before the wrapper goes; the control
    // itself lives on.
    CWnd wrapper;
    wrapper.m_hWnd = control;
    wrapper.GetWindowText(text);
    wrapper.m_hWnd = nullptr;
    return text.GetLength();
}

void CWnd::SetWindowText(const char* text) const {
    ::SetWindowTextA(m_hWnd, text);
}

void CWnd::GetWindowText(CString& text) const {
    const int length = ::GetWindowTextLengthA(m_hWnd);
    // One more than the length, for the terminator; a failed copy leaves an empty text.
    char* const buffer = text.GetBuffer(length + 1);
    const int copied = ::GetWindowTextA(m_hWnd, buffer, length + 1);
    text.ReleaseBuffer(copied > 0 ? copied : 0);
}

void CWnd::SetDlgItemTextUtf8(int id, const char* utf8) const {
    ::SetDlgItemTextW(m_hWnd, id, WideFromUtf8(utf8).c_str());
}

void CWnd::GetDlgItemTextUtf8(int id, CString& utf8) const {
    CWnd control;
    control.m_hWnd = ::GetDlgItem(m_hWnd, id);
    if (control.m_hWnd)
        control.GetWindowTextUtf8(utf8);
    else
        utf8.Empty();
    control.m_hWnd = nullptr;
}

void CWnd::SetWindowTextUtf8(const char* utf8) const {
    ::SetWindowTextW(m_hWnd, WideFromUtf8(utf8).c_str());
}

void CWnd::GetWindowTextUtf8(CString& utf8, int maxUnits) const {
    const int length = ::GetWindowTextLengthW(m_hWnd);
    std::wstring wide(static_cast<size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(m_hWnd, wide.data(), length + 1);
    wide.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    // A cut may fall inside a surrogate pair: "ab" and one emoji are four units, so a limit of 3
    // first leaves a, b and the high half, and then only "ab". A negative limit keeps the whole
    // text.
    if (maxUnits >= 0 && wide.size() > static_cast<size_t>(maxUnits)) {
        wide.resize(static_cast<size_t>(maxUnits));
        if (!wide.empty() && IS_HIGH_SURROGATE(wide.back()))
            wide.pop_back();
    }
    utf8 = CString(Utf8FromWide(wide));
}

BOOL CWnd::IsIconic() const {
    return ::IsIconic(m_hWnd);
}
BOOL CWnd::IsWindowVisible() const {
    return ::IsWindowVisible(m_hWnd);
}
void CWnd::GetClientRect(LPRECT rect) const {
    ::GetClientRect(m_hWnd, rect);
}
HMENU CWnd::GetSystemMenu(BOOL revert) const {
    return ::GetSystemMenu(m_hWnd, revert);
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) const {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

BOOL CWnd::ShowWindow(int command) const {
    return ::ShowWindow(m_hWnd, command);
}
HWND CWnd::SetFocus() const {
    return ::SetFocus(m_hWnd);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc) const {
    // A timer that posts WM_TIMER goes through the seam, so a test can run it.
    return proc ? ::SetTimer(m_hWnd, id, elapse, proc) : AfxSetTimer(m_hWnd, id, elapse);
}

BOOL CWnd::KillTimer(UINT_PTR id) const {
    return AfxKillTimer(m_hWnd, id);
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

// The base handlers from here on only ask for the default; where one returns a value, it does not
// count, because OnWndMsg then reports the message as unhandled.
void CWnd::OnSysCommand(UINT, LPARAM) {
    Default();
}
void CWnd::OnPaint() {
    Default();
}
HCURSOR CWnd::OnQueryDragIcon() {
    Default();
    return nullptr;
}
BOOL CWnd::OnHelpInfo(HELPINFO*) {
    Default();
    return FALSE;
}
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
void CWnd::OnDestroy() {
    Default();
}
BOOL CWnd::OnQueryEndSession() {
    Default();
    return TRUE;
}
void CWnd::OnEndSession(BOOL) {
    Default();
}
void CWnd::OnEnable(BOOL) {
    Default();
}
void CWnd::OnActivate(WPARAM, LPARAM) {
    Default();
}
void CWnd::OnPowerBroadcast(WPARAM, LPARAM) {
    Default();
}

// The root of the chain: it has no entries, and its null base getter ends the walk in FindEntry.
const AFX_MSGMAP* CWnd::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, AfxSig_end, nullptr}};
    static const AFX_MSGMAP messageMap = {nullptr, &entries[0]};
    return &messageMap;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const {
    return GetThisMessageMap();
}

// All three values must match exactly, and the first match wins, so an entry in a derived map
// hides the same one in its base. Each list must close with an AfxSig_end entry, as nothing else
// stops the inner loop.
const AFX_MSGMAP_ENTRY* CWnd::FindEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id) {
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->nSig != AfxSig_end; ++entry) {
            if (entry->nMessage == message && entry->nCode == code && entry->nID == id)
                return entry;
        }
    }
    return nullptr;
}

bool CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    UINT code = 0;
    UINT id = 0;
    if (message == WM_COMMAND) {
        // Menus (code 0) and accelerators (code 1) send no control handle:
        // both are commands.
        code = lParam == 0 ? 0 : HIWORD(wParam);
        // An edit with id 1001 that reports EN_CHANGE sends wParam 0x030003E9: the code is 0x0300
        // and the id 0x03E9.
        id = LOWORD(wParam);
    } else if (message == WM_NOTIFY) {
        const NMHDR* const header = reinterpret_cast<const NMHDR*>(lParam);
        code = header->code;
        id = static_cast<UINT>(header->idFrom);
    }
    const AFX_MSGMAP_ENTRY* const entry = FindEntry(GetMessageMap(), message, code, id);
    if (!entry)
        return false;

    const bool outerDefault = m_bDefault; // a handler may send messages of its own
    m_bDefault = false;
    result = 0;
    // Handlers are stored under one general method type, so nSig must name the real parameters and
    // return type: the cast back relies on it.
    switch (entry->nSig) {
    case AfxSig_v:
        (this->*entry->pfn)();
        break;
    case AfxSig_vSysCmd:
        (this->*reinterpret_cast<void (CWnd::*)(UINT, LPARAM)>(entry->pfn))(
            static_cast<UINT>(wParam), lParam);
        break;
    case AfxSig_hIcon:
        result =
            reinterpret_cast<LRESULT>((this->*reinterpret_cast<HCURSOR (CWnd::*)()>(entry->pfn))());
        break;
    case AfxSig_bHelp:
        result = (this->*reinterpret_cast<BOOL (CWnd::*)(HELPINFO*)>(entry->pfn))(
            reinterpret_cast<HELPINFO*>(lParam));
        break;
    case AfxSig_vTimer:
        (this->*reinterpret_cast<void (CWnd::*)(UINT_PTR)>(entry->pfn))(wParam);
        break;
    case AfxSig_vNotify:
        (this->*reinterpret_cast<void (CWnd::*)(NMHDR*, LRESULT*)>(entry->pfn))(
            reinterpret_cast<NMHDR*>(lParam), &result);
        break;
    case AfxSig_b:
        result = (this->*reinterpret_cast<BOOL (CWnd::*)()>(entry->pfn))();
        break;
    case AfxSig_vBool:
        (this->*reinterpret_cast<void (CWnd::*)(BOOL)>(entry->pfn))(static_cast<BOOL>(wParam));
        break;
    case AfxSig_vWL:
        (this->*reinterpret_cast<void (CWnd::*)(WPARAM, LPARAM)>(entry->pfn))(wParam, lParam);
        break;
    case AfxSig_end:
        return false;
    }
    // The flag now speaks for this handler alone, so it is read before the outer message's value
    // is put back.
    const bool handled = !m_bDefault;
    m_bDefault = outerDefault;
    return handled;
}
