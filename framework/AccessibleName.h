// Names that a screen reader speaks for controls, given through the
// system's dynamic annotation service (oleacc).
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

// Names each edit and date picker of the dialog by its label: the nearest
// static text, radio button or check box before it in the dialog's order
// (edits and pickers between them share it), else the dialog's caption.
void NameFieldsByLabels(HWND dialog);

// A label's text as a name: "Fi&nd what:" reads "Find what".
std::string LabelAsName(const std::string& label);
