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
    // The key the current password typed opens: the diary's data key, with
    // the password's own key, which one opened by its recovery key lacks.
    std::unique_ptr<protect::DiaryKey> proven;
    std::function<CPasswordDlg::Check(std::string_view)> isCurrent;
    if (m_pKey) {
        isCurrent = [this, &proven](std::string_view password) {
            std::unique_ptr<protect::DiaryKey> opened;
            switch (protect::DiaryKey::Open(m_pKey->Header(), password, opened)) {
            case protect::OpenResult::Opened:
                proven = std::move(opened);
                return CPasswordDlg::Check::kRight;
            case protect::OpenResult::NoMemory:
                return CPasswordDlg::Check::kNoMemory;
            default:
                return CPasswordDlg::Check::kWrong;
            }
        };
    }
    std::optional<CPasswordDlg> dialog;
    for (;;) {
        dialog.emplace(isCurrent, this);
        if (currentProven)
            dialog->TakeCurrentAsProven();
        dialog->m_nLockMinutes = LockMinutes();
        if (dialog->DoModal() != IDOK)
            return;
        SetLockMinutes(dialog->m_nLockMinutes);
        if (dialog->Result() == CPasswordDlg::Change::None && !dialog->NewRecoveryKey())
            return;
        // Opened by its recovery key, the diary's password is not known
        // until it is typed, and a new data key needs one to be sealed
        // under: asked again.
        if (m_pKey && !m_pKey->KeepsPassword() && !proven &&
            dialog->Result() == CPasswordDlg::Change::None) {
            AfxMessageBox("Type A New Password Too: The Recovery Key Opened This Diary",
                          MB_ICONWARNING);
            continue;
        }
        break;
    }
    // Every change makes a new data key, from the next Save on, so that an
    // old password or recovery key and a file saved before read nothing
    // written after. The recovery key is sealed again to its public half,
    // the password under its own key; a diary not protected gets its first
    // recovery key, and so does one whose recovery key an earlier layout
    // made, which cannot be sealed again without it.
    const bool set = dialog->Result() == CPasswordDlg::Change::Set;
    const bool remove = dialog->Result() == CPasswordDlg::Change::Remove;
    const bool recoveryCannotFollow = m_pKey && !m_pKey->KeepsRecoveryKey();
    const bool newRecoveryKey =
        !remove && (!m_pKey || dialog->NewRecoveryKey() || recoveryCannotFollow);
    SecureBuffer recovery; // a key made now, to be shown
    std::unique_ptr<protect::DiaryKey> next;
    if (!remove) {
        // The key the typed password proved knows it, as the diary's may not.
        const protect::DiaryKey* const from =
            m_pKey && !m_pKey->KeepsPassword() && proven ? proven.get() : m_pKey.get();
        next = protect::DiaryKey::Reseal(
            from, set ? std::optional<std::string_view>(View(dialog->NewPassword())) : std::nullopt,
            newRecoveryKey ? &recovery : nullptr);
        if (!next) {
            AfxMessageBox("Not Enough Memory To Set The Password", MB_ICONERROR);
            return;
        }
    }
    // Until the change is saved, the copy stays under the file's own key;
    // the key it replaces stays held for what was saved under it.
    KeepFileKeyForCopy();
    HoldEarlierKey(std::move(m_pKey));
    m_pKey = std::move(next);
    // The change reaches the file with the next Save, like any other.
    m_bModified = TRUE;
    if (!m_pKey) {
        NoteChange();
        return;
    }
    if (recoveryCannotFollow && !dialog->NewRecoveryKey())
        AfxMessageBox("The Recovery Key Of This Diary Cannot Follow A New Password: It Was Made By "
                      "An Earlier Version. A New One Is Shown Now.",
                      MB_ICONINFORMATION);
    if (recovery.Valid())
        ShowRecoveryKey(recovery);
    // The plain copy is replaced at once, before the question about the
    // plain files from before, and the first protected Save asks again.
    WriteRecoveryCopy();
    m_bAskPlainCopiesAtSave = true;
    m_bAskEarlierCopiesAtSave = true;
    OfferToDeletePlainCopies();
}

void CDiaryDlg::ShowRecoveryKey(const SecureBuffer& recovery) {
    CShowRecoveryKeyDlg dialog(recovery, g_strFileName, this);
    dialog.DoModal();
}
