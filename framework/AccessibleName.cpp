/*
 * Walks a dialog's direct children in their window order and, from each field, walks back to the
 * closest label with usable text. Window class and style tell fields from labels. The names are
 * set once, from the texts at the time of the call, so the controls must exist and be captioned by
 * then.
 */
#include "framework/AccessibleName.h"

#include <commctrl.h>

#include "platform/Seams.h"
#include "platform/WideText.h"

namespace {

std::string ClassOf(HWND hwnd) {
    // Starts empty, so a failed call gives a name that matches no class.
    char name[64] = "";
    ::GetClassNameA(hwnd, name, sizeof name);
    return name;
}

bool IsField(HWND hwnd) {
    const std::string kind = ClassOf(hwnd);
    return lstrcmpiA(kind.c_str(), "Edit") == 0 ||
           lstrcmpiA(kind.c_str(), DATETIMEPICK_CLASSA) == 0;
}

bool IsLabel(HWND hwnd) {
    const std::string kind = ClassOf(hwnd);
    if (lstrcmpiA(kind.c_str(), "Static") == 0) {
        // The type is a number within the style, not a set of flags, so it is masked out and
        // compared whole. Icons, frames and bitmaps are statics too, but no labels.
        const LONG type = ::GetWindowLongW(hwnd, GWL_STYLE) & SS_TYPEMASK;
        return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE ||
               type == SS_LEFTNOWORDWRAP;
    }
    if (lstrcmpiA(kind.c_str(), "Button") == 0) {
        // Push buttons and group boxes share this class and are passed over.
        const LONG type = ::GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK;
        return type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON || type == BS_CHECKBOX ||
               type == BS_AUTOCHECKBOX;
    }
    return false;
}

std::string TextOf(HWND hwnd) {
    // One more than the length, for the terminator; the resize then cuts to what was really
    // copied.
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return Utf8FromWide(text);
}

} // namespace

std::string LabelAsName(const std::string& label) {
    std::string name;
    for (size_t i = 0; i < label.size(); ++i) {
        // "&&" stands for one ampersand; a single one marks the mnemonic.
        if (label[i] == '&') {
            // Steps onto the second ampersand and keeps it: "Cut && paste:" gives "Cut & paste". A
            // lone one at the end is dropped.
            if (i + 1 < label.size() && label[i + 1] == '&')
                name += label[++i];
            continue;
        }
        name += label[i];
    }
    while (!name.empty() && (name.back() == ':' || name.back() == ' '))
        name.pop_back();
    return name;
}

void NameFieldsByLabels(HWND dialog) {
    for (HWND field = ::GetWindow(dialog, GW_CHILD); field;
         field = ::GetWindow(field, GW_HWNDNEXT)) {
        if (!IsField(field))
            continue;
        std::string label;
        for (HWND before = ::GetWindow(field, GW_HWNDPREV); before;
             before = ::GetWindow(before, GW_HWNDPREV)) {
            if (!IsLabel(before))
                continue;
            // A label that comes out empty, such as ":", does not end the search; the walk goes on
            // to the one before.
            label = LabelAsName(TextOf(before));
            if (!label.empty())
                break;
        }
        if (label.empty())
            label = LabelAsName(TextOf(dialog));
        AfxSetAccessibleName(field, label.c_str());
    }
}
