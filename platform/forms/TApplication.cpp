/*
 * Builds the global Application over a GuiApplication. The constructor installs window hosting,
 * records the program's path, sends hover changes to HoverControl for hints, and follows
 * activation changes to lower or restore always-on-top forms. FormCreated makes the first form the
 * main one; Run shows it and runs the loop, and Terminate ends that loop by posting a quit.
 * GetHandle makes a hidden tool window on first use, and a WM_CLOSE sent to it also terminates.
 * OnMessage and the hint are kept in members and reached through hooks, which the destructor
 * clears before it deletes the owned components.
 */
#include "platform/forms/TApplication.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QWidget>

#include "platform/forms/TForm.h"
#include "platform/forms/WindowHost.h"
#include "platform/win/GuiApplication.h"
#include "platform/win/MessageBox.h"
#include "platform/win/File.h"
#include "platform/win/Window.h"

namespace win {

// Set by the constructor and cleared by the destructor only while it still points at that object;
// the hooks and the window procedure check it before each use.
TApplication *Application = nullptr;

namespace {

LRESULT ApplicationWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Closing the hidden application window ends the loop instead of destroying the window;
    // returning 0 keeps DefWindowProcA from handling the close.
    if (msg == WM_CLOSE) {
        if (Application)
            Application->Terminate();
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

TApplication::TApplication(int &argc, char **argv)
    : TComponent(nullptr), gui_(std::make_unique<GuiApplication>(argc, argv))
{
    InstallWindowHosting();
    Application = this;
    char path[MAX_PATH] = {};
    GetModuleFileNameA(0, path, MAX_PATH);
    ExeName = path;
    // The hook receives a window; ControlOfWindow maps it to its control, and HoverControl takes
    // the hint from it or from its parents.
    SetHoverHook([](HWND hwnd) {
        if (Application)
            Application->HoverControl(ControlOfWindow(hwnd));
    });
    // A program that is not active keeps its always-on-top forms from covering
    // the active program's windows: a window that program opens (a login) comes
    // up above them, and the clicks and keys meant for it reach it.
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, [this](Qt::ApplicationState state) {
        // A connection made by an application that is no longer the global one does nothing.
        if (Application != this)
            return;
        if (state == Qt::ApplicationActive)
            RestoreTopMosts();
        else
            NormalizeTopMosts();
    });
}

TApplication::~TApplication()
{
    // The hooks go first, so no hover or message reaches this object while its components are
    // deleted.
    SetHoverHook(nullptr);
    SetApplicationMessageHook(nullptr);
    // Deletes from the last component down; the loop ends only because each deleted component
    // leaves the owner's list.
    while (ComponentCount() > 0)
        delete Components(ComponentCount() - 1);
    if (handle_)
        DestroyWindow(handle_);
    if (Application == this)
        Application = nullptr;
}

HWND TApplication::GetHandle()
{
    // Made on the first request: a zero-size WS_POPUP tool window, titled with Title, whose
    // procedure turns WM_CLOSE into Terminate.
    if (!handle_) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = ApplicationWndProc;
        wc.lpszClassName = "TApplication";
        RegisterClassA(&wc);
        handle_ = CreateWindowExA(WS_EX_TOOLWINDOW, "TApplication", Title.c_str(), WS_POPUP, 0, 0, 0, 0, 0, 0, 0,
                                  nullptr);
    }
    return handle_;
}

void TApplication::FormCreated(TForm *form)
{
    // Only the first form created becomes the main form; later forms never replace it.
    if (!MainForm)
        MainForm = form;
    form->AfterConstruction();
}

int TApplication::Run()
{
    if (MainForm)
        MainForm->Show();
    int code = gui_->Run();
    // Set after the loop returns, so it is true however the loop ended.
    Terminated = true;
    return code;
}

void TApplication::Terminate()
{
    Terminated = true;
    PostQuitMessage(0);
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

AnsiString TApplication::ProgramName() const
{
    // A program that set no title is named by its main window's caption.
    if (Title.IsEmpty() && MainForm)
        return MainForm->Caption;
    return Title;
}

int TApplication::MessageBox(const char *Text, const char *Caption, int Flags)
{
    // Owned by the main form only once its window exists, so a box shown early does not make that
    // window; otherwise the box has no owner.
    HWND owner = MainForm && MainForm->HandleAllocated() ? MainForm->GetHandle() : 0;
    // Kept in a local, so the pointer from c_str stays valid for the whole call.
    const AnsiString name = ProgramName();
    return MessageBoxA(owner, Text, Caption ? Caption : name.c_str(), static_cast<UINT>(Flags));
}

void TApplication::ShowException(const char *message)
{
    // A null caption heads the box with ProgramName.
    MessageBox(message, nullptr, MB_OK | MB_ICONSTOP);
}

void TApplication::Minimize()
{
    if (MainForm)
        MainForm->SetWindowState(wsMinimized);
}

void TApplication::Restore()
{
    if (MainForm)
        MainForm->SetWindowState(wsNormal);
}

void TApplication::NormalizeTopMosts()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        // Popups and tooltips keep their own stacking; RestoreTopMosts, by contrast, goes over
        // every top-level widget.
        if (type != Qt::Popup && type != Qt::ToolTip)
            SetTopMostLowered(w, true);
    }
}

void TApplication::RestoreTopMosts()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        SetTopMostLowered(w, false);
}

void TApplication::BringToFront()
{
    if (MainForm && MainForm->HandleAllocated())
        BringWindowToTop(MainForm->GetHandle());
}

void TApplication::SetOnMessage(TMessageEvent handler)
{
    onMessage_ = std::move(handler);
    // An empty handler removes the hook altogether rather than leaving one that does nothing.
    if (!onMessage_) {
        SetApplicationMessageHook(nullptr);
        return;
    }
    SetApplicationMessageHook([this](MSG &msg, bool &handled) {
        // The member is read at each message, so a handler set later takes effect without
        // installing a new hook.
        if (onMessage_)
            onMessage_(msg, handled);
    });
}

void TApplication::SetHint(AnsiString hint)
{
    // An equal hint changes nothing and fires no OnHint, so OnHint follows only real changes.
    if (hint.AnsiCompare(hint_) == 0)
        return;
    hint_ = hint;
    if (OnHint)
        OnHint(this);
}

void TApplication::HoverControl(TControl *control)
{
    AnsiString hint;
    // Climbs from the control through its parents to the first nonempty Hint: a button with no
    // hint on a panel with the hint "Save" yields "Save"; a null control gives an empty hint.
    for (TControl *c = control; c && hint.IsEmpty(); c = c->GetParent())
        hint = c->Hint;
    SetHint(hint);
}

} // namespace win
