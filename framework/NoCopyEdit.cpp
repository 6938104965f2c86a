/*
 * Puts a window procedure in front of the edit's own: three messages end here, the rest pass on to
 * the default handling.
 */
#include "framework/NoCopyEdit.h"

#include <commctrl.h>

namespace {

constexpr UINT_PTR kSubclassId = 0x4E43; // any number of our own, per edit

LRESULT CALLBACK NoCopyProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                            DWORD_PTR) {
    switch (message) {
    case WM_COPY:
    case WM_CUT:
    case WM_CONTEXTMENU:
        return 0;
    // The window's last message, so the subclass goes now, before the edit itself handles it.
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(edit, NoCopyProc, kSubclassId);
        break;
    default:
        break;
    }
    return ::DefSubclassProc(edit, message, wParam, lParam);
}

} // namespace

bool KeepTextInEdit(HWND edit) {
    return ::SetWindowSubclass(edit, NoCopyProc, kSubclassId, 0) != FALSE;
}
