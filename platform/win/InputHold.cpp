#include "platform/win/InputHold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cstdlib>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "platform/win/ThreadQueue.h"

#include <xcb/xcb.h>

namespace win {

bool KeptFromInput(const QWindow *w)
{
    const QWindow *modal = QGuiApplication::modalWindow();
    if (!w || !modal || w->type() == Qt::Popup || w->type() == Qt::ToolTip)
        return false;
    for (const QWindow *p = w; p; p = p->transientParent())
        if (p == modal)
            return false;
    return true;
}

namespace {

// The input the user gives by hand, as the window system hands it to a window.
bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// Takes the input the window system has for the application up to now: a
// round trip to the X server brings everything it sent before, which is then
// handled (the input is held). Timers and socket notices wait for the loop's
// next turn, as they would have without the wait.
void CatchUp()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    auto *x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
}

bool IsKey(QEvent::Type type) { return type == QEvent::KeyPress || type == QEvent::KeyRelease; }

class Holder : public QObject {
public:
    Holder() : QObject(QCoreApplication::instance()) { QCoreApplication::instance()->installEventFilter(this); }

    static Holder *Instance()
    {
        if (!Slot() && QCoreApplication::instance())
            Slot() = new Holder;
        return Slot();
    }

    // The holder if one was made, without making one.
    static Holder *Existing() { return Slot(); }

    void Begin()
    {
        if (hold_.depth++ > 0)
            return;
        // The boxes up now are the user's: what he typed into one goes back to
        // it. A box that comes up after the wait has not been seen by him.
        hold_.replayBegun = false;
        hold_.modalsAtWait.clear();
        for (QWindow *w : QGuiApplication::topLevelWindows())
            if (w->isVisible() && w->modality() != Qt::NonModal)
                hold_.modalsAtWait.emplace_back(w);
    }

    // A modal loop begun while input is held (a box that a close or an answer
    // read during the wait brings up) is what the user sees now and answers:
    // what he gave before it stays held for the window behind, and the hold
    // stands aside while the loop runs, so that its box takes what is given to
    // it. When the loop returns, the hold stands again.
    void LoopBegins()
    {
        if (hold_.depth == 0) {
            loops_.emplace_back();
            return;
        }
        // What the window system read before the box came up was not typed to it.
        CatchUp();
        loops_.push_back(std::make_unique<Hold_>(std::exchange(hold_, Hold_{})));
    }

    void LoopEnds()
    {
        if (loops_.empty())
            return;
        std::unique_ptr<Hold_> suspended = std::move(loops_.back());
        loops_.pop_back();
        if (!suspended)
            return;
        // What a wait inside the loop held and did not hand on yet goes behind
        // what was held before the loop.
        Hold_ inner = std::exchange(hold_, std::move(*suspended));
        for (Held_ &held : inner.held)
            hold_.held.push_back(std::move(held));
    }

    void End()
    {
        // What the window system read for us while the thread was busy is taken
        // now, while the hold still stands, so that none of it acts before the
        // program is back from its wait.
        if (hold_.depth == 1)
            CatchUp();
        if (--hold_.depth == 0 && !hold_.held.empty())
            PostStep();
    }

    bool HasHeld() const
    {
        if (!hold_.held.empty())
            return true;
        for (const std::unique_ptr<Hold_> &loop : loops_)
            if (loop && !loop->held.empty())
                return true;
        return false;
    }

    void Discard()
    {
        hold_.held.clear();
        for (const std::unique_ptr<Hold_> &loop : loops_)
            if (loop)
                loop->held.clear();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e == delivering_ || !IsUserInput(e->type()) || !e->spontaneous())
            return false;
        auto *window = qobject_cast<QWindow *>(watched);
        if (!window)
            return false;
        // Held while the wait lasts, and after it behind what is held already,
        // unless a box the wait brought up stands in front: that box is what
        // the user types to now.
        if (hold_.depth == 0 && (hold_.held.empty() || !Ready())) {
            if (!IsKey(e->type()))
                return false;
            // A key the window went with while the posted messages were
            // handled goes nowhere.
            const QPointer<QWindow> alive = window;
            DeliverPostedFirst();
            return !alive;
        }
        hold_.held.push_back(Held_{window, std::unique_ptr<QEvent>(e->clone())});
        return true;
    }

private:
    struct Held_ {
        QPointer<QWindow> window;
        std::unique_ptr<QEvent> event;
    };

    // The state of the hold: its nesting, the input it holds, the boxes up
    // as it began, and whether the input it held is being handed on. A modal
    // loop begun under a hold keeps it aside for the loop's life.
    struct Hold_ {
        int depth = 0;
        std::deque<Held_> held;
        std::vector<QPointer<QWindow>> modalsAtWait;
        bool replayBegun = false;
    };

    static QPointer<Holder> &Slot()
    {
        static QPointer<Holder> holder;
        return holder;
    }

    // Whether the held input may go on: no box has come up since the wait
    // began, or the input handed on already brought it up (its keys go to it,
    // as they would have if the program had not waited).
    bool Ready() const
    {
        if (hold_.replayBegun)
            return true;
        QWindow *modal = QGuiApplication::modalWindow();
        if (!modal)
            return true;
        for (const QPointer<QWindow> &w : hold_.modalsAtWait)
            if (w == modal)
                return true;
        return false;
    }

    void PostStep()
    {
        if (stepPosted_)
            return;
        stepPosted_ = true;
        QMetaObject::invokeMethod(this, [this] { Step(); }, Qt::QueuedConnection);
    }

    // Hands on one held input per turn of whichever loop runs, so that a box it
    // brings up takes the keys that follow, in its own loop.
    void Step()
    {
        stepPosted_ = false;
        if (hold_.depth > 0 || hold_.held.empty())
            return;
        if (!Ready()) {
            if (!retryPending_) {
                retryPending_ = true;
                QTimer::singleShot(kRetryMs, this, [this] {
                    retryPending_ = false;
                    PostStep();
                });
            }
            return;
        }
        hold_.replayBegun = true;
        Held_ next = std::move(hold_.held.front());
        hold_.held.pop_front();
        // The next step is due before this input is handled: a loop that its
        // handling runs (a box it brings up) hands on the rest.
        if (!hold_.held.empty())
            PostStep();
        Deliver(next);
    }

    // As on Windows, what the program posted goes before the input: a key
    // finds the keyboard where the handling of the keys before it moved it
    // (the next box of a form, posted from an Enter), whether it comes now or
    // was held.
    static void DeliverPostedFirst() { DeliverPostedBeforeInput(); }

    void Deliver(Held_ &held)
    {
        QEvent *e = held.event.get();
        if (IsKey(e->type()))
            DeliverPostedFirst();
        QWindow *to = held.window;
        // A key goes where the keyboard is now, as a key read late does.
        if (IsKey(e->type()))
            if (QWindow *focus = QGuiApplication::focusWindow(); focus && focus->isVisible())
                to = focus;
        if (!to)
            return;
        if (KeptFromInput(to)) {
            // A box brought up by the input handed on before takes the keys;
            // a click or a close on the window behind it does nothing.
            if (!IsKey(e->type()))
                return;
            to = QGuiApplication::modalWindow();
        }
        QEvent *outer = delivering_;
        delivering_ = e;
        QCoreApplication::sendEvent(to, e);
        delivering_ = outer;
        // Kept until the next one is made, so that no two delivered in a row
        // share an address (the controls tell a key handed on to a parent from
        // a new one by it).
        lastDelivered_ = std::move(held.event);
    }

    static constexpr int kRetryMs = 20;

    Hold_ hold_;
    bool stepPosted_ = false;
    bool retryPending_ = false;
    QEvent *delivering_ = nullptr;
    std::unique_ptr<QEvent> lastDelivered_;
    // One entry a modal loop running, innermost last: the hold it suspended, if any.
    std::vector<std::unique_ptr<Hold_>> loops_;
};

bool OnGuiThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

InputHold::InputHold() : active_(OnGuiThread())
{
    if (!active_)
        return;
    if (Holder *holder = Holder::Instance())
        holder->Begin();
    else
        active_ = false;
}

InputHold::~InputHold()
{
    if (!active_)
        return;
    if (Holder *holder = Holder::Instance())
        holder->End();
}

bool InputHeld()
{
    if (!OnGuiThread())
        return false;
    Holder *holder = Holder::Existing();
    return holder && holder->HasHeld();
}

void DiscardHeldInput()
{
    if (OnGuiThread())
        if (Holder *holder = Holder::Existing())
            holder->Discard();
}

void ModalLoopBegins()
{
    if (OnGuiThread())
        if (Holder *holder = Holder::Existing())
            holder->LoopBegins();
}

void ModalLoopEnds()
{
    if (OnGuiThread())
        if (Holder *holder = Holder::Existing())
            holder->LoopEnds();
}

void InstallInputHold()
{
    if (OnGuiThread())
        Holder::Instance();
}

} // namespace win
