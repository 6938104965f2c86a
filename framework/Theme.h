// The colours every dialog of the program is drawn in. The user's choice
// names light or dark, or whatever the system's app mode says; a
// high-contrast theme overrides both and leaves the system's own colours.
// Each CDialog asks it for its brushes (WM_CTLCOLOR*) and its buttons'
// drawing (NM_CUSTOMDRAW), and has it set up its title bar and controls
// before it is first shown; a change of mode reaches every open dialog.
// Message boxes and the system's file dialogs stay the system's.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <type_traits>

#include "base/Palette.h"

class CTheme {
public:
    enum class Mode { Light, Dark, HighContrast };

    CTheme() = default;
    CTheme(const CTheme&) = delete;
    CTheme& operator=(const CTheme&) = delete;

    // The user's choice; every open dialog takes the mode it gives.
    void SetAppearance(Appearance appearance);
    Appearance GetAppearance() const { return m_appearance; }

    // Reads the system's app mode, accent and contrast again; when the mode
    // or its colours changed, every open dialog takes them and this is true.
    bool Follow();

    // The mode in force and its colours; the system is read at the first ask.
    Mode GetMode();
    const Palette& Colours();

    // For CDialog. Sets up a dialog's title bar and controls for the mode in
    // force; called before the dialog is first shown, and again on a change.
    void PrepareDialog(HWND dialog);
    // The answer to a WM_CTLCOLOR* message; false leaves it to the system.
    bool CtlColor(UINT message, HDC dc, HWND control, INT_PTR& brush);
    // Draws a push button, check box or radio button in dark mode; false
    // leaves the drawing to the control.
    bool CustomDraw(const NMHDR& header, LRESULT& result);

private:
    struct BrushDeleter {
        void operator()(HBRUSH brush) const { ::DeleteObject(brush); }
    };
    using OwnedBrush = std::unique_ptr<std::remove_pointer_t<HBRUSH>, BrushDeleter>;

    // Reads the system; true when the mode or the palette changed.
    bool Resolve();
    void ResolveOnce();
    void PrepareControl(HWND control);
    void PrepareCalendarColours(HWND control, UINT setColour);
    void SetTitleBar(HWND window) const;
    void RedrawOpenDialogs();

    Appearance m_appearance = Appearance::System;
    bool m_bResolved = false;
    Mode m_mode = Mode::Light;
    Palette m_palette = LightPalette();
    // Made with the palette, before any window is painted with it.
    OwnedBrush m_background;
    OwnedBrush m_surface;
};

// The program's theme, the application's; null while there is none.
CTheme* AfxGetTheme();
