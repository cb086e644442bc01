/*
 * Manages a windowed control's children and routes keyboard and text messages. AlignControls
 * places aligned children in passes (top, bottom, left, right, client), each pass shrinking the
 * free client rectangle; CreateWnd and Resize run it again. WndProc hands key messages to
 * KeyMessage only while the control is enabled. The root form first gets Return, Escape and arrow
 * focus moves, then its previewing key handlers, and then the control's own handlers run. A
 * handler that zeroes the key swallows it; otherwise input that did not come from Qt is injected
 * into a native widget. The tab order comes from CollectFocusable walking the children sorted by
 * TabOrder.
 */
#include "platform/forms/TWinControl.h"

#include <QWidget>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/forms/WindowHost.h"
#include "platform/win/Text.h"

namespace win {

TWinControl::TWinControl(TComponent *Owner) : TControl(Owner) {}

TWinControl::~TWinControl()
{
    // The child controls go with their parent, each leaving the list itself.
    while (!controls_.empty())
        delete controls_.back();
}

TControl *TWinControl::Controls(int index) const
{
    if (index < 0 || index >= ControlCount())
        return nullptr;
    return controls_[static_cast<size_t>(index)];
}

void TWinControl::InsertControl(TControl *control)
{
    // A control is listed at most once.
    if (std::find(controls_.begin(), controls_.end(), control) == controls_.end())
        controls_.push_back(control);
}

void TWinControl::RemoveControl(TControl *control)
{
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    // A form's pending active control inside what leaves is forgotten.
    auto inside = [control](TControl *c) {
        for (; c; c = c->GetParent())
            if (c == control)
                return true;
        return false;
    };
    // Walks from this container up to the root, clearing any pending active control that is the
    // removed control or lies inside it.
    for (TWinControl *form = this; form; form = form->GetParent())
        if (inside(form->pendingActive_))
            form->pendingActive_ = nullptr;
}

void TWinControl::CreateWnd()
{
    // Iterates over a copy, so changes to controls_ during handle creation cannot break the loop.
    for (TControl *c : std::vector<TControl *>(controls_))
        c->HandleNeeded();
    AlignControls();
}

void TWinControl::Resize()
{
    AlignControls();
    TControl::Resize();
}

void TWinControl::AlignControls()
{
    TRect r = GetClientRect();
    // Example: in a 200x100 client, a top control 29 high gets (0,0,200,29), then a left control
    // 50 wide gets (0,29,50,71), and a client control gets (50,29,150,71).
    const TAlign order[] = {alTop, alBottom, alLeft, alRight, alClient};
    for (TAlign a : order) {
        for (TControl *c : controls_) {
            // Hidden controls take no space.
            if (c->GetAlign() != a || !c->GetVisible())
                continue;
            int w = c->GetWidth();
            int h = c->GetHeight();
            switch (a) {
            case alTop:
                c->SetBounds(r.Left, r.Top, r.Width(), h);
                r.Top += h;
                break;
            case alBottom:
                c->SetBounds(r.Left, r.Bottom - h, r.Width(), h);
                r.Bottom -= h;
                break;
            case alLeft:
                c->SetBounds(r.Left, r.Top, w, r.Height());
                r.Left += w;
                break;
            case alRight:
                c->SetBounds(r.Right - w, r.Top, w, r.Height());
                r.Right -= w;
                break;
            // Only alClient reaches here. Several client controls each get the same remaining
            // rectangle.
            default:
                c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
                break;
            }
        }
    }
}

bool TWinControl::Focused()
{
    return HandleAllocated() && Widget() && Widget()->hasFocus();
}

bool TWinControl::CanFocus()
{
    // The control itself or any hidden or disabled ancestor blocks focus.
    for (TControl *c = this; c; c = c->GetParent())
        if (!c->GetVisible() || !c->GetEnabled())
            return false;
    return true;
}

void TWinControl::SetFocus()
{
    if (QWidget *w = Widget())
        w->setFocus(Qt::OtherFocusReason);
}

TWinControl *TWinControl::RootForm()
{
    TWinControl *root = this;
    while (root->GetParent())
        root = root->GetParent();
    // Null when the topmost parent is not a form.
    return root->IsForm() ? root : nullptr;
}

void TWinControl::CollectFocusable(std::vector<TWinControl *> &out)
{
    std::vector<TControl *> ordered(controls_);
    // The stable sort keeps placement order among equal TabOrder values; non-windowed controls
    // sort as 0.
    std::stable_sort(ordered.begin(), ordered.end(), [](TControl *a, TControl *b) {
        auto *wa = dynamic_cast<TWinControl *>(a);
        auto *wb = dynamic_cast<TWinControl *>(b);
        return (wa ? wa->TabOrder : 0) < (wb ? wb->TabOrder : 0);
    });
    for (TControl *c : ordered) {
        auto *w = dynamic_cast<TWinControl *>(c);
        if (!w || !w->GetVisible() || !w->GetEnabled())
            continue;
        // Forms are descended into but not listed. A control without TabStop still adds its
        // children, while a hidden or disabled one skips its whole subtree.
        if (w->TabStop && !w->IsForm())
            out.push_back(w);
        w->CollectFocusable(out);
    }
}

void TWinControl::SelectNext(TWinControl *current, bool forward)
{
    std::vector<TWinControl *> list;
    CollectFocusable(list);
    if (list.empty())
        return;
    auto it = std::find(list.begin(), list.end(), current);
    size_t n = list.size();
    // When current is not in the list, forward starts from n-1 so index 0 comes next, and backward
    // starts from 0 so n-1 comes next. Example: with n = 3, forward from 2 wraps to 0.
    size_t i = it == list.end() ? (forward ? n - 1 : 0) : static_cast<size_t>(it - list.begin());
    list[forward ? (i + 1) % n : (i + n - 1) % n]->SetFocus();
}

void TWinControl::KeyDown(WORD &Key, TShiftState Shift)
{
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(WORD &Key, TShiftState Shift)
{
    if (OnKeyUp)
        OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char &Key)
{
    if (OnKeyPress)
        OnKeyPress(this, Key);
}

void TWinControl::KeyMessage(TMessage &m)
{
    TShiftState shift = KeyboardShift();
    TWinControl *form = RootForm();
    // Only controls inside a form are previewed, never the form itself.
    bool preview = form && form != this && form->PreviewKeys();
    switch (m.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        auto key = static_cast<WORD>(m.WParam);
        // The form's dialog keys come before the control's own handling.
        if (form && form != this) {
            // The control's answer decides which keys it keeps from the form.
            LRESULT code = Perform(WM_GETDLGCODE, 0, 0);
            if ((key == VK_RETURN || key == VK_ESCAPE) && !(code & DLGC_WANTALLKEYS) && form->DialogKey(key)) {
                ConsumeInput();
                return;
            }
            bool arrow = key >= VK_LEFT && key <= VK_DOWN;
            // Right and Down move forward; Left and Up move back.
            if (arrow && !(code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS))) {
                form->SelectNext(this, key == VK_RIGHT || key == VK_DOWN);
                ConsumeInput();
                return;
            }
        } else if (form == this && (key == VK_RETURN || key == VK_ESCAPE) && DialogKey(key)) {
            ConsumeInput();
            return;
        }
        // The form's handler runs first and may change or zero the key; the control's handler runs
        // only while the key is still nonzero.
        if (preview)
            form->KeyDown(key, shift);
        if (key)
            KeyDown(key, shift);
        if (key == 0) {
            ConsumeInput();
            return;
        }
        break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        auto key = static_cast<WORD>(m.WParam);
        if (preview)
            form->KeyUp(key, shift);
        if (key)
            KeyUp(key, shift);
        if (key == 0) {
            ConsumeInput();
            return;
        }
        break;
    }
    default: {
        // Only the low byte is taken as the character.
        char c = static_cast<char>(m.WParam & 0xFF);
        if (preview)
            form->KeyPress(c);
        if (c)
            KeyPress(c);
        if (c == 0) {
            ConsumeInput();
            return;
        }
        if (c != static_cast<char>(m.WParam & 0xFF)) {
            // A handler that changed the character types another one.
            ConsumeInput();
            if (IsNative())
                InjectInput(Widget(), m.Msg, static_cast<unsigned char>(c), m.LParam);
            return;
        }
        break;
    }
    }
    // Messages that did not come from Qt are passed on to a native widget.
    if (!CurrentInput().fromQt && IsNative())
        InjectInput(Widget(), m.Msg, m.WParam, m.LParam);
}

void TWinControl::WndProc(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
        // Disabled controls drop key messages entirely.
        if (GetEnabled())
            KeyMessage(Message);
        return;
    case WM_GETDLGCODE:
        // Native widgets keep arrows and characters; any other control leaves arrows to the form.
        Message.Result = IsNative() ? (DLGC_WANTARROWS | DLGC_WANTCHARS) : 0;
        return;
    case WM_SETFOCUS:
        if (OnEnter)
            OnEnter(this);
        return;
    case WM_KILLFOCUS:
        if (OnExit)
            OnExit(this);
        return;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        if (EditsText()) {
            AnswerText(Message);
            return;
        }
        TControl::WndProc(Message);
        return;
    default:
        TControl::WndProc(Message);
        return;
    }
}

void TWinControl::AnswerText(TMessage &m) const
{
    const AnsiString text = WindowText();
    const std::string_view bytes(text.c_str(), static_cast<size_t>(text.Length()));
    if (m.Msg == WM_GETTEXTLENGTH) {
        m.Result = static_cast<LRESULT>(bytes.size());
        return;
    }
    auto *buffer = reinterpret_cast<char *>(m.LParam);
    // A null buffer or a zero size copies nothing and returns 0.
    if (!buffer || m.WParam == 0) {
        m.Result = 0;
        return;
    }
    // WParam counts the terminator. Example: a WParam of 5 leaves at most 4 text bytes, chosen by
    // GbkFitLength, and the result excludes the terminator.
    const size_t n = GbkFitLength(bytes, static_cast<size_t>(m.WParam) - 1);
    std::memcpy(buffer, bytes.data(), n);
    buffer[n] = '\0';
    m.Result = static_cast<LRESULT>(n);
}

} // namespace win
