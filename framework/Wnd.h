// A window: its handle, the control messages the dialogs send, and the
// message map dispatch. Handlers in the base do the system's default.
#pragma once

#include <windows.h>

#include <map>
#include <memory>

#include "base/CString.h"
#include "framework/MessageMap.h"

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    // The control's window object; it belongs to this window.
    CWnd* GetDlgItem(int id);
    void SetDlgItemText(int id, const char* text) const;
    int GetDlgItemText(int id, CString& text) const;
    void SetWindowText(const char* text) const;
    void GetWindowText(CString& text) const;
    // The same for the diary's texts: UTF-8 here, every character kept in
    // the window. GetWindowTextUtf8 can keep only the first maxUnits UTF-16
    // units (an edit's own count), never half a character.
    void SetDlgItemTextUtf8(int id, const char* utf8) const;
    void GetDlgItemTextUtf8(int id, CString& utf8) const;
    void SetWindowTextUtf8(const char* utf8) const;
    void GetWindowTextUtf8(CString& utf8, int maxUnits = -1) const;

    BOOL IsIconic() const;
    BOOL IsWindowVisible() const;
    void GetClientRect(LPRECT rect) const;
    HMENU GetSystemMenu(BOOL revert) const;
    HICON SetIcon(HICON icon, BOOL bigIcon) const;
    BOOL ShowWindow(int command) const;
    HWND SetFocus() const;
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc) const;
    BOOL KillTimer(UINT_PTR id) const;
    virtual BOOL DestroyWindow();

    // Offered every message of the running loop before the dialog manager
    // and dispatch see it; TRUE when the window has handled it.
    virtual BOOL PreTranslateMessage(MSG*) { return FALSE; }

    // Default handlers: each leaves the message to the system's default.
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    BOOL OnHelpInfo(HELPINFO* info);
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    BOOL OnQueryEndSession();
    void OnEndSession(BOOL ending);
    void OnEnable(BOOL enable);
    void OnActivate(WPARAM state, LPARAM other);
    void OnPowerBroadcast(WPARAM event, LPARAM data);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // Asks for the system's default processing of the message being handled.
    void Default() { m_bDefault = true; }

    // Calls the handler that the maps name; false when there is none, or
    // when the handler asked for the default processing.
    bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // Forgets the control objects once the window is gone.
    void ReleaseChildren() { m_children.clear(); }

private:
    static const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* map, UINT message, UINT code,
                                             UINT id);

    std::map<int, std::unique_ptr<CWnd>> m_children;
    bool m_bDefault = false;
};
