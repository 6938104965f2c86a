// The two palettes' contrast, whatever accent the system names, and the
// Theme setting as the registry may hold it.
#include <gtest/gtest.h>

#include <string>

#include "base/Palette.h"
#include "settings/Appearance.h"

namespace {

std::string Name(Rgb c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

} // namespace

TEST(Palette, ContrastRatioFollowsWcag) {
    struct Case {
        Rgb a;
        Rgb b;
        double ratio;
    };
    const Case cases[] = {
        {{0, 0, 0}, {255, 255, 255}, 21.0},
        {{255, 255, 255}, {0, 0, 0}, 21.0}, // either way round
        {{119, 119, 119}, {119, 119, 119}, 1.0},
        {{119, 119, 119}, {255, 255, 255}, 4.48}, // #777 on white: just short of AA
        {{0, 0, 255}, {255, 255, 255}, 8.59},
        {{255, 0, 0}, {255, 255, 255}, 4.00},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.01) << Name(c.a) << " on " << Name(c.b);
}

// Every pair the windows draw text in, in both modes, for accents from
// Windows' own to ones that contrast with nothing as they stand.
TEST(Palette, EveryTextPairKeepsTheContrastInBothModes) {
    const Rgb accents[] = {
        kDefaultAccent,
        {255, 185, 0} /* gold */,
        {255, 255, 255},
        {0, 0, 0},
        {16, 124, 16} /* green */,
        {232, 17, 35} /* red */,
        {0, 0, 64} /* navy */,
        {128, 128, 128},
    };
    for (const bool dark : {false, true}) {
        for (const Rgb accent : accents) {
            const Palette p = dark ? DarkPalette(accent) : LightPalette(accent);
            SCOPED_TRACE(std::string(dark ? "dark" : "light") + ", accent " + Name(accent));
            const struct {
                const char* what;
                Rgb text;
                Rgb ground;
            } pairs[] = {
                {"text on background", p.text, p.background},
                {"text on surface", p.text, p.surface},
                {"dimmed text on background", p.dimmedText, p.background},
                {"dimmed text on surface", p.dimmedText, p.surface},
                // The calendar's weekdays, and its title and selected day.
                {"accent on surface", p.accent, p.surface},
            };
            for (const auto& pair : pairs)
                EXPECT_GE(ContrastRatio(pair.text, pair.ground), kLeastTextContrast)
                    << pair.what << ": " << Name(pair.text) << " on " << Name(pair.ground);
        }
    }
}

// The accent is moved only as far as the contrast needs: one that has it
// stays, and a moved one keeps its hue.
TEST(Palette, AccentMovesOnlyAsFarAsTheContrastNeeds) {
    EXPECT_EQ(DarkPalette({255, 185, 0}).accent, (Rgb{255, 185, 0}));
    EXPECT_EQ(LightPalette({0, 0, 64}).accent, (Rgb{0, 0, 64}));
    const Rgb lighter = DarkPalette(kDefaultAccent).accent;
    EXPECT_GT(lighter.b, lighter.r);
    EXPECT_GT(lighter.g, kDefaultAccent.g);
    const Rgb darker = LightPalette({255, 185, 0}).accent;
    EXPECT_GT(darker.r, darker.b);
    EXPECT_LT(darker.r, 255);
}

TEST(Appearance, StoredTextGivesTheChoiceOrTheSystem) {
    struct Case {
        const char* stored;
        Appearance appearance;
    };
    const Case cases[] = {
        {"", Appearance::System}, // never set
        {"System", Appearance::System},
        {"Light", Appearance::Light},
        {"Dark", Appearance::Dark},
        {"dark", Appearance::System}, // stored texts are compared exactly
        {"Dark ", Appearance::System},
        {"DarkLight", Appearance::System},
        {"1", Appearance::System},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseAppearance(c.stored), c.appearance) << '"' << c.stored << '"';
    for (const Appearance a : {Appearance::System, Appearance::Light, Appearance::Dark})
        EXPECT_EQ(ParseAppearance(AppearanceText(a)), a);
}
