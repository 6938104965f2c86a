#include "dialogs/FindDlg.h"

#include <algorithm>

#include "platform/WideText.h"
#include "res/resource.h"

namespace {
// The gap between the main window and the Find window beside it, in pixels
// at 100%.
const int kGap = 8;

// Measures lines in a control's font; the device context goes back on leaving.
class TextMeasure {
public:
    explicit TextMeasure(HWND control)
        : m_control(control), m_dc(::GetDC(control)),
          m_oldFont(::SelectObject(
              m_dc, reinterpret_cast<HFONT>(::SendMessageA(control, WM_GETFONT, 0, 0)))) {}
    ~TextMeasure() {
        ::SelectObject(m_dc, m_oldFont);
        ::ReleaseDC(m_control, m_dc);
    }
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;

    LONG Width(const std::wstring& text) const {
        SIZE size = {};
        ::GetTextExtentPoint32W(m_dc, text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx;
    }

private:
    HWND m_control;
    HDC m_dc;
    HGDIOBJ m_oldFont;
};
} // namespace

CFindDlg::CFindDlg(CWnd* owner, CFindTarget& target)
    : CDialog(IDD_FIND, owner), m_pOwner(owner), m_target(target) {}

// clang-format off
BEGIN_MESSAGE_MAP(CFindDlg, CDialog)
    ON_CONTROL(LBN_DBLCLK, IDC_FIND_LIST, OnChoose)
    ON_WM_DPICHANGED()
END_MESSAGE_MAP()
// clang-format on

BOOL CFindDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    GetWindowTextUtf8(m_findTitle);
    m_dpiLayout.Attach(m_hWnd);
    PlaceBesideOwner();
    return TRUE;
}

void CFindDlg::PlaceBesideOwner() const {
    RECT owner;
    RECT window;
    RECT area;
    ::GetWindowRect(m_pOwner->m_hWnd, &owner);
    ::GetWindowRect(m_hWnd, &window);
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    const int gap = ::MulDiv(kGap, static_cast<int>(m_dpiLayout.Dpi()), 96);
    // To the right of the main window, or to its left where the screen ends.
    int x = owner.right + gap;
    if (x + width > area.right && owner.left - gap - width >= area.left)
        x = owner.left - gap - width;
    x = std::max(static_cast<int>(area.left), std::min(x, static_cast<int>(area.right) - width));
    const int y =
        std::max(static_cast<int>(area.top),
                 std::min(static_cast<int>(owner.top), static_cast<int>(area.bottom) - height));
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CFindDlg::Present() {
    if (!m_hWnd && !Create(m_pOwner))
        return;
    ShowWindow(SW_SHOW);
    ::SetActiveWindow(m_hWnd);
    // Moving to the edit as Tab would selects its words.
    SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(::GetDlgItem(m_hWnd, IDC_FIND_WORDS)),
                TRUE);
}

void CFindDlg::PresentFinding(const CString& words) {
    Present();
    if (!m_hWnd)
        return;
    SetDlgItemTextUtf8(IDC_FIND_WORDS, words);
    OnFind();
}

void CFindDlg::OnOK() {
    if (::GetFocus() == ::GetDlgItem(m_hWnd, IDC_FIND_LIST))
        OnChoose();
    else
        OnFind();
}

void CFindDlg::OnCancel() {
    ShowWindow(SW_HIDE);
    ::SetActiveWindow(m_pOwner->m_hWnd);
}

void CFindDlg::PresentList(const std::string& title, std::vector<FoundEntry> found,
                           std::vector<std::string> lines) {
    Present();
    if (!m_hWnd)
        return;
    SetWindowTextUtf8(title.c_str());
    m_words.Empty();
    m_found = std::move(found);
    m_lines = std::move(lines);
    FillList();
    SetDlgItemText(IDC_FIND_COUNT, FoundCountText(m_found).c_str());
    FocusAfterListing();
}

void CFindDlg::OnFind() {
    GetDlgItemTextUtf8(IDC_FIND_WORDS, m_words);
    m_found = m_target.FindInDiary(m_words);
    m_lines.clear();
    for (const FoundEntry& found : m_found)
        m_lines.push_back(FoundEntryText(found));
    SetWindowTextUtf8(m_findTitle);
    FillList();
    SetDlgItemText(IDC_FIND_COUNT, FoundCountText(m_found).c_str());
    FocusAfterListing();
}

void CFindDlg::FocusAfterListing() {
    const int next = m_found.empty() ? IDC_FIND_WORDS : IDC_FIND_LIST;
    SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(::GetDlgItem(m_hWnd, next)), TRUE);
}

void CFindDlg::FillList() {
    const HWND list = ::GetDlgItem(m_hWnd, IDC_FIND_LIST);
    ::SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (const std::string& text : m_lines) {
        const std::wstring line = WideFromUtf8(text);
        ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
    MeasureScrollWidth();
    if (!m_found.empty())
        ::SendMessageA(list, LB_SETCURSEL, 0, 0);
    ::SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(list, nullptr, TRUE);
}

void CFindDlg::MeasureScrollWidth() const {
    const HWND list = ::GetDlgItem(m_hWnd, IDC_FIND_LIST);
    // The widest line sets how far the list scrolls sideways.
    LONG widest = 0;
    {
        const TextMeasure measure(list);
        for (const std::string& line : m_lines)
            widest = std::max(widest, measure.Width(WideFromUtf8(line)));
    }
    const int margin = ::MulDiv(4, static_cast<int>(m_dpiLayout.Dpi()), 96);
    ::SendMessageA(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + margin), 0);
}

void CFindDlg::OnDpiChanged(WPARAM dpi, LPARAM suggested) {
    m_dpiLayout.Apply(LOWORD(dpi), reinterpret_cast<const RECT*>(suggested));
    // The list took its line height from the new font as it came.
    MeasureScrollWidth();
}

void CFindDlg::OnChoose() {
    const LRESULT line = ::SendDlgItemMessageA(m_hWnd, IDC_FIND_LIST, LB_GETCURSEL, 0, 0);
    if (line < 0 || static_cast<size_t>(line) >= m_found.size())
        return;
    m_target.ShowFoundEntry(m_found[static_cast<size_t>(line)], m_words);
}
