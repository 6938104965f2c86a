#include "framework/MessageBox.h"

#include <string>

#include "framework/WinApp.h"
#include "framework/Wnd.h"
#include "platform/Seams.h"
#include "platform/WideText.h"

int AfxMessageBoxUtf8(const char* text, UINT type) {
    HWND owner = nullptr;
    if (const CWnd* const main = AfxGetMainWnd()) {
        // The topmost of the main window's own popups, so a box over an
        // open dialog stays with that dialog.
        if (main->m_hWnd)
            owner = ::GetLastActivePopup(main->m_hWnd);
    }
    return AfxShowMessageBox(owner, text, AfxGetAppName(), type);
}

int AfxMessageBox(const char* text, UINT type, UINT) {
    return AfxMessageBoxUtf8(Utf8FromAnsi(text ? text : "").c_str(), type);
}
