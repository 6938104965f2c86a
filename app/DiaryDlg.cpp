// The main window's switchboard: its message map, its start-up, and the
// messages that several features answer (the timers, activation, power,
// the session, enabling, the keys before the dialog's own, the system
// menu, closing), each handed to the method of the feature's own file.
// Which file answers what:
//   DiaryDlgEntry.cpp           the calendar and the entry edit, Today, To-Do,
//                               the one "select this day"
//   DiaryDlgFile.cpp            New, Load, Save, Save As, the question before
//                               changes are lost, the start-up file
//   DiaryDlgSettings.cpp        the settings store and the Settings button
//   DiaryDlgAlarm.cpp           the Alarm button and the clock's tick
//   DiaryDlgCleanUp.cpp         Clean Up
//   DiaryDlgFind.cpp            Find and its window's keys and enabling, the
//                               calendar's bold days
//   DiaryDlgExport.cpp          Export
//   DiaryDlgImport.cpp          Import
//   DiaryDlgKeyboard.cpp        the main window's keys, tooltips, tab order,
//                               names, screen scale and colours
//   DiaryDlgRecovery.cpp        the recovery copy: its timer, the copy when the
//                               window is left or the machine suspends, the
//                               offer at start-up
//   DiaryDlgRecoveryCopyKey.cpp the key of the recovery copy
//   DiaryDlgPassword.cpp        Password and the recovery key
//   DiaryDlgPlainCopies.cpp     the unprotected copies from before a password
//   DiaryDlgEarlierKeys.cpp     the diary's earlier keys, and its copies under them
//   DiaryDlgLock.cpp            the lock: its idle timer, the session's lock,
//                               suspend, its own message, a close while locked
//   DiaryDlgVersions.cpp        Versions, and a version for a damaged diary
//   DiaryDlgMerge.cpp           the merge with a copy changed on disk at Save
//   DiaryDlgConflicts.cpp       the copies sync services made, after a load
//   DiaryDlgReading.cpp         On This Day and Diary Statistics
//   DiaryDlgTheme.cpp           the system menu's Theme and its setting
//   DiaryDlgSpelling.cpp        the entry's spelling: its underlines, the menu
//                               on a misspelt word, its system menu items
#include "app/DiaryDlg.h"

#include "dialogs/AboutDlg.h"
#include "dialogs/SplashDlg.h"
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

bool IsWithin(HWND window, HWND target) {
    return window && (target == window || ::IsChild(window, target));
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
    ON_COMMAND(IDM_ON_THIS_DAY, OnOnThisDay)
    ON_MESSAGE_VWL(WM_MENUSELECT, OnMenuSelect)
    ON_MESSAGE_VWL(WM_EXITMENULOOP, OnExitMenuLoop)
END_MESSAGE_MAP()
// clang-format on

BOOL CDiaryDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    if (const HMENU systemMenu = GetSystemMenu(FALSE)) {
        ::AppendMenuA(systemMenu, MF_SEPARATOR, 0, nullptr);
        AppendMenuString(systemMenu, IDM_FIND, IDS_FIND);
        AppendMenuString(systemMenu, IDM_ON_THIS_DAY, IDS_ON_THIS_DAY);
        AppendMenuString(systemMenu, IDM_STATISTICS, IDS_STATISTICS);
        AppendMenuString(systemMenu, IDM_EXPORT, IDS_EXPORT);
        AppendMenuString(systemMenu, IDM_IMPORT, IDS_IMPORT);
        AppendMenuString(systemMenu, IDM_VERSIONS, IDS_VERSIONS);
        AppendMenuString(systemMenu, IDM_PASSWORD, IDS_PASSWORD);
        AppendMenuString(systemMenu, IDM_CHECK_SPELLING, IDS_CHECK_SPELLING);
        AppendMenuString(systemMenu, IDM_SPELL_LANGUAGE, IDS_SPELL_LANGUAGE);
        AppendThemeMenu(systemMenu);
        AppendMenuString(systemMenu, IDM_ABOUTBOX, IDS_ABOUTBOX);
    }
    m_hAccel = ::LoadAcceleratorsA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    OpenSettingsKey();
    StartTheme();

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
    StartSpelling();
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
    if ((id & 0xFFF0) == IDM_ON_THIS_DAY) {
        OnOnThisDay();
        return;
    }
    if ((id & 0xFFF0) == IDM_STATISTICS) {
        OnStatistics();
        return;
    }
    if (OnThemeCommand(id))
        return;
    if ((id & 0xFFF0) == IDM_CHECK_SPELLING) {
        OnCheckSpelling();
        return;
    }
    if ((id & 0xFFF0) == IDM_SPELL_LANGUAGE) {
        OnSpellLanguage();
        return;
    }
    CDialog::OnSysCommand(id, lParam);
}

void CDiaryDlg::OnTimer(UINT_PTR id) {
    if (id == IDT_RECOVERY) {
        OnRecoveryTimer();
        return;
    }
    if (id == IDT_LOCK) {
        OnIdleCheck();
        return;
    }
    if (id == IDT_SPELLING) {
        OnSpellingTimer();
        return;
    }
    OnClockTick();
}

void CDiaryDlg::OnActivate(WPARAM state, LPARAM) {
    // The user turns to something else: the copy catches up at once.
    if (LOWORD(state) == WA_INACTIVE)
        WriteRecoveryCopyIfDue();
    Default();
}

void CDiaryDlg::OnPowerBroadcast(WPARAM event, LPARAM) {
    // The machine may never wake up again.
    if (event == PBT_APMSUSPEND) {
        WriteRecoveryCopyIfDue();
        RequestLock();
    }
    Default();
}

void CDiaryDlg::OnSessionChange(WPARAM event, LPARAM) {
    if (event == WTS_SESSION_LOCK)
        RequestLock();
    Default();
}

void CDiaryDlg::OnEnable(BOOL enable) {
    EnableFindWindow(enable);
}

BOOL CDiaryDlg::PreTranslateMessage(MSG* msg) {
    const HWND find = m_pFindDlg ? m_pFindDlg->m_hWnd : nullptr;
    const bool inFind = IsWithin(find, msg->hwnd);
    const bool inMain = IsWithin(m_hWnd, msg->hwnd);
    // Before the dialog's own keys, so that they work while typing.
    if (inMain && TranslateMainKeys(msg))
        return TRUE;
    return (inFind || inMain) && TranslateFindKeys(msg, inFind);
}

void CDiaryDlg::OnOK() {
    if (EndLockPrompt())
        return;
    if (MayLeave())
        CDialog::OnOK();
}

void CDiaryDlg::OnCancel() {
    if (EndLockPrompt())
        return;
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
    if (!IsLocked())
        RemoveRecoveryCopy();
    CDialog::OnCancel();
}

void CDiaryDlg::OnDestroy() {
    // A window ended without its close asks here, as it always did.
    const bool left = !IsLocked() && (m_bLeaveApproved || PromptSaveChanges());
    // A save the user wanted that failed keeps its changes for the next start.
    if (left)
        RemoveRecoveryCopy();
    else
        WriteRecoveryCopy();
    m_pRecovery.reset();
    CDialog::OnDestroy();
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

// The "About" button; the system menu's About item comes here too.
void CDiaryDlg::OnAbout() {
    CAboutDlg dialog;
    dialog.DoModal();
}
