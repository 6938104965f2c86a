#include "framework/WinApp.h"

#include <cstring>

namespace {
// The framework's one link to the application object, as the system's own
// start-up code needs it.
CWinApp* g_pApp = nullptr;

CString ExecutableTitle() {
    char path[MAX_PATH + 1] = "";
    const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    path[length < MAX_PATH ? length : MAX_PATH] = '\0';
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
    if (g_pApp == this)
        g_pApp = nullptr;
}

HICON CWinApp::LoadIcon(UINT id) const {
    return ::LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(id));
}

CWinApp* AfxGetApp() {
    return g_pApp;
}

CWnd* AfxGetMainWnd() {
    return g_pApp ? g_pApp->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetInstanceHandle() {
    return ::GetModuleHandleA(nullptr);
}

const char* AfxGetAppName() {
    if (g_pApp && g_pApp->m_strAppName.IsEmpty())
        g_pApp->m_strAppName = ExecutableTitle();
    return g_pApp ? g_pApp->m_strAppName.GetString() : "";
}
