/*
 * Shows a diary's figures and tags, a heat map of one year's days and a bar chart of its months.
 * ShowYear derives the year's figures and its grid from the statistics handed to the constructor;
 * the layout, the day tips and both paint methods then work from that shared state. The map and
 * the chart are dialog controls whose messages pass through subclass procedures, which paint them
 * and turn the map's clicks and keys into cursor moves. The cursor's day is passed to the target
 * while the dialog stays open, whereas choosing a tag ends it.
 */
#include "dialogs/StatisticsDlg.h"

#include <windowsx.h>

#include <algorithm>
#include <memory>
#include <type_traits>
#include <utility>

#include "base/Palette.h"
#include "data/diary/Dates.h"
#include "framework/Theme.h"
#include "platform/Seams.h"
#include "platform/WideText.h"
#include "res/resource.h"

namespace {

constexpr UINT_PTR kSubclassId = 0x5354; // any number of our own, per control
const char* const kNoTags = "No Tags In This Diary Yet (a tag is # and a word, as #work)";
// How much of the highlight colour each shade holds over the window's
// colour: no entry, then the four quartiles.
constexpr int kShadePercent[5] = {12, 35, 58, 80, 100};
// High contrast tells the quartiles apart by hatching, in its own colours.
constexpr int kHatches[3] = {HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};

struct GdiDeleter {
    void operator()(HGDIOBJ object) const { ::DeleteObject(object); }
};
using OwnedGdi = std::unique_ptr<std::remove_pointer_t<HGDIOBJ>, GdiDeleter>;

// Selects an object into a device context and selects the former one again when it goes out of
// scope. Copying is barred, since a second copy would restore the old object a second time.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object) : m_dc(dc), m_old(::SelectObject(dc, object)) {}
    ~Selection() { ::SelectObject(m_dc, m_old); }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

// One WM_PAINT drawn into a bitmap of the window's size and put on the
// screen in one piece, so that nothing flickers; straight onto the screen
// when no bitmap could be had.
class BufferedPaint {
public:
    explicit BufferedPaint(HWND window)
        : m_window(window), m_screen(::BeginPaint(window, &m_paint)) {
        ::GetClientRect(window, &m_client);
        // The bitmap is made to match the screen's context and not the memory one: a new memory
        // context holds a monochrome bitmap, and one made to match it would have no colours. If
        // either step fails, m_bitmap stays null and Dc() hands out the screen.
        m_memory = ::CreateCompatibleDC(m_screen);
        m_bitmap = m_memory ? ::CreateCompatibleBitmap(m_screen, m_client.right, m_client.bottom)
                            : nullptr;
        if (m_bitmap)
            m_old = ::SelectObject(m_memory, m_bitmap);
    }
    // The finished picture is copied while the paint is still open, so before EndPaint. The old
    // bitmap is selected again before ours is deleted, as GDI does not delete a bitmap that is
    // selected into a context.
    ~BufferedPaint() {
        if (m_bitmap) {
            ::BitBlt(m_screen, 0, 0, m_client.right, m_client.bottom, m_memory, 0, 0, SRCCOPY);
            ::SelectObject(m_memory, m_old);
            ::DeleteObject(m_bitmap);
        }
        if (m_memory)
            ::DeleteDC(m_memory);
        ::EndPaint(m_window, &m_paint);
    }
    BufferedPaint(const BufferedPaint&) = delete;
    BufferedPaint& operator=(const BufferedPaint&) = delete;

    HDC Dc() const { return m_bitmap ? m_memory : m_screen; }
    const RECT& Client() const { return m_client; }

private:
    HWND m_window;
    // Must stay declared before m_screen. Members are initialised in the order of declaration, and
    // m_screen's initialiser has BeginPaint fill this structure; declared later, it would be
    // zeroed again and EndPaint would get an empty one.
    PAINTSTRUCT m_paint = {};
    HDC m_screen;
    RECT m_client = {};
    HDC m_memory = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
};

// Mixes each channel on its own: 0 percent gives from, 100 gives to. A channel going from 255 to 0
// at 35 percent becomes 255 * 65 / 100 = 165, rounded down.
COLORREF Blend(COLORREF from, COLORREF to, int percent) {
    const auto mix = [percent](int a, int b) { return (a * (100 - percent) + b * percent) / 100; };
    return RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
               mix(GetBValue(from), GetBValue(to)));
}

// The colours the pictures are drawn in: the theme's in light and dark
// mode, so that they sit on the dialog's own ground; the system's under high
// contrast, which always wins.
struct ChartColours {
    bool contrast = false;
    COLORREF window = 0;
    COLORREF text = 0;
    COLORREF highlight = 0;
    COLORREF dimmed = 0;
};

COLORREF FromRgb(Rgb colour) {
    return RGB(colour.r, colour.g, colour.b);
}

ChartColours Colours() {
    ChartColours colours;
    CTheme* const theme = AfxGetTheme();
    if (!theme || theme->GetMode() == CTheme::Mode::HighContrast) {
        // A theme that gets into this branch is in high contrast mode, so having one settles the
        // question. Without a theme the system is asked, and its ordinary colours serve when high
        // contrast is off.
        colours.contrast = theme != nullptr || AfxIsHighContrastOn();
        colours.window = ::GetSysColor(COLOR_WINDOW);
        colours.text = ::GetSysColor(COLOR_WINDOWTEXT);
        colours.highlight = ::GetSysColor(COLOR_HIGHLIGHT);
        // High contrast has no dimmed shade here: the full text colour is used.
        colours.dimmed = ::GetSysColor(colours.contrast ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
        return colours;
    }
    const Palette& palette = theme->Colours();
    colours.window = FromRgb(palette.surface);
    colours.text = FromRgb(palette.text);
    colours.highlight = FromRgb(palette.accent);
    colours.dimmed = FromRgb(palette.dimmedText);
    return colours;
}

// The answer is null for a control that uses the system font; selecting null then leaves the
// context's font as it was.
HFONT FontOf(HWND window) {
    return reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0));
}

SIZE TextSize(HDC dc, const std::wstring& text) {
    SIZE size = {};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

// The rectangle is taken by value because DrawTextW wants one it may change. DT_SINGLELINE is
// needed for the callers' DT_VCENTER and DT_BOTTOM to work, and DT_NOPREFIX draws an ampersand as
// itself. With DT_NOCLIP a text wider than its rectangle runs on beyond it.
void DrawUtf8(HDC dc, const std::string& text, RECT rect, UINT format) {
    const std::wstring wide = WideFromUtf8(text);
    ::DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &rect,
                format | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
}

// The user's first day of the week, 0 for Sunday.
int FirstWeekday() {
    // The locale's 0 for Monday becomes 1, and its 6 for Sunday becomes (6 + 1) % 7 = 0. An answer
    // that fails or lies outside 0 to 6 falls through to Sunday.
    wchar_t text[4] = L"";
    // The locale counts from Monday, as 0.
    if (::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IFIRSTDAYOFWEEK, text, 4) > 0 &&
        text[0] >= L'0' && text[0] <= L'6')
        return (text[0] - L'0' + 1) % 7;
    return 0;
}

// Takes one byte, not one character, so the name must begin with an ASCII letter to give valid
// UTF-8. An empty name gives an empty string.
std::string Initial(const char* name) {
    return std::string(name, name[0] ? 1 : 0);
}

} // namespace

// The cursor starts on the day handed in. m_grid is made from m_firstWeekday, so m_firstWeekday
// must be declared before it: the order of declaration decides which is initialised first, not the
// order written here.
CStatisticsDlg::CStatisticsDlg(reading::DiaryStatistics statistics, short day, short month,
                               short year, long long today, CStatisticsTarget& target, CWnd* parent)
    : CDialog(IDD_STATISTICS, parent), m_statistics(std::move(statistics)), m_today(today),
      m_target(target), m_year(year), m_cursor(reading::DayOfYear(day, month, year)),
      m_firstWeekday(FirstWeekday()), m_grid(reading::MakeYearGrid(year, m_firstWeekday)) {}

CStatisticsDlg::~CStatisticsDlg() {
    // The controls must not call into this object's parts once they are gone.
    if (m_hWnd) {
        ::RemoveWindowSubclass(::GetDlgItem(m_hWnd, IDC_STATS_MAP), MapProc, kSubclassId);
        ::RemoveWindowSubclass(::GetDlgItem(m_hWnd, IDC_STATS_MONTHS), MonthsProc, kSubclassId);
    }
}

// clang-format off
BEGIN_MESSAGE_MAP(CStatisticsDlg, CDialog)
    ON_BN_CLICKED(IDC_STATS_PREVIOUS, OnPreviousYear)
    ON_BN_CLICKED(IDC_STATS_NEXT, OnNextYear)
    ON_CONTROL(LBN_DBLCLK, IDC_STATS_TAGS, OnTagChosen)
    ON_WM_DPICHANGED()
    ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()
// clang-format on

BOOL CStatisticsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const HWND map = ::GetDlgItem(m_hWnd, IDC_STATS_MAP);
    // Both subclass procedures get this object's address with each message, so the object must
    // stay where it is while they are installed.
    const auto self = reinterpret_cast<DWORD_PTR>(this);
    ::SetWindowSubclass(map, MapProc, kSubclassId, self);
    ::SetWindowSubclass(::GetDlgItem(m_hWnd, IDC_STATS_MONTHS), MonthsProc, kSubclassId, self);
    m_dpiLayout.Attach(m_hWnd);
    const HWND previous = ::GetDlgItem(m_hWnd, IDC_STATS_PREVIOUS);
    const HWND next = ::GetDlgItem(m_hWnd, IDC_STATS_NEXT);
    if (m_toolTips.Create(m_hWnd)) {
        m_toolTips.Add(previous, "Previous Year");
        m_toolTips.Add(next, "Next Year");
    }
    // The names for screen readers are set whether or not the tips could be created.
    AfxSetAccessibleName(previous, "Previous year");
    AfxSetAccessibleName(next, "Next year");
    AfxSetAccessibleName(::GetDlgItem(m_hWnd, IDC_STATS_TAGS), "Tags");
    // The year comes last and lays out the map, which reads the control's size and font; the
    // layout helper is attached before that.
    ShowFigures();
    ShowTags();
    ShowYear(m_year);
    return TRUE;
}

void CStatisticsDlg::ShowFigures() {
    const reading::FigureTexts texts = reading::DescribeFigures(m_statistics);
    // The table points into texts, which must therefore live until the loop below is done.
    const std::pair<int, const std::string*> fields[] = {
        {IDC_STATS_DAYS, &texts.daysWritten},      {IDC_STATS_WORDS, &texts.words},
        {IDC_STATS_CHARACTERS, &texts.characters}, {IDC_STATS_AVERAGE, &texts.averageWords},
        {IDC_STATS_WEEKDAY, &texts.weekdayMost},   {IDC_STATS_FIRST, &texts.firstDay},
        {IDC_STATS_LAST, &texts.lastDay},          {IDC_STATS_CURRENT, &texts.currentStreak},
        {IDC_STATS_LONGEST, &texts.longestStreak},
    };
    for (const auto& [id, text] : fields)
        SetDlgItemTextUtf8(id, text->c_str());
}

void CStatisticsDlg::ShowTags() {
    // The list is emptied first because a change of scale fills it again. Lines stand in the order
    // of m_statistics.tags, and OnTagChosen relies on that to get from a line back to its tag.
    const HWND list = ::GetDlgItem(m_hWnd, IDC_STATS_TAGS);
    ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    std::vector<std::wstring> lines;
    for (const reading::TagDays& tag : m_statistics.tags)
        lines.push_back(WideFromUtf8(tag.tag + ": " + reading::GroupedNumber(tag.days) +
                                     (tag.days == 1 ? " day" : " days")));
    // This line stands for no tag: OnTagChosen finds its index 0 beyond the empty tag list and
    // does nothing.
    if (lines.empty())
        lines.push_back(WideFromUtf8(kNoTags));
    // A list box does not work out its own scroll width, so the widest line is measured in the
    // list's font and set as the extent, with a margin of 4 pixels at 96 dpi and 6 at 144.
    LONG widest = 0;
    {
        const HDC dc = ::GetDC(list);
        const Selection font(dc, FontOf(list));
        for (const std::wstring& line : lines) {
            ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
            widest = std::max(widest, TextSize(dc, line).cx);
        }
        ::ReleaseDC(list, dc);
    }
    // A tag of 200 letters scrolls into view.
    const int margin = ::MulDiv(4, static_cast<int>(m_dpiLayout.Dpi()), 96);
    ::SendMessageW(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest + margin), 0);
    if (!m_statistics.tags.empty())
        ::SendMessageW(list, LB_SETCURSEL, 0, 0);
}

// The one place where the shown year changes. The year, its figures and its grid are set first,
// since the layout, the tips and the cursor's text below read all three. A year outside 1 to 9999
// is brought to the nearer end.
void CStatisticsDlg::ShowYear(int year) {
    m_year = std::max(1, std::min(9999, year));
    m_figures = reading::FiguresOfYear(m_statistics, m_year);
    m_grid = reading::MakeYearGrid(m_year, m_firstWeekday);
    // Days count from 0, so the last is 364, or 365 in a leap year. A cursor on day 365 moves to
    // 364 when the new year is a common one; otherwise it keeps its number.
    m_cursor = std::max(0, std::min(m_cursor, m_grid.days - 1));
    SetDlgItemTextUtf8(IDC_STATS_YEAR, std::to_string(m_year).c_str());
    const HWND previous = ::GetDlgItem(m_hWnd, IDC_STATS_PREVIOUS);
    const HWND next = ::GetDlgItem(m_hWnd, IDC_STATS_NEXT);
    // A button about to be disabled hands the keys to the heat map first.
    const HWND focus = ::GetFocus();
    if ((focus == previous && m_year == 1) || (focus == next && m_year == 9999))
        SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(::GetDlgItem(m_hWnd, IDC_STATS_MAP)),
                    TRUE);
    ::EnableWindow(previous, m_year > 1);
    ::EnableWindow(next, m_year < 9999);
    // The tips take their rectangles from the layout, so LayOutMap has to run before AddDayTips.
    // MoveCursor then renews the map's accessible name for the new year and has the map repainted.
    LayOutMap();
    AddDayTips();
    MoveCursor(m_cursor);
    const int busiest = m_figures.BusiestMonth();
    const std::string months =
        "Words per month in " + std::to_string(m_year) +
        (busiest == 0 ? ": none"
                      : ": the most in " + std::string(MonthName(busiest)) + ", " +
                            reading::GroupedNumber(m_figures.monthWords[busiest - 1]));
    AfxSetAccessibleName(::GetDlgItem(m_hWnd, IDC_STATS_MONTHS), months.c_str());
    ::InvalidateRect(::GetDlgItem(m_hWnd, IDC_STATS_MONTHS), nullptr, FALSE);
}

// Finds the largest square pitch at which the whole year fits beside the weekday letters and below
// the month letters, then centres the grid in the space left. A map of 700 by 120 pixels with a
// letter of 12 by 15 gives a margin of 3, 18 for the labels and 18 at the top. With 53 columns the
// width allows 679 / 53 = 12 and the height 99 / 7 = 14, so the pitch is 12, the gap 2, m_left 18
// + 21 = 39 and m_top 18 + 7 = 25.
void CStatisticsDlg::LayOutMap() {
    const HWND map = ::GetDlgItem(m_hWnd, IDC_STATS_MAP);
    RECT client;
    ::GetClientRect(map, &client);
    SIZE letter;
    {
        const HDC dc = ::GetDC(map);
        const Selection font(dc, FontOf(map));
        letter = TextSize(dc, L"W");
        ::ReleaseDC(map, dc);
    }
    const int width = static_cast<int>(client.right);
    const int height = static_cast<int>(client.bottom);
    const int margin = std::max(2, static_cast<int>(letter.cy) / 5);
    const int labels = static_cast<int>(letter.cx) + 2 * margin;
    m_labels = labels;
    const int top = static_cast<int>(letter.cy) + margin;
    const int columns = m_grid.Columns();
    const int byWidth = (width - labels - margin) / columns;
    const int byHeight = (height - top - margin) / 7;
    // The pitch does not go below 4, even where the grid then outgrows the control. The max with 0
    // further down keeps such a grid from sliding over the labels.
    m_pitch = std::max(4, std::min(byWidth, byHeight));
    m_gap = std::max(1, m_pitch / 6);
    m_left = labels + std::max(0, (width - labels - margin - columns * m_pitch) / 2);
    m_top = top + std::max(0, (height - top - margin - 7 * m_pitch) / 2);
}

// The gap is taken off the right and bottom of the square: a pitch of 12 with a gap of 2 leaves 10
// by 10 pixels.
RECT CStatisticsDlg::DayCell(int dayOfYear) const {
    const int left = m_left + m_grid.Column(dayOfYear) * m_pitch;
    const int top = m_top + m_grid.Row(dayOfYear) * m_pitch;
    return {left, top, left + m_pitch - m_gap, top + m_pitch - m_gap};
}

// Gives the day at a point, or a negative number where there is none. The gap to the right of a
// square and below it counts as part of that square. Points left of the grid or above it must be
// turned away first, because division rounds towards zero: 9 pixels left of the grid would be -9 /
// 12 = 0, the first column.
int CStatisticsDlg::DayAtPoint(POINT point) const {
    if (point.x < m_left || point.y < m_top)
        return -1;
    return m_grid.DayAt((point.x - m_left) / m_pitch, (point.y - m_top) / m_pitch);
}

std::string CStatisticsDlg::DayText(int dayOfYear) const {
    short day = 0, month = 0;
    reading::DateOfDayOfYear(dayOfYear, m_year, day, month);
    // A negative count marks a day without an entry. Zero is an entry that holds no words and
    // reads "0 words".
    const long long words = m_figures.dayWords[static_cast<size_t>(dayOfYear)];
    const std::string count = words < 0
                                  ? "no entry"
                                  : reading::GroupedNumber(static_cast<unsigned long long>(words)) +
                                        (words == 1 ? " word" : " words");
    return LongDate(day, month, static_cast<short>(m_year)) + ": " + count;
}

void CStatisticsDlg::AddDayTips() {
    const HWND map = ::GetDlgItem(m_hWnd, IDC_STATS_MAP);
    m_toolTips.RemoveAreas(map);
    // The ids run from 1, one above the day's number. The areas of the former year or layout were
    // removed just before, so none is left over with an old place or text.
    for (int day = 0; day < m_grid.days; ++day)
        m_toolTips.AddArea(map, static_cast<UINT_PTR>(day) + 1, DayCell(day), DayText(day).c_str());
}

// Brings the wanted day into the shown year, so callers may pass one beyond either end. The new
// day also goes into the map's accessible name, as the focus rectangle alone tells a screen reader
// nothing.
void CStatisticsDlg::MoveCursor(int dayOfYear) {
    m_cursor = std::max(0, std::min(dayOfYear, m_grid.days - 1));
    const HWND map = ::GetDlgItem(m_hWnd, IDC_STATS_MAP);
    const std::string name =
        "Words written each day of " + std::to_string(m_year) + ", " + DayText(m_cursor);
    AfxSetAccessibleName(map, name.c_str());
    ::InvalidateRect(map, nullptr, FALSE);
}

// Only tells the target which day is meant; the dialog is not ended here, so further days can be
// visited from the map.
void CStatisticsDlg::GoToCursorDay() {
    short day = 0, month = 0;
    reading::DateOfDayOfYear(m_cursor, m_year, day, month);
    m_target.GoToDay(day, month, static_cast<short>(m_year));
}

void CStatisticsDlg::OnPreviousYear() {
    if (m_year > 1)
        ShowYear(m_year - 1);
}

void CStatisticsDlg::OnNextYear() {
    if (m_year < 9999)
        ShowYear(m_year + 1);
}

void CStatisticsDlg::OnTagChosen() {
    // LB_ERR is negative and is turned away here when no line is selected, and so is the line
    // shown when there are no tags.
    const LRESULT line = ::SendDlgItemMessageW(m_hWnd, IDC_STATS_TAGS, LB_GETCURSEL, 0, 0);
    if (line < 0 || static_cast<size_t>(line) >= m_statistics.tags.size())
        return;
    m_chosenTag = m_statistics.tags[static_cast<size_t>(line)].tag;
    // The list's own id is the dialog's result, which sets a chosen tag apart from a plain IDOK.
    // m_chosenTag is filled before the dialog ends.
    EndDialog(IDC_STATS_TAGS);
}

// Enter arrives here as OK wherever the focus is, so the focus decides what it does: visit the
// cursor's day on the map, choose the tag in the list, or close the dialog from elsewhere. A click
// on the OK button has moved the focus there and closes it.
void CStatisticsDlg::OnOK() {
    const HWND focus = ::GetFocus();
    if (focus == ::GetDlgItem(m_hWnd, IDC_STATS_MAP))
        GoToCursorDay();
    else if (focus == ::GetDlgItem(m_hWnd, IDC_STATS_TAGS))
        OnTagChosen();
    else
        EndDialog(IDOK);
}

void CStatisticsDlg::OnDpiChanged(WPARAM dpi, LPARAM suggested) {
    m_dpiLayout.Apply(LOWORD(dpi), reinterpret_cast<const RECT*>(suggested));
    // The squares, their tips and the list's scroll follow the new size and font.
    ShowTags();
    // After Apply, because the layout measures the map's new size and font. The month chart needs
    // no such step: it works out its measures at each paint.
    LayOutMap();
    AddDayTips();
    ::InvalidateRect(::GetDlgItem(m_hWnd, IDC_STATS_MAP), nullptr, FALSE);
    ::InvalidateRect(::GetDlgItem(m_hWnd, IDC_STATS_MONTHS), nullptr, FALSE);
}

// Repainting is enough, since Colours() is asked anew for each paint and no brush is kept between
// paints.
void CStatisticsDlg::OnSysColorChange() {
    // A theme switched on or off: every colour is taken again.
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

LRESULT CALLBACK CStatisticsDlg::MapProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR, DWORD_PTR self) {
    // The subclass is taken off while its window is being destroyed, without touching the dialog
    // object.
    if (message == WM_NCDESTROY) {
        ::RemoveWindowSubclass(hwnd, MapProc, kSubclassId);
        return ::DefSubclassProc(hwnd, message, wParam, lParam);
    }
    return reinterpret_cast<CStatisticsDlg*>(self)->OnMapMessage(hwnd, message, wParam, lParam);
}

LRESULT CStatisticsDlg::OnMapMessage(HWND map, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        // The paint object's destructor puts the picture on the screen, so its scope must end
        // after PaintMap has returned.
        const BufferedPaint paint(map);
        PaintMap(paint.Dc(), paint.Client());
        return 0;
    }
    case WM_ERASEBKGND:
        return TRUE; // the paint covers it all
    case WM_GETDLGCODE:
        // Asks the dialog for the arrow keys, which it would otherwise use to move the focus.
        // Enter is not asked for and so still reaches OnOK.
        return DLGC_WANTARROWS;
    // The focus rectangle is drawn only while the map has the focus, so it is painted again on
    // gaining and on losing it.
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        ::InvalidateRect(map, nullptr, FALSE);
        break;
    case WM_LBUTTONDOWN: {
        ::SetFocus(map);
        const int day = DayAtPoint({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // A click between the labels or outside the year still takes the focus but leaves the
        // cursor alone.
        if (day >= 0) {
            MoveCursor(day);
            GoToCursorDay();
        }
        return 0;
    }
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_LEFT:
            // A column is a week, so left and right move by 7 days and up and down by one.
            // MoveCursor stops at the year's ends: Left on day 3 goes to day 0, and Right on day
            // 362 of 365 goes to day 364.
            MoveCursor(m_cursor - 7);
            return 0;
        case VK_RIGHT:
            MoveCursor(m_cursor + 7);
            return 0;
        case VK_UP:
            MoveCursor(m_cursor - 1);
            return 0;
        case VK_DOWN:
            MoveCursor(m_cursor + 1);
            return 0;
        case VK_HOME:
            MoveCursor(0);
            return 0;
        case VK_END:
            MoveCursor(m_grid.days - 1);
            return 0;
        case VK_PRIOR:
            OnPreviousYear();
            return 0;
        case VK_NEXT:
            OnNextYear();
            return 0;
        case VK_SPACE:
            GoToCursorDay();
            return 0;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return ::DefSubclassProc(map, message, wParam, lParam);
}

LRESULT CALLBACK CStatisticsDlg::MonthsProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR, DWORD_PTR self) {
    switch (message) {
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(hwnd, MonthsProc, kSubclassId);
        break;
    case WM_PAINT: {
        const BufferedPaint paint(hwnd);
        // The chart only shows, so the object is taken as const, and messages other than these go
        // to the control's own procedure.
        reinterpret_cast<const CStatisticsDlg*>(self)->PaintMonths(paint.Dc(), paint.Client());
        return 0;
    }
    case WM_ERASEBKGND:
        return TRUE;
    default:
        break;
    }
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

// Draws from the back to the front: ground, letters, squares, today's outline and the focus
// rectangle. The outlines reach beyond their square, so a square drawn after them would cover part
// of them.
void CStatisticsDlg::PaintMap(HDC dc, const RECT& client) const {
    const ChartColours colours = Colours();
    const bool contrast = colours.contrast;
    const COLORREF window = colours.window;
    const COLORREF text = colours.text;
    const COLORREF highlight = colours.highlight;
    const OwnedGdi background(::CreateSolidBrush(window));
    const OwnedGdi frame(::CreateSolidBrush(text));
    ::FillRect(dc, &client, static_cast<HBRUSH>(background.get()));

    const HWND map = ::GetDlgItem(m_hWnd, IDC_STATS_MAP);
    const Selection font(dc, FontOf(map));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, text);
    for (int row = 0; row < 7; ++row) {
        const int top = m_top + row * m_pitch;
        DrawUtf8(dc, Initial(WeekdayName(m_grid.WeekdayOfRow(row))),
                 {m_left - m_labels, top, m_left - m_gap, top + m_pitch - m_gap},
                 DT_CENTER | DT_VCENTER);
    }
    for (int month = 1; month <= 12; ++month) {
        // Over the first week that the month begins on its first row.
        const int first =
            reading::DayOfYear(1, static_cast<short>(month), static_cast<short>(m_year));
        // A month whose first day falls on row 3 of column 4 gets its letter over column 5; one
        // that starts on row 0 gets it over its own column.
        const int column = m_grid.Column(first) + (m_grid.Row(first) == 0 ? 0 : 1);
        const int left = m_left + column * m_pitch;
        DrawUtf8(dc, Initial(MonthName(month)), {left, 0, left + 3 * m_pitch, m_top - m_gap},
                 DT_LEFT | DT_BOTTOM);
    }

    // The shades, made once for the paint.
    OwnedGdi shades[5];
    // Level 0 is a day without an entry and 4 the top quartile. High contrast leaves the first as
    // plain ground, fills the last and hatches levels 1 to 3, hence the index of level - 1.
    for (int level = 0; level < 5; ++level) {
        if (!contrast)
            shades[level].reset(::CreateSolidBrush(Blend(window, highlight, kShadePercent[level])));
        else if (level == 0)
            shades[level].reset(::CreateSolidBrush(window));
        else if (level == 4)
            shades[level].reset(::CreateSolidBrush(highlight));
        else
            shades[level].reset(::CreateHatchBrush(kHatches[level - 1], highlight));
    }
    ::SetBkColor(dc, window);
    for (int day = 0; day < m_grid.days; ++day) {
        const RECT cell = DayCell(day);
        // Used as an index into shades, so it must lie between 0 and 4.
        const int level = m_figures.Level(day);
        if (contrast)
            ::FillRect(dc, &cell, static_cast<HBRUSH>(background.get()));
        ::FillRect(dc, &cell, static_cast<HBRUSH>(shades[level].get()));
        if (contrast)
            ::FrameRect(dc, &cell, static_cast<HBRUSH>(frame.get()));
    }

    // Today, outlined twice: round its square and its square's edge.
    int day = 0, month = 0, year = 0;
    DayOfNumber(m_today, day, month, year);
    // Today is outlined only when its own year is shown; in another year the same square would be
    // a different day.
    if (year == m_year) {
        RECT cell = DayCell(reading::DayOfYear(static_cast<short>(day), static_cast<short>(month),
                                               static_cast<short>(year)));
        ::FrameRect(dc, &cell, static_cast<HBRUSH>(frame.get()));
        ::InflateRect(&cell, 1, 1);
        ::FrameRect(dc, &cell, static_cast<HBRUSH>(frame.get()));
    }
    if (::GetFocus() == map) {
        RECT cell = DayCell(m_cursor);
        ::InflateRect(&cell, 2, 2);
        ::SetTextColor(dc, text);
        ::DrawFocusRect(dc, &cell);
    }
}

void CStatisticsDlg::PaintMonths(HDC dc, const RECT& client) const {
    const ChartColours colours = Colours();
    const COLORREF window = colours.window;
    const OwnedGdi background(::CreateSolidBrush(window));
    const OwnedGdi bars(::CreateSolidBrush(colours.highlight));
    const OwnedGdi baseline(::CreateSolidBrush(colours.dimmed));
    ::FillRect(dc, &client, static_cast<HBRUSH>(background.get()));

    const HWND chart = ::GetDlgItem(m_hWnd, IDC_STATS_MONTHS);
    const Selection font(dc, FontOf(chart));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, colours.text);
    TEXTMETRICW metrics = {};
    ::GetTextMetricsW(dc, &metrics);
    const int line = metrics.tmHeight;
    const int margin = std::max(2, line / 4);
    // One line and a margin stay free above the tallest bar for its figure, and the same below the
    // base line for the month letters.
    const int top = line + margin;
    const int bottom = client.bottom - line - margin;
    // Each month gets a twelfth of the width and its bar three fifths of that. A chart 320 pixels
    // wide with a margin of 4 has slots of 312 / 12 = 26 and bars of 26 * 3 / 5 = 15, set 5 pixels
    // into the slot.
    const int slot = std::max(1, static_cast<int>(client.right - 2 * margin) / 12);
    const int width = std::max(2, slot * 3 / 5);
    const unsigned long long most =
        *std::max_element(m_figures.monthWords.begin(), m_figures.monthWords.end());
    const RECT base = {margin, bottom, client.right - margin, bottom + 1};
    ::FillRect(dc, &base, static_cast<HBRUSH>(baseline.get()));
    const int busiest = m_figures.BusiestMonth();
    for (int month = 0; month < 12; ++month) {
        const int left = margin + month * slot;
        const int x = left + (slot - width) / 2;
        const unsigned long long words = m_figures.monthWords[static_cast<size_t>(month)];
        int height = 0;
        // The test of most avoids a division by zero in a year without words. The product comes
        // before the division to keep the fraction: with 100 pixels, 50 words of 200 give 25. One
        // word of 1000 would give 0 and is raised to 1, so a month with words always shows a bar.
        if (most > 0 && words > 0)
            height = std::max(1, static_cast<int>((bottom - top) * words / most));
        const RECT bar = {x, bottom - height, x + width, bottom};
        ::FillRect(dc, &bar, static_cast<HBRUSH>(bars.get()));
        DrawUtf8(dc, Initial(MonthName(month + 1)), {left, bottom + 1, left + slot, client.bottom},
                 DT_CENTER | DT_TOP);
        if (month + 1 == busiest) {
            // The figure over its bar, kept inside the chart.
            const std::string figure = reading::GroupedNumber(words);
            const int figureWidth = static_cast<int>(TextSize(dc, WideFromUtf8(figure)).cx);
            // Centred over the bar, then moved inside the margins. In that chart December's bar
            // starts at 295, so a figure 50 wide would start at 302 - 25 = 277 and is moved to 320
            // - 4 - 50 = 266. The left margin wins if the figure is wider than the chart.
            int figureLeft = x + width / 2 - figureWidth / 2;
            figureLeft = std::max(margin, std::min(figureLeft, static_cast<int>(client.right) -
                                                                   margin - figureWidth));
            DrawUtf8(dc, figure, {figureLeft, 0, figureLeft + figureWidth, bottom - height - 1},
                     DT_LEFT | DT_BOTTOM);
        }
    }
}
