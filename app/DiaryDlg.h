// The main window: a month calendar beside the entry edit, whose text is
// stored under the date it shows whenever the date changes or the edit
// loses the focus. The class is spread over one file per feature; this
// header holds one section per file, in the order DiaryDlg.cpp (the
// switchboard that hands each message on) names them.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/copies/DiaryMerge.h"
#include "data/copies/RecoveryCopy.h"
#include "data/copies/RecoverySchedule.h"
#include "data/diary/AlarmClock.h"
#include "data/diary/DiaryData.h"
#include "data/diary/DiarySearch.h"
#include "data/diary/EntryNeighbours.h"
#include "data/protect/DiaryKey.h"
#include "data/spelling/SpellEngine.h"
#include "data/spelling/SpellSession.h"
#include "dialogs/FindDlg.h"
#include "files/DiaryVersions.h"
#include "files/RecoveryFiles.h"
#include "framework/AccessibleName.h"
#include "framework/Afx.h"
#include "framework/DpiLayout.h"
#include "framework/HiddenWindows.h"
#include "framework/InputWatch.h"
#include "framework/SessionNotice.h"
#include "framework/ToolTips.h"
#include "platform/Accessibility.h"
#include "platform/FileIo.h"
#include "res/resource.h"

// The full path of the diary file the content belongs to; empty while the
// diary is unnamed.
extern CString g_strFileName;

class CTodoDlg;
class CAlarmDlg;
class COpenDiaryDlg;

class CDiaryDlg : public CDialog, public CDiaryData, public CFindTarget {
    // --- DiaryDlg.cpp: the switchboard, the start-up and the window itself ---
public:
    explicit CDiaryDlg(CWnd* parent = nullptr);
    ~CDiaryDlg() override;

    BOOL OnInitDialog() override;
    // The main window's keys and the Find window's, before the dialogs'
    // own (DiaryDlgKeyboard.cpp, DiaryDlgFind.cpp).
    BOOL PreTranslateMessage(MSG* msg) override;

    HICON m_hIcon;

private:
    // Message handlers, reached through the message map; those that
    // several features answer hand each its part.
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnTimer(UINT_PTR id);
    void OnActivate(WPARAM state, LPARAM other);
    void OnPowerBroadcast(WPARAM event, LPARAM data);
    void OnSessionChange(WPARAM event, LPARAM session);
    void OnEnable(BOOL enable);
    BOOL OnQueryEndSession();
    void OnEndSession(BOOL ending);
    void OnDestroy();
    // Closing asks about unsaved changes first and stays open unless the
    // diary may be left.
    void OnOK() override;
    void OnCancel() override;
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    BOOL OnHelpInfo(HELPINFO* info);
    void OnAbout();

protected:
    DECLARE_MESSAGE_MAP()

    // --- DiaryDlgEntry.cpp: the calendar, the entry edit, Today and the To-Do list ---
public:
    void ShowSelectedEntry();
    void CommitEntry(short day, short month, short year);

    CWnd* m_pEdit = nullptr;
    CWnd* m_pCalendar = nullptr;
    short m_nCurDay = 0;
    short m_nCurMonth = 0;
    short m_nCurYear = 0;

private:
    // Selects the day in the calendar and shows its entry, the one way
    // every command that goes to a day takes; the text typed is the
    // caller's to commit first.
    void SelectDay(short day, short month, short year);
    void OnSelChangeCalendar(NMHDR* header, LRESULT* result);
    void OnKillFocusEntryEdit();
    // A paste or key cut by the limit leaves no half character.
    void OnChangeEntryEdit();
    // The edit shows the current date's entry again when the calendar has
    // moved; the text as it stands otherwise, so the caret stays.
    void RefreshEntryAfterCommit();
    void OnToday();
    void OnTodo();

    // --- DiaryDlgFile.cpp: New, Load, Save, Save As and leaving the diary ---
public:
    // Offers to save unsaved changes. True when the diary may be left: no
    // changes, No answered, or Yes and the save completed.
    bool PromptSaveChanges();
    // NewerVersion: a protected diary whose layout a later program wrote;
    // NoMemory: its key could not be derived for want of memory.
    enum class LoadResult { Loaded, CannotOpen, Damaged, NewerVersion, NoMemory, Cancelled };
    // Whether a start-up file that fails is forgotten: under "Last" the
    // setting then names no file, so the next start opens none.
    enum class LoadPathOnFailure { Forget, Keep };
    // Opens the file for Load and the start-up: the diary is replaced only
    // when the whole file was read; the user is told of any failure. A
    // protected file's password is asked first; Cancel changes nothing.
    LoadResult OpenDiaryFile(const CString& path, LoadPathOnFailure onFailure);

private:
    void OnNew();
    void OnLoad();
    void OnSave();
    void OnSaveAs();
    // Reads the file into the list. A file that cannot be opened or ends
    // early leaves the diary as it was (the caller decides about its name);
    // the user has been told of a damaged one. damagedKey, when given,
    // takes the key of a protected file whose key opened but whose body is
    // damaged, so that its versions need not ask the password again. A plain
    // file of the diary the window holds under a key is protected again by
    // the next Save.
    LoadResult LoadDiaryFile(const CString& path,
                             std::unique_ptr<protect::DiaryKey>* damagedKey = nullptr);
    // A plain file whose newest kept version is protected is opened only
    // when the user agrees; true when it may be.
    bool MayOpenPlainFile(const CString& path);
    // Asks before a diary that was protected is opened plain.
    static bool AgreesToOpenWithoutPassword();
    // Writes the whole diary to the path; tells the user when that fails.
    bool SaveDiaryFile(const CString& path);
    // Save and Save As; true when the diary was written.
    bool SaveDiary();
    bool SaveDiaryAs();
    // The last commit and the prompt, once, before the window may end.
    bool MayLeave();

    // One reading of a diary file: opens it anew and hands use a source at
    // the diary's first byte; false when the file cannot be opened, or is no
    // longer the one offered.
    using DiaryOpener = std::function<bool(const std::function<void(ByteSource&)>& use)>;
    // Reads the diary into the list, through the key when it is protected;
    // false when it is damaged.
    using DiaryReading = std::function<bool(ByteSource& source, const protect::DiaryKey* key)>;
    // "Password for <path>:", the question for a diary file.
    static CString PasswordPrompt(const CString& path);
    // Opens the diary file at path anew for each reading; stamp, when given,
    // takes the stamp of the bytes read last.
    static DiaryOpener FileOpener(const CString& path, FileStamp* stamp = nullptr);
    // Reads a diary file that may be protected; prompt is the password
    // question's text, recoveryPrompt the recovery key's. Its key header is
    // checked before the password is asked, so that damage or a newer
    // layout never asks it; after each password or recovery key given the
    // file is read again from its first byte, since another window may have
    // changed the password and saved while the question waited. Asks until
    // one opens the key (saying "Wrong Password" or "Wrong Recovery Key"
    // meanwhile) or the user cancels; any other failure is the caller's to
    // tell. key is set for a protected diary, and for a Damaged one whose
    // key opened but whose body did not read whole; byRecoveryKey, when
    // given, tells whether its recovery key opened it, and fileStart takes
    // the first bytes of the reading that was kept. With heldKeys, a file
    // that a key the window holds for the diary opens is read with it,
    // unasked (key is then not set).
    enum class HeldKeys { kAsk, kUse };
    LoadResult ReadAskingPassword(const CString& prompt, const CString& recoveryPrompt,
                                  const DiaryOpener& open, const DiaryReading& read,
                                  std::unique_ptr<protect::DiaryKey>& key,
                                  bool* byRecoveryKey = nullptr, std::string* fileStart = nullptr,
                                  HeldKeys heldKeys = HeldKeys::kAsk);
    // The message for a diary that could not be opened: damage, a newer
    // layout or no memory for the key; nothing for the other results.
    static void TellLoadFailure(LoadResult result);
    // The diary's bytes for a save or a copy, protected while the diary has
    // a password.
    bool WriteDiaryBytes(ByteSink& sink, const std::vector<UnstoredText>& unstored) const;
    // Replaces the list with the diary read from the source, through the
    // key when the diary is protected; false when it is damaged. Conflict
    // copies merged into the content it replaces are no longer to be set
    // aside.
    bool ReadDiaryBytes(ByteSource& source, const protect::DiaryKey* key);

    // The stamp of g_strFileName as this program last read or wrote it.
    FileStamp m_fileStamp;
    // The last Save merged days both sides wrote, to be listed by Find.
    bool m_bJoinedToShow = false;
    // The user has answered for the unsaved changes on the way out.
    bool m_bLeaveApproved = false;

    // --- DiaryDlgSettings.cpp: the settings store and the Settings button ---
public:
    long OpenSettingsKey();
    void UpdateLastFileSetting();

private:
    void OnSettings();

    // --- DiaryDlgAlarm.cpp: the alarm and the clock tick ---
public:
    void ArmAlarm();

    // The alarm armed from the alarm record by ArmAlarm.
    ArmedAlarm m_alarm;

private:
    void OnAlarm();
    // The clock's timer: the today marker follows it, and the alarm comes
    // at its minute.
    void OnClockTick();

    // --- DiaryDlgCleanUp.cpp: Clean Up ---
private:
    void OnCleanUp();

    // --- DiaryDlgFind.cpp: Find and the calendar's bold days ---
public:
    // Commits the edit, then finds the words in every entry.
    std::vector<FoundEntry> FindInDiary(const CString& words) override;
    // Commits the edit and shows the found entry with the words selected in
    // the edit, which takes the focus; the to-do list opens its dialog.
    void ShowFoundEntry(const FoundEntry& found, const CString& words) override;
    // Tells the calendar again which of the days it shows hold an entry.
    void RefreshDayState();

    // Ctrl+F, which the Find window takes too.
    HACCEL m_hAccel = nullptr;
    std::unique_ptr<CFindDlg> m_pFindDlg;
    // The bold days last given to the calendar, kept while it may read them.
    std::vector<MONTHDAYSTATE> m_dayStates;

private:
    void OnFind();
    void OnGetDayState(NMHDR* header, LRESULT* result);
    // While a modal dialog or message box holds the main window, the Find
    // window waits too.
    void EnableFindWindow(BOOL enable);
    // Ctrl+F in the main window or the Find window, and the Find window's
    // own keys when the message is for it; true when the message was taken.
    bool TranslateFindKeys(MSG* msg, bool inFind);

    // The diary's change count when Find last searched it: its matches
    // hold while the count is the same.
    unsigned long long m_nFoundAtChange = 0;

    // --- DiaryDlgExport.cpp: Export ---
private:
    void OnExport();

    // --- DiaryDlgImport.cpp: Import ---
private:
    void OnImport();

    // --- DiaryDlgKeyboard.cpp: keys, tooltips, tab order, names, scale and colours ---
public:
    // The main window's own keys, which the Find window does not take.
    HACCEL m_hMainKeys = nullptr;
    // The buttons' tooltips, which name their keys.
    CToolTips m_toolTips;

private:
    // The keys, their tooltips, the tab order and the names a screen
    // reader speaks; once, at start-up.
    void SetUpKeysAndNames();
    // The main window's own keys; true when the message was one.
    bool TranslateMainKeys(MSG* msg);
    // The entry edit's name follows the day it shows.
    void NameEntryEdit();
    // Each key does what its button does; the text typed so far is stored
    // first, as the button's taking the focus would store it.
    void OnKeyNew();
    void OnKeyLoad();
    void OnKeySave();
    void OnKeySaveAs();
    void OnKeyToday();
    void OnKeyPreviousEntry();
    void OnKeyNextEntry();
    void StepToEntry(StepDirection direction);
    // The window moved to a screen of another scale.
    void OnDpiChanged(WPARAM dpi, LPARAM suggested);
    // The system's colours changed (a high-contrast theme on or off).
    void OnSysColorChange();

    ComApartment m_com;
    CDpiLayout m_dpiLayout;

    // --- DiaryDlgRecovery.cpp: the recovery copy of unsaved changes ---
public:
    // Something changed that a copy should hold: it is written when the
    // schedule says (a pause in typing, a bound while it goes on, the
    // throttle after a failed write).
    void NoteChange();
    // Writes the copy now when a change is waiting for it and no failed
    // write is too recent.
    void WriteRecoveryCopyIfDue();
    // Writes the copy of everything unsaved, or removes the copy when
    // nothing is; never shows a message. False when the write failed.
    bool WriteRecoveryCopy();
    // Nothing is left to recover: the copy goes.
    void RemoveRecoveryCopy();
    // The path of this window's copy; "" when there is no folder for it.
    CString RecoveryCopyPath() const;

private:
    // At start-up, offers the copies of windows that ended without closing,
    // newest first; true when the user took one, which is then open.
    bool OfferRecoveredDiary();
    // Opens the claimed copy, whose header was read, as the diary, asking
    // the password of a protected one.
    LoadResult OpenRecoveryCopy(const RecoveryHeader& header, const std::string& diaryStart);
    // Moves the claimed copy aside as damaged, and says so.
    void SetDamagedCopyAside();
    // The texts of the entry edit and of an open dialog that differ from
    // what the list holds, as storing them would keep them.
    std::vector<UnstoredText> UnstoredTexts() const;
    // At the end of the session: an open dialog's text stored as its OK
    // would store it.
    void StoreOpenDialogText();
    // Sets the window's timer for the copy that waits, if any.
    void ArmRecoveryTimer();
    // The timer: the copy is written, and a minute of failures is told.
    void OnRecoveryTimer();

    // This window's place among the recovery copies; null when the folder
    // could not be had, and then no copy is kept.
    std::unique_ptr<RecoveryFiles> m_pRecovery;
    // When the next copy is due, by the tick count.
    RecoverySchedule m_recoverySchedule;
    // The dialogs whose text belongs in the copy while they are open.
    CTodoDlg* m_pOpenTodo = nullptr;
    CAlarmDlg* m_pOpenAlarm = nullptr;

    // --- DiaryDlgRecoveryCopyKey.cpp: the key of the recovery copy ---
private:
    // A plain copy of a diary that is protected on disk is opened only when
    // the user agrees; true when it may be opened.
    bool MayOpenPlainCopy(const RecoveryHeader& header, const std::string& diaryStart);
    // The Open Diary prompt for a protected copy: it names the unsaved
    // changes, and tells when the copy's password is not the file's.
    CString CopyPasswordPrompt(const RecoveryHeader& header, const std::string& diaryStart) const;
    // The key the copy is protected with: the diary's, or while a removed
    // or replaced password is unsaved, the one the file on disk is under.
    const protect::DiaryKey* CopyKey() const;
    // Before the password is set or removed: the key the file on disk is
    // under stays for the copy until a Save.
    void KeepFileKeyForCopy();
    // The copy's header, then the base of the next merge and the diary's
    // bytes under CopyKey, bound to the header.
    bool WriteCopyBytes(ByteSink& sink, const RecoveryHeader& header,
                        const std::vector<UnstoredText>& unstored) const;
    // Reads the base and the diary's bytes of a copy whose header was read,
    // through the key of a protected copy; false when they are damaged. A
    // copy of an older build gives an empty base.
    bool ReadCopyBytes(ByteSource& source, const RecoveryHeader& header,
                       const protect::DiaryKey* key, DiaryBase& base);

    // The key the file on disk is under, kept while a removed or changed
    // password is unsaved; null otherwise.
    std::unique_ptr<protect::DiaryKey> m_pFileKey;

    // --- DiaryDlgPassword.cpp: the password and the recovery key ---
private:
    void OnPassword();
    // "Diary Password", the current password not asked when currentProven
    // (the recovery key just opened the diary); its change is made and a
    // new recovery key shown.
    void ChangePassword(bool currentProven);
    // "Diary Recovery Key" for a key just made.
    void ShowRecoveryKey(const SecureBuffer& recovery);

    // The data key of a protected diary; null while the diary has no
    // password. Held in guarded memory, wiped when it goes.
    std::unique_ptr<protect::DiaryKey> m_pKey;

    // --- DiaryDlgPlainCopies.cpp: the unprotected copies from before a password ---
public:
    // Writes the crash copies of this diary still waiting to be offered
    // under its key, then asks once whether to delete its earlier
    // unprotected copies, naming how many of each kind, and deletes them on
    // Yes; nothing is asked when there are none.
    void OfferToDeletePlainCopies();

private:
    // The files that may hold this diary from before: its kept versions, its
    // recovery copies already offered and set aside (never one still waiting
    // to be offered) and the temporary files of its saves that a kill cut
    // short, each of those whose diary bytes begin as wanted says (given
    // their first bytes, past a copy's header).
    enum class EarlierKind { kVersion, kRecoveryCopy, kLeftover };
    struct EarlierFile {
        std::string path;
        EarlierKind kind;
    };
    std::vector<EarlierFile>
    EarlierFilesOfDiary(const std::function<bool(const std::string& diaryStart)>& wanted) const;
    // The files of this diary that hold it unprotected, by kind: its kept
    // versions, its recovery copies set aside and the leftover files of its
    // interrupted saves.
    struct EarlierCopies {
        std::vector<std::string> versions;
        std::vector<std::string> setAside;
        std::vector<std::string> leftovers;
    };
    EarlierCopies EarlierPlainCopies() const;
    // The crash copies of this diary that no start has offered yet, plain or
    // under an earlier key of it, go under the diary's key, in place, so
    // that they wait protected.
    void ProtectWaitingCopies() const;
    // After a Save: the first one that protected the file offers to delete
    // the plain copies left from before.
    void AfterSave();

    // A password was set: the first Save that protects the file offers to
    // delete the plain copies left from before.
    bool m_bAskPlainCopiesAtSave = false;

    // --- DiaryDlgEarlierKeys.cpp: the diary's earlier keys, and its copies under them ---
public:
    // The key among those the window holds for this diary (its own, the
    // file's while a change is unsaved, and every earlier one) that opens
    // the key header at the start of fileStart; null when none does.
    const protect::DiaryKey* HeldKeyOpening(std::string_view fileStart) const;

private:
    // Keeps a key the diary no longer writes with, so that what was saved
    // under it stays readable while the window is open; null keeps nothing.
    void HoldEarlierKey(std::unique_ptr<protect::DiaryKey> key);
    // The earlier key given, out of those held.
    std::unique_ptr<protect::DiaryKey> TakeEarlierKey(const protect::DiaryKey* key);
    // Another diary is opened or made: the keys held are not its own.
    void ForgetEarlierKeys();
    // After a Save: the first under a new key offers to protect with it the
    // versions and copies that an earlier key still opens.
    void OfferToProtectEarlierCopies();
    // The file, under an earlier key, written again under the diary's in
    // its own folder through a temporary file; false when it stays as it
    // was (it cannot be read or written, or is damaged).
    bool ProtectWithNewKey(const EarlierFile& file) const;

    // Every data key the window has held for this diary besides the two
    // above, in guarded memory, wiped when they go.
    std::vector<std::unique_ptr<protect::DiaryKey>> m_earlierKeys;
    // A new key was made: the first Save under it asks about the copies
    // still under an earlier one.
    bool m_bAskEarlierCopiesAtSave = false;

    // --- DiaryDlgLock.cpp: the lock of a protected diary ---
public:
    // Locks the diary at once, over whatever dialog or message box is
    // open; nothing for a diary without a password.
    void RequestLock();
    bool IsLocked() const { return m_bLocked; }
    // The minutes without input before a protected diary locks; 0 never.
    int LockMinutes() const;
    static void SetLockMinutes(int minutes);
    // The program's own message that runs a requested lock.
    static const UINT kLockMessage = WM_APP + 1;

private:
    // Session notices, the input watch and the idle timer, once.
    void StartLockWatch();
    // The idle timer: locks after the set minutes, or posts again a lock
    // whose message has not come.
    void OnIdleCheck();
    // Posts again a lock that was requested and has not come yet; true
    // when there was one.
    bool PostWaitingLock();
    void OnLockMessage(WPARAM, LPARAM);
    // A close while the password is asked ends the question, and the lock
    // then closes the window; true when it was asked.
    bool EndLockPrompt();
    // Keeps what the window shows, writes the recovery copy, hides it all.
    void HideForLock();
    // Asks the password until it is right (true) or the user gives up.
    bool AskToUnlock(bool& byRecoveryKey);
    void ShowAfterUnlock();
    // Hides, asks and shows again; false when the window is to close.
    bool LockUntilUnlocked();
    void CloseLocked();
    struct LockedEdit {
        CString text;
        DWORD selStart = 0;
        DWORD selEnd = 0;
        int firstLine = 0;
    };
    bool m_bLocked = false;
    bool m_bLockWaiting = false;
    // The lock came while a dialog or message box ran its loop.
    bool m_bLockedOverDialog = false;
    LockedEdit m_lockedEdit;
    std::vector<HWND> m_lockedControls;
    // Every other window of the program, while locked.
    CHiddenWindows m_hiddenWindows;
    // The texts of the open To-Do and Alarm dialogs as the lock found them.
    std::optional<CString> m_keptTodo;
    std::optional<CString> m_keptAlarm;
    COpenDiaryDlg* m_pLockPrompt = nullptr;
    // The idle time counts from here or the last input, whichever is later.
    ULONGLONG m_nIdleFrom = 0;
    CSessionNotice m_sessionNotice;
    CInputWatch m_inputWatch;

    // --- DiaryDlgVersions.cpp: the kept versions ---
private:
    void OnVersions();
    // The version's plain diary bytes, decrypted whole; Loaded, Damaged,
    // CannotOpen, or Cancelled when its password was not given. A version
    // under a key the window does not hold asks its password, and the key
    // is then held. key: the one it was read through, if any. (The list is
    // the window's own: a version is read as bytes, never into a second
    // list.)
    LoadResult ReadVersion(const DiaryVersion& version, std::string& plain,
                           const protect::DiaryKey** key);
    // The whole diary becomes the version's, unsaved; true when it was read.
    // The key it was read through becomes the diary's when takeKey says so,
    // else only when the diary has none: a version never makes the diary
    // less protected.
    enum class VersionKey { Take, KeepDiarys };
    bool OpenVersion(const DiaryVersion& version, VersionKey takeKey);
    // The same for a version's plain bytes already read through key.
    bool TakeVersion(const std::string& plain, const protect::DiaryKey* key, VersionKey takeKey);
    // The day's entry becomes the text, as if typed.
    void RestoreDay(const CString& text);
    // After a damaged diary file's message: offers its newest version that
    // reads whole; true when the user took it, which is then open. The
    // versions are tried newest first, each protected one with the damaged
    // diary's key (diaryKey, when its password opened it) or one asked for
    // an earlier version, so that versions under one key ask nothing more;
    // a version under another key asks its password, and Cancel there ends
    // the offer. The version taken is saved under diaryKey when there is one.
    bool OfferVersionInstead(const CString& diaryPath, std::unique_ptr<protect::DiaryKey> diaryKey);
    // The offer itself, diarys the damaged diary's key among those held;
    // sameDiary when the window holds that diary.
    bool OfferVersionOf(const CString& diaryPath, const protect::DiaryKey* diarys, bool sameDiary);
    // After a Save that replaced a file: problem says why no version of it
    // was kept, empty when one was. The user hears of it once, and again
    // only when a version was kept in between.
    void TellVersionProblem(const std::string& problem);
    bool m_bVersionProblemTold = false;

    // --- DiaryDlgMerge.cpp: the merge with another copy of the diary at Save ---
private:
    enum class ChangedFile { Unchanged, Merged, Overwrite, Cancel };
    // Whether the file on disk is still the one read or written last, and if
    // not, what the user wants done with its changes: merged into the diary,
    // which then shows the merge (summary adds up what it did), written over,
    // or nothing saved. A failure to read it is told, and saves nothing.
    ChangedFile ResolveChangedFile(const CString& path, MergeSummary& summary);
    // How another copy of the diary is protected, by its first bytes: plain,
    // under a key this window holds with the very header it holds it under,
    // under a data key it holds with another header (another password slot,
    // or an earlier key of the diary), or under a key this window does not
    // have.
    enum class CopyLock { Plain, HeldHeader, HeldKey, OtherKey };
    // Another copy of the diary (the file changed on disk, a conflict copy)
    // as read for a merge.
    struct OtherCopy {
        CopyLock lock = CopyLock::Plain;
        std::string header; // its key header; empty for a plain copy
        DiaryRecords records;
        FileStamp stamp;
        // What it was read through: its password's key, or one the window
        // holds (then key is null); both null for a plain copy.
        std::unique_ptr<protect::DiaryKey> key;
        const protect::DiaryKey* held = nullptr;
    };
    // Looks at the copy's first bytes; false when it cannot be opened.
    bool LookAtOtherCopy(const CString& path, OtherCopy& copy) const;
    // Reads its records, through the key the window holds for its header or
    // any other key it holds for the diary, else asking its password.
    LoadResult ReadOtherCopy(const CString& path, OtherCopy& copy);
    // True when the copy was read; else tells why not (damage in the words
    // of damaged), and nothing for a password not given.
    static bool OtherCopyRead(LoadResult read, const CString& damaged);
    // A protected diary takes changes from a copy that its key did not
    // write only when the user agrees; true when the merge may go on.
    bool MayMergeCopyWithoutKey(const CString& path, const OtherCopy& copy);
    // "File ... Has Changed Since It Was Opened. Merge Its Changes With
    // Yours ?", naming the days the merge would delete.
    int AskToMergeChangedFile(const CString& path, int deletes);
    // A plain diary is written over a protected file only when the user says so.
    bool MaySaveOverProtectedFile(const CString& path, const OtherCopy& copy);
    // After the copy was read: the merge keeps the protection of the copy
    // when it changed since this window read the file and this window's
    // did not (asking when both did, or when the copy's history is not
    // known); a plain copy never takes the diary's password away.
    void TakeProtectionOf(const CString& path, OtherCopy& copy, bool historyKnown);
    // The window after a merge: the edit, the bold days and the alarm.
    void ShowMerge();
    // Tells what a merge did.
    void ReportMerge(const MergeSummary& summary);
    // Opens Find on the line put between two texts of one day.
    void ListJoinedDays();
    // The base of a later merge: every record's hash as the file holds it now.
    void RememberBase();
    // The base, when it belongs to the file and the state last read or written.
    const DiaryBase* CurrentBase() const;
    // Keeps the key header of the file as this window just read or wrote it
    // ("" for a plain file) and the window's own that goes with it.
    void RememberProtection(const std::string& fileHeader, const std::string& windowHeader);
    // The window's own key header now; "" while the diary has no password.
    std::string WindowHeader() const;
    // The key header at the start of a file; "" for a plain one.
    static std::string KeyHeaderOf(const std::string& start);

    // Every record's hash in the file named and stamped as given.
    DiaryBase m_base;
    CString m_basePath;
    FileStamp m_baseStamp;
    // The protection of the file named and stamped as given, as read or
    // written, and the window's then: who changed it since is told by them.
    struct ProtectionRead {
        CString path;
        FileStamp stamp;
        std::string file;
        std::string window;
    };
    ProtectionRead m_protectionRead;

    // --- DiaryDlgConflicts.cpp: the copies sync services made ---
private:
    // After a load: offers the copies that sync services made of the diary.
    void OfferConflictCopies();
    // After a Save to the diary the copies were merged into: each copy the
    // file now holds is set aside, unless it changed since it was merged.
    void SetMergedCopiesAside(const CString& savedPath);
    // The copies merged in since the last Save, of the diary
    // m_mergedCopiesOf: they stay where they are, to be offered again, until
    // a Save stores the merge; forgotten when the content is replaced.
    struct MergedCopy {
        std::string path;
        FileStamp stamp;
    };
    std::vector<MergedCopy> m_mergedCopies;
    CString m_mergedCopiesOf;

    // --- DiaryDlgReading.cpp: On This Day and Diary Statistics ---
private:
    // The Find window lists the current day's entries of earlier years,
    // under those of a week and a month before.
    void OnOnThisDay();
    // "Diary Statistics" for the whole diary, from the current day's year;
    // a tag chosen there is then found.
    void OnStatistics();

    // --- DiaryDlgTheme.cpp: the system menu's Theme ---
private:
    // "Theme" with its three choices, on the system menu.
    void AppendThemeMenu(HMENU systemMenu);
    // The choice stored in the settings, in force before any other window
    // opens.
    void StartTheme();
    // One of the Theme menu's commands; false for any other.
    bool OnThemeCommand(UINT id);
    // Puts the choice in force and checks it on the menu.
    void ApplyAppearance(Appearance appearance);

    // The Theme submenu, which the system menu owns; null when it could not be made.
    HMENU m_hThemeMenu = nullptr;

    // --- DiaryDlgSpelling.cpp: the entry's spelling: underlines, suggestions, the setting ---
public:
    // The lock: every word the spelling holds goes, and nothing is checked
    // until the unlock.
    void ForgetSpellingForLock();
    // Whether the entry's spelling is checked: the setting on, and an
    // engine with a dictionary to check with.
    bool SpellingOn() const { return m_bSpellCheck && m_pSpellEngine != nullptr; }
    // The misspelt words underlined now, in the edit's positions.
    const std::vector<spelling::TextRange>& MisspeltShown() const { return m_misspelt; }
    // The language checked in, a BCP-47 tag; "" before the first check.
    const std::string& SpellingLanguage() const { return m_spellLanguage; }
    // Why the spelling's menu items are greyed; "" while they are not.
    const std::string& SpellingUnavailable() const { return m_spellingWhy; }
    // The tooltip that tells it over the greyed items.
    HWND SpellingTip() const { return m_hSpellTip; }
    // The words whose verdict the session holds.
    size_t SpellingCachedWords() const { return m_pSpelling ? m_pSpelling->CachedWords() : 0; }

private:
    // The edit subclassed, the engine found and the system menu's items set;
    // once, at start-up.
    void StartSpelling();
    // The system menu's two items as the setting and the engine have them.
    void UpdateSpellingMenu();
    void OnCheckSpelling();
    void OnSpellLanguage();
    // The pause in typing: the whole visible text is checked.
    void OnSpellingTimer();
    // Over a greyed spelling item of the system menu, a tooltip says why.
    void OnMenuSelect(WPARAM item, LPARAM menu);
    void OnExitMenuLoop(WPARAM, LPARAM);
    // The dictionary of the chosen language, opened at the first check;
    // false when there is none to check with.
    bool OpenSpellingDictionary();
    // The edit's messages before and after its own handling.
    static LRESULT CALLBACK SpellingEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnSpellingEditMessage(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
    // What a message to the edit may have changed.
    enum : unsigned { kEditCaret = 1, kEditText = 2, kEditView = 4 };
    // After the text, the caret or the view changed: the word the caret left
    // is checked, the marks of the visible text follow from the cache, and
    // the whole visible text is checked when typing pauses (or now, with
    // checkAll).
    void AfterEntryEdit(unsigned changed, bool checkAll = false);
    // The visible part of the text from its first visible line, in the
    // edit's positions.
    spelling::TextRange VisibleText(LRESULT firstLine) const;
    // The underlines over what the edit drew.
    void DrawUnderlines(HDC dc) const;
    void RedrawUnderlines() const;
    // Where a word stands, in client coordinates; false when the edit has
    // no place for it.
    bool WordRect(const spelling::TextRange& word, RECT& rect) const;
    // The menu of a misspelt word at the point (screen coordinates; at the
    // caret when the key asked); false when no misspelt word is there, and
    // the edit's own menu is to come.
    bool ShowSpellingMenu(LPARAM point);

    std::unique_ptr<spelling::SpellEngine> m_pSpellEngine;
    std::unique_ptr<spelling::SpellSession> m_pSpelling;
    bool m_bSpellCheck = true;
    bool m_bDictionaryTried = false;
    std::string m_spellLanguage;
    std::string m_spellingWhy;
    // The edit's text as last looked at, and the marks in it.
    std::u16string m_spellText;
    std::vector<spelling::TextRange> m_misspelt;
    // Where each of them stands, in client coordinates; the edit's font and
    // the height of its lines.
    std::vector<RECT> m_underlineRects;
    HFONT m_hSpellFont = nullptr;
    int m_nLineHeight = 16;
    // Where the first visible line's start stood then, which moves as the
    // view scrolls; unknown until measured.
    POINT m_viewOrigin = {};
    LRESULT m_nViewLine = 0;
    bool m_bViewMeasured = false;
    // The word the caret is in, checked when the caret leaves it; and
    // whether it is being typed, and so not marked yet.
    spelling::TextRange m_caretWord;
    bool m_bTypingWord = false;
    HWND m_hSpellTip = nullptr;
    // The last change the pause counts from, and whether its timer is set.
    ULONGLONG m_nSpellActivity = 0;
    bool m_bSpellTimer = false;
    // The edit's own procedure, which every message reaches after ours.
    WNDPROC m_pfnEntryEditProc = nullptr;
};
