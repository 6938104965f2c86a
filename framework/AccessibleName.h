// Names that a screen reader speaks for a dialog's fields, taken from their
// labels; the system's service that gives them is in platform/.
#pragma once

#include <windows.h>

#include <string>

// Names each edit and date picker of the dialog by its label: the nearest
// static text, radio button or check box before it in the dialog's order
// (edits and pickers between them share it), else the dialog's caption.
void NameFieldsByLabels(HWND dialog);

// A label's text as a name: "Fi&nd what:" reads "Find what".
std::string LabelAsName(const std::string& label);
