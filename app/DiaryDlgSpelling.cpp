// The entry's spelling, checked as it is typed: misspelt words get a red
// wavy underline drawn over the edit (subclassed, so that it stays a plain
// edit), the menu on such a word offers the right ones, and the system menu
// switches it on and off and picks the language. Typing never waits for it:
// the word the caret leaves is checked at once, the whole visible text when
// typing pauses, and each word's verdict is cached for the session. It never
// changes the text by itself, and while the diary is locked it holds and
// checks nothing.
#include "app/DiaryDlg.h"

#include <windowsx.h>

#include <algorithm>

#include "dialogs/SpellLanguageDlg.h"
#include "platform/Seams.h"
#include "platform/SpellEngines.h"
#include "platform/SystemCaseFold.h"
#include "platform/WideText.h"
#include "settings/SettingsStore.h"
#include "settings/SpellingSettings.h"

namespace {

// The pause in typing after which the whole visible text is checked.
constexpr UINT kPauseMilliseconds = 300;
const COLORREF kUnderlineColour = RGB(255, 0, 0);

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::u16string EditText(HWND edit) {
    const int length = ::GetWindowTextLengthW(edit);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int got = ::GetWindowTextW(edit, text.data(), length + 1);
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return std::u16string(text.begin(), text.end());
}

std::wstring Wide(std::u16string_view text) {
    return std::wstring(text.begin(), text.end());
}

// A character's place in the edit's client area; false when the edit has
// none for it (past the end).
bool PositionOf(HWND edit, size_t index, POINT& point) {
    const LRESULT result = ::SendMessageW(edit, EM_POSFROMCHAR, index, 0);
    if (result == -1)
        return false;
    point.x = static_cast<short>(LOWORD(result));
    point.y = static_cast<short>(HIWORD(result));
    return true;
}

// The edit's font in a DC of its own while this lives.
class EditFontDC {
public:
    EditFontDC(HWND edit, HFONT font) : m_hEdit(edit), m_hDC(::GetDC(edit)) {
        m_hOld = font ? ::SelectObject(m_hDC, font) : nullptr;
    }
    ~EditFontDC() {
        if (m_hOld)
            ::SelectObject(m_hDC, m_hOld);
        ::ReleaseDC(m_hEdit, m_hDC);
    }
    EditFontDC(const EditFontDC&) = delete;
    EditFontDC& operator=(const EditFontDC&) = delete;
    HDC Get() const { return m_hDC; }

private:
    HWND m_hEdit;
    HDC m_hDC;
    HGDIOBJ m_hOld;
};

int LineHeight(HWND edit, HFONT font) {
    const EditFontDC dc(edit, font);
    TEXTMETRICW metrics = {};
    ::GetTextMetricsW(dc.Get(), &metrics);
    return metrics.tmHeight > 0 ? metrics.tmHeight : 16;
}

// Where the text's lines start: the edit breaks them at its line ends
// alone, never wrapping (it scrolls sideways instead).
size_t LineStart(std::u16string_view text, size_t line) {
    size_t at = 0;
    for (size_t n = 0; n < line; ++n) {
        const size_t end = text.find(u'\n', at);
        if (end == std::u16string_view::npos)
            return text.size();
        at = end + 1;
    }
    return at;
}

// A pen, a selected object and a clip, each put back as it goes.
class UnderlinePen {
public:
    UnderlinePen(HDC dc, int width)
        : m_hDC(dc), m_hPen(::CreatePen(PS_SOLID, width, kUnderlineColour)),
          m_hOld(::SelectObject(dc, m_hPen)), m_nSaved(::SaveDC(dc)) {}
    ~UnderlinePen() {
        ::RestoreDC(m_hDC, m_nSaved);
        ::SelectObject(m_hDC, m_hOld);
        ::DeleteObject(m_hPen);
    }
    UnderlinePen(const UnderlinePen&) = delete;
    UnderlinePen& operator=(const UnderlinePen&) = delete;

private:
    HDC m_hDC;
    HPEN m_hPen;
    HGDIOBJ m_hOld;
    int m_nSaved;
};

std::wstring MenuText(const std::string& utf8) {
    // A suggestion's "&" is shown, not taken as the item's letter.
    std::wstring text;
    for (const wchar_t c : WideFromUtf8(utf8)) {
        if (c == L'&')
            text += L'&';
        text += c;
    }
    return text;
}

} // namespace

void CDiaryDlg::StartSpelling() {
    CString stored;
    ReadSetting(kSettingSpellCheck, &stored);
    m_bSpellCheck = ParseSpellCheck(stored);
    m_pSpelling = std::make_unique<spelling::SpellSession>(SystemCaseFold);
    m_pSpellEngine = OpenSpellEngine(&m_spellingWhy);
    m_hSpellFont = reinterpret_cast<HFONT>(m_pEdit->SendMessage(WM_GETFONT));
    m_nLineHeight = LineHeight(m_pEdit->m_hWnd, m_hSpellFont);
    // The edit's own procedure replaced, not chained through comctl32's
    // subclassing, whose look-up of a window property on every message is a
    // call to the server under Wine, and so costs more than the check.
    const HWND edit = m_pEdit->m_hWnd;
    ::SetWindowLongPtrW(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_pfnEntryEditProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SpellingEditProc)));

    // The tooltip over a greyed item of the system menu.
    m_hSpellTip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                    WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr,
                                    AfxGetInstanceHandle(), nullptr);
    if (m_hSpellTip) {
        TTTOOLINFOW tool = {};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
        tool.hwnd = m_hWnd;
        tool.uId = 1;
        tool.lpszText = const_cast<wchar_t*>(L"");
        ::SendMessageW(m_hSpellTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        ::SendMessageW(m_hSpellTip, TTM_SETMAXTIPWIDTH, 0, 400);
    }
    UpdateSpellingMenu();
}

void CDiaryDlg::UpdateSpellingMenu() {
    const HMENU menu = GetSystemMenu(FALSE);
    if (!menu)
        return;
    const bool engine = m_pSpellEngine != nullptr;
    const bool dictionary = engine && m_spellingWhy.empty();
    ::CheckMenuItem(menu, IDM_CHECK_SPELLING,
                    MF_BYCOMMAND | (m_bSpellCheck ? MF_CHECKED : MF_UNCHECKED));
    ::EnableMenuItem(menu, IDM_CHECK_SPELLING,
                     MF_BYCOMMAND | (dictionary ? MF_ENABLED : MF_GRAYED));
    ::EnableMenuItem(menu, IDM_SPELL_LANGUAGE, MF_BYCOMMAND | (engine ? MF_ENABLED : MF_GRAYED));
}

bool CDiaryDlg::OpenSpellingDictionary() {
    if (m_pSpelling->HasDictionary())
        return true;
    if (m_bDictionaryTried || !m_pSpellEngine)
        return false;
    m_bDictionaryTried = true;
    CString stored;
    ReadSetting(kSettingSpellLanguage, &stored);
    m_spellLanguage =
        spelling::ChooseLanguage(stored.Str(), UserLanguageTag(), m_pSpellEngine->Languages());
    std::string why = "the engine has no language";
    std::unique_ptr<spelling::SpellDictionary> dictionary =
        m_spellLanguage.empty() ? nullptr : m_pSpellEngine->Open(m_spellLanguage, &why);
    if (!dictionary) {
        m_spellingWhy =
            "The Spelling Dictionary For " + m_spellLanguage + " Cannot Be Used: " + why;
        UpdateSpellingMenu();
        return false;
    }
    m_pSpelling->Use(std::move(dictionary));
    return true;
}

void CDiaryDlg::ForgetSpellingForLock() {
    KillTimer(IDT_SPELLING);
    m_bSpellTimer = false;
    if (m_pSpelling)
        m_pSpelling->Forget();
    m_misspelt.clear();
    m_underlineRects.clear();
    m_bViewMeasured = false;
    m_caretWord = {};
    m_bTypingWord = false;
    // The text it looked at is the diary's.
    m_spellText.clear();
    m_spellText.shrink_to_fit();
    if (m_pEdit && m_pEdit->m_hWnd)
        ::InvalidateRect(m_pEdit->m_hWnd, nullptr, TRUE);
}

spelling::TextRange CDiaryDlg::VisibleText(LRESULT firstLine) const {
    RECT client = {};
    ::GetClientRect(m_pEdit->m_hWnd, &client);
    const size_t lines = static_cast<size_t>((client.bottom - client.top) / m_nLineHeight + 1);
    const size_t first = firstLine > 0 ? static_cast<size_t>(firstLine) : 0;
    const size_t begin = LineStart(m_spellText, first);
    const size_t end = LineStart(std::u16string_view(m_spellText).substr(begin), lines);
    return {begin, begin + end};
}

bool CDiaryDlg::WordRect(const spelling::TextRange& word, RECT& rect) const {
    // One line holds the whole word: the edit's place of its first letter,
    // and the word's own width.
    const HWND edit = m_pEdit->m_hWnd;
    POINT start = {};
    if (word.end > m_spellText.size() || !PositionOf(edit, word.begin, start))
        return false;
    const std::wstring text =
        Wide(std::u16string_view(m_spellText).substr(word.begin, word.end - word.begin));
    SIZE size = {};
    {
        const EditFontDC dc(edit, m_hSpellFont);
        ::GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &size);
    }
    rect = {start.x, start.y, start.x + size.cx, start.y + m_nLineHeight};
    return true;
}

void CDiaryDlg::DrawUnderlines(HDC dc) const {
    if (m_underlineRects.empty())
        return;
    const HWND edit = m_pEdit->m_hWnd;
    // The scale the window is laid out at.
    const UINT dpi = m_dpiLayout.Dpi() ? m_dpiLayout.Dpi() : WindowDpi(edit);
    // Two pixels high, a wave every four, at 96 DPI; scaled with the screen.
    const int amplitude = ::MulDiv(2, static_cast<int>(dpi), 96);
    const int step = std::max(2, ::MulDiv(2, static_cast<int>(dpi), 96));
    const UnderlinePen pen(dc, std::max(1, ::MulDiv(1, static_cast<int>(dpi), 96)));
    // Within the client area where the edit draws its text, never in its
    // margins, which its own painting of the lines leaves alone.
    RECT client = {};
    ::GetClientRect(edit, &client);
    RECT format = client;
    ::SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    ::IntersectRect(&client, &client, &format);
    ::IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
    for (const RECT& rect : m_underlineRects) {
        RECT shown = {};
        if (!::IntersectRect(&shown, &rect, &client))
            continue;
        const int bottom = rect.bottom - 1;
        std::vector<POINT> wave;
        bool up = false;
        for (int x = rect.left; x <= rect.right; x += step, up = !up)
            wave.push_back({x, up ? bottom - amplitude : bottom});
        if (wave.size() >= 2)
            ::Polyline(dc, wave.data(), static_cast<int>(wave.size()));
    }
}

void CDiaryDlg::RedrawUnderlines() const {
    if (m_underlineRects.empty())
        return;
    const HWND edit = m_pEdit->m_hWnd;
    // The caret blinks by inverting: it is hidden while the lines are drawn.
    const bool hidden = ::HideCaret(edit) != FALSE;
    const HDC dc = ::GetDC(edit);
    DrawUnderlines(dc);
    ::ReleaseDC(edit, dc);
    if (hidden)
        ::ShowCaret(edit);
}

void CDiaryDlg::AfterEntryEdit(unsigned changed, bool checkAll) {
    if (!m_pEdit || !m_pSpelling)
        return;
    const HWND edit = m_pEdit->m_hWnd;
    const auto unmarkAll = [&] {
        for (const RECT& rect : m_underlineRects)
            ::InvalidateRect(edit, &rect, TRUE);
        m_underlineRects.clear();
        m_misspelt.clear();
    };
    if (m_bLocked || !SpellingOn()) {
        unmarkAll();
        return;
    }
    // The text is asked for only after a message that may have changed it.
    const std::u16string old = m_spellText;
    if ((changed & kEditText) || checkAll || m_spellText.empty())
        m_spellText = EditText(edit);
    const bool textChanged = m_spellText != old;
    if (!checkAll) {
        // The pause counts from the last change; the timer is set once for
        // it, not again at every key.
        m_nSpellActivity = AfxGetTickCount64();
        if (!m_bSpellTimer)
            m_bSpellTimer = SetTimer(IDT_SPELLING, kPauseMilliseconds, nullptr) != 0;
    }
    if (!m_pSpelling->HasDictionary() && !(checkAll && OpenSpellingDictionary())) {
        unmarkAll();
        return;
    }
    const std::u16string_view shown = m_spellText;
    DWORD selStart = 0;
    DWORD selEnd = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart),
                   reinterpret_cast<LPARAM>(&selEnd));
    const size_t caret = selEnd;
    const spelling::ScriptSet scripts = m_pSpelling->Scripts();
    const spelling::TextRange atCaret =
        selStart == selEnd ? spelling::WordToCheckAt(shown, caret, scripts, SystemCaseFold)
                           : spelling::TextRange{};
    const bool hadWord = m_caretWord.end > m_caretWord.begin;
    const bool hasWord = atCaret.end > atCaret.begin;
    if (hadWord && (!hasWord || atCaret.begin != m_caretWord.begin)) {
        // The caret left the word: it is checked now.
        const spelling::TextRange left = spelling::WordToCheckAt(
            shown, std::min(m_caretWord.begin, shown.size()), scripts, SystemCaseFold);
        if (left.end > left.begin)
            m_pSpelling->IsCorrect(shown.substr(left.begin, left.end - left.begin));
        m_bTypingWord = false;
    }
    if (textChanged)
        m_bTypingWord = hasWord && caret == atCaret.end;
    m_caretWord = atCaret;

    const LRESULT firstLine = ::SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
    const spelling::TextRange visible = VisibleText(firstLine);
    std::vector<spelling::TextRange> marks = m_pSpelling->Misspelt(
        shown, visible.begin, visible.end,
        checkAll ? spelling::SpellSession::Lookup::All : spelling::SpellSession::Lookup::CachedOnly,
        m_bTypingWord ? caret : std::u16string_view::npos);

    // Scrolled (by the bars, the wheel, or the caret taken out of view, as
    // typing a long line does at every few keys): what was drawn moved with
    // the text, by as much as the first visible line's start. A new font,
    // or a view with no place to measure, has every place taken anew.
    POINT origin = {};
    const bool measured = PositionOf(edit, visible.begin, origin);
    const bool anew = (changed & kEditView) != 0 || !measured || !m_bViewMeasured;
    // The old first line now stands as many lines above the new one as
    // the view went down.
    const LONG dx = origin.x - m_viewOrigin.x;
    const LONG dy =
        origin.y - static_cast<LONG>(firstLine - m_nViewLine) * m_nLineHeight - m_viewOrigin.y;
    m_viewOrigin = origin;
    m_nViewLine = firstLine;
    m_bViewMeasured = measured;
    const auto moved = [dx, dy](RECT rect) {
        ::OffsetRect(&rect, dx, dy);
        return rect;
    };

    // The part of the text that changed: a word before it, or on a line
    // after it when no line came or went, stands where it stood.
    size_t prefix = 0;
    const size_t shorter = std::min(old.size(), shown.size());
    while (prefix < shorter && old[prefix] == shown[prefix])
        ++prefix;
    size_t suffix = 0;
    while (suffix < shorter - prefix &&
           old[old.size() - 1 - suffix] == shown[shown.size() - 1 - suffix])
        ++suffix;
    const size_t newEnd = shown.size() - suffix;
    const auto lineEnds = [](std::u16string_view part) {
        return std::count(part.begin(), part.end(), u'\n');
    };
    const bool sameLines =
        lineEnds(std::u16string_view(old).substr(prefix, old.size() - suffix - prefix)) ==
        lineEnds(shown.substr(prefix, newEnd - prefix));
    const std::ptrdiff_t delta =
        static_cast<std::ptrdiff_t>(shown.size()) - static_cast<std::ptrdiff_t>(old.size());
    const auto oldRect = [&](size_t begin, size_t end, RECT& rect) {
        for (size_t i = 0; i < m_misspelt.size() && i < m_underlineRects.size(); ++i) {
            if (m_misspelt[i].begin == begin && m_misspelt[i].end == end) {
                rect = moved(m_underlineRects[i]);
                return true;
            }
        }
        return false;
    };
    std::vector<RECT> rects;
    // The edit draws a key's change itself, over the rest of its line: the
    // lines are drawn again when one may be under it, or is new.
    bool redraw = anew;
    for (const spelling::TextRange& word : marks) {
        RECT rect = {};
        bool kept = false;
        if (!anew && word.end <= prefix)
            kept = oldRect(word.begin, word.end, rect);
        else if (!anew && sameLines && word.begin >= newEnd &&
                 shown.substr(newEnd, word.begin - newEnd).find(u'\n') != std::u16string_view::npos)
            kept =
                oldRect(static_cast<size_t>(static_cast<std::ptrdiff_t>(word.begin) - delta),
                        static_cast<size_t>(static_cast<std::ptrdiff_t>(word.end) - delta), rect);
        if (!kept && !WordRect(word, rect))
            rect = {};
        if (!kept ||
            (word.begin >= prefix &&
             shown.substr(prefix, word.begin - prefix).find(u'\n') == std::u16string_view::npos))
            redraw = true;
        rects.push_back(rect);
    }
    // What is no longer marked is drawn again by the edit, without its line.
    if (anew) {
        ::InvalidateRect(edit, nullptr, FALSE);
    } else {
        for (const RECT& old : m_underlineRects) {
            const RECT rect = moved(old);
            if (std::none_of(rects.begin(), rects.end(),
                             [&](const RECT& kept) { return SameRect(kept, rect); }))
                ::InvalidateRect(edit, &rect, TRUE);
        }
    }
    m_misspelt = std::move(marks);
    m_underlineRects = std::move(rects);
    if (redraw)
        RedrawUnderlines();
}

void CDiaryDlg::OnSpellingTimer() {
    const ULONGLONG since = AfxGetTickCount64() - m_nSpellActivity;
    if (since < kPauseMilliseconds) {
        SetTimer(IDT_SPELLING, static_cast<UINT>(kPauseMilliseconds - since), nullptr);
        return;
    }
    KillTimer(IDT_SPELLING);
    m_bSpellTimer = false;
    AfterEntryEdit(kEditText, true);
}

LRESULT CALLBACK CDiaryDlg::SpellingEditProc(HWND edit, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    CDiaryDlg* const dlg = reinterpret_cast<CDiaryDlg*>(::GetWindowLongPtrW(edit, GWLP_USERDATA));
    if (message == WM_NCDESTROY) {
        // The edit goes: its own procedure back, for its last message.
        const WNDPROC own = dlg->m_pfnEntryEditProc;
        ::SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
        ::SetWindowLongPtrW(edit, GWLP_USERDATA, 0);
        dlg->m_pfnEntryEditProc = nullptr;
        return ::CallWindowProcW(own, edit, message, wParam, lParam);
    }
    return dlg->OnSpellingEditMessage(edit, message, wParam, lParam);
}

LRESULT CDiaryDlg::OnSpellingEditMessage(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CONTEXTMENU && SpellingOn() && !m_bLocked && ShowSpellingMenu(lParam))
        return 0;
    if (message == WM_SETTEXT) {
        // Another day's text: the caret leaves no word of it.
        m_caretWord = {};
        m_bTypingWord = false;
    }
    const LRESULT result = ::CallWindowProcW(m_pfnEntryEditProc, edit, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        RedrawUnderlines();
        break;
    case WM_PRINTCLIENT:
        DrawUnderlines(reinterpret_cast<HDC>(wParam));
        break;
    case WM_CHAR:
    case WM_KEYDOWN:
    case WM_IME_CHAR:
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
    case EM_REPLACESEL:
    case WM_SETTEXT:
        AfterEntryEdit(kEditText);
        break;
    case WM_SETFONT:
        m_hSpellFont = reinterpret_cast<HFONT>(wParam);
        m_nLineHeight = LineHeight(edit, m_hSpellFont);
        AfterEntryEdit(kEditView);
        break;
    case WM_SIZE:
        AfterEntryEdit(kEditView);
        break;
    // The view moves: the underlines shown go along, those scrolled into
    // view are found.
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_MOUSEWHEEL:
    case EM_LINESCROLL:
    case EM_SCROLL:
    case EM_SCROLLCARET:
    case WM_TIMER:
    case EM_SETSEL:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        AfterEntryEdit(kEditCaret);
        break;
    case WM_MOUSEMOVE:
        // A selection being dragged redraws the text it passes.
        if (wParam & MK_LBUTTON)
            AfterEntryEdit(kEditCaret);
        break;
    default:
        break;
    }
    return result;
}

bool CDiaryDlg::ShowSpellingMenu(LPARAM pointParam) {
    const HWND edit = m_pEdit->m_hWnd;
    if (!OpenSpellingDictionary())
        return false;
    m_spellText = EditText(edit);
    const std::u16string_view text = m_spellText;
    // The key (Shift+F10, the menu key) asks at the caret; the mouse where
    // it was clicked, on the word itself and not beside it.
    const bool byKey = GET_X_LPARAM(pointParam) == -1 && GET_Y_LPARAM(pointParam) == -1;
    size_t position = 0;
    POINT at = {GET_X_LPARAM(pointParam), GET_Y_LPARAM(pointParam)};
    if (byKey) {
        DWORD selStart = 0;
        DWORD selEnd = 0;
        ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart),
                       reinterpret_cast<LPARAM>(&selEnd));
        position = selEnd;
    } else {
        POINT client = at;
        ::ScreenToClient(edit, &client);
        const LRESULT found =
            ::SendMessageW(edit, EM_CHARFROMPOS, 0, MAKELPARAM(client.x, client.y));
        position = LOWORD(found);
        at = client;
    }
    const spelling::TextRange word = m_pSpelling->MisspeltAt(text, position);
    if (word.end <= word.begin)
        return false;
    RECT rect = {};
    if (!WordRect(word, rect))
        return false;
    if (!byKey && !::PtInRect(&rect, at))
        return false;
    if (byKey)
        at = {rect.left, rect.bottom};
    ::ClientToScreen(edit, &at);

    const std::u16string misspelt(text.substr(word.begin, word.end - word.begin));
    const std::vector<std::string> suggestions = m_pSpelling->Suggestions(misspelt);
    // Keys typed while they were looked up go into the text, not to a menu
    // that came up under them.
    MSG waiting;
    if (::PeekMessageW(&waiting, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE))
        return true;

    const HMENU menu = ::CreatePopupMenu();
    if (!menu)
        return false;
    for (size_t i = 0; i < suggestions.size(); ++i)
        ::AppendMenuW(menu, MF_STRING, IDM_SPELL_SUGGESTION + i, MenuText(suggestions[i]).c_str());
    if (suggestions.empty())
        ::AppendMenuW(menu, MF_STRING | MF_GRAYED, IDM_SPELL_NO_SUGGESTIONS, L"No Suggestions");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING, IDM_SPELL_ADD, L"&Add To Dictionary");
    ::AppendMenuW(menu, MF_STRING, IDM_SPELL_IGNORE, L"&Ignore");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    // The edit's own commands, greyed as its own menu greys them.
    DWORD selStart = 0;
    DWORD selEnd = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart),
                   reinterpret_cast<LPARAM>(&selEnd));
    const UINT selected = selStart != selEnd ? MF_ENABLED : MF_GRAYED;
    const UINT pasteable = ::IsClipboardFormatAvailable(CF_UNICODETEXT) ? MF_ENABLED : MF_GRAYED;
    ::AppendMenuW(menu, MF_STRING | selected, IDM_SPELL_CUT, L"Cu&t");
    ::AppendMenuW(menu, MF_STRING | selected, IDM_SPELL_COPY, L"&Copy");
    ::AppendMenuW(menu, MF_STRING | pasteable, IDM_SPELL_PASTE, L"&Paste");
    ::AppendMenuW(menu, MF_STRING | selected, IDM_SPELL_DELETE, L"&Delete");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING, IDM_SPELL_SELECT_ALL, L"Select &All");
    const UINT command = static_cast<UINT>(
        ::TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                           at.x, at.y, m_hWnd, nullptr));
    ::DestroyMenu(menu);

    // The word as it stands now: nothing is done to a text that changed.
    const std::u16string now = EditText(edit);
    const bool wordStands =
        word.end <= now.size() &&
        std::u16string_view(now).substr(word.begin, word.end - word.begin) == misspelt;
    if (command >= IDM_SPELL_SUGGESTION && command < IDM_SPELL_SUGGESTION + suggestions.size()) {
        if (!wordStands)
            return true;
        const std::wstring replacement = WideFromUtf8(suggestions[command - IDM_SPELL_SUGGESTION]);
        const size_t limit = static_cast<size_t>(::SendMessageW(edit, EM_GETLIMITTEXT, 0, 0));
        if (now.size() - misspelt.size() + replacement.size() > limit) {
            // The edit would cut the word short.
            ::MessageBeep(MB_ICONWARNING);
            return true;
        }
        // One edit, which Undo takes back whole.
        ::SendMessageW(edit, EM_SETSEL, word.begin, word.end);
        ::SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(replacement.c_str()));
        return true;
    }
    switch (command) {
    case IDM_SPELL_ADD:
        m_pSpelling->AddToDictionary(misspelt);
        AfterEntryEdit(kEditCaret);
        break;
    case IDM_SPELL_IGNORE:
        m_pSpelling->Ignore(misspelt);
        AfterEntryEdit(kEditCaret);
        break;
    case IDM_SPELL_CUT:
        ::SendMessageW(edit, WM_CUT, 0, 0);
        break;
    case IDM_SPELL_COPY:
        ::SendMessageW(edit, WM_COPY, 0, 0);
        break;
    case IDM_SPELL_PASTE:
        ::SendMessageW(edit, WM_PASTE, 0, 0);
        break;
    case IDM_SPELL_DELETE:
        ::SendMessageW(edit, WM_CLEAR, 0, 0);
        break;
    case IDM_SPELL_SELECT_ALL:
        ::SendMessageW(edit, EM_SETSEL, 0, -1);
        break;
    default:
        break;
    }
    return true;
}

void CDiaryDlg::OnCheckSpelling() {
    if (!m_pSpellEngine || !m_spellingWhy.empty())
        return;
    m_bSpellCheck = !m_bSpellCheck;
    WriteSetting(kSettingSpellCheck, FormatSpellCheck(m_bSpellCheck));
    UpdateSpellingMenu();
    if (m_bSpellCheck)
        AfterEntryEdit(kEditText, true);
    else
        AfterEntryEdit(kEditCaret);
}

void CDiaryDlg::OnSpellLanguage() {
    if (!m_pSpellEngine)
        return;
    const std::vector<spelling::SpellLanguage> languages = m_pSpellEngine->Languages();
    if (languages.empty())
        return;
    CString stored;
    ReadSetting(kSettingSpellLanguage, &stored);
    const std::string current =
        m_spellLanguage.empty()
            ? spelling::ChooseLanguage(stored.Str(), UserLanguageTag(), languages)
            : m_spellLanguage;
    std::vector<std::string> lines;
    size_t selected = 0;
    for (size_t i = 0; i < languages.size(); ++i) {
        const std::string name =
            languages[i].name.empty() ? LanguageDisplayName(languages[i].tag) : languages[i].name;
        lines.push_back(name.empty() || name == languages[i].tag ? languages[i].tag
                                                                 : name + " - " + languages[i].tag);
        if (languages[i].tag == current)
            selected = i;
    }
    CSpellLanguageDlg dialog(lines, selected, this);
    if (dialog.DoModal() != IDOK || dialog.Chosen() >= languages.size())
        return;
    const std::string tag = languages[dialog.Chosen()].tag;
    std::string why;
    std::unique_ptr<spelling::SpellDictionary> dictionary = m_pSpellEngine->Open(tag, &why);
    if (!dictionary) {
        AfxMessageBox(("The Spelling Dictionary For " + tag + " Cannot Be Used: " + why).c_str(),
                      MB_ICONERROR);
        return;
    }
    WriteSetting(kSettingSpellLanguage, CString(tag.c_str()));
    m_spellLanguage = tag;
    m_bDictionaryTried = true;
    m_spellingWhy.clear();
    m_pSpelling->Use(std::move(dictionary));
    UpdateSpellingMenu();
    // The marks of the old language go, the new one's come at once.
    AfterEntryEdit(kEditText, true);
}

void CDiaryDlg::OnMenuSelect(WPARAM item, LPARAM menuParam) {
    const UINT id = LOWORD(item);
    const UINT flags = HIWORD(item);
    const HMENU menu = reinterpret_cast<HMENU>(menuParam);
    bool shown = false;
    if (m_hSpellTip && !m_spellingWhy.empty() && menu && flags != 0xFFFF &&
        (flags & (MF_GRAYED | MF_DISABLED)) && !(flags & MF_POPUP) &&
        (id == IDM_CHECK_SPELLING || id == IDM_SPELL_LANGUAGE)) {
        const int count = ::GetMenuItemCount(menu);
        for (int i = 0; i < count; ++i) {
            RECT rect = {};
            if (::GetMenuItemID(menu, i) != id || !::GetMenuItemRect(m_hWnd, menu, i, &rect))
                continue;
            const std::wstring why = WideFromUtf8(m_spellingWhy);
            TTTOOLINFOW tool = {};
            tool.cbSize = sizeof tool;
            tool.hwnd = m_hWnd;
            tool.uId = 1;
            tool.lpszText = const_cast<wchar_t*>(why.c_str());
            ::SendMessageW(m_hSpellTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
            ::SendMessageW(m_hSpellTip, TTM_TRACKPOSITION, 0, MAKELPARAM(rect.right + 4, rect.top));
            ::SendMessageW(m_hSpellTip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
            shown = true;
            break;
        }
    }
    if (!shown && m_hSpellTip) {
        TTTOOLINFOW tool = {};
        tool.cbSize = sizeof tool;
        tool.hwnd = m_hWnd;
        tool.uId = 1;
        ::SendMessageW(m_hSpellTip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    }
    Default();
}

void CDiaryDlg::OnExitMenuLoop(WPARAM, LPARAM) {
    if (m_hSpellTip) {
        TTTOOLINFOW tool = {};
        tool.cbSize = sizeof tool;
        tool.hwnd = m_hWnd;
        tool.uId = 1;
        ::SendMessageW(m_hSpellTip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    }
    Default();
}
