/*
 * Paints push buttons, check boxes, radio buttons and group boxes in a palette's colours.
 * DrawDarkButton answers a custom draw notification: it picks the painter by button type and, when
 * it has painted, tells the control to skip its own drawing. DrawDarkGroupBox instead paints over
 * the frame and caption in a device context it is given. Both select the control's font first,
 * because Scale takes its sizes from the font selected at that moment and the labels are drawn
 * with it.
 */
#include "framework/DarkControls.h"

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>

namespace {

COLORREF Ref(Rgb colour) {
    return RGB(colour.r, colour.g, colour.b);
}

// GDI does not delete a pen or brush that is still selected. Declare the owner before the Selected
// that uses it: locals go in reverse order, so the old object is back in place before the delete.
struct GdiDeleter {
    void operator()(HGDIOBJ object) const { ::DeleteObject(object); }
};
using OwnedPen = std::unique_ptr<std::remove_pointer_t<HPEN>, GdiDeleter>;
using OwnedBrush = std::unique_ptr<std::remove_pointer_t<HBRUSH>, GdiDeleter>;

// An object selected into a device context for a scope.
class Selected {
public:
    // Keeps what was selected before, so nested scopes unwind to the context's first state.
    Selected(HDC dc, HGDIOBJ object) : m_dc(dc), m_old(::SelectObject(dc, object)) {}
    ~Selected() { ::SelectObject(m_dc, m_old); }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

// Sizes follow the control's font, which the dialog's layout scales with
// the screen: the dialogs' 8-point font is 13 pixels high at 100%.
class Scale {
public:
    explicit Scale(HDC dc) {
        TEXTMETRICW metrics = {};
        ::GetTextMetricsW(dc, &metrics);
        // Without metrics the height is taken as 13, which leaves sizes as they are at 100%.
        m_nFontHeight = metrics.tmHeight > 0 ? metrics.tmHeight : 13;
    }
    // Rounds to the nearest pixel: with a font 20 high, 4 becomes 6 and 1 becomes 2. Never below
    // 1, so a thin line does not vanish with a small font.
    int operator()(int pixelsAt100) const {
        return std::max(1, ::MulDiv(pixelsAt100, m_nFontHeight, 13));
    }
    int FontHeight() const { return m_nFontHeight; }

private:
    int m_nFontHeight;
};

// Opaque output of no text fills the rectangle with the background colour, with no brush to make.
// The context keeps that colour afterwards.
void Fill(HDC dc, const RECT& rect, Rgb colour) {
    ::SetBkColor(dc, Ref(colour));
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(
        std::max(0, ::GetWindowTextW(window, text.data(), static_cast<int>(text.size())))));
    return text;
}

// The underlined access keys and the focus rectangle show only once the
// keyboard was used, as the system's own buttons do.
LRESULT KeyboardCues(HWND window) {
    return ::SendMessageW(window, WM_QUERYUISTATE, 0, 0);
}

// DT_HIDEPREFIX still takes the ampersand out of the text; just the underline is left away.
UINT PrefixFlag(HWND window) {
    return (KeyboardCues(window) & UISF_HIDEACCEL) ? DT_HIDEPREFIX : 0;
}

void DrawLabel(HWND button, HDC dc, RECT rect, UINT format, Rgb colour) {
    const std::wstring text = TextOf(button);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, Ref(colour));
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
                format | PrefixFlag(button));
}

// The context's text and background colours are changed here and not put back, so both painters
// call this last, after the label.
void DrawFocus(HWND button, HDC dc, RECT rect) {
    if (KeyboardCues(button) & UISF_HIDEFOCUS)
        return;
    // Drawn by inverting, so it shows on any ground.
    ::SetTextColor(dc, RGB(0, 0, 0));
    ::SetBkColor(dc, RGB(255, 255, 255));
    ::DrawFocusRect(dc, &rect);
}

// Painted from the ground up: background, face with its border, label, focus. If the pen or brush
// cannot be made, the label still appears on the plain background.
void DrawPushButton(HWND button, HDC dc, const RECT& rect, UINT state, const Palette& palette) {
    const Scale scaled(dc);
    const bool pressed = (state & CDIS_SELECTED) != 0;
    const bool disabled = (state & CDIS_DISABLED) != 0;
    const LONG type = ::GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK;
    // Disabled wins over the rest: a disabled default button gets the thin dimmed border, not the
    // accent.
    const bool standsOut =
        !disabled && (type == BS_DEFPUSHBUTTON || (state & (CDIS_DEFAULT | CDIS_HOT)) != 0);
    const int line = scaled(1);

    // The whole rectangle first, since the rounded face leaves the corners uncovered.
    Fill(dc, rect, palette.background);
    // PS_INSIDEFRAME keeps the wider border within the rectangle, so it grows inward and is not
    // cut at the edge.
    const OwnedPen pen(::CreatePen(PS_INSIDEFRAME, standsOut ? 2 * line : line,
                                   Ref(standsOut ? palette.accent : palette.dimmedText)));
    // A pressed face takes the background's colour and seems to sink into it.
    const OwnedBrush face(::CreateSolidBrush(Ref(pressed ? palette.background : palette.surface)));
    if (pen && face) {
        const Selected selectPen(dc, pen.get());
        const Selected selectBrush(dc, face.get());
        const int corner = scaled(4);
        ::RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, corner, corner);
    }
    DrawLabel(button, dc, rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
              disabled ? palette.dimmedText : palette.text);
    if (state & CDIS_FOCUS) {
        RECT focus = rect;
        // Clears the border at its widest: at 100% the inset is 3 + 1 = 4 pixels against a border
        // of 2.
        const int inset = scaled(3) + line;
        ::InflateRect(&focus, -inset, -inset);
        DrawFocus(button, dc, focus);
    }
}

void DrawCheckMark(HWND button, HDC dc, const RECT& rect, UINT state, const Palette& palette,
                   bool radio) {
    const Scale scaled(dc);
    const bool disabled = (state & CDIS_DISABLED) != 0;
    const bool pressed = (state & CDIS_SELECTED) != 0;
    // Asked of the button itself; the item state passed in is used here for pressed, disabled and
    // focused.
    const LRESULT check = ::SendMessageW(button, BM_GETCHECK, 0, 0);
    const int size = scaled(13);
    const int line = scaled(1);
    const Rgb edge = disabled ? palette.dimmedText : palette.text;
    const Rgb mark = disabled ? palette.dimmedText : palette.accent;

    Fill(dc, rect, palette.background);
    // Centres the mark on the control's height: 17 high with a mark of 13 leaves 2 pixels above.
    const int top = rect.top + (rect.bottom - rect.top - size) / 2;
    const RECT box = {rect.left, top, rect.left + size, top + size};
    const OwnedPen pen(::CreatePen(PS_INSIDEFRAME, line, Ref(edge)));
    // Just a ticked check box is filled with the mark colour; a radio button keeps its ground and
    // gets a dot.
    const bool filled = !radio && check == BST_CHECKED;
    // Checked comes before pressed, so a ticked box keeps its fill while the mouse is down.
    const OwnedBrush ground(::CreateSolidBrush(Ref(filled    ? mark
                                                   : pressed ? palette.background
                                                             : palette.surface)));
    const OwnedBrush dot(::CreateSolidBrush(Ref(mark)));
    if (pen && ground && dot) {
        const Selected selectPen(dc, pen.get());
        const Selected selectBrush(dc, ground.get());
        if (radio) {
            ::Ellipse(dc, box.left, box.top, box.right, box.bottom);
            if (check == BST_CHECKED) {
                const Selected selectDot(dc, dot.get());
                const Selected noEdge(dc, ::GetStockObject(NULL_PEN));
                // With no pen, GDI draws the ellipse one pixel short at right and bottom, hence
                // the + 1 on those sides. At size 13 the inset is 4 and the dot covers 5 pixels,
                // with 4 left on either side.
                const int inset = size * 3 / 13 + 1;
                ::Ellipse(dc, box.left + inset, box.top + inset, box.right - inset + 1,
                          box.bottom - inset + 1);
            }
        } else {
            ::Rectangle(dc, box.left, box.top, box.right, box.bottom);
            if (check == BST_INDETERMINATE) {
                // FillRect leaves out just the right and bottom edges as given, so no extra pixel
                // is needed: at size 13 the square is 13 - 2 * 4 = 5 wide.
                RECT inner = box;
                ::InflateRect(&inner, -(size * 3 / 13 + 1), -(size * 3 / 13 + 1));
                ::FillRect(dc, &inner, dot.get());
            }
        }
    }
    if (filled) {
        // A tick in the surface's colour, which the accent keeps legible.
        const OwnedPen tickPen(::CreatePen(PS_SOLID, scaled(2), Ref(palette.surface)));
        if (tickPen) {
            const Selected selectTick(dc, tickPen.get());
            // Points in thirteenths of the box, so the tick grows with it: (3,7), (5,9), (10,4) at
            // size 13 and (6,14), (10,18), (20,8) at 26.
            const POINT tick[] = {{box.left + size * 3 / 13, box.top + size * 7 / 13},
                                  {box.left + size * 5 / 13, box.top + size * 9 / 13},
                                  {box.left + size * 10 / 13, box.top + size * 4 / 13}};
            ::Polyline(dc, tick, 3);
        }
    }

    const LONG style = ::GetWindowLongW(button, GWL_STYLE);
    RECT label = {box.right + scaled(5), rect.top, rect.right, rect.bottom};
    UINT format = DT_LEFT | DT_SINGLELINE | DT_VCENTER;
    // DT_VCENTER works for a single line only, so wrapped text is measured first and its top set
    // by hand.
    if (style & BS_MULTILINE) {
        // Centred as a block of lines.
        RECT measured = label;
        const std::wstring text = TextOf(button);
        ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured,
                    DT_LEFT | DT_WORDBREAK | DT_CALCRECT);
        const int height = measured.bottom - measured.top;
        // Text of 26 in a control of 30 starts 2 pixels down. Text taller than the control would
        // start above it, so it is held at the top and loses its last lines instead of its first.
        label.top = std::max(rect.top, rect.top + (rect.bottom - rect.top - height) / 2);
        format = DT_LEFT | DT_WORDBREAK;
    }
    DrawLabel(button, dc, label, format, disabled ? palette.dimmedText : palette.text);
    if (state & CDIS_FOCUS) {
        // The focus goes round the text, not the whole label area. It is measured anew, widened by
        // a line and then cut to the control, so that a long text cannot carry it outside.
        RECT focus = label;
        const std::wstring text = TextOf(button);
        ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &focus,
                    (format & ~DT_VCENTER) | DT_CALCRECT | PrefixFlag(button));
        const int height = focus.bottom - focus.top;
        // Measured without DT_VCENTER, a single line lies at the top and is moved to where the
        // label was centred: 13 high in 17 moves down 2. A wrapped text was measured from its
        // centred top already.
        if (!(style & BS_MULTILINE))
            ::OffsetRect(&focus, 0, (rect.bottom - rect.top - height) / 2 - (focus.top - rect.top));
        ::InflateRect(&focus, line, line);
        ::IntersectRect(&focus, &focus, &rect);
        DrawFocus(button, dc, focus);
    }
}

} // namespace

// On false the result is left untouched and the caller must let the control draw itself; on true
// it must return the result to the control.
bool DrawDarkButton(const NMCUSTOMDRAW& draw, const Palette& palette, LRESULT& result) {
    // The painters do the whole control in this one stage, so the others are declined.
    if (draw.dwDrawStage != CDDS_PREPAINT)
        return false;
    const HWND button = draw.hdr.hwndFrom;
    const LONG type = ::GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK;
    const HFONT font = reinterpret_cast<HFONT>(::SendMessageW(button, WM_GETFONT, 0, 0));
    // A control that was never given a font answers with null. Selected ahead of the switch, as
    // the painters measure at once.
    const Selected selectFont(draw.hdc, font ? static_cast<HGDIOBJ>(font)
                                             : ::GetStockObject(DEFAULT_GUI_FONT));
    switch (type) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
        DrawPushButton(button, draw.hdc, draw.rc, draw.uItemState, palette);
        break;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
        DrawCheckMark(button, draw.hdc, draw.rc, draw.uItemState, palette, false);
        break;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        DrawCheckMark(button, draw.hdc, draw.rc, draw.uItemState, palette, true);
        break;
    // Other button types are declined before anything is painted; the font goes back on return.
    default:
        return false;
    }
    result = CDRF_SKIPDEFAULT;
    return true;
}

// The caption comes last because it has to break the frame's top line.
void DrawDarkGroupBox(HWND box, HDC dc, const Palette& palette) {
    RECT rect;
    ::GetClientRect(box, &rect);
    const HFONT font = reinterpret_cast<HFONT>(::SendMessageW(box, WM_GETFONT, 0, 0));
    const Selected selectFont(dc, font ? static_cast<HGDIOBJ>(font)
                                       : ::GetStockObject(DEFAULT_GUI_FONT));
    const Scale scaled(dc);
    const int line = scaled(1);
    // The top line runs through the middle of the caption: 6 pixels down for a font 13 high.
    const int top = rect.top + scaled.FontHeight() / 2;

    // Where the system's own frame stands, cleared first, then the frame.
    const RECT sides[] = {{rect.left, top - line, rect.right, top + 2 * line},
                          {rect.left, top, rect.left + 2 * line, rect.bottom},
                          {rect.right - 2 * line, top, rect.right, rect.bottom},
                          {rect.left, rect.bottom - 2 * line, rect.right, rect.bottom}};
    // Strips along the edges are cleared, not the inside, where other controls of the dialog may
    // lie.
    for (const RECT& side : sides)
        Fill(dc, side, palette.background);
    // The new frame is one line thick and lies within the cleared strips, which are wider to take
    // away the old one.
    const RECT frame[] = {{rect.left, top, rect.right, top + line},
                          {rect.left, top, rect.left + line, rect.bottom},
                          {rect.right - line, top, rect.right, rect.bottom},
                          {rect.left, rect.bottom - line, rect.right, rect.bottom}};
    for (const RECT& side : frame)
        Fill(dc, side, palette.dimmedText);

    const std::wstring text = TextOf(box);
    // Without a caption the top line stays unbroken.
    if (text.empty())
        return;
    // Starts 8 pixels in at 100%; the measuring then draws the right edge to the text's own width.
    RECT label = {rect.left + scaled(8), rect.top, rect.right - scaled(8),
                  rect.top + scaled.FontHeight()};
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &label,
                DT_LEFT | DT_SINGLELINE | DT_CALCRECT | PrefixFlag(box));
    // A little wider than the text, so that the frame stops short of the first and last letters.
    RECT ground = label;
    ::InflateRect(&ground, scaled(2), 0);
    Fill(dc, ground, palette.background);
    DrawLabel(box, dc, label, DT_LEFT | DT_SINGLELINE,
              ::IsWindowEnabled(box) ? palette.text : palette.dimmedText);
}
