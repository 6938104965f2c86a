/*
 * Keeps a pointer to the application object and answers the program's global questions through it,
 * such as its main window, theme and name. The constructor sets the pointer and the destructor
 * clears it, so outside that span the window and theme are null. A missing title is worked out
 * when first asked for and then kept in the object.
 */
#include "framework/WinApp.h"

#include <cstring>
#include <string>

#include "platform/WideText.h"

namespace {
// The framework's one link to the application object, as the system's own
// start-up code needs it.
CWinApp* g_pApp = nullptr;

// Only the last dot counts: C:\Tools\my.app.exe gives my.app.
CString ExecutableTitle() {
    const CString program = AfxGetProgramPath();
    const char* const path = program.GetString();
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' || *p == '/' || *p == ':')
            name = p + 1;
    }
    CString title(name);
    const char* const dot = std::strrchr(name, '.');
    return dot ? title.Left(static_cast<int>(dot - name)) : title;
}
} // namespace

CWinApp::CWinApp(const char* appName) : m_strAppName(appName ? appName : "") {
    g_pApp = this;
}

CWinApp::~CWinApp() {
    // Another object made since may have taken the place; its registration stays.
    if (g_pApp == this)
        g_pApp = nullptr;
}

HICON CWinApp::LoadIcon(UINT id) const {
    return ::LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(id));
}

CWinApp* AfxGetApp() {
    return g_pApp;
}

CTheme* AfxGetTheme() {
    return g_pApp ? &g_pApp->m_theme : nullptr;
}

CWnd* AfxGetMainWnd() {
    return g_pApp ? g_pApp->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetInstanceHandle() {
    return ::GetModuleHandleA(nullptr);
}

CString AfxGetProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return CString();
        // A full buffer may hold a cut path: it grows and the call is repeated.
        if (length < path.size()) {
            path.resize(length);
            return CString(Utf8FromWide(path));
        }
        path.resize(path.size() * 2);
    }
}

const char* AfxGetAppName() {
    // The pointer handed out leads into m_strAppName and holds only until that string changes.
    if (g_pApp && g_pApp->m_strAppName.IsEmpty())
        g_pApp->m_strAppName = ExecutableTitle();
    return g_pApp ? g_pApp->m_strAppName.GetString() : "";
}
