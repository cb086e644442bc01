// Tells whether a shown top-level widget left the screen: it was hidden (even if
// shown again at once), or its native window was destroyed (a window made
// anew). Under a window manager such a window is framed and placed again.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace testsupport {

class WindowWatch : public QObject {
public:
    explicit WindowWatch(QWidget *widget) : widget_(widget), window_(widget->windowHandle())
    {
        widget->installEventFilter(this);
        if (window_)
            window_->installEventFilter(this);
    }
    bool LeftTheScreen() const { return left_ || !widget_ || !window_ || widget_->windowHandle() != window_; }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Hide)
            left_ = true;
        if (e->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent *>(e)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
            left_ = true;
        return false;
    }

private:
    QPointer<QWidget> widget_;
    QPointer<QWindow> window_;
    bool left_ = false;
};

} // namespace testsupport
