// The main window's password: set, changed or removed in "Diary Password",
// and the recovery key made with the first password or on request.
#include "app/DiaryDlg.h"

#include <optional>
#include <string_view>

#include "dialogs/PasswordDlg.h"
#include "dialogs/ShowRecoveryKeyDlg.h"
#include "settings/LockMinutes.h"

void CDiaryDlg::OnPassword() {
    ChangePassword(false);
}

void CDiaryDlg::ChangePassword(bool currentProven) {
    std::function<CPasswordDlg::Check(std::string_view)> isCurrent;
    if (m_pKey) {
        isCurrent = [this](std::string_view password) {
            std::unique_ptr<protect::DiaryKey> opened;
            switch (protect::DiaryKey::Open(m_pKey->Header(), password, opened)) {
            case protect::OpenResult::Opened:
                return CPasswordDlg::Check::kRight;
            case protect::OpenResult::NoMemory:
                return CPasswordDlg::Check::kNoMemory;
            default:
                return CPasswordDlg::Check::kWrong;
            }
        };
    }
    CPasswordDlg dialog(isCurrent, this);
    if (currentProven)
        dialog.TakeCurrentAsProven();
    dialog.m_nLockMinutes = LockMinutes();
    if (dialog.DoModal() != IDOK)
        return;
    SetLockMinutes(dialog.m_nLockMinutes);
    if (dialog.Result() == CPasswordDlg::Change::None && !dialog.NewRecoveryKey())
        return;
    // The key the diary takes, made from the one it has before that one
    // is set aside for the copy. A changed password rewraps the diary's
    // data key, so that earlier copies and the recovery key keep opening; a
    // diary not protected gets a new data key and its first recovery key.
    // A new recovery key means the old one no longer opens what is saved
    // from now on.
    const bool set = dialog.Result() == CPasswordDlg::Change::Set;
    const bool newRecoveryKey =
        (set && !m_pKey) ||
        (dialog.NewRecoveryKey() && dialog.Result() != CPasswordDlg::Change::Remove && m_pKey);
    SecureBuffer recovery; // a key made now, to be shown
    std::unique_ptr<protect::DiaryKey> next;
    if (set || newRecoveryKey) {
        next = protect::DiaryKey::Reseal(
            m_pKey.get(),
            set ? std::optional<std::string_view>(View(dialog.NewPassword())) : std::nullopt,
            newRecoveryKey ? &recovery : nullptr);
        if (!next) {
            AfxMessageBox("Not Enough Memory To Set The Password", MB_ICONERROR);
            return;
        }
    }
    // Until the change is saved, the copy stays under the file's own key.
    KeepFileKeyForCopy();
    m_pKey = std::move(next);
    // The change reaches the file with the next Save, like any other.
    m_bModified = TRUE;
    if (!m_pKey) {
        NoteChange();
        return;
    }
    if (recovery.Valid())
        ShowRecoveryKey(recovery);
    // The plain copy is replaced at once, before the question about the
    // plain files from before, and the first protected Save asks again.
    WriteRecoveryCopy();
    m_bAskPlainCopiesAtSave = true;
    OfferToDeletePlainCopies();
}

void CDiaryDlg::ShowRecoveryKey(const SecureBuffer& recovery) {
    CShowRecoveryKeyDlg dialog(recovery, g_strFileName, this);
    dialog.DoModal();
}
