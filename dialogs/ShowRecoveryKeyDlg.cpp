/*
 * Shows a recovery key in an edit field in large fixed-pitch digits and writes it to a text file
 * on request. The field and the file each take their text afresh from the key's bytes in m_key, so
 * saving does not depend on what the field holds. Saving leaves the dialog open, so it can be
 * repeated after a failure or into another file. OK and Cancel both empty the field before the
 * base class ends the dialog.
 */
#include "dialogs/ShowRecoveryKeyDlg.h"

#include <cstdio>
#include <string>

#include "base/PathParts.h"
#include "base/Secret.h"
#include "data/protect/RecoveryKeyText.h"
#include "framework/FileDialog.h"
#include "framework/NoCopyEdit.h"
#include "platform/FileIo.h"
#include "platform/Seams.h"
#include "res/resource.h"

namespace {

// Large enough to read each digit at a glance.
constexpr int kKeyPoints = 12;

// The key file's text: the key alone on the first line, where a tool that
// reads a key file looks for it, then what it opens and since when.
Secret KeyFileText(const char* keyText, const CString& diaryPath) {
    SYSTEMTIME now{};
    AfxGetLocalTime(&now);
    char date[16];
    std::snprintf(date, sizeof date, "%04u-%02u-%02u", now.wYear, now.wMonth, now.wDay);
    // Plain strings hold only the words about the key; the key's own digits are copied straight
    // into a Secret.
    const std::string about =
        "\r\n\r\nThe recovery key of the diary " +
        (diaryPath.IsEmpty() ? std::string("not yet saved") : diaryPath.Str()) + ", made on " +
        date +
        ".\r\nIt opens the diary when its password is forgotten. Keep it apart from the "
        "computer.\r\n";
    // Exactly kRecoveryTextSize characters are taken, with no search for a terminator, so keyText
    // must point to at least that many.
    Secret text(keyText, keyText + protect::kRecoveryTextSize);
    text.insert(text.end(), about.begin(), about.end());
    return text;
}

} // namespace

CShowRecoveryKeyDlg::CShowRecoveryKeyDlg(const SecureBuffer& key, const CString& diaryPath,
                                         CWnd* parent)
    : CDialog(IDD_SHOW_RECOVERY_KEY, parent), m_key(key), m_diaryPath(diaryPath) {}

// clang-format off
BEGIN_MESSAGE_MAP(CShowRecoveryKeyDlg, CDialog)
    ON_BN_CLICKED(IDC_SHOW_KEY_SAVE, OnSaveToFile)
    ON_WM_DPICHANGED()
END_MESSAGE_MAP()
// clang-format on

CString CShowRecoveryKeyDlg::KeyFileName(const CString& diaryPath) {
    std::string name = SplitPath(diaryPath.Str()).stem;
    // A path that yields no stem, as for a diary not yet saved, proposes "Diary Recovery Key.txt".
    if (name.empty())
        name = "Diary";
    return CString((name + " Recovery Key.txt").c_str());
}

BOOL CShowRecoveryKeyDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_dpiLayout.Attach(m_hWnd);
    const HWND edit = ::GetDlgItem(m_hWnd, IDC_SHOW_KEY);
    KeepTextInEdit(edit);
    UseKeyFont(m_dpiLayout.Dpi());
    const SecureBuffer text = protect::RecoveryKeyText(m_key);
    if (text.Valid()) {
        // The digits are ASCII: widened in place of a conversion that
        // would leave copies behind.
        std::vector<wchar_t, WipingAllocator<wchar_t>> wide(text.Data(), text.Data() + text.Size());
        ::SetWindowTextW(edit, wide.data());
    }
    ::SetFocus(::GetDlgItem(m_hWnd, IDOK));
    // FALSE keeps the focus on OK; TRUE would let the dialog manager set it to its own choice.
    return FALSE;
}

void CShowRecoveryKeyDlg::UseKeyFont(UINT dpi) {
    LOGFONTW font{};
    // A negative height asks for the size of the characters without the line's internal leading.
    // 12 points are 12 * 96 / 72 = 16 pixels at 96 dpi and 24 at 144.
    font.lfHeight = -::MulDiv(kKeyPoints, static_cast<int>(dpi), 72);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    // Should the named face be absent, these flags still steer Windows to a font with digits of
    // equal width.
    font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    wcscpy(font.lfFaceName, L"Courier New");
    m_keyFont.reset(::CreateFontIndirectW(&font));
    if (m_keyFont)
        ::SendDlgItemMessageW(m_hWnd, IDC_SHOW_KEY, WM_SETFONT,
                              reinterpret_cast<WPARAM>(m_keyFont.get()), TRUE);
}

void CShowRecoveryKeyDlg::OnSaveToFile() {
    const CString proposed = KeyFileName(m_diaryPath);
    CFileDialog dialog(FALSE, "txt", proposed.GetString(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "Text Files (*.txt)|*.txt|", this);
    if (dialog.DoModal() != IDOK)
        return;
    const SecureBuffer keyText = protect::RecoveryKeyText(m_key);
    if (!keyText.Valid()) {
        AfxMessageBox("Error Writing To Disk", MB_ICONERROR);
        return;
    }
    const Secret text = KeyFileText(reinterpret_cast<const char*>(keyText.Data()), m_diaryPath);
    // The key opens the diary: its file is its owner's alone.
    const bool written = WriteFileSafely(
        dialog.GetPathName(), [&text](ByteSink& sink) { return sink.Write(View(text)); },
        FileReaders::OwnerOnly);
    if (!written)
        AfxMessageBox("Error Writing To Disk", MB_ICONERROR);
}

void CShowRecoveryKeyDlg::ClearKey() const {
    ::SetDlgItemTextW(m_hWnd, IDC_SHOW_KEY, L"");
}

void CShowRecoveryKeyDlg::OnOK() {
    ClearKey();
    CDialog::OnOK();
}

void CShowRecoveryKeyDlg::OnCancel() {
    ClearKey();
    CDialog::OnCancel();
}

void CShowRecoveryKeyDlg::OnDpiChanged(WPARAM dpi, LPARAM suggested) {
    m_dpiLayout.Apply(LOWORD(dpi), reinterpret_cast<const RECT*>(suggested));
    // After the layout, so that the key ends up in its own font whatever font the layout gave the
    // controls.
    UseKeyFont(LOWORD(dpi));
}
