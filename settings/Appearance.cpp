/*
 * Turns the palette choice into its stored text and back through one table.
 */
#include "settings/Appearance.h"

const char* const kSettingAppearance = "Appearance";

namespace {
struct Word {
    Appearance appearance;
    const char* text;
};
// System must stay first: AppearanceText falls back to the first entry's text, matching the
// default that ParseAppearance returns.
const Word kWords[] = {
    {Appearance::System, "System"},
    {Appearance::Light, "Light"},
    {Appearance::Dark, "Dark"},
};
} // namespace

Appearance ParseAppearance(const CString& text) {
    for (const Word& word : kWords) {
        if (text == word.text)
            return word.appearance;
    }
    return Appearance::System;
}

const char* AppearanceText(Appearance appearance) {
    for (const Word& word : kWords) {
        if (word.appearance == appearance)
            return word.text;
    }
    return kWords[0].text;
}
