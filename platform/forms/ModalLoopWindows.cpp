#include "platform/forms/ModalLoopWindows.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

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
class Lender : public QObject {
public:
    Lender() : QObject(qApp) { qApp->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() != QEvent::Show && e->type() != QEvent::Hide)
            return false;
        auto *window = qobject_cast<QWindow *>(watched);
        if (!window || window->parent())
            return false;
        if (e->type() == QEvent::Show) {
            if (window->modality() != Qt::NonModal)
                ModalShown(window);
            else
                Lend(window);
        } else {
            GiveBack(window);
            if (loops_.count(window))
                ModalGone(window);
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

    void Lend(QWindow *window)
    {
        if (window->type() == Qt::Popup || window->type() == Qt::ToolTip)
            return;
        QWindow *modal = QGuiApplication::modalWindow();
        if (!modal || modal == window || Owns(modal, window) || Owns(window, modal))
            return;
        auto found = loops_.find(modal);
        if (found == loops_.end())
            return;
        Loop &loop = found->second;
        for (const QPointer<QWindow> &w : loop.there)
            if (w == window)
                return;
        loop.lent.push_back({window, window->transientParent()});
        window->setTransientParent(modal);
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

    std::unordered_map<QObject *, Loop> loops_;
    std::unordered_set<QObject *> watched_;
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
