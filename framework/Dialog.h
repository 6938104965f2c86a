// A dialog built from a template in the program's resources, run modally
// (DoModal) or, for tests, created and driven without a loop of its own.
#pragma once

#include "framework/Wnd.h"

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog in its own message loop until EndDialog; returns the
    // result given to EndDialog, or -1 when the window cannot be made.
    virtual INT_PTR DoModal();

    // Makes the window without running a loop; the caller pumps messages.
    BOOL Create(CWnd* owner = nullptr);

    // Ends the modal loop with this result. The window is hidden at once,
    // after the control that has the focus has lost it.
    void EndDialog(int result);
    bool IsEnded() const { return m_bEnded; }
    INT_PTR GetModalResult() const { return m_nModalResult; }

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange() {}

    // Runs the data exchange; the program binds no control, so it only
    // calls DoDataExchange.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // Whether the window is a dialog of this framework (message boxes and
    // the system's own dialogs are not).
    static bool IsProgramDialog(HWND window);

    DECLARE_MESSAGE_MAP()

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND OwnerWindow() const;
    void CentreIfTemplateAtOrigin() const;
    void OnOKCommand() { OnOK(); }
    void OnCancelCommand() { OnCancel(); }

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
    HWND m_hOwner = nullptr;
    bool m_bEnded = false;
    INT_PTR m_nModalResult = -1;
};
