#include "platform/win/GuiApplication.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTranslator>
#include <QWidget>

#include "platform/win/ForegroundRight.h"
#include "platform/win/Messages.h"
#include "platform/win/Runtime.h"
#include "platform/win/ThreadQueue.h"
#include "platform/win/WindowSurface.h"

namespace win {

namespace {

// The toolkit's own texts (the labels and buttons of the file, print, colour and
// font dialogs, the edit boxes' standard menu) in Chinese, as a Chinese system
// shows them. Without the translations installed the texts stay English.
void LoadToolkitTranslations()
{
    static QTranslator *translator = nullptr;
    if (translator)
        return;
    translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

// The window a widget belongs to: its own, or that of the control it is a part
// of (a list's viewport, a grid's scroll bar, a spin box's edit); 0 for a widget
// of no window of ours, and for a pop-up (an open menu, a drop-down list).
HWND OwnerWindow(QWidget *widget)
{
    if (!widget || widget->window()->windowType() == Qt::Popup)
        return 0;
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (HWND hwnd = WindowOfWidget(w))
            return hwnd;
        if (w->isWindow())
            break;
    }
    return 0;
}

// A widget whose window asks for its menu itself, through the toolkit's signal.
bool RoutesItsOwnMenu(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->contextMenuPolicy() == Qt::CustomContextMenu)
            return true;
        if (WindowOfWidget(w) || w->isWindow())
            return false;
    }
    return false;
}

// A plain edit box of a toolkit dialog (the print dialog's file box, a file
// chooser's name box): a text field of no window of ours, not the edit of a
// spin box or a combo box (whose own menus are none of the programs').
bool ToolkitEditBox(QWidget *widget)
{
    if (OwnerWindow(widget) || WindowOfWidget(widget->window()))
        return false;
    if (auto *line = qobject_cast<QLineEdit *>(widget))
        return !qobject_cast<QAbstractSpinBox *>(line->parentWidget()) &&
               !qobject_cast<QComboBox *>(line->parentWidget());
    for (QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w))
            return true;
    return false;
}

LPARAM ScreenPoint(QPoint at)
{
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(at.x()), static_cast<WORD>(at.y())));
}

// The toolkit shows no menu of its own: a right click and the menu key reach the
// window under them as WM_CONTEXTMENU, as on Windows, and the window, or through
// its default handling its parent, chooses the menu (a control's own, the
// standard menu of an edit box, or none). A release of the right button on a
// window of ours is translated by the window's own input handling, whose default
// asks for the menu; one on a part of a control (a viewport, a scroll bar) is
// asked for here, for the control.
class ContextMenuRouter : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::ContextMenu) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (!widget || RoutesItsOwnMenu(widget))
                return false;
            // The toolkit's dialogs are no windows of ours: their edit boxes
            // show the standard edit menu, in Chinese, as ours do.
            if (ToolkitEditBox(widget))
                return false;
            auto *request = static_cast<QContextMenuEvent *>(e);
            if (request->reason() == QContextMenuEvent::Keyboard) {
                if (HWND hwnd = OwnerWindow(widget))
                    SendMessageA(hwnd, WM_CONTEXTMENU, hwnd, static_cast<LPARAM>(0xFFFFFFFF));
            }
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease) {
            auto *widget = qobject_cast<QWidget *>(watched);
            auto *m = static_cast<QMouseEvent *>(e);
            if (!widget || m->button() != Qt::RightButton || WindowOfWidget(widget) ||
                widget->property(kTranslatedInput).toBool() ||
                !widget->rect().contains(m->position().toPoint()) || RoutesItsOwnMenu(widget))
                return false;
            HWND hwnd = OwnerWindow(widget);
            if (!hwnd)
                return false;
            // Qt hands a release its receiver leaves on to the receiver's parents:
            // one request for one release.
            if (m->timestamp() != 0 && hwnd == lastOwner_ && m->timestamp() == lastStamp_)
                return false;
            lastOwner_ = hwnd;
            lastStamp_ = m->timestamp();
            PostMessageA(hwnd, WM_CONTEXTMENU, hwnd, ScreenPoint(m->globalPosition().toPoint()));
        }
        return false;
    }

private:
    HWND lastOwner_ = 0;
    quint64 lastStamp_ = 0;
};

void RouteContextMenus()
{
    static ContextMenuRouter *router = nullptr;
    if (router)
        return;
    router = new ContextMenuRouter;
    router->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(router);
}

} // namespace

struct GuiApplication::Impl {
    std::unique_ptr<QApplication> app;
};

GuiApplication::GuiApplication(int &argc, char **argv) : impl_(std::make_unique<Impl>())
{
    if (!QCoreApplication::instance()) {
        // The toolkit's runtime folder is this user's own, as the layer chose it.
        ExportRuntimeFolder();
        impl_->app = std::make_unique<QApplication>(argc, argv);
    }
    LoadToolkitTranslations();
    RouteContextMenus();
    WatchForegroundRight();
    WatchShownStates();
    AttachEventLoopHost(CurrentQueue());
}

GuiApplication::~GuiApplication() = default;

int GuiApplication::Run() { return RunMainLoop(); }

} // namespace win
