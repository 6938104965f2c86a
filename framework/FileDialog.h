// The common Open and Save As dialogs, with a filter given as
// "label|pattern|" pairs. Texts given and the path returned are UTF-8; the
// dialog itself is the system's wide one, so a name in any script will do.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <string>

#include "base/CString.h"

class CWnd;

class CFileDialog {
public:
    CFileDialog(BOOL openFileDialog, const char* defaultExtension = nullptr,
                const char* fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
                CWnd* parent = nullptr);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK when the user chose a file, IDCANCEL otherwise.
    INT_PTR DoModal();
    CString GetPathName() const;

    OPENFILENAMEW m_ofn;

private:
    // Far beyond MAX_PATH: the system takes longer paths in the wide calls.
    static constexpr size_t kMaxFileName = 32768;

    BOOL m_bOpenFileDialog;
    CWnd* m_pParentWnd;
    std::wstring m_filter;
    std::wstring m_defaultExtension;
    std::wstring m_fileName; // the dialog's buffer, kMaxFileName units
};
