// "Diary Recovery Key": a new recovery key, shown once so that it can be
// kept apart from the computer, and written to a file when asked.
#pragma once

#include <memory>
#include <type_traits>

#include "base/CString.h"
#include "base/SecureBuffer.h"
#include "framework/Afx.h"
#include "framework/DpiLayout.h"

class CShowRecoveryKeyDlg : public CDialog {
public:
    // key holds the recovery key's bytes and must outlive the dialog;
    // diaryPath is the diary's full path (UTF-8), empty while it has none.
    CShowRecoveryKeyDlg(const SecureBuffer& key, const CString& diaryPath, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    // Both empty the key's edit as the dialog goes.
    void OnOK() override;
    void OnCancel() override;

    // The name the Save dialog proposes: "<diary name> Recovery Key.txt".
    static CString KeyFileName(const CString& diaryPath);

private:
    void OnSaveToFile();
    // Moved to a screen of another scale: laid out again in a scaled font,
    // the key in its own.
    void OnDpiChanged(WPARAM dpi, LPARAM suggested);
    void UseKeyFont(UINT dpi);
    void ClearKey() const;

    struct FontDeleter {
        void operator()(HFONT font) const { ::DeleteObject(font); }
    };

    const SecureBuffer& m_key;
    CString m_diaryPath;
    CDpiLayout m_dpiLayout;
    std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter> m_keyFont;

    DECLARE_MESSAGE_MAP()
};
