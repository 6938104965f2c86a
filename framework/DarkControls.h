// Buttons drawn in the dark palette, as Win32 programs in dark mode draw
// them: the system's own drawing (themed or classic) keeps its light face
// and dark text whatever colours the dialog answers.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "base/Palette.h"

// Draws the push button, check box or radio button of the custom-draw
// notice whole, at its pre-paint stage; false for any other stage or kind of
// button, which the control then draws itself.
bool DrawDarkButton(const NMCUSTOMDRAW& draw, const Palette& palette, LRESULT& result);

// Draws a group box's frame and label (the control sends no custom-draw
// notice); what lies inside is its neighbours' to draw.
void DrawDarkGroupBox(HWND box, HDC dc, const Palette& palette);
