#include "platform/forms/TypeAhead.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <deque>
#include <string>

#include "platform/forms/FormTypes.h"
#include "platform/win/InputHold.h"
#include "platform/win/Messages.h"
#include "platform/win/Text.h"
#include "platform/win/WindowSurface.h"

#include <xcb/xcb.h>


namespace win {
namespace {

// A key press the window system has read for a window that was not blocked
// then, and that the application has not handled yet.
struct TypedKey {
    uint32_t time;
    uint32_t window;
    uint8_t keycode;
    uint16_t state;
};

// The top-level window of an X window of this application, or null.
QWindow *TopWindowOf(uint32_t xid)
{
    for (QWindow *w : QGuiApplication::allWindows()) {
        if (!w->handle() || w->winId() != xid)
            continue;
        while (w->parent())
            w = w->parent();
        return w;
    }
    return nullptr;
}

// The window of the modal window's control that takes the keys: its focused
// control, else the first it would give the focus to, else the window itself.
HWND ModalTarget()
{
    const QWindow *modal = QGuiApplication::modalWindow();
    QWidget *top = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (modal && w->windowHandle() == modal)
            top = w;
    if (!top)
        return 0;
    QWidget *focus = top->focusWidget();
    for (QWidget *w = top->nextInFocusChain(); !focus && w && w != top; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(top) && w->window() == top)
            focus = w;
    for (QWidget *w = focus ? focus : top; w; w = w->parentWidget())
        if (HWND h = WindowOfWidget(w))
            return h;
    return 0;
}

// Posts a key press to `to` as the program's message loop would have it (below,
// with the X headers).
void PostTyped(void *display, const TypedKey &key, HWND to);
// Tells the X library that the keyboard's mapping changed.
void RefreshKeyboard(void *display, uint8_t request, uint8_t first, uint8_t count);

class KeyWatch : public QObject, public QAbstractNativeEventFilter {
public:
    explicit KeyWatch(void *display) : QObject(qApp), display_(display)
    {
        qApp->installNativeEventFilter(this);
        qApp->installEventFilter(this);
        // Once the loop waits, every key read before has been handled or dropped.
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { waiting_.clear(); });
    }

    ~KeyWatch() override
    {
        if (qApp)
            qApp->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const uint8_t kind = event->response_type & 0x7F;
        if (kind == XCB_MAPPING_NOTIFY) {
            const auto *m = static_cast<const xcb_mapping_notify_event_t *>(message);
            RefreshKeyboard(display_, m->request, m->first_keycode, m->count);
            return false;
        }
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        const auto *k = static_cast<const xcb_key_press_event_t *>(message);
        const TypedKey key{k->time, k->event, k->detail, k->state};
        if (!win::KeptFromInput(TopWindowOf(k->event))) {
            if (kind == XCB_KEY_PRESS)
                waiting_.push_back(key);
            return false;
        }
        // The window system would drop it: it goes to the modal window.
        if (kind == XCB_KEY_PRESS)
            if (HWND to = ModalTarget())
                PostTyped(display_, key, to);
        return true;
    }

    bool eventFilter(QObject *watched, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
            // A key the window system hands to a window: it, and the keys read
            // before it that went elsewhere (a shortcut), wait no longer. Keys
            // typed without a pause may share their time: the key code tells.
            if (e->spontaneous() && qobject_cast<QWindow *>(watched)) {
                const auto *k = static_cast<QKeyEvent *>(e);
                const auto time = static_cast<uint32_t>(k->timestamp());
                const auto keycode = static_cast<uint8_t>(k->nativeScanCode());
                for (size_t i = 0; i < waiting_.size(); ++i)
                    if (waiting_[i].time == time && waiting_[i].keycode == keycode) {
                        waiting_.erase(waiting_.begin(), waiting_.begin() + std::ptrdiff_t(i) + 1);
                        break;
                    }
                // The toolkit delivers a key to its own idea of the focus window,
                // which may be the modal window itself (shown again, or not yet
                // told that it lost the focus) rather than the window the key
                // was read for: a key that went to the modal window when it came
                // up arrives there a second time. This copy is dropped.
                if (TakeHandedOver(time, keycode))
                    return true;
            }
            break;
        case QEvent::WindowBlocked:
            if (qobject_cast<QWindow *>(watched))
                HandOverBlocked();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // A modal window has come up: the keys read for the windows it blocks, which
    // the window system will now drop, go to it in their order.
    void HandOverBlocked()
    {
        const HWND to = ModalTarget();
        std::deque<TypedKey> kept;
        for (const TypedKey &key : waiting_) {
            if (!win::KeptFromInput(TopWindowOf(key.window)))
                kept.push_back(key);
            else if (to) {
                PostTyped(display_, key, to);
                handed_.push_back(key);
            }
        }
        waiting_.swap(kept);
        while (handed_.size() > kHandedKept)
            handed_.pop_front();
    }

    // Whether the window system now delivers a key it read before a modal
    // window came up and that went to the modal window then. The toolkit
    // delivers the keys in the order read, so the keys handed over before this
    // one have been delivered (and taken here) or dropped by now.
    bool TakeHandedOver(uint32_t time, uint8_t keycode)
    {
        for (size_t i = 0; i < handed_.size(); ++i)
            if (handed_[i].time == time && handed_[i].keycode == keycode) {
                handed_.erase(handed_.begin(), handed_.begin() + std::ptrdiff_t(i) + 1);
                return true;
            }
        while (!handed_.empty() && static_cast<int32_t>(handed_.front().time - time) < 0)
            handed_.pop_front();
        return false;
    }

    // The keys handed over that the window system may still deliver itself.
    static constexpr size_t kHandedKept = 64;

    void *display_;
    std::deque<TypedKey> waiting_;
    std::deque<TypedKey> handed_;
};

} // namespace
} // namespace win

// Last: the X headers define macros (None, Bool, Status, KeyPress ...) that clash
// with names elsewhere.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace win {
namespace {

// The virtual key of a key that types no character.
WORD CommandKeyOf(KeySym sym)
{
    if (sym >= XK_F1 && sym <= XK_F24)
        return static_cast<WORD>(VK_F1 + (sym - XK_F1));
    if (sym >= XK_a && sym <= XK_z)
        return static_cast<WORD>('A' + (sym - XK_a));
    if ((sym >= XK_A && sym <= XK_Z) || (sym >= XK_0 && sym <= XK_9))
        return static_cast<WORD>(sym);
    static const struct {
        KeySym sym;
        WORD vk;
    } keys[] = {
        {XK_Return, VK_RETURN}, {XK_KP_Enter, VK_RETURN}, {XK_Escape, VK_ESCAPE}, {XK_BackSpace, VK_BACK},
        {XK_Tab, VK_TAB},       {XK_ISO_Left_Tab, VK_TAB}, {XK_Up, VK_UP},        {XK_Down, VK_DOWN},
        {XK_Left, VK_LEFT},     {XK_Right, VK_RIGHT},     {XK_Prior, VK_PRIOR},   {XK_Next, VK_NEXT},
        {XK_Home, VK_HOME},     {XK_End, VK_END},         {XK_Insert, VK_INSERT}, {XK_Delete, VK_DELETE},
        {XK_space, VK_SPACE},
    };
    for (const auto &k : keys)
        if (k.sym == sym)
            return k.vk;
    return 0;
}

// The character a key press types, posted as WM_CHAR, or the key itself when
// it types none (Enter, Esc, the arrows, the function keys, a key held with
// Ctrl or Alt), posted as a key-down.
void PostTyped(void *display, const TypedKey &key, HWND to)
{
    XKeyEvent x{};
    x.type = KeyPress;
    x.display = static_cast<Display *>(display);
    x.window = key.window;
    x.time = key.time;
    x.state = key.state;
    x.keycode = key.keycode;
    x.same_screen = True;
    char buffer[16] = {};
    KeySym sym = NoSymbol;
    const int length = XLookupString(&x, buffer, sizeof buffer, &sym, nullptr);
    const bool alt = (key.state & Mod1Mask) != 0;
    if (!(key.state & ControlMask) && !alt) {
        std::u16string text;
        if (length == 1 && static_cast<unsigned char>(buffer[0]) >= 0x20 && static_cast<unsigned char>(buffer[0]) < 0x7F)
            text.push_back(static_cast<char16_t>(buffer[0]));
        else if ((sym & 0xFF000000) == 0x01000000 && (sym & 0xFFFFFF) >= 0x100 && (sym & 0xFFFFFF) <= 0xFFFF)
            text.push_back(static_cast<char16_t>(sym & 0xFFFF));
        if (!text.empty()) {
            for (char c : Utf16ToGbk(text))
                PostMessageA(to, WM_CHAR, static_cast<unsigned char>(c), 1);
            return;
        }
    }
    const WORD vk = CommandKeyOf(sym);
    if (vk == 0)
        return;
    const bool sys = alt || vk == VK_F10;
    LPARAM lp = 1 | (LPARAM(key.keycode) << 16);
    if (alt)
        lp |= LPARAM(1) << 29;
    PostMessageA(to, sys ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, lp);
}

void RefreshKeyboard(void *display, uint8_t request, uint8_t first, uint8_t count)
{
    XMappingEvent x{};
    x.type = MappingNotify;
    x.display = static_cast<Display *>(display);
    x.request = request;
    x.first_keycode = first;
    x.count = count;
    XRefreshKeyboardMapping(&x);
}

} // namespace

void InstallTypeAhead()
{
    static QPointer<QObject> installed;
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app || installed)
        return;
    auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->display())
        return;
    installed = new KeyWatch(x11->display());
}

} // namespace win

// Xlib's macros end with this file.
#include "platform/forms/XlibEnd.h"
