#include "platform/win/RemoteFrame.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

namespace win {
namespace {

// The system messages whose wParam and lParam are plain values. Messages that
// carry a pointer (WM_CREATE, WM_GETMINMAXINFO, WM_SETTINGCHANGE, WM_GETDLGCODE,
// WM_TIMER's procedure ...) or a device context, brush or region of the sending
// process (WM_ERASEBKGND, WM_CTLCOLOR*, WM_NCPAINT) are left out, and so are the
// lifetime messages the layer sends itself (WM_DESTROY, WM_NCDESTROY, WM_QUIT).
constexpr UINT kPlainMessages[] = {
    WM_NULL,          WM_MOVE,          WM_SIZE,          WM_ACTIVATE,       WM_SETFOCUS,
    WM_KILLFOCUS,     WM_ENABLE,        WM_GETTEXTLENGTH, WM_CLOSE,          WM_SHOWWINDOW,
    WM_SETCURSOR,     WM_MOUSEACTIVATE, WM_CONTEXTMENU,   WM_NCACTIVATE,     WM_NCMOUSEMOVE,
    WM_KEYDOWN,       WM_KEYUP,         WM_CHAR,          WM_SYSKEYDOWN,     WM_SYSKEYUP,
    WM_SYSCHAR,       WM_COMMAND,       WM_SYSCOMMAND,    WM_HSCROLL,        WM_VSCROLL,
    WM_MOUSEMOVE,     WM_LBUTTONDOWN,   WM_LBUTTONUP,     WM_LBUTTONDBLCLK,  WM_RBUTTONDOWN,
    WM_RBUTTONUP,     WM_RBUTTONDBLCLK, WM_MBUTTONDOWN,   WM_MBUTTONUP,      WM_MOUSEWHEEL,
    WM_CAPTURECHANGED, WM_MOUSEHOVER,   WM_MOUSELEAVE,    WM_HOTKEY,
};

// The common controls' own messages at or above WM_USER whose wParam or lParam is
// a pointer (to a structure, a text, a buffer, an array or a function), by the
// class of the receiving window: their numbers repeat between classes (0x1005 is
// the list view's LVM_GETITEMA and the date picker's DTM_SETFORMATA) and mean
// nothing to a program's own windows, so a number alone says nothing. Class names
// match without regard to case, as window classes do.
constexpr const char *kListView = "SysListView32";
constexpr const char *kTabControl = "SysTabControl32";
constexpr const char *kToolTips = "tooltips_class32";
constexpr const char *kStatusBar = "msctls_statusbar32";
constexpr const char *kToolBar = "ToolbarWindow32";
constexpr const char *kUpDown = "msctls_updown32";
constexpr const char *kDatePicker = "SysDateTimePick32";
constexpr const char *kEdit = "Edit";
constexpr const char *kRichEdit = "RichEdit20A";
constexpr const char *kRichEditOld = "RICHEDIT";

constexpr ControlPointerMessage kControlPointerMessages[] = {
    {kListView, 0x1005},   // LVM_GETITEMA: LVITEMA *
    {kListView, 0x1006},   // LVM_SETITEMA: LVITEMA *
    {kListView, 0x1007},   // LVM_INSERTITEMA: LVITEMA *
    {kListView, 0x100D},   // LVM_FINDITEMA: LVFINDINFOA *
    {kListView, 0x100E},   // LVM_GETITEMRECT: RECT *
    {kListView, 0x1012},   // LVM_HITTEST: LVHITTESTINFO *
    {kListView, 0x1019},   // LVM_GETCOLUMNA: LVCOLUMNA *
    {kListView, 0x101A},   // LVM_SETCOLUMNA: LVCOLUMNA *
    {kListView, 0x101B},   // LVM_INSERTCOLUMNA: LVCOLUMNA *
    {kListView, 0x102B},   // LVM_SETITEMSTATE: LVITEMA *
    {kListView, 0x102D},   // LVM_GETITEMTEXTA: LVITEMA *
    {kListView, 0x102E},   // LVM_SETITEMTEXTA: LVITEMA *
    {kListView, 0x1030},   // LVM_SORTITEMS: the comparison function
    {kListView, 0x1038},   // LVM_GETSUBITEMRECT: RECT *
    {kListView, 0x1039},   // LVM_SUBITEMHITTEST: LVHITTESTINFO *
    {kListView, 0x103A},   // LVM_SETCOLUMNORDERARRAY: int array
    {kListView, 0x103B},   // LVM_GETCOLUMNORDERARRAY: int array
    {kTabControl, 0x1305}, // TCM_GETITEMA: TCITEMA *
    {kTabControl, 0x1306}, // TCM_SETITEMA: TCITEMA *
    {kTabControl, 0x1307}, // TCM_INSERTITEMA: TCITEMA *
    {kTabControl, 0x130A}, // TCM_GETITEMRECT: RECT *
    {kTabControl, 0x130D}, // TCM_HITTEST: TCHITTESTINFO *
    {kTabControl, 0x1328}, // TCM_ADJUSTRECT: RECT *
    {kToolTips, 0x0404},   // TTM_ADDTOOLA: TOOLINFOA *
    {kToolTips, 0x0405},   // TTM_DELTOOLA: TOOLINFOA *
    {kToolTips, 0x0406},   // TTM_NEWTOOLRECTA: TOOLINFOA *
    {kToolTips, 0x0407},   // TTM_RELAYEVENT: MSG *
    {kToolTips, 0x0408},   // TTM_GETTOOLINFOA: TOOLINFOA *
    {kToolTips, 0x040C},   // TTM_UPDATETIPTEXTA: TOOLINFOA *
    {kStatusBar, 0x0401},  // SB_SETTEXTA: the text
    {kStatusBar, 0x0402},  // SB_GETTEXTA: the buffer
    {kStatusBar, 0x0404},  // SB_SETPARTS: int array
    {kStatusBar, 0x0406},  // SB_GETPARTS: int array
    {kStatusBar, 0x040A},  // SB_GETRECT: RECT *
    {kToolBar, 0x0414},    // TB_ADDBUTTONSA: TBBUTTON array
    {kToolBar, 0x0417},    // TB_GETBUTTON: TBBUTTON *
    {kToolBar, 0x041C},    // TB_ADDSTRINGA: the texts
    {kToolBar, 0x041D},    // TB_GETITEMRECT: RECT *
    {kToolBar, 0x042D},    // TB_GETBUTTONTEXTA: the buffer
    {kToolBar, 0x0445},    // TB_HITTEST: POINT *
    {kUpDown, 0x0470},     // UDM_GETRANGE32: two int *
    {kUpDown, 0x0472},     // UDM_GETPOS32: BOOL *
    {kDatePicker, 0x1001}, // DTM_GETSYSTEMTIME: SYSTEMTIME *
    {kDatePicker, 0x1002}, // DTM_SETSYSTEMTIME: SYSTEMTIME *
    {kDatePicker, 0x1005}, // DTM_SETFORMATA: the format
    {kEdit, 0x1501},       // EM_SETCUEBANNER: the cue text
    {kRichEdit, 0x0444},   // EM_SETCHARFORMAT: CHARFORMATA *
    {kRichEdit, 0x0447},   // EM_SETPARAFORMAT: PARAFORMAT *
    {kRichEdit, 0x1501},   // EM_SETCUEBANNER: the cue text
    {kRichEditOld, 0x0444},
    {kRichEditOld, 0x0447},
    {kRichEditOld, 0x1501},
};

bool SameClassName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool IsQuery(uint32_t code) { return code >= kQueryIsWindow && code <= kQueryForeground; }

// The header, when the bytes hold one of ours whose length says exactly what
// follows it.
bool TakeHeader(const void *bytes, size_t size, size_t maxData, RemoteFrame &frame)
{
    if (!bytes || size < sizeof frame)
        return false;
    std::memcpy(&frame, bytes, sizeof frame);
    return frame.magic == kRemoteMagic && frame.dataLen <= maxData && size == sizeof frame + frame.dataLen;
}

RequestCheck CheckSend(const RemoteFrame &f)
{
    switch (CrossingOf(f.message)) {
    case Crossing::kPlain:
        return f.dataLen == 0 ? RequestCheck::kAccepted : RequestCheck::kMalformed;
    case Crossing::kCopyData:
    case Crossing::kSetText:
        return f.lParam == 0 ? RequestCheck::kAccepted : RequestCheck::kMalformed;
    case Crossing::kGetText:
        return f.lParam == 0 && f.dataLen == 0 && f.wParam <= kMaxCopyDataBytes + 1 ? RequestCheck::kAccepted
                                                                                     : RequestCheck::kMalformed;
    case Crossing::kRefused:
        return f.dataLen == 0 ? RequestCheck::kRefused : RequestCheck::kMalformed;
    }
    return RequestCheck::kMalformed;
}

} // namespace

Crossing CrossingOf(UINT msg)
{
    if (msg >= WM_USER)
        return Crossing::kPlain;
    switch (msg) {
    case WM_COPYDATA:
        return Crossing::kCopyData;
    case WM_SETTEXT:
        return Crossing::kSetText;
    case WM_GETTEXT:
        return Crossing::kGetText;
    default:
        return std::find(std::begin(kPlainMessages), std::end(kPlainMessages), msg) != std::end(kPlainMessages)
                   ? Crossing::kPlain
                   : Crossing::kRefused;
    }
}

Crossing CrossingOf(UINT msg, std::string_view windowClass)
{
    if (msg < WM_USER)
        return CrossingOf(msg);
    for (const ControlPointerMessage &m : kControlPointerMessages)
        if (m.message == msg && SameClassName(m.windowClass, windowClass))
            return Crossing::kRefused;
    return Crossing::kPlain;
}

std::span<const ControlPointerMessage> ControlPointerMessages() { return kControlPointerMessages; }

RequestCheck CheckRemoteRequest(const void *bytes, size_t size, RemoteFrame &frame)
{
    if (!TakeHeader(bytes, size, kMaxCopyDataBytes, frame))
        return RequestCheck::kMalformed;
    switch (frame.kind) {
    case kRemotePost:
        // Only a send carries data or has an answer to copy back.
        if (frame.dataLen != 0)
            return RequestCheck::kMalformed;
        return CrossingOf(frame.message) == Crossing::kPlain ? RequestCheck::kAccepted : RequestCheck::kRefused;
    case kRemoteSend:
        return CheckSend(frame);
    case kRemoteQuery:
        return frame.dataLen == 0 && IsQuery(frame.message) ? RequestCheck::kAccepted : RequestCheck::kMalformed;
    default:
        return RequestCheck::kMalformed;
    }
}

bool CheckRemoteAnswer(const void *bytes, size_t size, size_t maxData, RemoteFrame &frame)
{
    return TakeHeader(bytes, size, std::min<size_t>(maxData, kMaxCopyDataBytes), frame) &&
           frame.kind == kRemoteAnswer && frame.dwData <= kAnswerRefused;
}

} // namespace win
