#include "platform/forms/WindowHost.h"

#include "platform/forms/EditPaste.h"
#include "platform/forms/KeyState.h"
#include "platform/forms/ModalLoopWindows.h"
#include "platform/forms/TControl.h"
#include "platform/forms/TypeAhead.h"
#include "platform/win/InputHold.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTextEdit>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <vector>
#include <unordered_map>
#include <utility>

#include "platform/gdi/QtSurface.h"
#include "platform/win/Cursor.h"
#include "platform/win/Heap.h"
#include "platform/win/MouseTracking.h"
#include "platform/win/SystemInfo.h"
#include "platform/win/Text.h"
#include "platform/win/Time.h"
#include "platform/win/WindowRecord.h"

namespace win {

// Set by the form library while it creates a control's window: such a window
// brings its own widget, so the factory leaves it alone.
extern thread_local bool creatingControlWindow;

namespace {

std::unordered_map<HWND, HostWidget *> &Hosts()
{
    static auto *hosts = new std::unordered_map<HWND, HostWidget *>;
    return *hosts;
}

// True while the layer itself hands a Qt event to a widget.
bool injecting = false;
// The property of a window shown minimised where its program hid it.
constexpr const char *MinimisedInPlaceOfHiding = "lumoMinimisedInPlaceOfHiding";
// The property of a top-level window shown maximised, not yet shown by the
// screen, whose maximised size has not come yet.
constexpr const char *AwaitingMaximisedSize = "lumoAwaitingMaximisedSize";
// The window that last lost the focus (WM_SETFOCUS carries it).
HWND lastFocus = 0;
// The lead byte of a double-byte character given by WM_CHAR, waiting for its
// trail, and the widget it was given to.
struct PendingLead {
    int byte = -1;
    QPointer<QWidget> target;
} pendingLead;

struct KeyPair {
    int qt;
    WORD vk;
};

constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},   {Qt::Key_Tab, VK_TAB},          {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR},      {Qt::Key_Return, VK_RETURN},    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},      {Qt::Key_Control, VK_CONTROL},  {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},      {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},      {Qt::Key_PageUp, VK_PRIOR},     {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},          {Qt::Key_Home, VK_HOME},        {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},            {Qt::Key_Right, VK_RIGHT},      {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, VK_SNAPSHOT},   {Qt::Key_Insert, VK_INSERT},    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_NumLock, VK_NUMLOCK},  {Qt::Key_ScrollLock, VK_SCROLL}, {Qt::Key_Semicolon, VK_OEM_1},
    {Qt::Key_Colon, VK_OEM_1},      {Qt::Key_Equal, VK_OEM_PLUS},   {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Less, VK_OEM_COMMA},   {Qt::Key_Underscore, VK_OEM_MINUS}, {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Question, VK_OEM_2},   {Qt::Key_QuoteLeft, VK_OEM_3},  {Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4}, {Qt::Key_BraceLeft, VK_OEM_4}, {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_Bar, VK_OEM_5},        {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7}, {Qt::Key_QuoteDbl, VK_OEM_7},
};

bool IsKeyMessage(UINT m)
{
    return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_CHAR || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP ||
           m == WM_SYSCHAR;
}

bool IsMouseMessage(UINT m) { return m >= WM_MOUSEMOVE && m <= WM_MOUSEWHEEL; }

// Shows an input message to the application's hook, then hands it to the window
// procedure; true when either consumed it.
bool Deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, TShiftState shift)
{
    QPoint cursor = QCursor::pos();
    MSG msg{hwnd, message, wParam, lParam, GetTickCount(), {cursor.x(), cursor.y()}};
    if ((IsKeyMessage(message) || IsMouseMessage(message)) && RunApplicationMessageHook(msg))
        return true;
    InputState saved = CurrentInput();
    CurrentInput() = InputState{true, false, shift};
    SendMessageA(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    bool consumed = CurrentInput().consumed;
    CurrentInput() = saved;
    return consumed;
}

TShiftState ShiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons = Qt::NoButton)
{
    TShiftState s;
    if (mods & Qt::ShiftModifier)
        s << ssShift;
    if (mods & Qt::ControlModifier)
        s << ssCtrl;
    if (mods & Qt::AltModifier)
        s << ssAlt;
    if (buttons & Qt::LeftButton)
        s << ssLeft;
    if (buttons & Qt::RightButton)
        s << ssRight;
    if (buttons & Qt::MiddleButton)
        s << ssMiddle;
    return s;
}

WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    WPARAM k = 0;
    if (buttons & Qt::LeftButton)
        k |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        k |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        k |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        k |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        k |= MK_CONTROL;
    return k;
}

LPARAM PointParam(QPoint p)
{
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(p.x()), static_cast<WORD>(p.y())));
}

bool HasDoubleClicks(HWND hwnd)
{
    auto w = FindLocalWindow(hwnd);
    return w && (w->classStyle & CS_DBLCLKS);
}

// Keeps the pointer inside the rectangle ClipCursor set: a position outside it is
// moved to its nearest point inside, where the pointer is put too.
QPoint ClippedPosition(QMouseEvent *m)
{
    QPoint pos = m->position().toPoint();
    QPoint global = m->globalPosition().toPoint();
    RECT clip;
    if (!GetClipCursor(&clip) || clip.right <= clip.left || clip.bottom <= clip.top)
        return pos;
    QPoint inside(std::clamp(global.x(), int(clip.left), int(clip.right) - 1),
                  std::clamp(global.y(), int(clip.top), int(clip.bottom) - 1));
    if (inside == global)
        return pos;
    SetCursorPos(inside.x(), inside.y());
    return pos + (inside - global);
}

bool TranslateMouse(HWND hwnd, QMouseEvent *m)
{
    QPoint pos = ClippedPosition(m);
    WPARAM keys = MouseKeys(m->buttons(), m->modifiers());
    TShiftState shift = ShiftOf(m->modifiers(), m->buttons());
    UINT msg = 0;
    auto pick = [&](UINT left, UINT right, UINT middle) {
        switch (m->button()) {
        case Qt::LeftButton:
            return left;
        case Qt::RightButton:
            return right;
        case Qt::MiddleButton:
            return middle;
        default:
            return 0u;
        }
    };
    switch (m->type()) {
    case QEvent::MouseButtonPress:
        msg = pick(WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN);
        break;
    case QEvent::MouseButtonDblClick:
        if (HasDoubleClicks(hwnd)) {
            msg = pick(WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, 0x0209);
            shift << ssDouble;
        } else {
            msg = pick(WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN);
        }
        break;
    case QEvent::MouseButtonRelease:
        msg = pick(WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP);
        break;
    default:
        msg = WM_MOUSEMOVE;
        break;
    }
    if (msg == 0)
        return false;
    // As on Windows, the window under the pointer is asked for its cursor before
    // each mouse message.
    SendMessageA(hwnd, WM_SETCURSOR, hwnd, MAKELONG(HTCLIENT, msg));
    NoteMouseMove(hwnd, pos.x(), pos.y(), keys);
    // A press captures the mouse for its control until the last button is
    // released; the control then hears that it lost the capture, as on Windows.
    static HWND implicitCapture = 0;
    const bool press = m->type() == QEvent::MouseButtonPress || m->type() == QEvent::MouseButtonDblClick;
    if (press)
        implicitCapture = hwnd;
    const bool handled = Deliver(hwnd, msg, keys, PointParam(pos), shift);
    if (m->type() == QEvent::MouseButtonRelease && m->buttons() == Qt::NoButton && implicitCapture) {
        const HWND holder = implicitCapture;
        implicitCapture = 0;
        SendMessageA(holder, WM_CAPTURECHANGED, 0, 0);
    }
    return handled;
}

bool TranslateKey(HWND hwnd, QKeyEvent *k)
{
    bool keypad = (k->modifiers() & Qt::KeypadModifier) != 0;
    WORD vk = VirtualKeyOf(k->key(), keypad);
    bool alt = (k->modifiers() & Qt::AltModifier) != 0;
    bool press = k->type() == QEvent::KeyPress;
    TShiftState shift = ShiftOf(k->modifiers());
    if (vk != 0) {
        bool sys = alt || vk == VK_F10;
        UINT msg = press ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        LPARAM lp = 1 | (LPARAM(k->nativeScanCode() & 0xFF) << 16);
        if (keypad && vk == VK_RETURN)
            lp |= LPARAM(1) << 24;
        if (vk >= VK_PRIOR && vk <= VK_DELETE && !keypad)
            lp |= LPARAM(1) << 24;
        if (alt)
            lp |= LPARAM(1) << 29;
        if (!press)
            lp |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
        else if (k->isAutoRepeat())
            lp |= LPARAM(1) << 30;
        if (Deliver(hwnd, msg, vk, lp & 0xFFFFFFFF, shift))
            return true;
    }
    if (!press || k->text().isEmpty())
        return false;
    std::string bytes = Utf16ToGbk(std::u16string_view(reinterpret_cast<const char16_t *>(k->text().utf16()),
                                                      static_cast<size_t>(k->text().size())));
    // One message per byte, as a double-byte character comes on Windows: both
    // bytes of a character reach the hook and the window, whatever was done
    // with the first; a character taken ends the text there.
    bool taken = false;
    for (size_t at = 0; at < bytes.size() && !taken;) {
        const size_t length = std::min(GbkCharLength(bytes.data() + at, bytes.size() - at), bytes.size() - at);
        for (size_t i = at; i < at + length && IsWindow(hwnd); ++i)
            taken = Deliver(hwnd, alt ? WM_SYSCHAR : WM_CHAR, static_cast<unsigned char>(bytes[i]), 1, shift) || taken;
        at += length;
    }
    return taken;
}

} // namespace

InputState &CurrentInput()
{
    static thread_local InputState state;
    return state;
}

TShiftState KeyboardShift()
{
    if (CurrentInput().fromQt)
        return CurrentInput().shift;
    return ShiftOf(QGuiApplication::queryKeyboardModifiers());
}

TShiftState MouseShift(WPARAM keys)
{
    TShiftState s;
    if (keys & MK_SHIFT)
        s << ssShift;
    if (keys & MK_CONTROL)
        s << ssCtrl;
    if (keys & MK_LBUTTON)
        s << ssLeft;
    if (keys & MK_RBUTTON)
        s << ssRight;
    if (keys & MK_MBUTTON)
        s << ssMiddle;
    if (CurrentInput().fromQt && CurrentInput().shift.Contains(ssAlt))
        s << ssAlt;
    if (CurrentInput().fromQt && CurrentInput().shift.Contains(ssDouble))
        s << ssDouble;
    return s;
}

WORD VirtualKeyOf(int qtKey, bool keypad)
{
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return static_cast<WORD>(VK_NUMPAD0 + (qtKey - Qt::Key_0));
        switch (qtKey) {
        case Qt::Key_Asterisk:
            return VK_MULTIPLY;
        case Qt::Key_Plus:
            return VK_ADD;
        case Qt::Key_Minus:
            return VK_SUBTRACT;
        case Qt::Key_Period:
            return VK_DECIMAL;
        case Qt::Key_Slash:
            return VK_DIVIDE;
        default:
            break;
        }
    }
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return static_cast<WORD>(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<WORD>(VK_F1 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Slash:
        return VK_OEM_2;
    case Qt::Key_Minus:
        return VK_OEM_MINUS;
    case Qt::Key_Plus:
        return VK_OEM_PLUS;
    case Qt::Key_Period:
        return VK_OEM_PERIOD;
    case Qt::Key_Asterisk:
        return '8';
    default:
        break;
    }
    for (const KeyPair &p : kKeys)
        if (p.qt == qtKey)
            return p.vk;
    return 0;
}

int QtKeyOf(WORD vk)
{
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return vk;
    if (vk >= VK_F1 && vk <= VK_F1 + 23)
        return Qt::Key_F1 + (vk - VK_F1);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return Qt::Key_0 + (vk - VK_NUMPAD0);
    switch (vk) {
    case VK_MULTIPLY:
        return Qt::Key_Asterisk;
    case VK_ADD:
        return Qt::Key_Plus;
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
        return Qt::Key_Minus;
    case VK_DECIMAL:
    case VK_OEM_PERIOD:
        return Qt::Key_Period;
    case VK_DIVIDE:
    case VK_OEM_2:
        return Qt::Key_Slash;
    default:
        break;
    }
    for (const KeyPair &p : kKeys)
        if (p.vk == vk)
            return p.qt;
    return 0;
}

// The character a key-down types on a US keyboard, as the message loop's
// translation of a queued key-down makes it: printable keys only, and none while
// Ctrl or Alt is held (those are commands, not typing).
QString TypedText(WORD vk, TShiftState shift)
{
    if (shift.Contains(ssCtrl) || shift.Contains(ssAlt))
        return QString();
    const bool upper = shift.Contains(ssShift);
    char c = 0;
    if (vk >= 'A' && vk <= 'Z')
        c = upper ? char(vk) : char(vk - 'A' + 'a');
    else if (vk >= '0' && vk <= '9')
        c = upper ? ")!@#$%^&*("[vk - '0'] : char(vk);
    else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        c = char('0' + (vk - VK_NUMPAD0));
    else {
        static const struct {
            WORD vk;
            char plain, shifted;
        } keys[] = {{VK_SPACE, ' ', ' '},      {VK_MULTIPLY, '*', '*'},  {VK_ADD, '+', '+'},
                    {VK_SUBTRACT, '-', '-'},   {VK_DECIMAL, '.', '.'},   {VK_DIVIDE, '/', '/'},
                    {VK_OEM_1, ';', ':'},      {VK_OEM_PLUS, '=', '+'},  {VK_OEM_COMMA, ',', '<'},
                    {VK_OEM_MINUS, '-', '_'},  {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
                    {VK_OEM_3, '`', '~'},      {VK_OEM_4, '[', '{'},     {VK_OEM_5, '\\', '|'},
                    {VK_OEM_6, ']', '}'},      {VK_OEM_7, '\'', '"'}};
        for (const auto &k : keys)
            if (k.vk == vk)
                c = upper ? k.shifted : k.plain;
    }
    return c ? QString(QChar(c)) : QString();
}

// The modifier keys held for a queued key, as GetKeyState reports them.
TShiftState HeldKeys()
{
    TShiftState held;
    if (GetKeyState(VK_SHIFT) < 0)
        held << ssShift;
    if (GetKeyState(VK_CONTROL) < 0)
        held << ssCtrl;
    if (GetKeyState(VK_MENU) < 0)
        held << ssAlt;
    return held;
}

HostWidget::HostWidget(QWidget *parent, HWND hwnd) : QWidget(parent), hwnd_(0)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    SetWindow(hwnd);
}

HostWidget::~HostWidget() { SetWindow(0); }

void HostWidget::SetWindow(HWND hwnd)
{
    if (hwnd_ && Hosts().count(hwnd_) && Hosts()[hwnd_] == this)
        Hosts().erase(hwnd_);
    hwnd_ = hwnd;
    if (hwnd_)
        Hosts()[hwnd_] = this;
}

void HostWidget::Invalidate(const QRect *rect, bool erase)
{
    QRect r = rect ? rect->intersected(All()) : All();
    if (r.isEmpty())
        return;
    invalid_ |= r;
    erase_ = erase_ || erase;
    update(r);
}

void HostWidget::SendPaint()
{
    painting_ = true;
    ++paints_;
    SendMessageA(hwnd_, WM_PAINT, 0, 0);
    // A procedure that did not paint leaves the area validated, as the default
    // handling does.
    invalid_ = QRegion();
    erase_ = false;
    painting_ = false;
}

namespace {

// The most of a window that an image of it holds: the screen's size, whatever
// size the window was given. A window larger than the screen cannot be seen
// whole; without the bound a window laid out at 16705 pixels square (a size
// another program forged, a stored size gone wrong) took 1.1 GB per image and
// seconds to fill. What lies beyond is drawn on nothing and shows the fill colour.
QSize ImageBound(QSize size)
{
    const int w = std::max(1, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    const int h = std::max(1, GetSystemMetrics(SM_CYVIRTUALSCREEN));
    return QSize(std::min(size.width(), w), std::min(size.height(), h));
}

// Scratch images for windows without their own, one per paint in progress
// (painting one window may paint another), grown to the largest window painted.
struct Scratch {
    std::shared_ptr<QImage> image = std::make_shared<QImage>();
    bool busy = false;
};

std::vector<Scratch> &ScratchImages()
{
    static auto *pool = new std::vector<Scratch>;
    return *pool;
}

class ScratchLease {
public:
    ScratchLease(QSize windowSize)
    {
        const QSize size = ImageBound(windowSize);
        auto &pool = ScratchImages();
        for (index_ = 0; index_ < pool.size() && pool[index_].busy; ++index_) {
        }
        if (index_ == pool.size())
            pool.emplace_back();
        Scratch &s = pool[index_];
        s.busy = true;
        if (s.image->width() < size.width() || s.image->height() < size.height())
            *s.image = QImage(std::max(size.width(), s.image->width()), std::max(size.height(), s.image->height()),
                              QImage::Format_RGB32);
        image_ = s.image;
    }
    ~ScratchLease() { ScratchImages()[index_].busy = false; }
    ScratchLease(const ScratchLease &) = delete;
    ScratchLease &operator=(const ScratchLease &) = delete;
    const std::shared_ptr<QImage> &Image() const { return image_; }

private:
    size_t index_ = 0;
    std::shared_ptr<QImage> image_;
};

} // namespace

void HostWidget::PaintNow()
{
    // A window not painted yet, in a top-level window whose maximised size is
    // still to come, is painted first at that size (its image made once).
    if (!image_ && AwaitsMaximisedSize(this))
        return;
    if (!image_ && paintsItself_ && paintsItself_())
        KeepImage();
    if (!image_) {
        // Painted through Qt now, when shown (a hidden window is painted when it
        // is shown, as on Windows).
        if (!invalid_.isEmpty() && hwnd_ && isVisible()) {
            const unsigned before = paints_;
            repaint(invalid_);
            // Qt paints nothing while the screen does not show the window yet
            // (its top level not yet exposed): the procedure paints now all the
            // same, as UpdateWindow promises; the exposure brings its own paint.
            // What a paint of Qt's left marked (under child windows) waits for
            // Qt's next paint, as before.
            if (paints_ == before) {
                ScratchLease lease(size_);
                SendPaintOn(lease.Image(), invalid_.boundingRect());
            }
        }
        return;
    }
    if (!invalid_.isEmpty() && hwnd_)
        SendPaint();
    update();
}

QRect HostWidget::TakeUpdate(bool &erase)
{
    QRect r = invalid_.boundingRect();
    erase = erase_;
    invalid_ = QRegion();
    erase_ = false;
    return r;
}

namespace {

int handlingDepth = 0; // GUI thread only
std::vector<QPointer<QObject>> &RetiredWidgets()
{
    static auto *retired = new std::vector<QPointer<QObject>>;
    return *retired;
}

} // namespace

WidgetHandling::WidgetHandling() { ++handlingDepth; }

WidgetHandling::~WidgetHandling()
{
    if (--handlingDepth > 0)
        return;
    std::vector<QPointer<QObject>> retired;
    retired.swap(RetiredWidgets());
    for (const QPointer<QObject> &object : retired)
        if (object)
            object->deleteLater();
}

void RetireWidget(QObject *object)
{
    if (!object)
        return;
    if (handlingDepth > 0)
        RetiredWidgets().emplace_back(object);
    else
        object->deleteLater();
}

namespace {

// An event whose receiver was deleted while it was being handled: accepted and
// taken, so that the toolkit neither hands it to the receiver nor on to the
// receiver's parents, which it would find through the freed widget.
bool TakenForAGoneWidget(QEvent *e)
{
    e->accept();
    return true;
}

} // namespace

bool HostWidget::event(QEvent *e)
{
    if (e->type() == QEvent::Close && hwnd_ && !injecting) {
        e->ignore();
        SendMessageA(hwnd_, WM_CLOSE, 0, 0);
        return true;
    }
    // What the window procedures run may end this window: its widget stays
    // until the handling is over, and one deleted all the same takes the event.
    WidgetHandling handling;
    QPointer<HostWidget> alive = this;
    if (hwnd_ && (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate))
        SendMessageA(hwnd_, WM_ACTIVATE, e->type() == QEvent::WindowActivate ? 1 : 0, 0);
    if (hwnd_ && e->type() == QEvent::Move && isWindow())
        SendMoved(hwnd_, this);
    const bool taken = TranslateQtInput(hwnd_, this, e);
    if (!alive)
        return TakenForAGoneWidget(e);
    if (taken)
        return true;
    // A window's mouse messages are its own: a press or a move that Qt would
    // hand on to the parent widgets would reach the parent windows with this
    // window's coordinates (a click on a button read as a drag of the splitter
    // behind it, which then takes the mouse and the button never sees its
    // release; a move ending the hover tracking of the list under the pointer).
    // The form library's controls say themselves which moves they take.
    if (hwnd_) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            e->accept();
            return true;
        case QEvent::MouseMove:
            if (ControlOfWindow(hwnd_))
                break;
            e->accept();
            return true;
        default:
            break;
        }
    }
    return QWidget::event(e);
}

std::shared_ptr<QImage> HostWidget::Surface()
{
    if (scratch_)
        return scratch_;
    KeepImage();
    return image_;
}

void HostWidget::KeepImage()
{
    if (image_)
        return;
    image_ = std::make_shared<QImage>();
    SizeImage();
    // What the window shows now is painted into its image.
    invalid_ = All();
    erase_ = true;
    if (hwnd_ && isVisible() && !painting_)
        SendPaint();
    update();
}

void HostWidget::SizeImage()
{
    const QSize bounded = ImageBound(size_);
    const int w = bounded.width();
    const int h = bounded.height();
    const QImage &old = *image_;
    const int oldW = old.isNull() ? 0 : old.width();
    const int oldH = old.isNull() ? 0 : old.height();
    const uint32_t fill = 0xFF000000u | fill_;
    uint32_t *pixels = buffer_.data.get();
    // No memory for the pixels: the window draws on nothing until it has.
    auto without = [this] {
        *image_ = QImage();
        buffer_ = Pixels{};
    };
    // The image may have been detached from the buffer (a copy of it was drawn
    // on); its pixels are then the ones to carry over.
    const bool inBuffer = pixels && !old.isNull() && old.constBits() == reinterpret_cast<const uchar *>(pixels);
    if (!inBuffer || w > buffer_.width) {
        // A window that grows once is likely to grow again: room for a quarter more.
        int cw = w;
        int ch = h;
        if (inBuffer) {
            cw = std::max(w, buffer_.width + buffer_.width / 4);
            ch = h > buffer_.height ? std::max(h, buffer_.height + buffer_.height / 4) : buffer_.height;
        }
        const size_t count = size_t(cw) * size_t(ch);
        std::unique_ptr<uint32_t, Pixels::Free> next(static_cast<uint32_t *>(std::malloc(count * 4)));
        if (!next)
            return without();
        // Filled whole at once: its pages are made present together.
        win::PrepareForWriting(next.get(), count * 4);
        std::fill(next.get(), next.get() + count, fill);
        const int cols = std::min(oldW, cw);
        const int rows = std::min(oldH, ch);
        for (int y = 0; y < rows; ++y)
            std::memcpy(next.get() + size_t(y) * size_t(cw), old.constScanLine(y), size_t(cols) * 4);
        buffer_ = Pixels{std::move(next), cw, ch};
        *image_ = QImage(reinterpret_cast<uchar *>(buffer_.data.get()), w, h, cw * 4, QImage::Format_RGB32);
        return;
    }
    if (h > buffer_.height) {
        // Taller at the same width: the rows stay where they lie and the
        // buffer grows after them (a large block is moved by remapping its
        // pages, not by copying them).
        const int ch = std::max(h, buffer_.height + buffer_.height / 4);
        const size_t was = size_t(buffer_.width) * size_t(buffer_.height);
        const size_t count = size_t(buffer_.width) * size_t(ch);
        auto *grown = static_cast<uint32_t *>(std::realloc(pixels, count * 4));
        if (!grown)
            return without();
        (void)buffer_.data.release(); // realloc took the block
        buffer_.data.reset(grown);
        buffer_.height = ch;
        pixels = grown;
        win::PrepareForWriting(pixels + was, (count - was) * 4);
    }
    // The same pixels seen at the new size; what the window gains starts in the fill colour.
    *image_ = QImage(reinterpret_cast<uchar *>(pixels), w, h, buffer_.width * 4, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        uint32_t *line = pixels + size_t(y) * size_t(buffer_.width);
        int from = y < oldH ? oldW : 0;
        std::fill(line + std::min(from, w), line + w, fill);
    }
}

void HostWidget::SendPaintOn(const std::shared_ptr<QImage> &scratch, const QRect &box)
{
    // The scratch holds another window's pixels: the area starts in the fill colour.
    {
        QPainter fill(scratch.get());
        fill.fillRect(box, QColor::fromRgb(fill_));
    }
    scratch_ = scratch;
    SendPaint();
    scratch_.reset();
}

void HostWidget::PaintOnScratch(const QRegion &area)
{
    QPainter p(this);
    QRect box = area.boundingRect();
    if (!hwnd_) {
        p.fillRect(box, QColor::fromRgb(fill_));
        return;
    }
    // Marked areas outside this paint wait for their own; an area Qt asks for
    // that was not marked is exposed, and erased as on Windows.
    QRegion rest = invalid_ - area;
    if (!(area - invalid_).isEmpty())
        erase_ = true;
    invalid_ = area;
    ScratchLease lease(size_);
    SendPaintOn(lease.Image(), box);
    // The procedure may have made this window keep an image (drawing on it
    // through GetDC): the image is what the window shows then.
    const QImage &drawn = image_ ? *image_ : *lease.Image();
    const QRect shown = box & drawn.rect();
    p.drawImage(shown, drawn, shown);
    for (const QRect &beyond : QRegion(box) - QRegion(shown))
        p.fillRect(beyond, QColor::fromRgb(fill_));
    invalid_ = rest;
    if (!rest.isEmpty())
        update(rest);
}

void HostWidget::paintEvent(QPaintEvent *e)
{
    if (!image_ && paintsItself_ && paintsItself_())
        KeepImage();
    if (!image_) {
        PaintOnScratch(e->region());
        return;
    }
    if (!invalid_.isEmpty() && hwnd_)
        SendPaint();
    QPainter p(this);
    const QRect shown = e->rect() & image_->rect();
    p.drawImage(shown, *image_, shown);
    // The part of a window larger than the screen that its image does not hold.
    for (const QRect &beyond : QRegion(e->rect()) - QRegion(shown))
        p.fillRect(beyond, QColor::fromRgb(fill_));
}

void HostWidget::resizeEvent(QResizeEvent *) { SyncSize(); }

void SendMoved(HWND hwnd, QWidget *client)
{
    if (!hwnd || !client)
        return;
    QPoint o = client->mapToGlobal(QPoint(0, 0));
    SendMessageA(hwnd, WM_MOVE, 0, MAKELONG(static_cast<WORD>(o.x()), static_cast<WORD>(o.y())));
}

void HostWidget::SyncSize()
{
    QSize size(std::max(1, width()), std::max(1, height()));
    if (size != size_) {
        size_ = size;
        if (image_)
            SizeImage();
    } else if (sized_) {
        return;
    }
    sized_ = true;
    Invalidate(nullptr, true);
    if (!hwnd_)
        return;
    SendMessageA(hwnd_, WM_SIZE, SIZE_RESTORED, MAKELONG(static_cast<WORD>(width()), static_cast<WORD>(height())));
    // A window that resizes itself in WM_SIZE while Qt hands it the resize
    // pending from before it was shown gets no event for that new size (Qt
    // drops it with the pending one): the size is taken here instead.
    if (QSize(std::max(1, width()), std::max(1, height())) != size_)
        SyncSize();
}

QString QtText(const std::string &gbk)
{
    std::u16string u = GbkToUtf16(gbk);
    return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

std::string GbkText(const QString &text)
{
    return Utf16ToGbk(std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()),
                                          static_cast<size_t>(text.size())));
}

namespace {

std::function<void(HWND)> &HoverHook()
{
    static auto *hook = new std::function<void(HWND)>;
    return *hook;
}

// The input event translated last, and the widget it was translated for: Qt
// hands a key the focus widget ignored on to its parents, as the same object,
// and they must not see it as input of their own. The toolkit also makes one
// event after another at one address, and a loaded machine stamps a batch of
// them with one millisecond (a key's press and its release): only the same
// event reaching a parent of the widget is one handed on.
struct TranslatedInput {
    const QEvent *event = nullptr;
    quint64 stamp = 0;
    QEvent::Type type = QEvent::None;
    QPointer<QWidget> widget;

    void Note(const QEvent *e, QWidget *w)
    {
        event = e;
        stamp = static_cast<const QInputEvent *>(e)->timestamp();
        type = e->type();
        widget = w;
    }
    bool HandedOn(const QEvent *e, const QWidget *w) const
    {
        return e == event && static_cast<const QInputEvent *>(e)->timestamp() == stamp && e->type() == type &&
               widget && w && w != widget && w->isAncestorOf(widget);
    }
};
TranslatedInput lastInput;

} // namespace

void SetHoverHook(std::function<void(HWND)> hook) { HoverHook() = std::move(hook); }

namespace {

// A press on a window whose top-level window is not the active one first asks
// the window under the pointer (which asks its parents) whether the click
// activates: MA_ACTIVATE and MA_ACTIVATEANDEAT activate the top-level window,
// MA_NOACTIVATE and MA_NOACTIVATEANDEAT leave the active window as it is; the
// ...ANDEAT answers swallow the click.
bool MouseActivate(HWND hwnd, QWidget *widget, QMouseEvent *m)
{
    QWidget *top = widget ? widget->window() : nullptr;
    QWidget *active = QApplication::activeWindow();
    if (!top || top == active || top->windowType() == Qt::Popup || top->windowType() == Qt::ToolTip)
        return TranslateMouse(hwnd, m);
    UINT msg = WM_LBUTTONDOWN;
    if (m->button() == Qt::RightButton)
        msg = WM_RBUTTONDOWN;
    else if (m->button() == Qt::MiddleButton)
        msg = WM_MBUTTONDOWN;
    const HWND topHwnd = WindowOfWidget(top);
    LRESULT answer = SendMessageA(hwnd, WM_MOUSEACTIVATE, topHwnd, MAKELONG(HTCLIENT, msg));
    if (answer < MA_ACTIVATE || answer > MA_NOACTIVATEANDEAT)
        answer = MA_ACTIVATE;
    const bool activate = answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT;
    const bool eat = answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT;
    QPointer<QWidget> keep = active;
    if (activate)
        top->activateWindow();
    const bool handled = eat || TranslateMouse(hwnd, m);
    // Whatever the click did to the activation (the window manager's own
    // activation on a click included), an inactive window stays inactive.
    if (!activate && keep && QApplication::activeWindow() != keep)
        keep->activateWindow();
    return handled;
}

// A button or key pressed or let go, or the wheel turned: the input that goes
// after the messages posted before it.
bool IsPressReleaseOrWheel(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

} // namespace

bool TranslateQtInput(HWND hwnd, QWidget *widget, QEvent *e)
{
    if (!hwnd || injecting)
        return false;
    // Mouse events are not handed on (the controls' widgets stop them); key
    // events are, as the same object.
    if (e->isInputEvent() && !dynamic_cast<QMouseEvent *>(e)) {
        if (lastInput.HandedOn(e, widget))
            return false;
        lastInput.Note(e, widget);
    }
    if (IsPressReleaseOrWheel(e->type())) {
        // What was posted before this input is handled first; it may have
        // destroyed the window the input was for, which then takes nothing.
        QPointer<QWidget> alive = widget;
        DeliverPostedBeforeInput();
        if (!alive || !IsWindow(hwnd))
            return true;
    }
    switch (e->type()) {
    case QEvent::Enter:
        if (HoverHook())
            HoverHook()(hwnd);
        return false;
    case QEvent::Leave:
        NoteMouseLeave(hwnd);
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return MouseActivate(hwnd, widget, static_cast<QMouseEvent *>(e));
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        return TranslateMouse(hwnd, static_cast<QMouseEvent *>(e));
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Once the keyboard has been used in a window, its focused control shows
        // its focus mark, as Windows shows the focus cues after a key.
        if (e->type() == QEvent::KeyPress && widget && widget->window())
            widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        bool consumed = TranslateKey(hwnd, static_cast<QKeyEvent *>(e));
        // Its handling may have run a loop of its own (a dialog) that translated
        // other keys: this one is still the key the parents are handed next.
        lastInput.Note(e, widget);
        return consumed;
    }
    case QEvent::Wheel: {
        auto *w = static_cast<QWheelEvent *>(e);
        QPoint g = w->globalPosition().toPoint();
        WPARAM wp = MouseKeys(w->buttons(), w->modifiers()) |
                    (WPARAM(static_cast<WORD>(static_cast<int16_t>(w->angleDelta().y()))) << 16);
        return Deliver(hwnd, WM_MOUSEWHEEL, wp, PointParam(g), ShiftOf(w->modifiers(), w->buttons()));
    }
    case QEvent::FocusIn: {
        HWND previous = lastFocus == hwnd ? 0 : lastFocus;
        SendMessageA(hwnd, WM_SETFOCUS, previous, 0);
        return false;
    }
    case QEvent::FocusOut:
        lastFocus = hwnd;
        SendMessageA(hwnd, WM_KILLFOCUS, 0, 0);
        return false;
    default:
        return false;
    }
}

bool InjectInput(QWidget *widget, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!widget)
        return false;
    QWidget *target = widget->focusProxy() ? widget->focusProxy() : widget;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    TShiftState shift = KeyboardShift();
    if (shift.Contains(ssShift))
        mods |= Qt::ShiftModifier;
    if (shift.Contains(ssCtrl))
        mods |= Qt::ControlModifier;
    auto send = [&](QEvent &ev) {
        bool saved = injecting;
        injecting = true;
        QCoreApplication::sendEvent(target, &ev);
        injecting = saved;
    };
    switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        int key = QtKeyOf(static_cast<WORD>(wParam));
        if (key == 0)
            return false;
        bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
        // A queued key-down types its character, as the translation of the
        // program's message loop would have it typed.
        QKeyEvent ev(down ? QEvent::KeyPress : QEvent::KeyRelease, key, mods,
                     msg == WM_KEYDOWN ? TypedText(static_cast<WORD>(wParam), HeldKeys()) : QString(),
                     down && (lParam & (LPARAM(1) << 30)) != 0);
        send(ev);
        return true;
    }
    case WM_CHAR:
    case WM_SYSCHAR: {
        auto c = static_cast<unsigned char>(wParam & 0xFF);
        std::string bytes;
        // A lead byte joins the trail byte that follows it to the same control;
        // one that any other character follows, or that waits for another
        // control, is no character and is dropped, so that it spoils nothing
        // typed later.
        const int lead = std::exchange(pendingLead.byte, -1);
        if (lead >= 0 && pendingLead.target == target && IsGbkTrailByte(c)) {
            bytes.push_back(static_cast<char>(lead));
        } else if (IsGbkLeadByte(c)) {
            pendingLead = {c, target};
            return true;
        }
        bytes.push_back(static_cast<char>(c));
        int key = Qt::Key_unknown;
        switch (c) {
        case '\r':
            key = Qt::Key_Return;
            break;
        case '\b':
            key = Qt::Key_Backspace;
            break;
        case '\t':
            key = Qt::Key_Tab;
            break;
        case 0x1B:
            key = Qt::Key_Escape;
            break;
        default:
            break;
        }
        std::u16string text = GbkToUtf16(bytes);
        // A character message is the character alone, as on Windows: the keys
        // held while it is handled (the Ctrl of a Ctrl+A typed after it, on a
        // busy machine) make no shortcut of it, and the box takes it.
        const bool typedCharacter = bytes.size() == 2 || c >= 0x20;
        QKeyEvent ev(QEvent::KeyPress, key, typedCharacter ? Qt::NoModifier : mods,
                     QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
        send(ev);
        return true;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEMOVE: {
        QPointF pos(static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))),
                    static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam))));
        QEvent::Type type = QEvent::MouseMove;
        Qt::MouseButton button = Qt::NoButton;
        switch (msg) {
        case WM_LBUTTONDOWN:
            type = QEvent::MouseButtonPress;
            button = Qt::LeftButton;
            break;
        case WM_LBUTTONDBLCLK:
            type = QEvent::MouseButtonDblClick;
            button = Qt::LeftButton;
            break;
        case WM_LBUTTONUP:
            type = QEvent::MouseButtonRelease;
            button = Qt::LeftButton;
            break;
        case WM_RBUTTONDOWN:
            type = QEvent::MouseButtonPress;
            button = Qt::RightButton;
            break;
        case WM_RBUTTONUP:
            type = QEvent::MouseButtonRelease;
            button = Qt::RightButton;
            break;
        default:
            break;
        }
        Qt::MouseButtons buttons;
        if (wParam & MK_LBUTTON)
            buttons |= Qt::LeftButton;
        if (wParam & MK_RBUTTON)
            buttons |= Qt::RightButton;
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            buttons |= button;
        QMouseEvent ev(type, pos, widget->mapToGlobal(pos), button, buttons, mods);
        send(ev);
        return true;
    }
    default:
        return false;
    }
}

bool PopUpEditMenu(QWidget *widget, int x, int y)
{
    // A disabled box takes no mouse input: no menu of its own.
    if (!widget || !widget->isEnabled())
        return false;
    QMenu *menu = nullptr;
    auto *line = qobject_cast<QLineEdit *>(widget);
    if (!line)
        line = widget->findChild<QLineEdit *>();
    if (line)
        menu = line->createStandardContextMenu();
    else if (auto *text = qobject_cast<QTextEdit *>(widget))
        menu = text->createStandardContextMenu();
    if (!menu)
        return false;
    GuardMenuPaste(menu, widget);
    // As an edit control does, the box takes the focus for its menu: its
    // commands (paste, select all) act on it, and the keys go to it afterwards.
    if (!widget->hasFocus())
        widget->setFocus(Qt::PopupFocusReason);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(QPoint(x, y));
    return true;
}

bool InputFilter::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::Close)
        return false;
    if (e->type() == QEvent::Paint) {
        // The form library's fonts change by assignment to their fields: a font
        // set on a control since its last painting is given to its widget now.
        if (TControl *control = ControlOfWindow(hwnd_))
            control->SyncFont();
        return false;
    }
    // The window procedure may end the window (a message box shown as the focus
    // leaves, whose loop runs what ends it): its widget stays until the
    // handling is over. One deleted all the same takes the event, which the
    // toolkit would otherwise hand on to the freed widget after its filters.
    WidgetHandling handling;
    QPointer<QObject> alive = watched;
    const bool taken = TranslateQtInput(hwnd_, static_cast<QWidget *>(watched), e);
    if (!alive)
        return TakenForAGoneWidget(e);
    return taken;
}

void WidgetSurface::Show(int cmd)
{
    if (!widget_)
        return;
    if (widget_->property(MinimisedInPlaceOfHiding).toBool()) {
        // Hidden as far as the program knows: a command that shows it brings it
        // back in the state it was hidden in, not minimised.
        widget_->setProperty(MinimisedInPlaceOfHiding, QVariant());
        const bool plainShow = cmd != SW_HIDE && cmd != SW_SHOWMINIMIZED && cmd != SW_MINIMIZE &&
                               cmd != SW_SHOWMINNOACTIVE;
        if (plainShow && widget_->isMinimized())
            widget_->setWindowState(widget_->windowState() & ~Qt::WindowMinimized);
    }
    switch (cmd) {
    case SW_HIDE:
        widget_->hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        widget_->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        ShowMaximised(widget_);
        break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
        widget_->setAttribute(Qt::WA_ShowWithoutActivating);
        widget_->show();
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        if (widget_->isWindow())
            widget_->showNormal();
        else
            widget_->show();
        break;
    default:
        widget_->show();
        break;
    }
}

bool WidgetSurface::IsVisible() const { return widget_ && widget_->isVisible(); }
bool WidgetSurface::IsMinimized() const { return widget_ && widget_->isMinimized(); }
bool WidgetSurface::IsMaximized() const { return widget_ && widget_->isMaximized(); }

void WidgetSurface::BringToFront()
{
    if (!widget_)
        return;
    widget_->raise();
    // A form shown in a frame of its own (the one holding its menu bar)
    // activates that frame.
    QWidget *top = widget_->window();
    if (top == widget_ || WindowOfWidget(top) == 0)
        top->activateWindow();
}

RECT WidgetSurface::Bounds() const
{
    if (!widget_)
        return RECT{0, 0, 0, 0};
    QRect g = widget_->geometry();
    return RECT{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

RECT WidgetSurface::NormalBounds() const
{
    if (!widget_ || !widget_->isWindow() || !(widget_->isMinimized() || widget_->isMaximized()))
        return Bounds();
    QRect g = widget_->normalGeometry();
    if (!g.isValid())
        return Bounds();
    return RECT{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

void WidgetSurface::SetBounds(const RECT &b)
{
    if (widget_)
        widget_->setGeometry(b.left, b.top, std::max(0, int(b.right - b.left)), std::max(0, int(b.bottom - b.top)));
}

POINT WidgetSurface::ClientOrigin() const
{
    if (!widget_)
        return POINT{0, 0};
    QPoint o = widget_->mapToGlobal(QPoint(0, 0));
    return POINT{o.x(), o.y()};
}

void WidgetSurface::SetParentWindow(HWND parent)
{
    if (!widget_)
        return;
    bool shown = !widget_->isHidden();
    QRect g = widget_->geometry();
    widget_->setParent(WindowWidget(parent));
    widget_->setGeometry(g);
    if (shown)
        widget_->show();
}

void WidgetSurface::Invalidate(const RECT *rect, bool erase)
{
    if (!widget_)
        return;
    if (host_) {
        QRect r;
        if (rect)
            r = QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
        host_->Invalidate(rect ? &r : nullptr, erase);
    } else {
        widget_->update();
    }
}

void WidgetSurface::UpdateNow()
{
    if (!widget_)
        return;
    if (host_)
        host_->PaintNow();
    else
        widget_->repaint();
}

void WidgetSurface::Focus()
{
    WidgetHandling handling;
    if (widget_)
        widget_->setFocus(Qt::OtherFocusReason);
}

bool WidgetSurface::HasFocus() const { return widget_ && widget_->hasFocus(); }

void WidgetSurface::Created()
{
    if (!raw_ || !host_)
        return;
    HWND hwnd = host_->Window();
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED,
                 MAKELONG(static_cast<WORD>(host_->width()), static_cast<WORD>(host_->height())));
    if (GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_VISIBLE)
        host_->show();
}

void WidgetSurface::Destroyed()
{
    if (!raw_)
        return;
    if (host_) {
        host_->SetWindow(0);
        host_->hide();
        RetireWidget(host_);
    }
    delete this;
}

HostWidget *HostOf(HWND hwnd)
{
    auto it = Hosts().find(hwnd);
    return it == Hosts().end() ? nullptr : it->second;
}

namespace {
// The images of the controls that are painting over themselves just now (GUI
// thread only).
std::unordered_map<HWND, std::shared_ptr<QImage>> &OverpaintImages()
{
    static auto *images = new std::unordered_map<HWND, std::shared_ptr<QImage>>;
    return *images;
}
} // namespace

void SetOverpaintImage(HWND hwnd, std::shared_ptr<QImage> image)
{
    if (image)
        OverpaintImages()[hwnd] = std::move(image);
    else
        OverpaintImages().erase(hwnd);
}

namespace {

// The property of a window that SetTopMostLowered took off the top.
constexpr const char *LoweredTopMost = "lumoLoweredTopMost";

} // namespace

void SetTopMostLowered(QWidget *widget, bool lowered)
{
    const Qt::WindowFlags onTop = Qt::WindowStaysOnTopHint;
    if (lowered) {
        if (!widget->isWindow() || !widget->isVisible() || !(widget->windowFlags() & onTop) ||
            widget->property(LoweredTopMost).toBool())
            return;
        SetTopLevelFlags(widget, widget->windowFlags() & ~onTop);
        widget->setProperty(LoweredTopMost, true);
    } else if (widget->property(LoweredTopMost).toBool()) {
        widget->setProperty(LoweredTopMost, QVariant());
        SetTopLevelFlags(widget, widget->windowFlags() | onTop);
    }
}

void MinimiseInPlaceOfHiding(HWND hwnd)
{
    QWidget *widget = WindowWidget(hwnd);
    if (!widget || !widget->isWindow() || widget->isVisible())
        return;
    ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
    widget->setProperty(MinimisedInPlaceOfHiding, true);
}

namespace {

// Ends a top-level window's wait for its maximised size at the first of: a new
// size, the screen showing it, hiding it, leaving the maximised state.
class MaximisedSizeWatch : public QObject {
public:
    explicit MaximisedSizeWatch(QWidget *top) : QObject(top), top_(top), window_(top->windowHandle())
    {
        top->setProperty(AwaitingMaximisedSize, true);
        top->installEventFilter(this);
        if (window_)
            window_->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *e) override
    {
        bool over = false;
        switch (e->type()) {
        case QEvent::Resize:
        case QEvent::Hide:
            over = watched == top_;
            break;
        case QEvent::Expose:
            over = watched == window_ && window_->isExposed();
            break;
        case QEvent::WindowStateChange:
            over = watched == top_ && !top_->isMaximized();
            break;
        default:
            break;
        }
        // Ended before the window handles the event: what its new size sends
        // (WM_SIZE and the paints it asks for) is handled as usual.
        if (over)
            End();
        return false;
    }

private:
    void End()
    {
        if (top_) {
            top_->setProperty(AwaitingMaximisedSize, QVariant());
            top_->removeEventFilter(this);
        }
        if (window_)
            window_->removeEventFilter(this);
        deleteLater();
    }

    QPointer<QWidget> top_;
    QPointer<QWindow> window_;
};

} // namespace

void ShowMaximised(QWidget *top)
{
    const bool sizeToCome = top->isWindow() && !top->isMaximized() && !AwaitsMaximisedSize(top);
    top->showMaximized();
    const QWindow *window = top->windowHandle();
    if (sizeToCome && top->isVisible() && top->isMaximized() && !(window && window->isExposed()))
        new MaximisedSizeWatch(top);
}

bool AwaitsMaximisedSize(const QWidget *widget)
{
    const QWidget *top = widget ? widget->window() : nullptr;
    return top && top->property(AwaitingMaximisedSize).toBool();
}

void SetTopLevelFlags(QWidget *widget, Qt::WindowFlags flags)
{
    if (widget->property(LoweredTopMost).toBool()) {
        if (flags & Qt::WindowStaysOnTopHint)
            flags &= ~Qt::WindowStaysOnTopHint;
        else
            widget->setProperty(LoweredTopMost, QVariant());
    }
    const Qt::WindowFlags old = widget->windowFlags();
    if (!widget->isWindow() || old == flags)
        return;
    QWindow *native = widget->testAttribute(Qt::WA_WState_Created) ? widget->windowHandle() : nullptr;
    // Flags asked for without decoration hints get the type's own from Qt, as
    // the window has them: then only the stays-on-top hint may differ.
    const Qt::WindowFlags onTop = Qt::WindowStaysOnTopHint;
    const Qt::WindowFlags kind = Qt::WindowType_Mask | Qt::FramelessWindowHint;
    const bool onlyOnTop = ((old ^ flags) & ~onTop) == 0 ||
                           (((old ^ flags) & kind) == 0 && (flags & ~(kind | onTop)) == 0);
    if (native && onlyOnTop) {
        const Qt::WindowFlags next = (old & ~onTop) | (flags & onTop);
        if (next != old) {
            widget->overrideWindowFlags(next);
            native->setFlags(next);
        }
        return;
    }
    const bool made = native != nullptr;
    const bool shown = widget->isVisible();
    const QRect client = widget->geometry();
    widget->setWindowFlags(flags);
    // Qt puts a window it makes anew at its old frame position, and until the
    // window manager has framed it again it takes that for the client position:
    // whoever asks for the window's place meanwhile (SetWindowPos, GetWindowRect,
    // WM_MOVE) gets it wrong by the frame, and what is placed there moves. The
    // window's place, as the layer reads and sets it, is its client rectangle:
    // that goes back at once, and the window manager frames it around it.
    if (made)
        widget->setGeometry(client);
    if (shown)
        widget->show();
}

namespace {

bool OnGuiThread()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    return app && app->thread() == QThread::currentThread();
}

// A raw window: a widget placed as CreateWindowExA asks.
void HostRawWindow(HWND hwnd, const CREATESTRUCTA &cs)
{
    if (creatingControlWindow || !OnGuiThread())
        return;
    bool child = (static_cast<DWORD>(cs.style) & WS_CHILD) != 0;
    QWidget *parent = child ? WindowWidget(cs.hwndParent) : nullptr;
    auto *host = new HostWidget(parent, hwnd);
    if (!child) {
        Qt::WindowFlags flags = Qt::Window;
        if (cs.dwExStyle & WS_EX_TOOLWINDOW)
            flags = Qt::Tool;
        // A pop-up has a title bar only when it asks for a caption.
        DWORD style = static_cast<DWORD>(cs.style);
        if ((style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION)
            flags |= Qt::FramelessWindowHint;
        if (cs.dwExStyle & WS_EX_TOPMOST)
            flags |= Qt::WindowStaysOnTopHint;
        host->setWindowFlags(flags);
        if (cs.lpszName)
            host->setWindowTitle(QtText(cs.lpszName));
    }
    constexpr int kUseDefault = static_cast<int>(0x80000000u);
    int x = cs.x == kUseDefault ? 0 : cs.x;
    int y = cs.y == kUseDefault ? 0 : cs.y;
    int w = cs.cx == kUseDefault ? 400 : std::max(0, cs.cx);
    int h = cs.cy == kUseDefault ? 300 : std::max(0, cs.cy);
    host->setGeometry(x, y, w, h);
    host->setAttribute(Qt::WA_ShowWithoutActivating, child);
    // A raw window's procedure paints it on every paint, as on Windows, on the
    // shared scratch image; it keeps an image of its own only once it draws
    // outside its paint (GetDC). A dialog of nested panes would otherwise hold
    // a window-sized image per pane, megabytes made present at its start.
    SetWindowSurface(hwnd, new WidgetSurface(host, host, true));
}

} // namespace

void InstallWindowHosting()
{
    // First, so that the type-ahead watch sees a key before it is held.
    InstallInputHold();
    InstallTypeAhead();
    InstallModalLoopWindows();
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    SetWindowSurfaceFactory(HostRawWindow);
    PaintSurfaceHooks hooks;
    hooks.surface = [](HWND hwnd, PaintSurface &surface) {
        HostWidget *host = HostOf(hwnd);
        if (!host) {
            auto over = OverpaintImages().find(hwnd);
            if (over == OverpaintImages().end())
                return false;
            surface.image = over->second;
            return true;
        }
        surface.image = host->Surface();
        QPointer<HostWidget> guard(host);
        surface.onDirty = [guard](const RECT &r) {
            if (guard && !guard->Painting())
                guard->update(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
        };
        return true;
    };
    hooks.beginPaint = [](HWND hwnd, HDC hdc, RECT &update, bool &erase) {
        erase = false;
        HostWidget *host = HostOf(hwnd);
        if (!host)
            return;
        bool wantErase = false;
        QRect r = host->TakeUpdate(wantErase);
        update = r.isEmpty() ? RECT{0, 0, 0, 0} : RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        if (wantErase && SendMessageA(hwnd, WM_ERASEBKGND, static_cast<WPARAM>(hdc), 0) == 0)
            erase = true;
    };
    hooks.endPaint = [](HWND hwnd) {
        if (HostWidget *host = HostOf(hwnd))
            if (!host->Painting())
                host->update();
    };
    SetPaintSurfaceHooks(std::move(hooks));
}

} // namespace win
