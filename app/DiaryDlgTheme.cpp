// The system menu's Theme: the system's light or dark mode, or one of the
// two whatever the system says, kept in the settings. The colours are the
// framework's, which every dialog of the program takes.
#include "app/DiaryDlg.h"

#include <iterator>
#include <memory>
#include <string>
#include <type_traits>

#include "settings/Appearance.h"
#include "settings/SettingsStore.h"

namespace {

struct ThemeItem {
    UINT command;
    UINT text;
    Appearance appearance;
};
// In the menu's order.
const ThemeItem kThemeItems[] = {
    {IDM_THEME_SYSTEM, IDS_THEME_SYSTEM, Appearance::System},
    {IDM_THEME_LIGHT, IDS_THEME_LIGHT, Appearance::Light},
    {IDM_THEME_DARK, IDS_THEME_DARK, Appearance::Dark},
};

std::wstring MenuText(UINT id) {
    wchar_t text[256] = L"";
    ::LoadStringW(AfxGetInstanceHandle(), id, text, 256);
    return text;
}

struct MenuDeleter {
    void operator()(HMENU menu) const { ::DestroyMenu(menu); }
};
using OwnedMenu = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter>;

} // namespace

void CDiaryDlg::AppendThemeMenu(HMENU systemMenu) {
    OwnedMenu menu(::CreatePopupMenu());
    if (!menu)
        return;
    for (const ThemeItem& item : kThemeItems) {
        if (!::AppendMenuW(menu.get(), MF_STRING, item.command, MenuText(item.text).c_str()))
            return;
    }
    if (!::AppendMenuW(systemMenu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(menu.get()),
                       MenuText(IDS_THEME).c_str()))
        return;
    // The system menu owns it from here on, and destroys it with the window.
    m_hThemeMenu = menu.release();
}

void CDiaryDlg::StartTheme() {
    CString stored;
    ReadSetting(kSettingAppearance, &stored);
    ApplyAppearance(ParseAppearance(stored));
}

bool CDiaryDlg::OnThemeCommand(UINT id) {
    for (const ThemeItem& item : kThemeItems) {
        if ((id & 0xFFF0) == item.command) {
            WriteSetting(kSettingAppearance, AppearanceText(item.appearance));
            ApplyAppearance(item.appearance);
            return true;
        }
    }
    return false;
}

void CDiaryDlg::ApplyAppearance(Appearance appearance) {
    if (CTheme* const theme = AfxGetTheme())
        theme->SetAppearance(appearance);
    if (!m_hThemeMenu)
        return;
    for (UINT position = 0; position < std::size(kThemeItems); ++position) {
        if (kThemeItems[position].appearance == appearance)
            ::CheckMenuRadioItem(m_hThemeMenu, 0, std::size(kThemeItems) - 1, position,
                                 MF_BYPOSITION);
    }
}
