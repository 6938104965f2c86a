// A dialog laid out again at the DPI of the monitor it moves to: its place
// and size from the system's suggestion, each control's place, size and
// font scaled from how the dialog stood when it was made.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>
#include <vector>

// The DPI the window is shown at: the system's own for the window where it
// has one (Windows 10 on), else the screen's.
UINT WindowDpi(HWND hwnd);

class CDpiLayout {
public:
    CDpiLayout() = default;
    CDpiLayout(const CDpiLayout&) = delete;
    CDpiLayout& operator=(const CDpiLayout&) = delete;

    // Takes the dialog's layout as it stands now as the one to scale, and
    // takes the change over from the system's own dialog scaling.
    void Attach(HWND dialog);
    // The dialog at the new DPI. The suggested window rectangle is taken
    // where it is sound; an empty one keeps the window's place, and one
    // off every screen is moved onto the nearest.
    void Apply(UINT dpi, const RECT* suggested);
    UINT Dpi() const { return m_nDpi; }

private:
    struct Control {
        HWND hwnd;
        RECT rect; // in the dialog's client coordinates, at the base DPI
    };
    struct FontDeleter {
        void operator()(HFONT font) const { ::DeleteObject(font); }
    };
    using OwnedFont = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

    HWND m_hDialog = nullptr;
    UINT m_nBaseDpi = 96;
    UINT m_nDpi = 96;
    SIZE m_baseClient = {};
    LOGFONTW m_baseFont = {};
    bool m_bHasFont = false;
    std::vector<Control> m_controls;
    OwnedFont m_font;
};
