#include "dialogs/TodoDlg.h"

#include "res/resource.h"

CTodoDlg::CTodoDlg(CDiaryData& diary, CWnd* parent) : CDialog(IDD_TODO, parent), m_diary(diary) {}

// clang-format off
BEGIN_MESSAGE_MAP(CTodoDlg, CDialog)
    ON_EN_CHANGE(IDC_TODO_EDIT, OnChangeTodoEdit)
END_MESSAGE_MAP()
// clang-format on

BOOL CTodoDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    m_pTodoEdit = GetDlgItem(IDC_TODO_EDIT);
    // Binds typing and pasting; the stored list is shown whole.
    m_pTodoEdit->SendMessage(EM_LIMITTEXT, kMaxTypedText);
    m_pTodoEdit->SetWindowTextUtf8(m_diary.GetEntry(kTodoKey, kTodoKey, kPseudoYear));
    return TRUE;
}

CString CTodoDlg::Text() const {
    CString text;
    if (m_pTodoEdit)
        m_pTodoEdit->GetWindowTextUtf8(text);
    return text;
}

void CTodoDlg::StoreText() {
    const CString text = Text();
    // An empty list is no record at all; blanks and line breaks are a list.
    if (text.GetLength() == 0)
        m_diary.RemoveEntry(kTodoKey, kTodoKey, kPseudoYear);
    else
        m_diary.SetEntry(kTodoKey, kTodoKey, kPseudoYear, text);
}

void CTodoDlg::OnOK() {
    StoreText();
    CDialog::OnOK();
}

void CTodoDlg::OnChangeTodoEdit() {
    DropHalfCharacterAtLimit(::GetDlgItem(m_hWnd, IDC_TODO_EDIT));
    if (m_onChange)
        m_onChange();
}
