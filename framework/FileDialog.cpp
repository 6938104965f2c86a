#include "framework/FileDialog.h"

#include <algorithm>

#include "framework/WinApp.h"
#include "framework/Wnd.h"
#include "platform/Seams.h"
#include "platform/WideText.h"

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExtension, const char* fileName,
                         DWORD flags, const char* filter, CWnd* parent)
    : m_ofn(), m_bOpenFileDialog(openFileDialog), m_pParentWnd(parent),
      m_fileName(kMaxFileName, L'\0') {
    if (filter) {
        // The dialog wants NUL-separated pairs ending in two NULs.
        m_filter = WideFromUtf8(filter);
        for (wchar_t& c : m_filter) {
            if (c == L'|')
                c = L'\0';
        }
        // "Text|*.txt|" ends in one NUL after the loop; this adds the second, which ends the list.
        m_filter += L'\0';
    }
    if (defaultExtension) {
        // The system takes the extension without its dot.
        m_defaultExtension =
            WideFromUtf8(defaultExtension[0] == '.' ? defaultExtension + 1 : defaultExtension);
    }
    if (fileName) {
        const std::wstring initial = WideFromUtf8(fileName);
        // Copies at most 32767 units, so the buffer's last NUL stays.
        initial.copy(m_fileName.data(), std::min(initial.size(), kMaxFileName - 1));
    }

    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.hInstance = AfxGetInstanceHandle();
    m_ofn.lpstrFilter = m_filter.empty() ? nullptr : m_filter.c_str();
    m_ofn.nFilterIndex = 1;
    m_ofn.lpstrFile = m_fileName.data();
    m_ofn.nMaxFile = static_cast<DWORD>(kMaxFileName);
    // With a null pointer the system adds no extension to a typed name.
    m_ofn.lpstrDefExt = defaultExtension ? m_defaultExtension.c_str() : nullptr;
    m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLESIZING;
}

INT_PTR CFileDialog::DoModal() {
    const CWnd* const owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    m_ofn.hwndOwner = owner ? owner->m_hWnd : nullptr;
    return AfxShowFileDialog(&m_ofn, m_bOpenFileDialog) ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const {
    return CString(Utf8FromWide(m_fileName.c_str()).c_str());
}
