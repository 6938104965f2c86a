#include "platform/Seams.h"

#include <shlobj.h>

#include "platform/Accessibility.h"
#include "platform/WideText.h"

void AfxGetLocalTime(SYSTEMTIME* time) {
    ::GetLocalTime(time);
}

ULONGLONG AfxGetTickCount64() {
    return ::GetTickCount64();
}

UINT_PTR AfxSetTimer(HWND window, UINT_PTR id, UINT elapse) {
    return ::SetTimer(window, id, elapse, nullptr);
}

BOOL AfxKillTimer(HWND window, UINT_PTR id) {
    return ::KillTimer(window, id);
}

int AfxShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    return ::MessageBoxW(owner, WideFromUtf8(text).c_str(), WideFromUtf8(caption).c_str(), type);
}

BOOL AfxShowFileDialog(OPENFILENAMEW* ofn, BOOL openDialog) {
    return openDialog ? ::GetOpenFileNameW(ofn) : ::GetSaveFileNameW(ofn);
}

UINT AfxWinExec(const char* commandLine, UINT show) {
    return ::WinExec(commandLine, show);
}

BOOL AfxWriteFile(HANDLE file, const void* data, DWORD size, DWORD* written) {
    return ::WriteFile(file, data, size, written, nullptr);
}

BOOL AfxCloseFile(HANDLE file) {
    return ::CloseHandle(file);
}

BOOL AfxCreateHardLink(const wchar_t* link, const wchar_t* existing) {
    return ::CreateHardLinkW(link, existing, nullptr);
}

std::string AfxRecoveryFolder() {
    PWSTR folder = nullptr;
    std::string path;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder)))
        path = Utf8FromWide(folder) + "\\Corvane\\Tamsel Diary\\Recovery";
    // Freed whether or not the call succeeded.
    ::CoTaskMemFree(folder);
    return path;
}

bool AfxSetAccessibleName(HWND control, const char* name) {
    return SetAccessibleNameOs(control, WideFromUtf8(name));
}

namespace {
// dwmapi.dll from the system's folder, loaded at the first call and kept for
// the rest of the run; a system without it (or without the function) still
// starts.
FARPROC DwmFunction(const char* name) {
    HMODULE dwm = ::GetModuleHandleW(L"dwmapi.dll");
    if (!dwm) {
        wchar_t folder[MAX_PATH] = L"";
        const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
        if (length == 0 || length >= MAX_PATH)
            return nullptr;
        dwm = ::LoadLibraryW((std::wstring(folder, length) + L"\\dwmapi.dll").c_str());
    }
    return dwm ? ::GetProcAddress(dwm, name) : nullptr;
}
} // namespace

HRESULT AfxDwmSetWindowAttribute(HWND window, DWORD attribute, const void* value, DWORD size) {
    using Function = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    const auto set = reinterpret_cast<Function>(DwmFunction("DwmSetWindowAttribute"));
    return set ? set(window, attribute, value, size) : E_NOTIMPL;
}

bool AfxGetAccentColour(COLORREF* colour) {
    using Function = HRESULT(WINAPI*)(DWORD*, BOOL*);
    const auto get = reinterpret_cast<Function>(DwmFunction("DwmGetColorizationColor"));
    DWORD argb = 0;
    BOOL opaque = FALSE;
    if (!get || FAILED(get(&argb, &opaque)))
        return false;
    *colour = RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    return true;
}

bool AfxIsHighContrastOn() {
    HIGHCONTRASTW contrast = {};
    contrast.cbSize = sizeof contrast;
    return ::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON);
}
