/*
 * Bridges Win32-style child controls to Qt widgets. Attach builds the control's widget from the
 * CREATESTRUCTA, or a HostWidget when CreateWidget gives none, then sets geometry, enablement and
 * visibility, installs input and colour filters and registers a WidgetSurface for the handle.
 * Detach takes these down again. WndProc serves text, font, focus and input messages and forwards
 * input not already from Qt into the widget. The two position helpers convert between GBK byte
 * offsets and Qt UTF-16 positions.
 */
#include "platform/appframe/NativeControl.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>

#include "platform/appframe/ControlHelpers.h"
#include "platform/forms/EditPaste.h"
#include "platform/forms/WindowHost.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/QtSurface.h"
#include "platform/win/Text.h"
#include "platform/win/WindowSurface.h"

namespace win {

namespace {

// Asks the parent for the control's colours before each painting of a Qt widget.
class ColorWatcher : public QObject {
public:
    ColorWatcher(QObject *parent, NativeControl *control) : QObject(parent), control_(control) {}

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Show is watched as well as Paint, so the first paint already has the parent's colours;
        // returning false lets the widget still handle the event.
        if (e->type() == QEvent::Paint || e->type() == QEvent::Show)
            control_->ApplyColors();
        return false;
    }

private:
    NativeControl *control_;
};

QColor QtColorOf(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

} // namespace

std::unordered_map<HWND, std::unique_ptr<NativeControl>> &NativeControls()
{
    // The map is reached through a pointer that is never deleted, so it is not destroyed at exit
    // and lookups during late teardown still find it.
    static auto *controls = new std::unordered_map<HWND, std::unique_ptr<NativeControl>>;
    return *controls;
}

NativeControl *NativeControlOf(HWND hwnd)
{
    auto it = NativeControls().find(hwnd);
    return it == NativeControls().end() ? nullptr : it->second.get();
}

NativeControl::~NativeControl() = default;

DWORD NativeControl::Style() const { return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)); }

void NativeControl::SetStyleBits(DWORD style) { SetWindowLongPtrA(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style)); }

WORD NativeControl::Id() const { return static_cast<WORD>(GetWindowLongPtrA(hwnd, GWL_ID)); }

HWND NativeControl::Parent() const { return GetParent(hwnd); }

void NativeControl::Attach(HWND h, const CREATESTRUCTA &cs)
{
    hwnd = h;
    title_ = cs.lpszName ? cs.lpszName : "";
    QWidget *parent = WindowWidget(cs.hwndParent);
    QWidget *w = CreateWidget(parent, cs);
    // A HostWidget stands in when CreateWidget returns none; such controls get no paste guard,
    // input filter or colour watcher below.
    if (!w) {
        host_ = new HostWidget(parent, h);
        w = host_;
    }
    widget_ = w;
    // Negative sizes are clamped to zero before they reach Qt.
    w->setGeometry(cs.x, cs.y, std::max(0, cs.cx), std::max(0, cs.cy));
    w->setEnabled(!(static_cast<DWORD>(cs.style) & WS_DISABLED));
    if (!host_) {
        GuardPaste(w);
        filter_ = new InputFilter(w, h);
        w->installEventFilter(filter_);
        painter_ = new ColorWatcher(w, this);
        w->installEventFilter(painter_);
    }
    surface_ = new WidgetSurface(w, host_, false);
    SetWindowSurface(h, surface_);
    if (host_)
        host_->SyncSize();
    w->setVisible(static_cast<DWORD>(cs.style) & WS_VISIBLE);
    // Created runs last, once the handle, widget and surface are all in place.
    Created();
}

QObject *NativeControl::Context()
{
    // Made on first use; Detach resets it first, and destroying a QObject deletes its children, so
    // objects parented here go before the widget is retired.
    if (!context_)
        context_ = std::make_unique<QObject>();
    return context_.get();
}

void NativeControl::Detach()
{
    context_.reset();
    // The surface is unregistered before it is deleted, so no lookup by handle finds a freed
    // surface.
    SetWindowSurface(hwnd, nullptr);
    delete surface_;
    surface_ = nullptr;
    if (host_)
        host_->SetWindow(0);
    if (filter_)
        filter_->SetWindow(0);
    if (painter_)
        RetireWidget(painter_);
    if (QWidget *w = widget_) {
        w->hide();
        RetireWidget(w);
    }
    widget_ = nullptr;
}

void NativeControl::Notify(WORD code)
{
    // Nothing is sent when there is no parent; the control id goes in the low word and the code in
    // the high word.
    if (HWND parent = Parent())
        SendMessageA(parent, WM_COMMAND, MAKELONG(Id(), code), static_cast<LPARAM>(hwnd));
}

void NativeControl::Repaint()
{
    if (host_)
        host_->Invalidate(nullptr, true);
    else if (widget_)
        widget_->update();
}

void NativeControl::ApplyColors()
{
    QWidget *w = widget_;
    HWND parent = Parent();
    if (!w || host_ || !parent)
        return;
    // A memory DC preset with the system window colours is handed to the parent, and whatever text
    // and back colours its handler leaves are read back.
    HDC dc = CreateCompatibleDC(0);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    auto brush = static_cast<HBRUSH>(SendMessageA(parent, CtlColorMessage(), static_cast<WPARAM>(dc),
                                                  static_cast<LPARAM>(hwnd)));
    COLORREF text = GetTextColor(dc);
    COLORREF back = GetBkColor(dc);
    DeleteDC(dc);
    // Without a brush the parent keeps the default colours.
    QPalette pal = QApplication::palette(w);
    if (brush) {
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            pal.setColor(group, QPalette::WindowText, QtColorOf(text));
            pal.setColor(group, QPalette::Text, QtColorOf(text));
            pal.setColor(group, QPalette::ButtonText, QtColorOf(text));
        }
        // The fill comes from a brush's LOGBRUSH colour; failing that, values up to 31 count as a
        // system colour index plus one (brush 6 reads GetSysColor(5)); otherwise the DC's back
        // colour is used.
        COLORREF fill = back;
        LOGBRUSH lb{};
        if (GetObjectA(brush, sizeof(lb), &lb) == sizeof(lb))
            fill = lb.lbColor;
        else if (brush <= 31)
            fill = GetSysColor(static_cast<int>(brush) - 1); // a system colour index + 1
        for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button})
            pal.setColor(role, QtColorOf(fill));
    }
    // The palette is only set when it differs, since this runs on every paint and show.
    if (pal != w->palette())
        w->setPalette(pal);
}

LRESULT NativeControl::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_SETTEXT: {
        // A null lParam sets the text to empty; DefWindowProcA still sees the message afterwards.
        std::string text = lParam ? reinterpret_cast<const char *>(lParam) : "";
        SetText(text);
        DefWindowProcA(hwnd, msg, wParam, lParam);
        Repaint();
        return TRUE;
    }
    case WM_GETTEXT:
        return CopyText(Text(), reinterpret_cast<char *>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(Text().size());
    case WM_SETFONT:
        font_ = static_cast<HFONT>(wParam);
        if (widget_ && !host_)
            widget_->setFont(QFontOf(ControlFont(font_)));
        FontChanged();
        // The low word of lParam is WM_SETFONT's redraw flag.
        if (LOWORD(static_cast<DWORD>(lParam)))
            Repaint();
        return 0;
    case WM_GETFONT:
        return static_cast<LRESULT>(font_);
    case WM_ENABLE:
        Repaint();
        return 0;
    case WM_GETDLGCODE:
        return DialogCode(wParam);
    case WM_SETFOCUS:
        FocusChanged(true);
        return 0;
    case WM_KILLFOCUS:
        FocusChanged(false);
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEMOVE:
        // Posted or sent input acts on the widget as typing and clicking do.
        if (!CurrentInput().fromQt && widget_ && !host_)
            InjectInput(widget_, msg, wParam, lParam);
        // A right click asks for the context menu, as the default handling does.
        if (msg == WM_RBUTTONUP)
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

int QtPosition(const std::string &gbk, int byteOffset)
{
    // Offsets at or below zero give 0, and offsets past the end are clamped to the string size.
    if (byteOffset <= 0)
        return 0;
    size_t end = std::min(gbk.size(), static_cast<size_t>(byteOffset));
    // Never inside a double-byte character.
    size_t i = 0;
    // Stepping by whole characters moves an offset that lands on a trail byte forward: with a lead
    // and trail byte, offset 1 ends at i = 2 and gives one UTF-16 unit. A lead byte at the very
    // end counts as one byte.
    while (i < end)
        i += (IsGbkLeadByte(static_cast<unsigned char>(gbk[i])) && i + 1 < gbk.size()) ? 2 : 1;
    return static_cast<int>(GbkToUtf16(gbk.substr(0, std::min(i, gbk.size()))).size());
}

int GbkPosition(const QString &text, int qtPosition)
{
    // The position is clamped to the text, and the result is the GBK byte length of that prefix;
    // two Chinese characters give 4.
    int n = std::clamp(qtPosition, 0, static_cast<int>(text.size()));
    return static_cast<int>(GbkText(text.left(n)).size());
}

} // namespace win
