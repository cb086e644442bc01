#include "platform/forms/ModalLoopWindows.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace win {
namespace {

// The toolkit's application modality blocks every window but the modal one and
// the windows it owns (its transient children), including windows shown after it
// came up. A window shown while a modal window is up is therefore lent to that
// window as a transient child for as long as it stays up, and then given back
// to its own owner (or to the modal window below, when modal windows nest).
//
// A box, a notice or a modal dialog of the program comes above every window of
// the program, its windows that stay on top included, and stays above them
// until it ends: as it comes up it is owned, for as long as it is up, by the
// window it must stay above (the newest box or notice still up, else the
// program's window on top that the user used last), and the window manager
// keeps an owned window above its owner, in its owner's layer, whichever of
// them the user clicks. A notice is a window that comes without taking the
// keyboard (shown without activation), not a tip or a menu.
class Lender : public QObject {
public:
    Lender() : QObject(qApp)
    {
        qApp->installEventFilter(this);
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *w) { Used(w); });
    }

    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() != QEvent::Show && e->type() != QEvent::Hide)
            return false;
        auto *window = qobject_cast<QWindow *>(watched);
        if (!window || window->parent())
            return false;
        if (e->type() == QEvent::Show) {
            if (window->modality() != Qt::NonModal) {
                ModalShown(window);
                KeepInFront(window);
            } else if (!Lend(window) && IsNotice(window)) {
                KeepInFront(window);
            }
        } else {
            GiveBack(window);
            if (loops_.count(window))
                ModalGone(window);
            LeaveFront(window);
        }
        return false;
    }

private:
    struct Lent {
        QPointer<QWindow> window;
        QPointer<QWindow> owner;
    };
    struct Loop {
        // The windows that were up when the modal window came up: they stay blocked.
        std::vector<QPointer<QWindow>> there;
        std::vector<Lent> lent;
    };

    void ModalShown(QWindow *modal)
    {
        Loop &loop = loops_[modal];
        loop.there.clear();
        for (QWindow *w : QGuiApplication::topLevelWindows())
            if (w != modal && w->isVisible())
                loop.there.emplace_back(w);
        if (!watched_.count(modal)) {
            watched_.insert(modal);
            connect(modal, &QObject::destroyed, this, [this, modal] {
                watched_.erase(modal);
                ModalGone(modal);
            });
        }
    }

    // Whether `ancestor` is `w` or owns it, through parents and transient parents.
    static bool Owns(const QWindow *ancestor, const QWindow *w)
    {
        for (int depth = 0; w && depth < 64; ++depth) {
            if (w == ancestor)
                return true;
            w = w->parent() ? w->parent() : w->transientParent();
        }
        return false;
    }

    // Whether the window was lent to the modal window that is up.
    bool Lend(QWindow *window)
    {
        if (window->type() == Qt::Popup || window->type() == Qt::ToolTip)
            return false;
        QWindow *modal = QGuiApplication::modalWindow();
        if (!modal || modal == window || Owns(modal, window) || Owns(window, modal))
            return false;
        auto found = loops_.find(modal);
        if (found == loops_.end())
            return false;
        Loop &loop = found->second;
        for (const QPointer<QWindow> &w : loop.there)
            if (w == window)
                return false;
        loop.lent.push_back({window, window->transientParent()});
        window->setTransientParent(modal);
        return true;
    }

    static bool Ordinary(const QWindow *w)
    {
        const Qt::WindowType type = w->type();
        return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop && type != Qt::SplashScreen;
    }

    static QWidget *WidgetOf(const QWindow *window)
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->windowHandle() == window)
                return w;
        return nullptr;
    }

    // A window that comes by itself without the keyboard: not a tip, a menu or
    // a frameless balloon.
    static bool IsNotice(const QWindow *window)
    {
        if (!Ordinary(window) || (window->flags() & Qt::FramelessWindowHint))
            return false;
        const QWidget *widget = WidgetOf(window);
        return widget && widget->testAttribute(Qt::WA_ShowWithoutActivating);
    }

    // A window of the program that stays on top, as its flags say or as its
    // style says while the program is not active (the layer then takes the
    // flag off).
    static bool OnTop(const QWindow *window)
    {
        if (window->flags() & Qt::WindowStaysOnTopHint)
            return true;
        const QWidget *widget = WidgetOf(window);
        return widget && widget->property("lumoLoweredTopMost").toBool();
    }

    // The user used a window last: it is the first on-top window a box or a
    // notice stays above.
    void Used(QWindow *window)
    {
        while (window && window->transientParent() && !OnTop(window))
            window = window->transientParent();
        if (!window)
            return;
        used_.erase(std::remove(used_.begin(), used_.end(), window), used_.end());
        used_.emplace_back(window);
    }

    // The window that `window` must stay above: the newest box or notice still
    // up, else the program's window on top used last (or shown last).
    QWindow *Anchor(QWindow *window)
    {
        for (auto it = front_.rbegin(); it != front_.rend(); ++it)
            if (it->window && it->window != window && it->window->isVisible() && !Owns(window, it->window))
                return it->window;
        QWindow *anchor = nullptr;
        int rank = -1;
        for (QWindow *w : QGuiApplication::topLevelWindows()) {
            if (w == window || !w->isVisible() || !Ordinary(w) || !OnTop(w) || Owns(window, w))
                continue;
            int r = 0;
            for (size_t i = 0; i < used_.size(); ++i)
                if (used_[i] == w)
                    r = int(i) + 1;
            if (!anchor || r > rank) {
                anchor = w;
                rank = r;
            }
        }
        return anchor;
    }

    void KeepInFront(QWindow *window)
    {
        LeaveFront(window);
        front_.erase(std::remove_if(front_.begin(), front_.end(), [](const Front &f) { return !f.window; }),
                     front_.end());
        QWindow *anchor = Anchor(window);
        const bool anchored = anchor && !Owns(anchor, window);
        front_.push_back({window, window->transientParent(), anchored});
        if (anchored)
            window->setTransientParent(anchor);
    }

    // A box or a notice that goes is its own owner's again.
    void LeaveFront(QWindow *window)
    {
        for (auto it = front_.begin(); it != front_.end(); ++it)
            if (it->window == window) {
                if (it->anchored)
                    window->setTransientParent(it->owner);
                front_.erase(it);
                return;
            }
    }

    // A lent window that goes is its owner's again.
    void GiveBack(QWindow *window)
    {
        for (auto &[modal, loop] : loops_)
            for (auto it = loop.lent.begin(); it != loop.lent.end(); ++it)
                if (it->window == window) {
                    window->setTransientParent(it->owner);
                    loop.lent.erase(it);
                    return;
                }
    }

    // The modal window has gone: its lent windows go to the modal window below
    // it, or back to their owners.
    void ModalGone(QObject *modal)
    {
        auto found = loops_.find(modal);
        if (found == loops_.end())
            return;
        std::vector<Lent> lent = std::move(found->second.lent);
        loops_.erase(found);
        for (Lent &l : lent) {
            if (!l.window)
                continue;
            l.window->setTransientParent(l.owner);
            if (l.window->isVisible())
                Lend(l.window);
        }
    }

    struct Front {
        QPointer<QWindow> window;
        QPointer<QWindow> owner;
        bool anchored;
    };

    std::unordered_map<QObject *, Loop> loops_;
    std::unordered_set<QObject *> watched_;
    // The boxes and notices up, oldest first.
    std::vector<Front> front_;
    // The windows the user used, last used last.
    std::vector<QPointer<QWindow>> used_;
};

} // namespace

void InstallModalLoopWindows()
{
    static QPointer<QObject> installed;
    if (installed || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    installed = new Lender;
}

} // namespace win
