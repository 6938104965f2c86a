// Static message maps: each window class lists the messages and control
// notifications it handles; lookup walks from the most derived class's map
// to its bases', so a derived entry wins over the base's.
#pragma once

#include <windows.h>

// A bare declaration is enough for the types here, but the entry macros convert members of
// ThisClass to members of CWnd. A source file that uses them needs the full definitions of both
// classes.
class CWnd;

// The one type in which handlers of different signatures are stored. A handler must be cast back
// to its real type before it is called, since a call through the wrong type is undefined; nSig
// tells which type that is.
typedef void (CWnd::*AFX_PMSG)();

// How a handler is called, by the message it serves.
enum AfxSig {
    // Marks the end of a table. The entries carry no count, so a lookup has to stop here.
    AfxSig_end = 0,
    AfxSig_v, // void ()                      commands, WM_PAINT, WM_DESTROY, WM_SYSCOLORCHANGE
    AfxSig_vSysCmd, // void (UINT, LPARAM)          WM_SYSCOMMAND
    AfxSig_hIcon,   // HCURSOR ()                   WM_QUERYDRAGICON
    AfxSig_bHelp,   // BOOL (HELPINFO*)             WM_HELP
    AfxSig_vTimer,  // void (UINT_PTR)              WM_TIMER
    AfxSig_vNotify, // void (NMHDR*, LRESULT*)      WM_NOTIFY
    AfxSig_b,       // BOOL ()                      WM_QUERYENDSESSION
    AfxSig_vBool,   // void (BOOL)                  WM_ENDSESSION, WM_ENABLE
    // These handlers take both message parameters unsplit and unpack them themselves.
    AfxSig_vWL,     // void (WPARAM, LPARAM)        WM_ACTIVATE, WM_POWERBROADCAST, WM_DPICHANGED,
                    //                              WM_WTSSESSION_CHANGE, ON_MESSAGE_VWL
};

// The macros below fill the fields by position, so a change in their order must be made in each
// macro too.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    // Zero in the entries of window messages, where it has no meaning.
    UINT nCode; // notification code, for WM_COMMAND and WM_NOTIFY
    UINT nID;   // control id, for WM_COMMAND and WM_NOTIFY
    AfxSig nSig;
    AFX_PMSG pfn;
};

// One class's table and the way to its base's. The link is a function, not an address, because
// each map is a static inside its class's GetThisMessageMap and cannot be named from outside.
struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// GetThisMessageMap is static and gives the map of the class it is named on, which the chain to
// the base needs. GetMessageMap is virtual and gives the map of the object's real class, where a
// lookup starts. The macro leaves the access at protected, so members declared after it need their
// own label.
#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
    const AFX_MSGMAP* GetMessageMap() const override;

// Opens a function and an array that END_MESSAGE_MAP closes, so the two must be used as a pair
// with nothing but entries between them. ThisClass lets the entry macros do without the class
// name, and is marked maybe_unused because a map may be empty. Name the direct base as baseClass:
// naming one further up would leave the handlers of the class between out of the chain.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const {                                            \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                              \
        using ThisClass [[maybe_unused]] = theClass;                                               \
        using TheBaseClass = baseClass;                                                            \
        static const AFX_MSGMAP_ENTRY entries[] = {

// Adds the end entry, so even an empty map has one element for lpEntries to point to. Both the
// table and the map are static, so the returned pointer stays good after the function ends.
#define END_MESSAGE_MAP()                                                                          \
    { 0, 0, 0, AfxSig_end, nullptr }                                                               \
    }                                                                                              \
    ;                                                                                              \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &entries[0]};          \
    return &messageMap;                                                                            \
    }

// The inner cast picks the void () overload and fails to compile for a handler of another
// signature; the outer one makes it a member of CWnd. The comma at the end belongs to the entry,
// so uses of the macro are written without one.
#define ON_COMMAND(id, memberFxn)                                                                  \
    {WM_COMMAND, 0, static_cast<UINT>(id), AfxSig_v,                                               \
     static_cast<AFX_PMSG>(static_cast<void (ThisClass::*)()>(&ThisClass::memberFxn))},

// Differs from ON_COMMAND by its notification code: EN_CHANGE (0x0300) from control 100 gives
// {WM_COMMAND, 0x0300, 100, AfxSig_v, handler}.
#define ON_CONTROL(code, id, memberFxn)                                                            \
    {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), AfxSig_v,                         \
     static_cast<AFX_PMSG>(static_cast<void (ThisClass::*)()>(&ThisClass::memberFxn))},

// BN_CLICKED is 0, so this makes the same entry as ON_COMMAND with the same id.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
// A handler that calls DropHalfCharacterAtLimit is entered again inside that call when a unit is
// dropped, so it must bear being nested.
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)

// Common notification codes are negative numbers; the cast stores them as they stand in the
// unsigned code of NMHDR, NM_CLICK (-2) as 0xFFFFFFFE. Three casts are needed: the first checks
// the signature, the second moves the member to CWnd, and the third only changes the stored type.
// Skipping the second would leave the conversion from ThisClass to reinterpret_cast, which does
// not adjust for the base.
#define ON_NOTIFY(code, id, memberFxn)                                                             \
    {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), AfxSig_vNotify,                    \
     reinterpret_cast<AFX_PMSG>(static_cast<void (CWnd::*)(NMHDR*, LRESULT*)>(                     \
         static_cast<void (ThisClass::*)(NMHDR*, LRESULT*)>(&ThisClass::memberFxn)))},

// The handler's name is fixed here, as in the other ON_WM macros: the class must have an
// OnSysCommand with exactly these parameters. Code and id are 0, as the message alone selects the
// entry.
#define ON_WM_SYSCOMMAND()                                                                         \
    {WM_SYSCOMMAND, 0, 0, AfxSig_vSysCmd,                                                          \
     reinterpret_cast<AFX_PMSG>(static_cast<void (CWnd::*)(UINT, LPARAM)>(                         \
         static_cast<void (ThisClass::*)(UINT, LPARAM)>(&ThisClass::OnSysCommand)))},

// The handler already has the type of AFX_PMSG once it is a member of CWnd, so no reinterpret_cast
// is needed.
#define ON_WM_PAINT()                                                                              \
    {WM_PAINT, 0, 0, AfxSig_v,                                                                     \
     static_cast<AFX_PMSG>(static_cast<void (ThisClass::*)()>(&ThisClass::OnPaint))},

#define ON_WM_SYSCOLORCHANGE()                                                                     \
    {WM_SYSCOLORCHANGE, 0, 0, AfxSig_v,                                                            \
     static_cast<AFX_PMSG>(static_cast<void (ThisClass::*)()>(&ThisClass::OnSysColorChange))},

#define ON_WM_DESTROY()                                                                            \
    {WM_DESTROY, 0, 0, AfxSig_v,                                                                   \
     static_cast<AFX_PMSG>(static_cast<void (ThisClass::*)()>(&ThisClass::OnDestroy))},

// Needs its own signature for the result: the system takes the returned handle as the icon to
// drag.
#define ON_WM_QUERYDRAGICON()                                                                      \
    {WM_QUERYDRAGICON, 0, 0, AfxSig_hIcon,                                                         \
     reinterpret_cast<AFX_PMSG>(static_cast<HCURSOR (CWnd::*)()>(                                  \
         static_cast<HCURSOR (ThisClass::*)()>(&ThisClass::OnQueryDragIcon)))},

#define ON_WM_HELPINFO()                                                                           \
    {WM_HELP, 0, 0, AfxSig_bHelp,                                                                  \
     reinterpret_cast<AFX_PMSG>(static_cast<BOOL (CWnd::*)(HELPINFO*)>(                            \
         static_cast<BOOL (ThisClass::*)(HELPINFO*)>(&ThisClass::OnHelpInfo)))},

// One entry serves all the window's timers; the handler tells them apart by the id it is given.
#define ON_WM_TIMER()                                                                              \
    {WM_TIMER, 0, 0, AfxSig_vTimer,                                                                \
     reinterpret_cast<AFX_PMSG>(static_cast<void (CWnd::*)(UINT_PTR)>(                             \
         static_cast<void (ThisClass::*)(UINT_PTR)>(&ThisClass::OnTimer)))},

// The handler takes no parameters, so it does not learn from them whether this is a logoff or a
// shutdown. FALSE from a window asks the system not to end the session.
#define ON_WM_QUERYENDSESSION()                                                                    \
    {WM_QUERYENDSESSION, 0, 0, AfxSig_b,                                                           \
     reinterpret_cast<AFX_PMSG>(static_cast<BOOL (CWnd::*)()>(                                     \
         static_cast<BOOL (ThisClass::*)()>(&ThisClass::OnQueryEndSession)))},

// Windows sends this after the query, with FALSE when the session goes on after all, so a handler
// must test its argument. When it is TRUE the process may be ended once the handler returns, so
// work that must be finished belongs inside it.
#define ON_WM_ENDSESSION()                                                                         \
    {WM_ENDSESSION, 0, 0, AfxSig_vBool,                                                            \
     reinterpret_cast<AFX_PMSG>(static_cast<void (CWnd::*)(BOOL)>(                                 \
         static_cast<void (ThisClass::*)(BOOL)>(&ThisClass::OnEndSession)))},

#define ON_WM_ENABLE()                                                                             \
    {WM_ENABLE, 0, 0, AfxSig_vBool,                                                                \
     reinterpret_cast<AFX_PMSG>(static_cast<void (CWnd::*)(BOOL)>(                                 \
         static_cast<void (ThisClass::*)(BOOL)>(&ThisClass::OnEnable)))},

// The state is in the low word of WPARAM and the minimized flag in the high word, so the whole
// value must not be compared with WA_INACTIVE: 0x00010000 is also an inactive window, a minimized
// one.
#define ON_WM_ACTIVATE()                                                                           \
    {WM_ACTIVATE, 0, 0, AfxSig_vWL,                                                                \
     reinterpret_cast<AFX_PMSG>(static_cast<void (CWnd::*)(WPARAM, LPARAM)>(                       \
         static_cast<void (ThisClass::*)(WPARAM, LPARAM)>(&ThisClass::OnActivate)))},

#define ON_WM_POWERBROADCAST()                                                                     \
    {WM_POWERBROADCAST, 0, 0, AfxSig_vWL,                                                          \
     reinterpret_cast<AFX_PMSG>(static_cast<void (CWnd::*)(WPARAM, LPARAM)>(                       \
         static_cast<void (ThisClass::*)(WPARAM, LPARAM)>(&ThisClass::OnPowerBroadcast)))},

// The system sends this message only to windows registered with WTSRegisterSessionNotification;
// the entry alone brings none.
#define ON_WM_WTSSESSION_CHANGE()                                                                  \
    {WM_WTSSESSION_CHANGE, 0, 0, AfxSig_vWL,                                                       \
     reinterpret_cast<AFX_PMSG>(static_cast<void (CWnd::*)(WPARAM, LPARAM)>(                       \
         static_cast<void (ThisClass::*)(WPARAM, LPARAM)>(&ThisClass::OnSessionChange)))},

// A message of the program's own, handled as void (WPARAM, LPARAM).
#define ON_MESSAGE_VWL(message, handler)                                                           \
    {message, 0, 0, AfxSig_vWL,                                                                    \
     reinterpret_cast<AFX_PMSG>(static_cast<void (CWnd::*)(WPARAM, LPARAM)>(                       \
         static_cast<void (ThisClass::*)(WPARAM, LPARAM)>(&ThisClass::handler)))},

// WPARAM holds the new DPI in both words, so 0x00900090 means 144, or 150 percent. LPARAM points
// to the suggested window rectangle, which should be read during the call and not kept.
#define ON_WM_DPICHANGED()                                                                         \
    {WM_DPICHANGED, 0, 0, AfxSig_vWL,                                                              \
     reinterpret_cast<AFX_PMSG>(static_cast<void (CWnd::*)(WPARAM, LPARAM)>(                       \
         static_cast<void (ThisClass::*)(WPARAM, LPARAM)>(&ThisClass::OnDpiChanged)))},
