// What the spelling adds to a keystroke in the real window, with the
// Windows build's Hunspell and the en_US dictionary beside the program:
// the main window holds a long entry with misspelt words, and the time of
// each typed character (the edit's own handling, the marks moved, the word
// the caret left looked up, the underlines drawn) is taken with the check
// on and off. The target: under 1 ms more per keystroke. Run under Wine by
// scripts/bench.sh; it puts back the settings it changes. Figures, not a
// test.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/DiaryApp.h"
#include "app/DiaryDlg.h"
#include "settings/SettingsStore.h"
#include "settings/SpellingSettings.h"

namespace {

const int kKeys = 600;
const int kRounds = 5;

void Pump(DWORD milliseconds) {
    const DWORD start = ::GetTickCount();
    do {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(5);
    } while (::GetTickCount() - start < milliseconds);
}

// A setting as it stood, put back when this goes.
class KeptSetting {
public:
    explicit KeptSetting(const char* name) : m_name(name) {
        CString value;
        ReadSetting(name, &value);
        unsigned long type = 0;
        unsigned long size = 0;
        if (::RegQueryValueExA(static_cast<HKEY>(g_hSettingsKey), name, nullptr, &type, nullptr,
                               &size) == ERROR_SUCCESS)
            m_value = value;
    }
    ~KeptSetting() {
        if (m_value)
            WriteSetting(m_name, *m_value);
        else
            ::RegDeleteValueA(static_cast<HKEY>(g_hSettingsKey), m_name);
    }
    KeptSetting(const KeptSetting&) = delete;
    KeptSetting& operator=(const KeptSetting&) = delete;

private:
    const char* m_name;
    std::optional<CString> m_value;
};

struct Figures {
    double median;
    double slow; // the 95th of each hundred
    size_t marked;
};

// Types into a full window with the check on or off; microseconds.
Figures TypeInWindow(bool spellCheck) {
    WriteSetting(kSettingSpellCheck, FormatSpellCheck(spellCheck));
    CDiaryDlg dlg;
    theApp.m_pMainWnd = &dlg;
    Figures figures = {0, 0, 0};
    if (!dlg.Create())
        return figures;
    dlg.ShowWindow(SW_SHOW);
    const HWND edit = ::GetDlgItem(dlg.m_hWnd, IDC_ENTRY_EDIT);
    ::SetFocus(edit);
    // About 3,400 characters of lines with a misspelt word in each, the
    // caret at the end; the pause checks what is shown, so the cache is as
    // warm as after a while of writing.
    std::wstring text;
    for (int line = 0; text.size() < 3400; ++line)
        text += L"Today we walked along the river and saw teh boats number " +
                std::to_wstring(line) + L"\r\n";
    ::SetWindowTextW(edit, text.c_str());
    ::SendMessageW(edit, EM_SETSEL, text.size(), text.size());
    ::SendMessageW(edit, EM_SCROLLCARET, 0, 0);
    Pump(600);
    // New words, one misspelt in three, each looked up as the caret leaves it.
    std::vector<double> times;
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    for (int i = 0; i < kKeys; ++i) {
        const int word = i / 6;
        const int letter = i % 6;
        const wchar_t key = letter == 5     ? L' '
                            : word % 3 == 0 ? L"qzxwv"[letter]
                                            : L"story"[letter];
        LARGE_INTEGER start;
        LARGE_INTEGER end;
        ::QueryPerformanceCounter(&start);
        ::SendMessageW(edit, WM_CHAR, key, 1);
        ::QueryPerformanceCounter(&end);
        times.push_back(1e6 * static_cast<double>(end.QuadPart - start.QuadPart) /
                        static_cast<double>(frequency.QuadPart));
        // The messages a user's pace would let through, now and then.
        if (i % 25 == 0)
            Pump(0);
    }
    Pump(400);
    figures.marked = dlg.MisspeltShown().size();
    std::sort(times.begin(), times.end());
    figures.median = times[times.size() / 2];
    figures.slow = times[times.size() * 95 / 100];
    // The day's text as it was, so that leaving asks nothing.
    ::SetWindowTextW(edit, L"");
    dlg.m_bModified = FALSE;
    dlg.DestroyWindow();
    theApp.m_pMainWnd = nullptr;
    return figures;
}

Figures MedianOf(std::vector<Figures> rounds) {
    Figures median = {};
    std::sort(rounds.begin(), rounds.end(),
              [](const Figures& a, const Figures& b) { return a.median < b.median; });
    median.median = rounds[rounds.size() / 2].median;
    median.marked = rounds[rounds.size() / 2].marked;
    std::sort(rounds.begin(), rounds.end(),
              [](const Figures& a, const Figures& b) { return a.slow < b.slow; });
    median.slow = rounds[rounds.size() / 2].slow;
    return median;
}

} // namespace

int main() {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_DATE_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    if (OpenSettingsRegistryKey() != kRegistrySuccess) {
        std::fprintf(stderr, "spelling_window_bench: no settings key\n");
        return 1;
    }
    // Rounds of each in turn, as a shared machine is noisy: the medians of
    // their figures.
    std::vector<Figures> offs;
    std::vector<Figures> ons;
    {
        const KeptSetting splash(kSettingSplashScreen);
        const KeptSetting check(kSettingSpellCheck);
        WriteSetting(kSettingSplashScreen, kSplashScreenOff);
        for (int round = 0; round < kRounds; ++round) {
            offs.push_back(TypeInWindow(false));
            ons.push_back(TypeInWindow(true));
        }
    }
    const Figures off = MedianOf(offs);
    const Figures on = MedianOf(ons);
    CloseSettingsRegistryKey();
    std::printf("A keystroke in the main window, %d typed into a long entry, median of %d rounds "
                "(microseconds)\n",
                kKeys, kRounds);
    std::printf("  spelling off:  median %7.1f, 95th percentile %7.1f\n", off.median, off.slow);
    std::printf("  spelling on:   median %7.1f, 95th percentile %7.1f (%zu words underlined)\n",
                on.median, on.slow, on.marked);
    std::printf("  added:         median %7.1f, 95th percentile %7.1f (target < 1000)\n",
                on.median - off.median, on.slow - off.slow);
    return on.marked > 0 ? 0 : 1;
}
