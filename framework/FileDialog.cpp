#include "framework/FileDialog.h"

#include <cstring>

#include "framework/Seams.h"
#include "framework/WinApp.h"
#include "framework/Wnd.h"

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExtension, const char* fileName,
                         DWORD flags, const char* filter, CWnd* parent)
    : m_ofn(), m_bOpenFileDialog(openFileDialog), m_pParentWnd(parent), m_fileName() {
    if (filter) {
        // The dialog wants NUL-separated pairs ending in two NULs.
        m_filter = filter;
        for (char& c : m_filter) {
            if (c == '|')
                c = '\0';
        }
        m_filter += '\0';
    }
    if (defaultExtension) {
        // The system takes the extension without its dot.
        m_defaultExtension = defaultExtension[0] == '.' ? defaultExtension + 1 : defaultExtension;
    }
    if (fileName)
        std::strncpy(m_fileName, fileName, MAX_PATH);

    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.hInstance = AfxGetInstanceHandle();
    m_ofn.lpstrFilter = m_filter.empty() ? nullptr : m_filter.c_str();
    m_ofn.nFilterIndex = 1;
    m_ofn.lpstrFile = m_fileName;
    m_ofn.nMaxFile = MAX_PATH;
    m_ofn.lpstrDefExt = defaultExtension ? m_defaultExtension.c_str() : nullptr;
    m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLESIZING;
}

INT_PTR CFileDialog::DoModal() {
    const CWnd* const owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    m_ofn.hwndOwner = owner ? owner->m_hWnd : nullptr;
    return AfxShowFileDialog(&m_ofn, m_bOpenFileDialog) ? IDOK : IDCANCEL;
}
