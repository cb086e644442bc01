// The root of the framework's objects that take commands: message maps (tables
// of handlers written with BEGIN_MESSAGE_MAP, the ON_* entries and
// END_MESSAGE_MAP, each class's table chained to its base class's) and the
// routing of commands and of their update handlers (OnCmdMsg).
#pragma once

#include "platform/appframe/AfxMessages.h"

namespace win {

// Both classes are declared up front because the thunk type below names CCmdTarget and the update
// thunks cast their extra pointer to CCmdUI, and neither needs a full definition for that.
class CCmdTarget;
class CCmdUI;

// A table entry's handler: it casts the target to the class of the table and
// calls the member the entry names, unpacking the message's parameters.
using AFX_PMSGTHUNK = LRESULT (*)(CCmdTarget *target, WPARAM wParam, LPARAM lParam, void *extra);

// One row of a class's message table. The ON_* macros fill the rows, and END_MESSAGE_MAP closes
// every table with a row of zeros and a null pfn, which marks its end.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage; // window message; WM_COMMAND for commands, notifications and updates
    UINT nCode;    // notification code (CN_COMMAND, BN_CLICKED...), WM_NOTIFY code
    UINT nID;      // first control or command id (0 for window messages)
    // The entry covers ids nID through nLastID. The single-id macros store the same id in both
    // fields, and the _RANGE macros store their two bounds. Window-message entries leave both at
    // 0.
    UINT nLastID;  // last id of a range
    // Each ON_* macro supplies a captureless lambda, which converts to this plain function
    // pointer. It is null only in the closing row that END_MESSAGE_MAP writes.
    AFX_PMSGTHUNK pfn;
};

// A class's table together with the link to its base class's table. END_MESSAGE_MAP builds it as a
// function-local static, so each class has exactly one.
struct AFX_MSGMAP {
    // Points at the base class's GetThisMessageMap rather than at its table. The base table is a
    // function-local static that is built on that function's first call, so walking the chain
    // never depends on the order in which statics of different files were initialized.
    const AFX_MSGMAP *(*pfnGetBaseMap)();
    // Points at the first row of the class's own array, which runs up to the zero-filled closing
    // row.
    const AFX_MSGMAP_ENTRY *lpEntries;
};

// What OnCmdMsg reports, instead of running the handler, when asked for one.
struct AFX_CMDHANDLERINFO {
    // The object whose table held the entry, which may be an object other than the one OnCmdMsg
    // was called on once a derived class routes the command further.
    CCmdTarget *pTarget;
    // The matching row. Its pfn is the thunk that would run, and its id fields show whether it was
    // a single id or a range.
    const AFX_MSGMAP_ENTRY *pEntry;
};

// Command codes of OnCmdMsg besides the controls' notification codes.
constexpr int CN_COMMAND = 0;
// The macros store this in the UINT nCode field through static_cast, so it becomes 0xFFFFFFFF
// there. A lookup has to convert the int code the same way for an update entry to match.
// CN_COMMAND, being 0, matches the 0u that ON_COMMAND writes.
constexpr int CN_UPDATE_COMMAND_UI = -1;

// Each class that uses the message-map macros adds a table to the chain walked from GetMessageMap.
// Command lookups go through OnCmdMsg, and its overrides in derived classes pass commands on to
// other targets.
class CCmdTarget {
public:
    CCmdTarget() = default;
    // Virtual, so that deleting a derived object through a CCmdTarget pointer runs the derived
    // destructors.
    virtual ~CCmdTarget() = default;
    // Targets cannot be copied, and neither can the classes derived from them, whose copy
    // operations are implicitly deleted. Tables and routing refer to a target by its address.
    CCmdTarget(const CCmdTarget &) = delete;
    CCmdTarget &operator=(const CCmdTarget &) = delete;

    // Finds and runs the handler of command `nID` with notification `nCode`
    // (CN_COMMAND for a command; CN_UPDATE_COMMAND_UI with the CCmdUI in pExtra for
    // an update). With pHandlerInfo (an AFX_CMDHANDLERINFO) it only reports the
    // handler it would run. Derived classes route further (a frame to its view).
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void *pExtra, void *pHandlerInfo);

    // Virtual, so that a call through a base pointer reaches the table of the object's most
    // derived class that declared one. DECLARE_MESSAGE_MAP overrides it, and BEGIN_MESSAGE_MAP
    // defines it to return GetThisMessageMap().
    virtual const AFX_MSGMAP *GetMessageMap() const;
    // The table of this class alone. A derived class's END_MESSAGE_MAP stores the address of its
    // base's copy of this function as the link. Each class using DECLARE_MESSAGE_MAP hides it with
    // its own.
    static const AFX_MSGMAP *GetThisMessageMap();

    // The wait cursor around a long operation (the application's DoWaitCursor):
    // nested operations keep it until the outermost one ends, which brings back
    // the cursor shown before. RestoreWaitCursor shows it again after something
    // else (a message box) changed the cursor meanwhile.
    void BeginWaitCursor();
    // Ends one BeginWaitCursor. Per the comment above, only the end of the outermost call brings
    // back the earlier cursor, so calls must pair with BeginWaitCursor one for one.
    void EndWaitCursor();
    // Shows the wait cursor again without changing how deeply the wait-cursor calls are nested.
    void RestoreWaitCursor();

protected:
    // The first entry of this object's tables (its class's first, then its
    // bases') for the message, code and id; null when none.
    const AFX_MSGMAP_ENTRY *FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const;
};

} // namespace win

// Inside a class declaration: the class has its own message map.
#define DECLARE_MESSAGE_MAP()                                                                                          \
public:                                                                                                                \
    static const ::win::AFX_MSGMAP *GetThisMessageMap();                                                               \
    const ::win::AFX_MSGMAP *GetMessageMap() const override;                                                           \
                                                                                                                       \
protected:

// Defines both members that DECLARE_MESSAGE_MAP declares, and leaves the function body and the
// entry array open for the ON_* rows. END_MESSAGE_MAP must follow to close them. ThisClass is the
// alias AFX_THIS casts to. TheBaseClass is the class whose GetThisMessageMap END_MESSAGE_MAP links
// to, so baseClass must be the class's real direct base, or the chain skips or misroutes tables.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                         \
    const ::win::AFX_MSGMAP *theClass::GetMessageMap() const { return GetThisMessageMap(); }                           \
    const ::win::AFX_MSGMAP *theClass::GetThisMessageMap()                                                             \
    {                                                                                                                  \
        using ThisClass = theClass;                                                                                    \
        using TheBaseClass = baseClass;                                                                                \
        static const ::win::AFX_MSGMAP_ENTRY _messageEntries[] = {

// Appends the zero row that ends the array, then closes the initializer. It builds the class's
// AFX_MSGMAP from the base link and the first row, and returns the address of that static. Both
// statics live inside GetThisMessageMap and are set up on its first call.
#define END_MESSAGE_MAP()                                                                                              \
    {0, 0, 0, 0, nullptr}                                                                                              \
    }                                                                                                                  \
    ;                                                                                                                  \
    static const ::win::AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};              \
    return &messageMap;                                                                                                \
    }

// The parameters of a thunk, for the entries below.
#define AFX_THUNK_ARGS ::win::CCmdTarget *_t, ::win::WPARAM _w, ::win::LPARAM _l, void *_x
// An unchecked downcast to the class whose table holds the entry. It relies on the thunk being
// reached through the table chain of an object of ThisClass or of a class derived from it.
#define AFX_THIS static_cast<ThisClass *>(_t)
// Marks the thunk parameters as used, which keeps unused-parameter warnings away in entries whose
// member takes none of them.
#define AFX_UNUSED_ARGS ((void)_w, (void)_l, (void)_x)

// Commands, control notifications and updates.
#define ON_COMMAND(id, memberFxn)                                                                                      \
    {::win::WM_COMMAND, 0u, static_cast<::win::UINT>(id), static_cast<::win::UINT>(id),                                \
     [](AFX_THUNK_ARGS) -> ::win::LRESULT {                                                                            \
         AFX_UNUSED_ARGS;                                                                                              \
         AFX_THIS->memberFxn();                                                                                        \
         return 1;                                                                                                     \
     }},
// The member is given wParam as the command id, so whoever calls this entry's thunk must put the
// id there. For example, ON_COMMAND_RANGE(100, 104, OnPick) matches ids 100 through 104, and id
// 102 in wParam calls OnPick(102).
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                                        \
    {::win::WM_COMMAND, 0u, static_cast<::win::UINT>(id), static_cast<::win::UINT>(idLast),                            \
     [](AFX_THUNK_ARGS) -> ::win::LRESULT {                                                                            \
         AFX_UNUSED_ARGS;                                                                                              \
         AFX_THIS->memberFxn(static_cast<::win::UINT>(_w));                                                            \
         return 1;                                                                                                     \
     }},
// Stores the control's notification code in nCode, so a BN_CLICKED entry and a BN_DOUBLECLICKED
// entry for the same id are separate rows. The member takes no arguments and the thunk answers 1.
#define ON_CONTROL(code, id, memberFxn)                                                                                \
    {::win::WM_COMMAND, static_cast<::win::UINT>(code), static_cast<::win::UINT>(id), static_cast<::win::UINT>(id),    \
     [](AFX_THUNK_ARGS) -> ::win::LRESULT {                                                                            \
         AFX_UNUSED_ARGS;                                                                                              \
         AFX_THIS->memberFxn();                                                                                        \
         return 1;                                                                                                     \
     }},
// Like ON_CONTROL over ids id through idLast. As in ON_COMMAND_RANGE, the member gets the control
// id from wParam.
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn)                                                                  \
    {::win::WM_COMMAND, static_cast<::win::UINT>(code), static_cast<::win::UINT>(id),                                  \
     static_cast<::win::UINT>(idLast), [](AFX_THUNK_ARGS) -> ::win::LRESULT {                                          \
         AFX_UNUSED_ARGS;                                                                                              \
         AFX_THIS->memberFxn(static_cast<::win::UINT>(_w));                                                            \
         return 1;                                                                                                     \
     }},
// An update entry. The thunk treats the extra pointer as the CCmdUI that OnCmdMsg receives in
// pExtra for CN_UPDATE_COMMAND_UI, so the member can enable, check or relabel the command's
// interface.
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                                            \
    {::win::WM_COMMAND, static_cast<::win::UINT>(::win::CN_UPDATE_COMMAND_UI), static_cast<::win::UINT>(id),           \
     static_cast<::win::UINT>(id), [](AFX_THUNK_ARGS) -> ::win::LRESULT {                                              \
         AFX_UNUSED_ARGS;                                                                                              \
         AFX_THIS->memberFxn(static_cast<::win::CCmdUI *>(_x));                                                        \
         return 1;                                                                                                     \
     }},
// Update entries for ids id through idLast. Every member call gets the same CCmdUI from the extra
// pointer, and no id is passed separately.
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                                              \
    {::win::WM_COMMAND, static_cast<::win::UINT>(::win::CN_UPDATE_COMMAND_UI), static_cast<::win::UINT>(id),           \
     static_cast<::win::UINT>(idLast), [](AFX_THUNK_ARGS) -> ::win::LRESULT {                                          \
         AFX_UNUSED_ARGS;                                                                                              \
         AFX_THIS->memberFxn(static_cast<::win::CCmdUI *>(_x));                                                        \
         return 1;                                                                                                     \
     }},
// This macro and the ones after it only fill in ON_CONTROL's notification code for the button,
// edit, combo box, list box and static controls.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(::win::BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(::win::BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(::win::EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(::win::EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(::win::EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(::win::EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(::win::EN_MAXTEXT, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(::win::CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(::win::CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(::win::CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(::win::CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(::win::CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(::win::CBN_CLOSEUP, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(::win::LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(::win::LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(::win::LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(::win::LBN_KILLFOCUS, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(::win::STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(::win::STN_DBLCLK, id, memberFxn)

// WM_NOTIFY: memberFxn(NMHDR *pNMHDR, LRESULT *pResult).
#define ON_NOTIFY(code, id, memberFxn)                                                                                 \
    {::win::WM_NOTIFY, static_cast<::win::UINT>(code), static_cast<::win::UINT>(id), static_cast<::win::UINT>(id),     \
     [](AFX_THUNK_ARGS) -> ::win::LRESULT {                                                                            \
         AFX_UNUSED_ARGS;                                                                                              \
         AFX_THIS->memberFxn(reinterpret_cast<::win::NMHDR *>(_l), static_cast<::win::LRESULT *>(_x));                 \
         return 1;                                                                                                     \
     }},
// Like ON_NOTIFY over ids id through idLast. The member also gets the id from wParam, the NMHDR
// from lParam and the result slot from the extra pointer.
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn)                                                                   \
    {::win::WM_NOTIFY, static_cast<::win::UINT>(code), static_cast<::win::UINT>(id),                                   \
     static_cast<::win::UINT>(idLast), [](AFX_THUNK_ARGS) -> ::win::LRESULT {                                          \
         AFX_UNUSED_ARGS;                                                                                              \
         AFX_THIS->memberFxn(static_cast<::win::UINT>(_w), reinterpret_cast<::win::NMHDR *>(_l),                       \
                             static_cast<::win::LRESULT *>(_x));                                                       \
         return 1;                                                                                                     \
     }},

// Any message: LRESULT memberFxn(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn)                                                                                 \
    {static_cast<::win::UINT>(message), 0u, 0u, 0u, [](AFX_THUNK_ARGS) -> ::win::LRESULT {                             \
         (void)_x;                                                                                                     \
         return AFX_THIS->memberFxn(_w, _l);                                                                           \
     }},

// A window message entry whose handler runs `call`; `result` is what the message
// answers.
#define AFX_WM_ENTRY(message, call, result)                                                                            \
    {::win::message, 0u, 0u, 0u, [](AFX_THUNK_ARGS) -> ::win::LRESULT {                                                \
         AFX_UNUSED_ARGS;                                                                                              \
         call;                                                                                                         \
         return result;                                                                                                \
     }},
// Unlike AFX_WM_ENTRY, the member's return value, converted to LRESULT, is the message's answer.
// The entries below use it where that answer means something, such as the create result, hit-test
// code or cursor choice.
#define AFX_WM_RESULT(message, expr)                                                                                   \
    {::win::message, 0u, 0u, 0u, [](AFX_THUNK_ARGS) -> ::win::LRESULT {                                                \
         AFX_UNUSED_ARGS;                                                                                              \
         return static_cast<::win::LRESULT>(expr);                                                                     \
     }},
// Takes the low 16 bits and sign-extends them through short, so negative coordinates survive. For
// example, lParam 0x0005FFFE gives AFX_LO -2 and AFX_HI 5.
#define AFX_LO(v) static_cast<int>(static_cast<short>(::win::LOWORD(static_cast<::win::DWORD>(v))))
// The high 16 bits, sign-extended the same way. With the packed value 0xFF880000, HIWORD is
// 0xFF88, which reads as -120.
#define AFX_HI(v) static_cast<int>(static_cast<short>(::win::HIWORD(static_cast<::win::DWORD>(v))))
// Truncates the parameter to 32 bits and hands the packed pair to CPoint's DWORD constructor,
// which is the form in which mouse messages carry their point in lParam.
#define AFX_POINT(v) ::win::CPoint(static_cast<::win::DWORD>(v))
// Wraps the window handle carried in a message parameter in a CWnd through CWnd::FromHandle.
#define AFX_WND(h) ::win::CWnd::FromHandle(static_cast<::win::HWND>(h))

// OnCreate gets the CREATESTRUCT from lParam, and its int result becomes the message's answer.
#define ON_WM_CREATE() AFX_WM_RESULT(WM_CREATE, AFX_THIS->OnCreate(reinterpret_cast<::win::LPCREATESTRUCT>(_l)))
// These window-message entries call the member with no arguments and always answer 0.
#define ON_WM_DESTROY() AFX_WM_ENTRY(WM_DESTROY, AFX_THIS->OnDestroy(), 0)
#define ON_WM_NCDESTROY() AFX_WM_ENTRY(WM_NCDESTROY, AFX_THIS->OnNcDestroy(), 0)
#define ON_WM_CLOSE() AFX_WM_ENTRY(WM_CLOSE, AFX_THIS->OnClose(), 0)
#define ON_WM_PAINT() AFX_WM_ENTRY(WM_PAINT, AFX_THIS->OnPaint(), 0)
#define ON_WM_NCPAINT() AFX_WM_ENTRY(WM_NCPAINT, AFX_THIS->OnNcPaint(), 0)
// wParam carries the device context to erase, and the handler's return value is the message's
// answer.
#define ON_WM_ERASEBKGND()                                                                                             \
    AFX_WM_RESULT(WM_ERASEBKGND, AFX_THIS->OnEraseBkgnd(::win::CDC::FromHandle(static_cast<::win::HDC>(_w))))
// wParam is the sizing type, and the new client size is packed in lParam. For example, lParam
// 0x01E00280 calls OnSize(type, 640, 480).
#define ON_WM_SIZE() AFX_WM_ENTRY(WM_SIZE, AFX_THIS->OnSize(static_cast<::win::UINT>(_w), AFX_LO(_l), AFX_HI(_l)), 0)
// The new position is packed in lParam and unpacked with the sign-extending AFX_LO and AFX_HI, so
// negative coordinates stay negative.
#define ON_WM_MOVE() AFX_WM_ENTRY(WM_MOVE, AFX_THIS->OnMove(AFX_LO(_l), AFX_HI(_l)), 0)
// The timer's id comes from wParam.
#define ON_WM_TIMER() AFX_WM_ENTRY(WM_TIMER, AFX_THIS->OnTimer(static_cast<::win::UINT_PTR>(_w)), 0)
// wParam carries the system command, and lParam is passed on unchanged.
#define ON_WM_SYSCOMMAND() AFX_WM_ENTRY(WM_SYSCOMMAND, AFX_THIS->OnSysCommand(static_cast<::win::UINT>(_w), _l), 0)
#define ON_WM_SHOWWINDOW()                                                                                             \
    AFX_WM_ENTRY(WM_SHOWWINDOW, AFX_THIS->OnShowWindow(static_cast<::win::BOOL>(_w), static_cast<::win::UINT>(_l)), 0)
// The low word of wParam is the activation state and lParam is the other window. A nonzero high
// word of wParam becomes the bool third argument.
#define ON_WM_ACTIVATE()                                                                                               \
    AFX_WM_ENTRY(WM_ACTIVATE,                                                                                          \
                 AFX_THIS->OnActivate(::win::LOWORD(static_cast<::win::DWORD>(_w)), AFX_WND(_l),                       \
                                      ::win::HIWORD(static_cast<::win::DWORD>(_w)) != 0),                              \
                 0)
// HBRUSH OnCtlColor(CDC *pDC, CWnd *pWnd, UINT nCtlColor) for every WM_CTLCOLOR*.
#define ON_WM_CTLCOLOR()                                                                                               \
    {::win::WM_CTLCOLOR, 0u, 0u, 0u, [](AFX_THUNK_ARGS) -> ::win::LRESULT {                                            \
         return static_cast<::win::LRESULT>(AFX_THIS->OnCtlColor(::win::CDC::FromHandle(static_cast<::win::HDC>(_w)),  \
                                                                 AFX_WND(_l), static_cast<::win::UINT>(                \
                                                                                  reinterpret_cast<uintptr_t>(_x))));  \
     }},
// wParam is the window that had focus before this one. In ON_WM_KILLFOCUS it is the window
// receiving focus.
#define ON_WM_SETFOCUS() AFX_WM_ENTRY(WM_SETFOCUS, AFX_THIS->OnSetFocus(AFX_WND(_w)), 0)
#define ON_WM_KILLFOCUS() AFX_WM_ENTRY(WM_KILLFOCUS, AFX_THIS->OnKillFocus(AFX_WND(_w)), 0)
// wParam's nonzero or zero value is passed as the enable flag.
#define ON_WM_ENABLE() AFX_WM_ENTRY(WM_ENABLE, AFX_THIS->OnEnable(static_cast<::win::BOOL>(_w)), 0)
// The common shape of mouse messages: the key-state flags in wParam and the client point packed in
// lParam. The entry always answers 0.
#define AFX_MOUSE_ENTRY(message, fn)                                                                                   \
    AFX_WM_ENTRY(message, AFX_THIS->fn(static_cast<::win::UINT>(_w), AFX_POINT(_l)), 0)
// These entries differ only in the message and the member they name.
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_MOUSE_ENTRY(WM_MBUTTONUP, OnMButtonUp)
// Non-client mouse messages: wParam is the hit-test code and lParam the point, as AFX_POINT
// unpacks it.
#define ON_WM_NCLBUTTONDOWN()                                                                                          \
    AFX_WM_ENTRY(WM_NCLBUTTONDOWN, AFX_THIS->OnNcLButtonDown(static_cast<::win::UINT>(_w), AFX_POINT(_l)), 0)
#define ON_WM_NCLBUTTONDBLCLK()                                                                                        \
    AFX_WM_ENTRY(WM_NCLBUTTONDBLCLK, AFX_THIS->OnNcLButtonDblClk(static_cast<::win::UINT>(_w), AFX_POINT(_l)), 0)
// The low word of wParam holds the key flags and the high word the wheel delta, signed through
// short, so 0xFF88 arrives as -120. The handler's result is the answer.
#define ON_WM_MOUSEWHEEL()                                                                                             \
    AFX_WM_RESULT(WM_MOUSEWHEEL, AFX_THIS->OnMouseWheel(::win::LOWORD(static_cast<::win::DWORD>(_w)),                  \
                                                        static_cast<short>(::win::HIWORD(static_cast<::win::DWORD>(_w))), \
                                                        AFX_POINT(_l)))
// The member takes no arguments, and the entry answers 0.
#define ON_WM_MOUSELEAVE() AFX_WM_ENTRY(WM_MOUSELEAVE, AFX_THIS->OnMouseLeave(), 0)
// Built like the AFX_MOUSE_ENTRY rows, with key flags from wParam and the point from lParam.
#define ON_WM_MOUSEHOVER() AFX_WM_ENTRY(WM_MOUSEHOVER, AFX_THIS->OnMouseHover(static_cast<::win::UINT>(_w), AFX_POINT(_l)), 0)
// The common shape of keyboard messages: wParam is the key or character, the low word of lParam
// the repeat count, and the high word the remaining key flags. The entry answers 0.
#define AFX_KEY_ENTRY(message, fn)                                                                                     \
    AFX_WM_ENTRY(message,                                                                                              \
                 AFX_THIS->fn(static_cast<::win::UINT>(_w), ::win::LOWORD(static_cast<::win::DWORD>(_l)),             \
                              ::win::HIWORD(static_cast<::win::DWORD>(_l))),                                           \
                 0)
#define ON_WM_KEYDOWN() AFX_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_SYSKEYDOWN() AFX_KEY_ENTRY(WM_SYSKEYDOWN, OnSysKeyDown)
// WM_CHAR uses the same unpacking, so OnChar gets the character first, then the repeat count and
// flags.
#define ON_WM_CHAR() AFX_KEY_ENTRY(WM_CHAR, OnChar)
// wParam is the window under the cursor, the low word of lParam the hit-test code and the high
// word the mouse message. The handler's result becomes the answer.
#define ON_WM_SETCURSOR()                                                                                              \
    AFX_WM_RESULT(WM_SETCURSOR, AFX_THIS->OnSetCursor(AFX_WND(_w), ::win::LOWORD(static_cast<::win::DWORD>(_l)),       \
                                                      ::win::HIWORD(static_cast<::win::DWORD>(_l))))
// The handler edits the MINMAXINFO that lParam points to in place. The entry answers 0.
#define ON_WM_GETMINMAXINFO()                                                                                          \
    AFX_WM_ENTRY(WM_GETMINMAXINFO, AFX_THIS->OnGetMinMaxInfo(reinterpret_cast<::win::MINMAXINFO *>(_l)), 0)
// wParam is passed as the control id and lParam as the DRAWITEMSTRUCT. The entry always answers 1,
// reporting the item as handled.
#define ON_WM_DRAWITEM()                                                                                               \
    AFX_WM_ENTRY(WM_DRAWITEM,                                                                                          \
                 AFX_THIS->OnDrawItem(static_cast<int>(_w), reinterpret_cast<::win::LPDRAWITEMSTRUCT>(_l)), 1)
// The handler fills in the MEASUREITEMSTRUCT from lParam, and the entry always answers 1.
#define ON_WM_MEASUREITEM()                                                                                            \
    AFX_WM_ENTRY(WM_MEASUREITEM,                                                                                       \
                 AFX_THIS->OnMeasureItem(static_cast<int>(_w), reinterpret_cast<::win::LPMEASUREITEMSTRUCT>(_l)), 1)
// wParam is the window that was clicked, and lParam holds the point packed as AFX_POINT reads it.
#define ON_WM_CONTEXTMENU() AFX_WM_ENTRY(WM_CONTEXTMENU, AFX_THIS->OnContextMenu(AFX_WND(_w), AFX_POINT(_l)), 0)
// lParam, not wParam, names the window that now has the capture.
#define ON_WM_CAPTURECHANGED() AFX_WM_ENTRY(WM_CAPTURECHANGED, AFX_THIS->OnCaptureChanged(AFX_WND(_l)), 0)
// wParam is the sending window and lParam the COPYDATASTRUCT. The handler's result is the answer.
#define ON_WM_COPYDATA()                                                                                               \
    AFX_WM_RESULT(WM_COPYDATA, AFX_THIS->OnCopyData(AFX_WND(_w), reinterpret_cast<::win::COPYDATASTRUCT *>(_l)))
// wParam is the hotkey's id, and the low and high words of lParam are passed as two separate
// values.
#define ON_WM_HOTKEY()                                                                                                 \
    AFX_WM_ENTRY(WM_HOTKEY,                                                                                            \
                 AFX_THIS->OnHotKey(static_cast<::win::UINT>(_w), ::win::LOWORD(static_cast<::win::DWORD>(_l)),       \
                                    ::win::HIWORD(static_cast<::win::DWORD>(_l))),                                     \
                 0)
// The point in lParam goes to the handler, and its result becomes the message's answer.
#define ON_WM_NCHITTEST() AFX_WM_RESULT(WM_NCHITTEST, AFX_THIS->OnNcHitTest(AFX_POINT(_l)))
// wParam is the top-level parent window, and the low and high words of lParam are the hit-test
// code and the mouse message. The handler's result is the answer.
#define ON_WM_MOUSEACTIVATE()                                                                                          \
    AFX_WM_RESULT(WM_MOUSEACTIVATE, AFX_THIS->OnMouseActivate(AFX_WND(_w), ::win::LOWORD(static_cast<::win::DWORD>(_l)), \
                                                              ::win::HIWORD(static_cast<::win::DWORD>(_l))))
// These entries take no parameters, and the member's return value is the answer.
#define ON_WM_GETDLGCODE() AFX_WM_RESULT(WM_GETDLGCODE, AFX_THIS->OnGetDlgCode())
#define ON_WM_QUERYDRAGICON() AFX_WM_RESULT(WM_QUERYDRAGICON, AFX_THIS->OnQueryDragIcon())
// wParam is passed as a flag value, and lParam is read as a narrow string pointer.
#define ON_WM_SETTINGCHANGE()                                                                                          \
    AFX_WM_ENTRY(WM_SETTINGCHANGE, AFX_THIS->OnSettingChange(static_cast<::win::UINT>(_w),                             \
                                                             reinterpret_cast<const char *>(_l)),                      \
                 0)
// The low word of wParam is the character, the high word the menu flags, and lParam the menu,
// wrapped through CMenu::FromHandle. The handler's result is the answer.
#define ON_WM_MENUCHAR()                                                                                               \
    AFX_WM_RESULT(WM_MENUCHAR, AFX_THIS->OnMenuChar(::win::LOWORD(static_cast<::win::DWORD>(_w)),                      \
                                                    ::win::HIWORD(static_cast<::win::DWORD>(_w)),                      \
                                                    ::win::CMenu::FromHandle(static_cast<::win::HMENU>(_l))))
// wParam is the popup menu and the low word of lParam its index. A nonzero high word becomes the
// bool third argument.
#define ON_WM_INITMENUPOPUP()                                                                                          \
    AFX_WM_ENTRY(WM_INITMENUPOPUP,                                                                                     \
                 AFX_THIS->OnInitMenuPopup(::win::CMenu::FromHandle(static_cast<::win::HMENU>(_w)),                    \
                                           ::win::LOWORD(static_cast<::win::DWORD>(_l)),                               \
                                           ::win::HIWORD(static_cast<::win::DWORD>(_l)) != 0),                         \
                 0)
