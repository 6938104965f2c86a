#include "framework/MessageBox.h"

#include "framework/Seams.h"
#include "framework/WinApp.h"
#include "framework/Wnd.h"

int AfxMessageBox(const char* text, UINT type, UINT) {
    HWND owner = nullptr;
    if (const CWnd* const main = AfxGetMainWnd()) {
        // The topmost of the main window's own popups, so a box over an
        // open dialog stays with that dialog.
        if (main->m_hWnd)
            owner = ::GetLastActivePopup(main->m_hWnd);
    }
    return AfxShowMessageBox(owner, text, AfxGetAppName(), type);
}
