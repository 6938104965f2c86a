#include "base/Palette.h"

#include <cmath>

namespace {

double Linear(std::uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

std::uint8_t Mix(std::uint8_t from, std::uint8_t to, int step, int steps) {
    return static_cast<std::uint8_t>(from + (to - from) * step / steps);
}

// The accent moved towards the limit (white on a dark surface, black on a
// light one) by the least step that gives the contrast with the surface; the
// hue stays recognisable because the channels move in proportion.
Rgb AccentOn(Rgb surface, Rgb accent, Rgb limit) {
    const int steps = 40;
    for (int step = 0; step < steps; ++step) {
        const Rgb moved = {Mix(accent.r, limit.r, step, steps), Mix(accent.g, limit.g, step, steps),
                           Mix(accent.b, limit.b, step, steps)};
        if (ContrastRatio(moved, surface) >= kLeastTextContrast)
            return moved;
    }
    return limit;
}

} // namespace

double RelativeLuminance(Rgb colour) {
    return 0.2126 * Linear(colour.r) + 0.7152 * Linear(colour.g) + 0.0722 * Linear(colour.b);
}

double ContrastRatio(Rgb a, Rgb b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

Palette LightPalette(Rgb systemAccent) {
    Palette palette;
    palette.background = {240, 240, 240};
    palette.surface = {255, 255, 255};
    palette.text = {0, 0, 0};
    palette.dimmedText = {96, 96, 96};
    palette.accent = AccentOn(palette.surface, systemAccent, {0, 0, 0});
    return palette;
}

Palette DarkPalette(Rgb systemAccent) {
    Palette palette;
    palette.background = {32, 32, 32};
    palette.surface = {45, 45, 45};
    palette.text = {240, 240, 240};
    palette.dimmedText = {160, 160, 160};
    palette.accent = AccentOn(palette.surface, systemAccent, {255, 255, 255});
    return palette;
}
