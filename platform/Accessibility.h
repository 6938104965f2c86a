// The system's services behind what a screen reader speaks: COM for the
// thread, and the dynamic annotation service (oleacc) that gives a control
// its name.
#pragma once

#include <windows.h>

#include <string>

// COM for the calling thread while this lives, where it could be had. The
// main window holds it, so that the annotation service and the names it
// keeps stay loaded as long as the window.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    const bool m_bOwned;
};

// Gives the control the name through the annotation service; false when the
// service is missing or refuses, and then nothing else changes.
bool SetAccessibleNameOs(HWND control, const std::wstring& name);
