#include "app/DiaryDlg.h"

#include "dialogs/AboutDlg.h"
#include "dialogs/FindDlg.h"
#include "dialogs/OpenDiaryDlg.h"
#include "dialogs/PasswordDlg.h"
#include "dialogs/SplashDlg.h"
#include "dialogs/TodoDlg.h"
#include "settings/SettingsStore.h"

CString g_strFileName;

CDiaryDlg::CDiaryDlg(CWnd* parent) : CDialog(IDD_DIARY_DIALOG, parent) {
    g_strFileName.Empty();
    m_bModified = FALSE;
    m_hIcon = AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_MAINFRAME) : nullptr;
}

CDiaryDlg::~CDiaryDlg() = default;

namespace {
// Appends the string resource as a menu item; false when it is missing.
bool AppendMenuString(HMENU menu, UINT command, UINT stringId) {
    char text[256] = "";
    ::LoadStringA(AfxGetInstanceHandle(), stringId, text, sizeof text);
    return text[0] != '\0' && ::AppendMenuA(menu, MF_STRING, command, text);
}
} // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CDiaryDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_NOTIFY(MCN_SELCHANGE, IDC_CALENDAR, OnSelChangeCalendar)
    ON_EN_KILLFOCUS(IDC_ENTRY_EDIT, OnKillFocusEntryEdit)
    ON_EN_CHANGE(IDC_ENTRY_EDIT, OnChangeEntryEdit)
    ON_WM_HELPINFO()
    ON_BN_CLICKED(IDC_SAVE_AS, OnSaveAs)
    ON_BN_CLICKED(IDC_LOAD, OnLoad)
    ON_BN_CLICKED(IDC_NEW, OnNew)
    ON_BN_CLICKED(IDC_ABOUT, OnAbout)
    ON_BN_CLICKED(IDC_SAVE, OnSave)
    ON_WM_DESTROY()
    ON_BN_CLICKED(IDC_TODO, OnTodo)
    ON_BN_CLICKED(IDC_TODAY, OnToday)
    ON_BN_CLICKED(IDC_CLEANUP, OnCleanUp)
    ON_BN_CLICKED(IDC_SETTINGS, OnSettings)
    ON_WM_TIMER()
    ON_BN_CLICKED(IDC_ALARM, OnAlarm)
    ON_WM_QUERYENDSESSION()
    ON_WM_ENDSESSION()
    ON_COMMAND(IDM_FIND, OnFind)
    ON_NOTIFY(MCN_GETDAYSTATE, IDC_CALENDAR, OnGetDayState)
    ON_WM_ENABLE()
    ON_WM_ACTIVATE()
    ON_WM_POWERBROADCAST()
    ON_COMMAND(IDM_KEY_NEW, OnKeyNew)
    ON_COMMAND(IDM_KEY_LOAD, OnKeyLoad)
    ON_COMMAND(IDM_KEY_SAVE, OnKeySave)
    ON_COMMAND(IDM_KEY_SAVE_AS, OnKeySaveAs)
    ON_COMMAND(IDM_KEY_TODAY, OnKeyToday)
    ON_COMMAND(IDM_KEY_PREVIOUS_ENTRY, OnKeyPreviousEntry)
    ON_COMMAND(IDM_KEY_NEXT_ENTRY, OnKeyNextEntry)
    ON_WM_DPICHANGED()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_WTSSESSION_CHANGE()
    ON_MESSAGE_VWL(kLockMessage, OnLockMessage)
END_MESSAGE_MAP()
// clang-format on

BOOL CDiaryDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    if (const HMENU systemMenu = GetSystemMenu(FALSE)) {
        ::AppendMenuA(systemMenu, MF_SEPARATOR, 0, nullptr);
        AppendMenuString(systemMenu, IDM_FIND, IDS_FIND);
        AppendMenuString(systemMenu, IDM_EXPORT, IDS_EXPORT);
        AppendMenuString(systemMenu, IDM_IMPORT, IDS_IMPORT);
        AppendMenuString(systemMenu, IDM_VERSIONS, IDS_VERSIONS);
        AppendMenuString(systemMenu, IDM_PASSWORD, IDS_PASSWORD);
        AppendMenuString(systemMenu, IDM_ABOUTBOX, IDS_ABOUTBOX);
    }
    m_hAccel = ::LoadAcceleratorsA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    OpenSettingsKey();

    // Only the exact text that the splash screen itself stores switches it off.
    CString splashScreen;
    ReadSetting(kSettingSplashScreen, &splashScreen);
    if (splashScreen != kSplashScreenOff) {
        CSplashDlg splash;
        splash.DoModal();
    }

    ResetEntries();
    m_mergedCopies.clear();
    m_bModified = FALSE;
    m_bLeaveApproved = false;

    m_pEdit = GetDlgItem(IDC_ENTRY_EDIT);
    m_pCalendar = GetDlgItem(IDC_CALENDAR);
    m_pEdit->SendMessage(EM_LIMITTEXT, kMaxTypedText);
    SetUpKeysAndNames();
    // Today as the program's clock gives it, which the clock tick follows;
    // the control on its own would take the system's date.
    SYSTEMTIME today;
    AfxGetLocalTime(&today);
    m_pCalendar->SendMessage(MCM_SETTODAY, 0, reinterpret_cast<LPARAM>(&today));
    m_pCalendar->SendMessage(MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&today));

    // Changes a crash kept from an earlier window come before the start-up
    // file, which then waits for the next start.
    m_pRecovery = std::make_unique<RecoveryFiles>(AfxRecoveryFolder());
    if (!m_pRecovery->IsOpen())
        m_pRecovery.reset();
    if (!OfferRecoveredDiary()) {
        CString loadPath;
        ReadSetting(kSettingLoadPath, &loadPath);
        if (loadPath.GetLength() != 0)
            OpenDiaryFile(loadPath, LoadPathOnFailure::Forget);
    }

    ArmAlarm();
    SetTimer(IDT_CLOCK, 1000, nullptr);
    StartLockWatch();
    ShowSelectedEntry();
    return TRUE;
}

void CDiaryDlg::ShowSelectedEntry() {
    if (m_bLocked)
        return;
    SYSTEMTIME selected = {};
    m_pCalendar->SendMessage(MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&selected));
    const short day = static_cast<short>(selected.wDay);
    const short month = static_cast<short>(selected.wMonth);
    const short year = static_cast<short>(selected.wYear);
    SetDlgItemTextUtf8(IDC_ENTRY_EDIT, GetEntry(day, month, year));
    m_nCurDay = day;
    m_nCurMonth = month;
    m_nCurYear = year;
    NameEntryEdit();
    RefreshDayState();
}

void CDiaryDlg::CommitEntry(short day, short month, short year) {
    // The locked edit is empty, not the entry.
    if (m_bLocked)
        return;
    CString text;
    GetDlgItemTextUtf8(IDC_ENTRY_EDIT, text);
    const unsigned long long changes = ChangeCount();
    if (text.GetLength() == 0)
        RemoveEntry(day, month, year);
    else
        SetEntry(day, month, year, text);
    if (ChangeCount() != changes)
        NoteChange();
    RefreshDayState();
}

void CDiaryDlg::OnSelChangeCalendar(NMHDR*, LRESULT* result) {
    CommitEntry(m_nCurDay, m_nCurMonth, m_nCurYear);
    ShowSelectedEntry();
    *result = 0;
}

void CDiaryDlg::OnKillFocusEntryEdit() {
    CommitEntry(m_nCurDay, m_nCurMonth, m_nCurYear);
    RefreshEntryAfterCommit();
}

void CDiaryDlg::OnChangeEntryEdit() {
    if (m_bLocked)
        return;
    DropHalfCharacterAtLimit(::GetDlgItem(m_hWnd, IDC_ENTRY_EDIT));
    NoteChange();
}

void CDiaryDlg::RefreshEntryAfterCommit() {
    SYSTEMTIME selected = {};
    m_pCalendar->SendMessage(MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&selected));
    if (selected.wDay == static_cast<WORD>(m_nCurDay) &&
        selected.wMonth == static_cast<WORD>(m_nCurMonth) &&
        selected.wYear == static_cast<WORD>(m_nCurYear)) {
        // Setting the same text again would move the caret and the scroll
        // position to the start, and lose the edit's undo.
        CString shown;
        GetDlgItemTextUtf8(IDC_ENTRY_EDIT, shown);
        if (shown == GetEntry(m_nCurDay, m_nCurMonth, m_nCurYear))
            return;
    }
    ShowSelectedEntry();
}

void CDiaryDlg::OnToday() {
    SYSTEMTIME now;
    AfxGetLocalTime(&now);
    m_pCalendar->SendMessage(MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&now));
    ShowSelectedEntry();
}

// The "About" button; the system menu's About item comes here too.
void CDiaryDlg::OnAbout() {
    CAboutDlg dialog;
    dialog.DoModal();
}

void CDiaryDlg::OnTodo() {
    std::optional<CString> shown;
    do {
        CTodoDlg dialog(*this, this);
        dialog.m_onChange = [this] { NoteChange(); };
        dialog.m_shownText = shown;
        m_pOpenTodo = &dialog;
        dialog.DoModal();
        m_pOpenTodo = nullptr;
    } while (LockAfterDialog(ClosedForLock::Todo, shown));
    NoteChange();
}

void CDiaryDlg::OnSysCommand(UINT id, LPARAM lParam) {
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        OnAbout();
        return;
    }
    if ((id & 0xFFF0) == IDM_EXPORT) {
        OnExport();
        return;
    }
    if ((id & 0xFFF0) == IDM_IMPORT) {
        OnImport();
        return;
    }
    if ((id & 0xFFF0) == IDM_FIND) {
        OnFind();
        return;
    }
    if ((id & 0xFFF0) == IDM_VERSIONS) {
        OnVersions();
        return;
    }
    if ((id & 0xFFF0) == IDM_PASSWORD) {
        OnPassword();
        return;
    }
    CDialog::OnSysCommand(id, lParam);
}

void CDiaryDlg::OnPaint() {
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    const int cx = ::GetSystemMetrics(SM_CXICON);
    const int cy = ::GetSystemMetrics(SM_CYICON);
    RECT rect;
    GetClientRect(&rect);
    const int x = (rect.right - rect.left - cx + 1) / 2;
    const int y = (rect.bottom - rect.top - cy + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CDiaryDlg::OnQueryDragIcon() {
    return static_cast<HCURSOR>(m_hIcon);
}

BOOL CDiaryDlg::OnHelpInfo(HELPINFO*) {
    return TRUE;
}

bool CDiaryDlg::MayLeave() {
    // A locked window asks nothing: its changes wait in the recovery copy.
    if (m_bLeaveApproved || m_bLocked)
        return true;
    // The text typed last must be part of what the question is about.
    CommitEntry(m_nCurDay, m_nCurMonth, m_nCurYear);
    m_bLeaveApproved = PromptSaveChanges();
    return m_bLeaveApproved;
}

void CDiaryDlg::OnOK() {
    if (m_pLockPrompt) {
        m_pLockPrompt->EndAll(IDCANCEL);
        return;
    }
    if (MayLeave())
        CDialog::OnOK();
}

void CDiaryDlg::OnCancel() {
    // A close while the password is asked: the lock closes the window.
    if (m_pLockPrompt) {
        m_pLockPrompt->EndAll(IDCANCEL);
        return;
    }
    if (MayLeave())
        CDialog::OnCancel();
}

BOOL CDiaryDlg::OnQueryEndSession() {
    // Windows may end the process without a word more: what an open dialog
    // holds goes into the diary as its OK would put it, and into the copy,
    // before the question.
    StoreOpenDialogText();
    WriteRecoveryCopy();
    return MayLeave() ? TRUE : FALSE;
}

void CDiaryDlg::OnEndSession(BOOL ending) {
    if (!ending) {
        // Another program refused the end: the user may go on changing the
        // diary, and a later close asks again.
        m_bLeaveApproved = false;
        return;
    }
    // The user has answered: changes refused are not offered at the next
    // start. The process may end as soon as this returns. A locked window
    // asked nothing: its copy stays.
    if (!m_bLocked)
        RemoveRecoveryCopy();
    CDialog::OnCancel();
}

void CDiaryDlg::OnDestroy() {
    // A window ended without its close asks here, as it always did.
    const bool left = !m_bLocked && (m_bLeaveApproved || PromptSaveChanges());
    // A save the user wanted that failed keeps its changes for the next start.
    if (left)
        RemoveRecoveryCopy();
    else
        WriteRecoveryCopy();
    m_pRecovery.reset();
    CDialog::OnDestroy();
}
