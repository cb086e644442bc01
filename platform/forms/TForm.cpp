/*
 * Implements forms, both top-level and embedded, on Qt widgets. A parentless form with a main menu
 * is wrapped in a FormFrame that carries the menu bar, and TopWidget returns that frame for
 * window-level work. Showing a top-level form sets its window flags, ties it to an owner window,
 * centres it once and raises OnShow. ShowModal runs a nested QEventLoop that SetModalResult ends,
 * and runs it again while CloseQuery or OnClose refuse. A static list holds the forms whose modal
 * loops are running, and key messages are tried as shortcuts before the form's key events see
 * them.
 */
#include "platform/forms/TForm.h"

#include <QApplication>
#include <QEventLoop>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <utility>

#include "platform/forms/FormFrame.h"
#include "platform/forms/TActionList.h"
#include "platform/forms/TApplication.h"
#include "platform/forms/TMainMenu.h"
#include "platform/forms/TPopupMenu.h"
#include "platform/forms/WindowHost.h"
#include "platform/win/ModalLoop.h"

namespace win {

// A form starts hidden, unlike other controls, and appears through SetVisible or ShowModal.
TForm::TForm(TComponent *Owner) : TWinControl(Owner), Canvas(new TControlCanvas(this))
{
    visible_ = false;
    SetBounds(0, 0, 320, 240);
}

namespace {

// A function-local static, so the list exists before the first form uses it.
std::vector<TForm *> &RunningModalForms()
{
    static std::vector<TForm *> forms;
    return forms;
}

} // namespace

TForm::~TForm()
{
    // A form freed inside its own modal loop leaves the list of running loops.
    std::erase(RunningModalForms(), this);
    // The main form and menu links are cleared so that neither keeps pointing at this form, and
    // the frame is released before the canvas is freed.
    if (OnDestroy)
        OnDestroy(this);
    if (Application && Application->MainForm == this)
        Application->MainForm = nullptr;
    if (menu_)
        menu_->SetForm(nullptr);
    menu_ = nullptr;
    if (frame_)
        frame_->Release();
    delete Canvas;
}

void TForm::AfterConstruction()
{
    if (OnCreate)
        OnCreate(this);
}

// The frame is made at this point only for a parentless form that already has a menu; the client
// widget is then placed inside the frame.
QWidget *TForm::CreateWidget(QWidget *parent)
{
    if (!parent && menu_)
        frame_ = new FormFrame(this);
    auto *w = new HostWidget(frame_ ? frame_ : parent, 0);
    w->setFocusPolicy(Qt::NoFocus);
    if (frame_)
        frame_->SetClient(w);
    return w;
}

void TForm::CreateWnd()
{
    TWinControl::CreateWnd();
    if (!frame_)
        return;
    SetWindowSurface(GetHandle(), frame_->Surface());
    frame_->Rebuild();
    frame_->Place(GetLeft(), GetTop(), GetWidth(), GetHeight());
}

// Window-level changes go to the frame when one wraps a parentless form, and otherwise to the
// form's own widget.
QWidget *TForm::TopWidget()
{
    QWidget *w = Widget();
    return frame_ && !GetParent() ? frame_ : w;
}

// Used when a menu arrives after the window was made. Flags, title, modality and state move to a
// new frame, the client drops its modality so that only the frame is modal, and the frame is shown
// if the client was visible.
void TForm::MakeFrame()
{
    QWidget *client = Widget();
    auto *frame = new FormFrame(this);
    frame->setWindowFlags(client->windowFlags());
    frame->setWindowTitle(client->windowTitle());
    frame->setWindowModality(client->windowModality());
    bool shown = client->isVisible();
    Qt::WindowStates states = client->windowState();
    client->setWindowModality(Qt::NonModal);
    frame_ = frame;
    frame->SetClient(client);
    SetWindowSurface(GetHandle(), frame->Surface());
    frame->Rebuild();
    frame->Place(GetLeft(), GetTop(), GetWidth(), GetHeight());
    frame->setWindowState(states);
    if (shown)
        frame->show();
}

// A menu belongs to one form at a time, so taking it detaches it from its former form first; then
// this form's old menu is detached.
void TForm::SetMenu(TMainMenu *menu)
{
    if (menu == menu_)
        return;
    if (menu && menu->GetForm())
        menu->GetForm()->SetMenu(nullptr);
    if (menu_)
        menu_->SetForm(nullptr);
    menu_ = menu;
    if (menu_)
        menu_->SetForm(this);
    MenuChanged();
}

void TForm::MenuChanged()
{
    if (frame_)
        frame_->Rebuild();
    else if (menu_ && HandleAllocated() && !GetParent())
        MakeFrame();
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    TWinControl::SetBounds(left, top, width, height);
    // The frame is placed from the same bounds, so it follows every move and resize of a top-level
    // form.
    if (frame_ && !GetParent())
        frame_->Place(GetLeft(), GetTop(), GetWidth(), GetHeight());
}

// The border style picks the window kind: bsNone adds the frameless hint to a plain window, while
// dialog and tool styles replace it. Stay-on-top adds its hint to whichever kind was picked, and
// embedded forms are left untouched.
void TForm::ApplyWindowFlags()
{
    QWidget *w = TopWidget();
    if (!w || GetParent())
        return;
    Qt::WindowFlags flags = Qt::Window;
    switch (borderStyle_) {
    case bsNone:
        flags |= Qt::FramelessWindowHint;
        break;
    case bsDialog:
        flags = Qt::Dialog;
        break;
    case bsToolWindow:
    case bsSizeToolWin:
        flags = Qt::Tool;
        break;
    default:
        break;
    }
    if (formStyle_ == fsStayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    SetTopLevelFlags(w, flags);
    w->setWindowTitle(QtText(caption_.c_str()));
}

void TForm::KeepAboveOwner()
{
    // The form's owner, when it is a window, owns the form's window too: the
    // window manager keeps the form above it (an always-on-top owner included)
    // and raises the two together.
    // A modal form is above an owner that is not on top by being modal; it is
    // kept above the program's always-on-top window that is shown instead (the
    // alarm list beside the frame, or its own always-on-top owner): its loop
    // holds every window of the program, so under that window it could be
    // neither seen nor answered, and the window's close box would not answer
    // either.
    QWidget *w = TopWidget();
    QWindow *owner = nullptr;
    bool ownerOnTop = false;
    // The nearest owner that has a window supplies the owner window; owners without a window are
    // passed over.
    for (TComponent *c = GetOwner(); c && !owner; c = c->GetOwner()) {
        auto *control = dynamic_cast<TWinControl *>(c);
        if (!control || !control->HandleAllocated())
            continue;
        auto *form = dynamic_cast<TForm *>(control->RootForm());
        ownerOnTop = form && form->GetFormStyle() == fsStayOnTop;
        owner = control->Widget()->window()->windowHandle();
    }
    if (modal_ && !ownerOnTop) {
        // The forms that stay on top go by their style: their windows lose the
        // on-top flag while the program is not active.
        owner = nullptr;
        QWidget *active = QApplication::activeWindow();
        // Among the other visible stay-on-top forms, the active one is taken, and otherwise the
        // first one found. winId makes the native window that windowHandle needs.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top == w || top->isHidden())
                continue;
            auto *frame = dynamic_cast<FormFrame *>(top);
            TForm *form = frame ? frame->Form() : dynamic_cast<TForm *>(ControlOfWindow(WindowOfWidget(top)));
            if (!form || form == this || form->GetFormStyle() != fsStayOnTop)
                continue;
            top->winId();
            if (!owner || top == active)
                owner = top->windowHandle();
        }
        if (!owner) {
            // Not left the owned window of an on-top form hidden since (the
            // wizard, shown again once the alarm list is closed).
            QWindow *window = w->windowHandle();
            if (window && window->transientParent() && !window->transientParent()->isVisible())
                window->setTransientParent(nullptr);
            return;
        }
    }
    // A transient parent needs a native window, which winId creates first.
    if (owner && owner != w->windowHandle()) {
        w->winId();
        if (QWindow *window = w->windowHandle())
            window->setTransientParent(owner);
    }
}

// Centring happens only on the first show of a top-level form, against the primary screen or the
// owner's or main form's window; other positions keep the bounds. The frame's bar counts in the
// height. For an area of 1920x1040 and a 320x240 form with a 20-pixel bar, the form goes to 800,
// 390.
void TForm::PlaceOnScreen()
{
    if (placed_ || GetParent())
        return;
    placed_ = true;
    QRect area;
    switch (Position) {
    case poScreenCenter:
    case poDesktopCenter:
        if (QScreen *s = QGuiApplication::primaryScreen())
            area = s->availableGeometry();
        break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
        TForm *other = Position == poOwnerFormCenter ? dynamic_cast<TForm *>(GetOwner()) : nullptr;
        if (!other && Application)
            other = Application->MainForm;
        if (other && other != this && other->HandleAllocated())
            area = other->TopWidget()->geometry();
        else if (QScreen *s = QGuiApplication::primaryScreen())
            area = s->availableGeometry();
        break;
    }
    default:
        return;
    }
    int outerHeight = GetHeight() + (frame_ ? frame_->BarHeight() : 0);
    if (area.isValid())
        SetBounds(area.x() + (area.width() - GetWidth()) / 2, area.y() + (area.height() - outerHeight) / 2,
                  GetWidth(), GetHeight());
}

// Embedded forms show like any other control. For a top-level form, a request that matches the
// widget's state only records the flag. Otherwise, showing applies flags, owner and place, raises
// OnShow and focuses the noted control before the window appears in its stored state.
void TForm::SetVisible(bool visible)
{
    if (GetParent()) {
        if (visible && !GetVisible() && OnShow)
            OnShow(this);
        TWinControl::SetVisible(visible);
        if (visible)
            FocusPendingActive();
        return;
    }
    QWidget *w = TopWidget();
    if (visible == !w->isHidden()) {
        visible_ = visible;
        return;
    }
    visible_ = visible;
    if (visible) {
        ApplyWindowFlags();
        KeepAboveOwner();
        PlaceOnScreen();
        if (OnShow)
            OnShow(this);
        FocusPendingActive();
        if (windowState_ == wsMaximized)
            ShowMaximised(w);
        else if (windowState_ == wsMinimized)
            w->showMinimized();
        else
            w->show();
    } else {
        w->hide();
        if (OnHide)
            OnHide(this);
    }
}

void TForm::ShowNoActivate()
{
    QWidget *w = TopWidget();
    if (!w->isHidden())
        return;
    // The attribute is raised only for this show, so later shows activate as usual.
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    SetVisible(true);
    w->setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void TForm::SetFormStyle(TFormStyle style)
{
    formStyle_ = style;
    if (HandleAllocated())
        ApplyWindowFlags();
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    borderStyle_ = style;
    if (HandleAllocated())
        ApplyWindowFlags();
}

// Before a window exists, or while it is hidden, the stored state is reported; otherwise the
// window's real state is.
TWindowState TForm::GetWindowState()
{
    if (!HandleAllocated() || TopWidget()->isHidden())
        return windowState_;
    if (TopWidget()->isMinimized())
        return wsMinimized;
    return TopWidget()->isMaximized() ? wsMaximized : wsNormal;
}

void TForm::SetWindowState(TWindowState state)
{
    windowState_ = state;
    if (!HandleAllocated() || TopWidget()->isHidden())
        return;
    if (state == wsMaximized)
        ShowMaximised(TopWidget());
    else if (state == wsMinimized)
        TopWidget()->showMinimized();
    else
        TopWidget()->showNormal();
}

// A noted control is returned first. Otherwise the walk goes up from Qt's focus widget to the
// first control with a window, and returns it only if it lies inside this form.
TWinControl *TForm::GetActiveControl()
{
    if (pendingActive_)
        return pendingActive_;
    if (!HandleAllocated())
        return nullptr;
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        TControl *c = ControlOfWindow(WindowOfWidget(w));
        auto *wc = dynamic_cast<TWinControl *>(c);
        if (wc && wc != this) {
            for (TControl *p = wc; p; p = p->GetParent())
                if (p == this)
                    return wc;
            return nullptr;
        }
    }
    return nullptr;
}

void TForm::SetActiveControl(TWinControl *control)
{
    // As on Windows, a form not on the screen only notes its active control;
    // the control's window is made and focused when the form is shown.
    pendingActive_ = nullptr;
    if (!control)
        return;
    if (HandleAllocated() && !TopWidget()->isHidden())
        control->SetFocus();
    else
        pendingActive_ = control;
}

void TForm::FocusPendingActive()
{
    if (TWinControl *active = std::exchange(pendingActive_, nullptr))
        active->SetFocus();
}

// Any result other than mrNone ends a running modal loop; ShowModal then decides whether the form
// really closes.
void TForm::SetModalResult(TModalResult result)
{
    modalResult_ = result;
    if (result != mrNone && modalLoop_)
        static_cast<QEventLoop *>(modalLoop_)->exit(0);
}

bool TForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::DoClose(TCloseAction &Action)
{
    if (OnClose)
        OnClose(this, Action);
}

void TForm::Close()
{
    // A modal form only sets mrCancel and leaves the close steps to ShowModal.
    if (modal_) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery())
        return;
    // OnCloseQuery may veto the close and OnClose may change the action. MDI children minimise by
    // default, and closing the main form ends the application instead.
    TCloseAction action = formStyle_ == fsMDIChild ? caMinimize : caHide;
    DoClose(action);
    if (action == caNone)
        return;
    if (Application && Application->MainForm == this) {
        Application->Terminate();
        return;
    }
    switch (action) {
    case caHide:
        Hide();
        break;
    case caMinimize:
        SetWindowState(wsMinimized);
        break;
    default:
        Hide();
        Release();
        break;
    }
}

// The form is freed by a posted CM_RELEASE, so it outlives the code that asked for its release.
void TForm::Release() { PostMessageA(GetHandle(), CM_RELEASE, 0, 0); }

const std::vector<TForm *> &TForm::ModalForms() { return RunningModalForms(); }

// A modal or disabled form returns mrCancel at once. Each time the loop returns with a result,
// CloseQuery and OnClose may refuse, which resets the result to mrNone and runs the loop again.
// Returning with mrNone means the loop was quit from outside. Afterwards the opener's input state
// comes back and the form is hidden.
int TForm::ShowModal()
{
    if (modal_ || !GetEnabled())
        return mrCancel;
    ModalLoopScope loopScope;
    modal_ = true;
    RunningModalForms().push_back(this);
    // The loop handles messages of its own: the input that opened it (a click,
    // a key) is not theirs. A message posted from inside it is queue input that
    // a standard control must be made to act on, as it is outside any loop.
    const InputState opener = CurrentInput();
    CurrentInput() = InputState{};
    modalResult_ = mrNone;
    QWidget *w = TopWidget();
    w->setWindowModality(Qt::ApplicationModal);
    Show();
    QEventLoop loop;
    modalLoop_ = &loop;
    for (;;) {
        if (modalResult_ == mrNone)
            loop.exec();
        if (modalResult_ == mrNone) {
            // The application is quitting.
            modalResult_ = mrCancel;
            break;
        }
        if (!CloseQuery()) {
            modalResult_ = mrNone;
            continue;
        }
        TCloseAction action = caHide;
        DoClose(action);
        if (action == caNone) {
            modalResult_ = mrNone;
            continue;
        }
        if (action == caFree)
            Release();
        break;
    }
    modalLoop_ = nullptr;
    std::erase(RunningModalForms(), this);
    CurrentInput() = opener;
    Hide();
    w->setWindowModality(Qt::NonModal);
    modal_ = false;
    return modalResult_;
}

bool TForm::DialogKey(WORD key)
{
    // The active control is offered the key first, then every visible, enabled control in the
    // tree, depth first in child order, since children are pushed in reverse.
    TWinControl *active = GetActiveControl();
    if (active && active->AcceptDialogKey(key, true))
        return true;
    std::vector<TControl *> pending{this};
    while (!pending.empty()) {
        TControl *c = pending.back();
        pending.pop_back();
        if (c != this && c->GetVisible() && c->GetEnabled() && c->AcceptDialogKey(key, false))
            return true;
        if (auto *wc = dynamic_cast<TWinControl *>(c))
            for (int i = wc->ControlCount() - 1; i >= 0; --i)
                pending.push_back(wc->Controls(i));
    }
    return false;
}

bool TForm::ShortCutKey(WORD key, TShiftState shift)
{
    // A modifier key alone is never a shortcut.
    if (key == 0 || key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU)
        return false;
    TShortCut shortCut = ShortCut(key, shift);
    // The popup menus of the focused control and its parents come first, then the
    // main menu and the form's action lists.
    TControl *start = GetActiveControl();
    for (TControl *c = start ? start : this; c; c = c->GetParent())
        if (c->PopupMenu)
            if (TMenuItem *item = c->PopupMenu->FindShortCut(shortCut)) {
                item->Click();
                return true;
            }
    if (menu_)
        if (TMenuItem *item = menu_->FindShortCut(shortCut)) {
            item->Click();
            return true;
        }
    // An action list that reports the shortcut ends the search as handled.
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto *list = dynamic_cast<TActionList *>(Components(i)))
            if (list->IsShortCut(shortCut))
                return true;
    return false;
}

void TForm::KeyDown(WORD &Key, TShiftState Shift)
{
    // A handled shortcut sets Key to 0. The form's own key events then run only for keys sent to
    // the form's own window or when KeyPreview is set.
    if (ShortCutKey(Key, Shift)) {
        Key = 0;
        return;
    }
    if (ownKey_ || KeyPreview)
        TWinControl::KeyDown(Key, Shift);
}

void TForm::KeyUp(WORD &Key, TShiftState Shift)
{
    if (ownKey_ || KeyPreview)
        TWinControl::KeyUp(Key, Shift);
}

void TForm::KeyPress(char &Key)
{
    if (ownKey_ || KeyPreview)
        TWinControl::KeyPress(Key);
}

void TForm::Paint()
{
    if (OnPaint)
        OnPaint(this);
}

void TForm::PaintWindow(HDC dc)
{
    Canvas->BeginPaint(dc);
    Paint();
    Canvas->EndPaint();
}

void TForm::WndProc(TMessage &Message)
{
    switch (Message.Msg) {
    // The close box goes through Close, so modal and vetoed closes follow the same rules.
    case WM_CLOSE:
        Close();
        return;
    case CM_RELEASE:
        // A form released while a modal loop runs (a dialog of its own, a box)
        // is freed once the loop has returned.
        RetireControl(this);
        return;
    case WM_ACTIVATE:
        // A non-zero WParam raises OnActivate and zero raises OnDeactivate, each only when it is
        // set.
        if (Message.WParam ? bool(OnActivate) : bool(OnDeactivate))
            (Message.WParam ? OnActivate : OnDeactivate)(this);
        return;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR: {
        // ownKey_ is set only for the length of this dispatch, and the outer value is restored so
        // that nested dispatch keeps it.
        bool outer = ownKey_;
        ownKey_ = true;
        TWinControl::WndProc(Message);
        ownKey_ = outer;
        return;
    }
    default:
        TWinControl::WndProc(Message);
        return;
    }
}

} // namespace win
