#include "platform/win/RemoteFrame.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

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

// The notices that only the window system gives a window: that it was moved,
// sized, shown, activated, enabled, given or robbed of the focus or the capture,
// that the pointer rests on or leaves it. They cross plain, but a window takes
// none of them from another process: a forged size (WM_SIZE with 0x41414141)
// would lay the window and everything aligned in it out at 16705 pixels square,
// and a forged activation or focus would move the keyboard behind the user's
// back. Another process asks for a show or a raise through the queries instead.
constexpr UINT kWindowSystemNotices[] = {
    WM_MOVE,         WM_SIZE,         WM_ACTIVATE,      WM_SETFOCUS,   WM_KILLFOCUS,
    WM_ENABLE,       WM_SHOWWINDOW,   WM_SETCURSOR,     WM_MOUSEACTIVATE, WM_NCACTIVATE,
    WM_CAPTURECHANGED, WM_MOUSEHOVER, WM_MOUSELEAVE,
};

// The numbers at or above WM_USER that one of the programs sends or posts to a
// window of another program, by the class of the receiving window. Nothing else
// at or above WM_USER crosses: the numbers repeat between classes and programs
// (0x1005 is a list view's LVM_GETITEMA and a date picker's DTM_SETFORMATA; the
// form library's CM_RELEASE frees the form it reaches), so a number means
// something only to the window its program meant it for.
// The chat client's main window is a dialog, so every dialog of the programs
// takes its number; it means nothing to the others.
constexpr const char *kTerminalFrame = "TMFrame"; // the terminal's main window
constexpr const char *kDialog = "#32770";         // the chat client's main window

struct CrossProcessMessage {
    const char *windowClass;
    UINT message;
};
constexpr CrossProcessMessage kCrossProcessMessages[] = {
    // The chat client names its main window (lParam) to the terminal that
    // started it, which checks that the window is its own chat process's.
    {kTerminalFrame, 2564},
    // The order client announces its main window (wParam) to the terminal that
    // started it, and withdraws it as it ends; the numbers are the ones the
    // terminal puts on the order client's command line.
    {kTerminalFrame, 4025},
    {kTerminalFrame, 4026},
    // The terminal tells its chat client to end (wParam 3) as it closes.
    {kDialog, 2564},
};

std::mutex testEntriesLock;
std::vector<std::pair<std::string, UINT>> &TestEntries()
{
    static auto *entries = new std::vector<std::pair<std::string, UINT>>;
    return *entries;
}

bool SameClassName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool IsQuery(uint32_t code) { return code >= kQueryIsWindow && code <= kQueryLast; }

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

bool AcceptsFromOtherProcess(UINT msg, std::string_view windowClass)
{
    if (msg < WM_USER)
        return CrossingOf(msg) != Crossing::kRefused &&
               std::find(std::begin(kWindowSystemNotices), std::end(kWindowSystemNotices), msg) ==
                   std::end(kWindowSystemNotices);
    for (const CrossProcessMessage &m : kCrossProcessMessages)
        if (m.message == msg && SameClassName(m.windowClass, windowClass))
            return true;
    std::lock_guard<std::mutex> guard(testEntriesLock);
    for (const auto &[cls, number] : TestEntries())
        if (number == msg && SameClassName(cls, windowClass))
            return true;
    return false;
}

void AllowFromOtherProcessesForTests(const char *windowClass, UINT message)
{
    std::lock_guard<std::mutex> guard(testEntriesLock);
    TestEntries().emplace_back(windowClass ? windowClass : "", message);
}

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
