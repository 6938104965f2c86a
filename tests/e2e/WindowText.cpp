// For the end-to-end scripts: reads or sets the texts of another program's
// window from outside, in UTF-8, as text a keyboard cannot type.
//   window_text set TITLE ID TEXT   sets the text of the control ID (at any
//                                   depth) of the visible window TITLE
//   window_text get TITLE           prints the texts of its controls, one a line
// Exit code 0 when done, 1 when the window or control is not there.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                        nullptr, nullptr);
    return utf8;
}

// By message: GetWindowText reads no control of another program.
std::wstring TextOf(HWND hwnd) {
    const LRESULT length = SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied =
        SendMessageW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(copied));
    return text;
}

// Waits up to 10 s for the window.
HWND FindVisible(const std::wstring& title) {
    for (int i = 0; i < 100; ++i) {
        const HWND found = FindWindowW(nullptr, title.c_str());
        if (found && IsWindowVisible(found))
            return found;
        Sleep(100);
    }
    return nullptr;
}

BOOL CALLBACK Collect(HWND hwnd, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
    return TRUE;
}

} // namespace

int main() {
    int count = 0;
    wchar_t** const args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!args || count < 3)
        return 2;
    const std::wstring mode = args[1];
    const HWND window = FindVisible(args[2]);
    if (!window)
        return 1;
    std::vector<HWND> children;
    EnumChildWindows(window, Collect, reinterpret_cast<LPARAM>(&children));
    if (mode == L"get") {
        std::string out;
        for (const HWND child : children)
            out += Utf8(TextOf(child)) + "\n";
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out.data(), static_cast<DWORD>(out.size()),
                  &written, nullptr);
        return 0;
    }
    if (mode == L"set" && count == 5) {
        const int id = _wtoi(args[3]);
        for (const HWND child : children) {
            if (GetDlgCtrlID(child) == id) {
                SendMessageW(child, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(args[4]));
                return TextOf(child) == args[4] ? 0 : 1;
            }
        }
        return 1;
    }
    return 2;
}
