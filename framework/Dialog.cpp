#include "framework/Dialog.h"

#include <algorithm>

#include "framework/AccessibleName.h"
#include "framework/Theme.h"
#include "framework/WinApp.h"

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() {
    if (m_hWnd) {
        // The derived parts are gone: the window's last messages must not
        // reach them.
        ::SetWindowLongPtrW(m_hWnd, DWLP_USER, 0);
        ::DestroyWindow(m_hWnd);
    }
}

// clang-format off
BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOKCommand)
    ON_COMMAND(IDCANCEL, OnCancelCommand)
END_MESSAGE_MAP()
// clang-format on

HWND CDialog::OwnerWindow() const {
    if (m_pParentWnd)
        return m_pParentWnd->m_hWnd;
    // Without a parent the application's main window owns the dialog.
    const CWnd* const main = AfxGetMainWnd();
    return main && main != this ? main->m_hWnd : nullptr;
}

BOOL CDialog::Create(CWnd* owner) {
    if (m_hWnd)
        return FALSE; // one window per dialog object
    m_bEnded = false;
    m_nModalResult = -1;
    m_hOwner = owner ? owner->m_hWnd : OwnerWindow();
    // A Unicode window: its edits hold every character, while the ANSI calls
    // on it still convert through the system's code page as before.
    const HWND hwnd = ::CreateDialogParamW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(m_nIDTemplate),
                                           m_hOwner, DialogProc, reinterpret_cast<LPARAM>(this));
    return hwnd != nullptr;
}

INT_PTR CDialog::DoModal() {
    if (!Create())
        return -1;
    const HWND owner = m_hOwner;
    const bool disableOwner = owner && ::IsWindowEnabled(owner);
    if (disableOwner)
        ::EnableWindow(owner, FALSE);
    if (!m_bEnded)
        ShowWindow(SW_SHOW);

    // Wide messages throughout, so that a typed character the ANSI code page
    // lacks reaches the edit as itself.
    MSG msg;
    while (!m_bEnded) {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0)
                ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (PreTranslateMessage(&msg))
            continue;
        if (!m_hWnd || !::IsDialogMessageW(m_hWnd, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }

    if (disableOwner)
        ::EnableWindow(owner, TRUE);
    if (m_hWnd) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (owner && ::GetActiveWindow() == m_hWnd)
            ::SetActiveWindow(owner);
        ::DestroyWindow(m_hWnd);
    }
    return m_nModalResult;
}

void CDialog::EndDialog(int result) {
    m_nModalResult = result;
    m_bEnded = true;
    if (!m_hWnd)
        return;
    // The control with the focus must see it go while the window exists, so
    // that what it holds can still be taken.
    const HWND focus = ::GetFocus();
    if (focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus)))
        ::SetFocus(nullptr);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CDialog::OnInitDialog() {
    return UpdateData(FALSE);
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

BOOL CDialog::UpdateData(BOOL) {
    DoDataExchange();
    return TRUE;
}

void CDialog::CentreIfTemplateAtOrigin() const {
    // Every template here stands at 0,0, which means "centred": over a
    // visible owner, else on the screen.
    const HRSRC found =
        ::FindResourceA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(m_nIDTemplate), RT_DIALOG);
    const HGLOBAL loaded = found ? ::LoadResource(AfxGetInstanceHandle(), found) : nullptr;
    const BYTE* const data = loaded ? static_cast<const BYTE*>(::LockResource(loaded)) : nullptr;
    if (!data)
        return;
    const bool extended = reinterpret_cast<const WORD*>(data)[1] == 0xFFFF;
    const short* const position =
        reinterpret_cast<const short*>(data + (extended ? 2 + 2 + 4 + 4 + 4 + 2 : 4 + 4 + 2));
    if (position[0] != 0 || position[1] != 0)
        return;

    RECT window;
    ::GetWindowRect(m_hWnd, &window);
    RECT area;
    const HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner))
        ::GetWindowRect(owner, &area);
    else
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    int x = area.left + (area.right - area.left - width) / 2;
    int y = area.top + (area.bottom - area.top - height) / 2;
    RECT screen;
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &screen, 0);
    x = std::max(static_cast<int>(screen.left),
                 std::min(x, static_cast<int>(screen.right) - width));
    y = std::max(static_cast<int>(screen.top),
                 std::min(y, static_cast<int>(screen.bottom) - height));
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

// The system's colours, app mode or accent changed: the theme follows, after
// the dialog's own handler has told its controls. A dialog whose controls
// took the system's colours again gets the theme's back.
void FollowSystemChange(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    CTheme* const theme = AfxGetTheme();
    if (!theme)
        return;
    switch (message) {
    case WM_SETTINGCHANGE:
        if (wParam == SPI_SETHIGHCONTRAST ||
            (lParam &&
             ::lstrcmpW(reinterpret_cast<const wchar_t*>(lParam), L"ImmersiveColorSet") == 0))
            theme->Follow();
        break;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        theme->Follow();
        break;
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
        if (!theme->Follow() && ::IsWindow(dialog)) {
            theme->PrepareDialog(dialog);
            ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        }
        break;
    default:
        break;
    }
}

// The theme's answer to a message no handler took; FALSE leaves it to the
// system.
INT_PTR ThemeAnswer(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    CTheme* const theme = AfxGetTheme();
    if (!theme)
        return FALSE;
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        INT_PTR brush = 0;
        // Returned directly, not through DWLP_MSGRESULT.
        return theme->CtlColor(message, reinterpret_cast<HDC>(wParam),
                               reinterpret_cast<HWND>(lParam), brush)
                   ? brush
                   : FALSE;
    }
    LRESULT result = 0;
    if (message == WM_NOTIFY &&
        theme->CustomDraw(*reinterpret_cast<const NMHDR*>(lParam), result)) {
        ::SetWindowLongPtrW(dialog, DWLP_MSGRESULT, result);
        return TRUE;
    }
    return FALSE;
}

} // namespace

bool CDialog::IsProgramDialog(HWND window) {
    return ::GetWindowLongPtrW(window, DWLP_DLGPROC) == reinterpret_cast<LONG_PTR>(&DialogProc);
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        CDialog* const dialog = reinterpret_cast<CDialog*>(lParam);
        ::SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        dialog->m_hWnd = hwnd;
        // The colours and the title bar before anything is shown or painted.
        if (CTheme* const theme = AfxGetTheme())
            theme->PrepareDialog(hwnd);
        dialog->CentreIfTemplateAtOrigin();
        // Before the dialog's own start, which may name a field better.
        NameFieldsByLabels(hwnd);
        return dialog->OnInitDialog();
    }
    CDialog* const dialog = reinterpret_cast<CDialog*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
    if (!dialog)
        return FALSE;
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        dialog->m_hWnd = nullptr;
        dialog->ReleaseChildren();
        return FALSE;
    }
    LRESULT result = 0;
    const bool handled = dialog->OnWndMsg(message, wParam, lParam, result);
    FollowSystemChange(hwnd, message, wParam, lParam);
    if (!handled)
        return ThemeAnswer(hwnd, message, wParam, lParam);
    if (message == WM_QUERYDRAGICON)
        return static_cast<INT_PTR>(result); // returned directly, not through DWLP_MSGRESULT
    ::SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
    return TRUE;
}
