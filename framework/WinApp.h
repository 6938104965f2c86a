// The application object: the program's one instance runs InitInstance and
// names the main window that owns the dialogs and message boxes.
#pragma once

#include <windows.h>

#include "base/CString.h"
#include "framework/Theme.h"

class CWnd;

class CWinApp {
public:
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }

    // Controls draw in the system's own three-dimensional look already;
    // kept so that start-up reads as it always has.
    void Enable3dControlsStatic() {}

    HICON LoadIcon(UINT id) const;

    CWnd* m_pMainWnd = nullptr;
    // The tick count of the last key or mouse input, as CInputWatch notes it.
    ULONGLONG m_nLastInputTick = 0;
    // The title of every message box: the executable's name without its
    // extension, unless the application names itself; in UTF-8.
    CString m_strAppName;
    // The colours of every dialog of the program.
    CTheme m_theme;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
// In UTF-8, like every name the program shows.
const char* AfxGetAppName();
// The running program's full path in UTF-8, however long; "" when the
// system does not give it.
CString AfxGetProgramPath();
