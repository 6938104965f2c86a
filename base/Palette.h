// The program's colours: one small palette for light mode and one for dark,
// each with text that keeps a contrast of at least 4.5:1 (WCAG AA) against
// every ground it is drawn on. Plain arithmetic on sRGB values; the windows
// take their brushes from it.
#pragma once

#include <cstdint>

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
    bool operator!=(const Rgb& other) const { return !(*this == other); }
};

// Which palette the user wants: the one the system's app mode names, or one
// of the two whatever the system says.
enum class Appearance { System, Light, Dark };

struct Palette {
    Rgb background; // dialogs, labels
    Rgb surface;    // raised: edits, lists, buttons, the calendar's days
    Rgb text;       // on background and on surface
    Rgb dimmedText; // disabled controls, the calendar's days of other months
    // The system's accent, moved lighter or darker until surface-coloured
    // text on it, and it as text on surface, keep the contrast: the
    // calendar draws its title and selected day both ways.
    Rgb accent;

    bool operator==(const Palette& other) const {
        return background == other.background && surface == other.surface && text == other.text &&
               dimmedText == other.dimmedText && accent == other.accent;
    }
    bool operator!=(const Palette& other) const { return !(*this == other); }
};

// The contrast WCAG AA asks of normal text.
constexpr double kLeastTextContrast = 4.5;

// WCAG's relative luminance (0 black to 1 white) and contrast ratio (1 to 21).
double RelativeLuminance(Rgb colour);
double ContrastRatio(Rgb a, Rgb b);

// The accent Windows ships with, for a system that names none.
constexpr Rgb kDefaultAccent = {0, 120, 215};

Palette LightPalette(Rgb systemAccent = kDefaultAccent);
Palette DarkPalette(Rgb systemAccent = kDefaultAccent);
