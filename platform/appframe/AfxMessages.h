// The framework's window messages, notification codes, control styles and the
// records that owner-drawn controls, notifications and size limits carry, beyond
// the messages every window knows (platform/win/Messages.h).
#pragma once

#include "platform/forms/FormTypes.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/win/Cursor.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

namespace win {

// Messages.
constexpr UINT WM_SETREDRAW = 0x000B;
// The message-map key of OnCtlColor: it takes every WM_CTLCOLOR* message.
constexpr UINT WM_CTLCOLOR = 0x0019;
// Moves the focus within a dialog: to the control whose handle is in wParam when lParam's low word
// is nonzero, otherwise to the next or previous control.
constexpr UINT WM_NEXTDLGCTL = 0x0028;
// Sent to the owner of an owner-drawn control, with lParam pointing to a DRAWITEMSTRUCT. The
// owner-drawn buttons of this platform send it with the control's id in wParam.
constexpr UINT WM_DRAWITEM = 0x002B;
// Asks the owner for an owner-drawn item's size; the owner fills itemWidth and itemHeight of the
// MEASUREITEMSTRUCT in lParam.
constexpr UINT WM_MEASUREITEM = 0x002C;
// Tells the owner that an item of a list box or combo box is being removed, passing a
// DELETEITEMSTRUCT.
constexpr UINT WM_DELETEITEM = 0x002D;
// wParam carries the font handle and lParam a nonzero value when the control should redraw at
// once.
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_QUERYDRAGICON = 0x0037;
// Asks the owner to order two items of a sorted owner-drawn list; the answer is -1, 0 or 1 from a
// COMPAREITEMSTRUCT.
constexpr UINT WM_COMPAREITEM = 0x0039;
// Common controls report events to their parent with this message; lParam points to a record that
// begins with NMHDR.
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_GETICON = 0x007F;
// wParam picks ICON_SMALL or ICON_BIG, and lParam carries the icon; the result is the icon it
// replaced.
constexpr UINT WM_SETICON = 0x0080;
// The result says which part of the window a screen point lies on; returning HTCAPTION lets the
// user drag the window from that point.
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUSELECT = 0x011F;
// Horizontal wheel movement, laid out like WM_MOUSEWHEEL.
constexpr UINT WM_MOUSEHWHEEL = 0x020E;
// Sent to a window and its descendants so that they bring their controls' and
// menus' states up to date (the framework's idle update).
constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;

// WM_SETICON kinds.
constexpr WPARAM ICON_SMALL = 0;
// The icon shown in task switching, as opposed to the caption's small icon.
constexpr WPARAM ICON_BIG = 1;

// WM_NCHITTEST results beyond the cursor's.
constexpr int HTCAPTION = 2;

// WM_ACTIVATE states.
constexpr UINT WA_INACTIVE = 0;
// These arrive in the low word of WM_ACTIVATE's wParam; WA_CLICKACTIVE means a mouse click did the
// activating.
constexpr UINT WA_ACTIVE = 1;
constexpr UINT WA_CLICKACTIVE = 2;

// WM_CTLCOLOR kinds (OnCtlColor's nCtlColor).
constexpr UINT CTLCOLOR_MSGBOX = 0;
// Each kind corresponds to one WM_CTLCOLOR* message, and OnCtlColor gets it as nCtlColor to choose
// the brush.
constexpr UINT CTLCOLOR_EDIT = 1;
constexpr UINT CTLCOLOR_LISTBOX = 2;
constexpr UINT CTLCOLOR_BTN = 3;
constexpr UINT CTLCOLOR_DLG = 4;
constexpr UINT CTLCOLOR_SCROLLBAR = 5;
constexpr UINT CTLCOLOR_STATIC = 6;

// SetWindowPos places (HWND_TOP and HWND_BOTTOM with the function).
constexpr HWND HWND_TOPMOST = 0xFFFFFFFFu;
// HWND is an unsigned type here, so the Win32 handles -1 and -2 appear as their unsigned bit
// patterns.
constexpr HWND HWND_NOTOPMOST = 0xFFFFFFFEu;

// GetWindow relations.
constexpr UINT GW_HWNDFIRST = 0;
// GW_HWNDNEXT and GW_HWNDPREV step through the z-order of siblings, and GW_CHILD gives the first
// child.
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

// Extended window styles the framework's windows use.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
// A child window with this style does not send WM_PARENTNOTIFY to its parent when it is created or
// destroyed.
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
// Dialog keyboard navigation goes into a window with this style and treats its children as the
// dialog's own controls.
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
// Another name for WS_CHILD, with the same bits.
constexpr DWORD WS_CHILDWINDOW = WS_CHILD;
// The usual combination of styles for a popup with a border and a system menu.
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
// The smallest int, written through an unsigned literal to avoid overflow; as a position or size
// it lets the system choose.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// Dialog styles.
constexpr DWORD DS_ABSALIGN = 0x01;
// DS_ABSALIGN takes the template's coordinates as screen coordinates rather than the owner's
// client coordinates.
constexpr DWORD DS_SYSMODAL = 0x02;
// The dialog template carries a point size and face name, and the dialog sends WM_SETFONT to its
// controls.
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_SETFOREGROUND = 0x200;
constexpr DWORD DS_3DLOOK = 0x0004;
// DS_CONTROL makes the dialog act as a child of another dialog for navigation; DS_CENTER centres
// it.
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;

// Default push button messages of a dialog.
constexpr UINT DM_GETDEFID = WM_USER + 0;
// DM_SETDEFID takes the id of the new default button in wParam.
constexpr UINT DM_SETDEFID = WM_USER + 1;
// The high word of DM_GETDEFID's result holds this value when a default button exists, and the low
// word holds its id.
constexpr WORD DC_HASDEFID = 0x534B;

// Edit control styles, messages and notifications.
constexpr DWORD ES_LEFT = 0x0000;
// The text's alignment is the low two bits; ES_LEFT is the absence of both bits.
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;
// EM_GETSEL returns the selection's start in the low word and its end in the high word, and it
// also stores them through wParam and lParam when those are given.
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_GETLINE = 0x00C4;
// Scrolls by the number of characters in wParam and the number of lines in lParam.
constexpr UINT EM_LINESCROLL = 0x00B6;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_LIMITTEXT = 0x00C5;
// One message under both names; the limit is in wParam.
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr UINT EM_SETMARGINS = 0x00D3;
constexpr UINT EM_GETMARGINS = 0x00D4;
// Sets the grey hint text an empty edit shows; lParam is a wide string.
constexpr UINT EM_SETCUEBANNER = 0x1501;
// Flags in EM_SETMARGINS' wParam; lParam carries the left margin in the low word and the right
// margin in the high word.
constexpr WPARAM EC_LEFTMARGIN = 0x0001;
constexpr WPARAM EC_RIGHTMARGIN = 0x0002;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
// Edit notifications arrive in the high word of WM_COMMAND's wParam, with the control's handle in
// lParam.
constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD EN_UPDATE = 0x0400;
constexpr WORD EN_MAXTEXT = 0x0501;

// Button styles, messages, states and notifications.
constexpr DWORD BS_PUSHBUTTON = 0x0;
// The button's type is the low four bits of the style (BS_TYPEMASK); the other bits add look and
// alignment.
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_3STATE = 0x5;
constexpr DWORD BS_AUTO3STATE = 0x6;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr DWORD BS_OWNERDRAW = 0xB;
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr DWORD BS_LEFTTEXT = 0x20;
constexpr DWORD BS_BITMAP = 0x80;
// Horizontal alignment is a two-bit field: BS_CENTER is both bits set, and neither bit means the
// type's own default.
constexpr DWORD BS_LEFT = 0x100;
constexpr DWORD BS_RIGHT = 0x200;
constexpr DWORD BS_CENTER = 0x300;
constexpr DWORD BS_FLAT = 0x8000;
// BM_SETCHECK takes a BST value in wParam; BM_CLICK acts as if the user had clicked.
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT BM_SETIMAGE = 0x00F7;
// BM_GETCHECK answers 0, 1 or 2; BM_GETSTATE may add BST_PUSHED and BST_FOCUS to the check value.
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int BST_INDETERMINATE = 2;
constexpr int BST_PUSHED = 4;
constexpr int BST_FOCUS = 8;
// Button notifications travel in the high word of WM_COMMAND's wParam; BN_DOUBLECLICKED needs
// BS_NOTIFY or an owner-drawn or radio button.
constexpr WORD BN_CLICKED = 0;
constexpr WORD BN_DOUBLECLICKED = 5;
constexpr WORD BN_SETFOCUS = 6;
constexpr WORD BN_KILLFOCUS = 7;

// Static control styles and messages.
constexpr DWORD SS_LEFT = 0x0;
// The type of a static control is the low five bits of its style (SS_TYPEMASK).
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD SS_ICON = 0x3;
constexpr DWORD SS_BLACKRECT = 0x4;
constexpr DWORD SS_GRAYRECT = 0x5;
constexpr DWORD SS_WHITERECT = 0x6;
constexpr DWORD SS_BLACKFRAME = 0x7;
constexpr DWORD SS_SIMPLE = 0xB;
constexpr DWORD SS_LEFTNOWORDWRAP = 0xC;
constexpr DWORD SS_OWNERDRAW = 0xD;
constexpr DWORD SS_BITMAP = 0xE;
constexpr DWORD SS_ETCHEDFRAME = 0x12;
constexpr DWORD SS_TYPEMASK = 0x1F;
constexpr DWORD SS_NOPREFIX = 0x80;
// Without SS_NOTIFY, a static control does not send STN_CLICKED or STN_DBLCLK.
constexpr DWORD SS_NOTIFY = 0x100;
constexpr DWORD SS_CENTERIMAGE = 0x200;
constexpr DWORD SS_SUNKEN = 0x1000;
// The ellipsis flags form a two-bit field (SS_ELLIPSISMASK); at most one of the three applies.
constexpr DWORD SS_ENDELLIPSIS = 0x4000;
constexpr DWORD SS_PATHELLIPSIS = 0x8000;
constexpr DWORD SS_WORDELLIPSIS = 0xC000;
constexpr DWORD SS_ELLIPSISMASK = 0xC000;
constexpr UINT STM_SETICON = 0x0170;
constexpr UINT STM_GETICON = 0x0171;
constexpr UINT STM_SETIMAGE = 0x0172;
constexpr UINT STM_GETIMAGE = 0x0173;
constexpr WORD STN_CLICKED = 0;
constexpr WORD STN_DBLCLK = 1;

// Combo box styles, messages and notifications.
constexpr DWORD CBS_SIMPLE = 0x1;
// The combo's type is the low two bits: a simple list, a drop-down with an edit box, or a
// drop-down list without one.
constexpr DWORD CBS_DROPDOWN = 0x2;
constexpr DWORD CBS_DROPDOWNLIST = 0x3;
constexpr DWORD CBS_OWNERDRAWFIXED = 0x10;
constexpr DWORD CBS_AUTOHSCROLL = 0x40;
constexpr DWORD CBS_SORT = 0x100;
constexpr DWORD CBS_HASSTRINGS = 0x200;
// Combo box messages that fail return CB_ERR.
constexpr UINT CB_GETEDITSEL = 0x0140;
constexpr UINT CB_LIMITTEXT = 0x0141;
constexpr UINT CB_SETEDITSEL = 0x0142;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SELECTSTRING = 0x014D;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
// Unlike CB_FINDSTRING, which matches a prefix, this matches a whole item, ignoring case; the
// search starts after the index in wParam.
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr int CB_ERR = -1;
// Combo notifications arrive in the high word of WM_COMMAND's wParam.
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_DBLCLK = 2;
constexpr WORD CBN_SETFOCUS = 3;
constexpr WORD CBN_KILLFOCUS = 4;
constexpr WORD CBN_EDITCHANGE = 5;
constexpr WORD CBN_DROPDOWN = 7;
constexpr WORD CBN_CLOSEUP = 8;
constexpr WORD CBN_SELENDOK = 9;

// List box styles, messages and notifications.
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_NOREDRAW = 0x0004;
constexpr DWORD LBS_MULTIPLESEL = 0x0008;
constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
constexpr DWORD LBS_HASSTRINGS = 0x0040;
constexpr DWORD LBS_USETABSTOPS = 0x0080;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
// LBS_EXTENDEDSEL allows selection with Shift and Ctrl; LBS_NODATA needs LBS_OWNERDRAWFIXED and
// keeps no strings.
constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
constexpr DWORD LBS_NODATA = 0x2000;
constexpr DWORD LBS_NOSEL = 0x4000;
// Combines LBS_NOTIFY, LBS_SORT, WS_VSCROLL and WS_BORDER.
constexpr DWORD LBS_STANDARD = 0x00A00003;
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETSEL = 0x0185;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETSEL = 0x0187;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_SELECTSTRING = 0x018C;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_FINDSTRING = 0x018F;
constexpr UINT LB_GETSELCOUNT = 0x0190;
constexpr UINT LB_GETSELITEMS = 0x0191;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETITEMRECT = 0x0198;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
// Answers with the index of the item nearest the client point in lParam; the high word of the
// result is 1 when the point lies outside the client area.
constexpr UINT LB_ITEMFROMPOINT = 0x01A9;
// LB_ERRSPACE means the list could not store the item.
constexpr int LB_ERR = -1;
constexpr int LB_ERRSPACE = -2;
// Sent only when the list has LBS_NOTIFY; they arrive in the high word of WM_COMMAND's wParam.
constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;
constexpr WORD LBN_SETFOCUS = 4;
constexpr WORD LBN_KILLFOCUS = 5;

// Owner-drawn controls.
constexpr UINT ODT_MENU = 1;
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODT_STATIC = 5;
// itemAction of DRAWITEMSTRUCT: draw all of it, or only the change in selection or focus.
constexpr UINT ODA_DRAWENTIRE = 0x1;
constexpr UINT ODA_SELECT = 0x2;
constexpr UINT ODA_FOCUS = 0x4;
// itemState bits of DRAWITEMSTRUCT, which may be combined; owner-drawn buttons here set SELECTED
// while pressed, and also FOCUS and DISABLED.
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;
constexpr UINT ODS_FOCUS = 0x0010;
constexpr UINT ODS_DEFAULT = 0x0020;

// The fields follow the Win32 record. itemID is the item's index in list and combo boxes, and hDC
// and rcItem are the surface and area to paint while the message is handled.
struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT *;

// The owner writes itemHeight, and itemWidth where it applies, before returning.
struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT *;

// itemID1 and itemID2, with their data, are the two items to order; dwLocaleId gives the language
// for the comparison.
struct COMPAREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    HWND hwndItem;
    UINT itemID1;
    ULONG_PTR itemData1;
    UINT itemID2;
    ULONG_PTR itemData2;
    DWORD dwLocaleId;
};
using LPCOMPAREITEMSTRUCT = COMPAREITEMSTRUCT *;

// itemData is the value that was stored with the deleted item.
struct DELETEITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    HWND hwndItem;
    ULONG_PTR itemData;
};
using LPDELETEITEMSTRUCT = DELETEITEMSTRUCT *;

// What WM_NOTIFY carries in lParam (at the start of every notification record).
struct NMHDR {
    // The sending control's handle, its id and the notification code; the rest of the notification
    // record follows these fields.
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
using LPNMHDR = NMHDR *;

// Common notification codes.
constexpr UINT NM_FIRST = 0u;
// Built with unsigned wrap-around, so these are the unsigned forms of negative codes, as Win32
// defines them.
constexpr UINT NM_CLICK = NM_FIRST - 2;
constexpr UINT NM_DBLCLK = NM_FIRST - 3;
constexpr UINT NM_RETURN = NM_FIRST - 4;
constexpr UINT NM_RCLICK = NM_FIRST - 5;
constexpr UINT NM_SETFOCUS = NM_FIRST - 7;
constexpr UINT NM_KILLFOCUS = NM_FIRST - 8;
constexpr UINT NM_CUSTOMDRAW = NM_FIRST - 12;

// Scroll requests (WM_HSCROLL, WM_VSCROLL).
constexpr WORD SB_LINEUP = 0;
// These arrive in the low word of a scroll message's wParam; with SB_THUMBPOSITION the high word
// holds the position.
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_THUMBPOSITION = 4;
constexpr WORD SB_ENDSCROLL = 8;

// Up-down control ("msctls_updown32").
constexpr DWORD UDS_WRAP = 0x0001;
// UDS_SETBUDDYINT writes the position as text into the buddy window; UDS_AUTOBUDDY takes the
// previous sibling as the buddy.
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_ALIGNLEFT = 0x0008;
constexpr DWORD UDS_AUTOBUDDY = 0x0010;
constexpr DWORD UDS_ARROWKEYS = 0x0020;
constexpr DWORD UDS_HORZ = 0x0040;
constexpr DWORD UDS_NOTHOUSANDS = 0x0080;
// UDM_SETRANGE packs the upper limit in lParam's low word and the lower limit in its high word.
constexpr UINT UDM_SETRANGE = WM_USER + 101;
constexpr UINT UDM_GETRANGE = WM_USER + 102;
constexpr UINT UDM_SETPOS = WM_USER + 103;
constexpr UINT UDM_GETPOS = WM_USER + 104;
constexpr UINT UDM_SETBUDDY = WM_USER + 105;
constexpr UINT UDM_GETBUDDY = WM_USER + 106;
// The 32-bit forms carry the lower limit in wParam and the upper limit in lParam.
constexpr UINT UDM_SETRANGE32 = WM_USER + 111;
constexpr UINT UDM_GETRANGE32 = WM_USER + 112;
constexpr UINT UDM_SETPOS32 = WM_USER + 113;
constexpr UINT UDM_GETPOS32 = WM_USER + 114;
// The unsigned form of a negative notification code, like the NM_ codes.
constexpr UINT UDN_DELTAPOS = 0u - 721u - 1u;
// iPos is the current position and iDelta the step asked for; a nonzero answer to UDN_DELTAPOS
// stops the change.
struct NMUPDOWN {
    NMHDR hdr;
    int iPos;
    int iDelta;
};

// Date and time picker ("SysDateTimePick32").
constexpr DWORD DTS_SHORTDATEFORMAT = 0x0000;
constexpr DWORD DTS_UPDOWN = 0x0001;
constexpr DWORD DTS_SHOWNONE = 0x0002;
constexpr DWORD DTS_LONGDATEFORMAT = 0x0004;
// The time format also sets the DTS_UPDOWN bit, so the control shows spin arrows and not a
// calendar.
constexpr DWORD DTS_TIMEFORMAT = 0x0009;
// DTM_GETSYSTEMTIME answers GDT_VALID or GDT_NONE and fills the SYSTEMTIME in lParam.
constexpr UINT DTM_GETSYSTEMTIME = 0x1001;
constexpr UINT DTM_SETSYSTEMTIME = 0x1002;
constexpr UINT DTM_SETFORMATA = 0x1005;
constexpr WPARAM GDT_ERROR = static_cast<WPARAM>(-1);
constexpr WPARAM GDT_VALID = 0;
constexpr WPARAM GDT_NONE = 1;
// The unsigned form of a negative code, as with the other notification codes.
constexpr UINT DTN_DATETIMECHANGE = 0u - 760u + 1u;
struct NMDATETIMECHANGE {
    NMHDR nmhdr;
    // GDT_VALID or GDT_NONE; st holds a date only with GDT_VALID.
    DWORD dwFlags;
    SYSTEMTIME st;
};

// WM_GETMINMAXINFO passes this record, and the handler may shrink or grow the maximised size, the
// maximised position and the tracking limits.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};
using LPMINMAXINFO = MINMAXINFO *;

using CREATESTRUCT = CREATESTRUCTA;
using LPCREATESTRUCT = CREATESTRUCTA *;

} // namespace win
