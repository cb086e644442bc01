#include "platform/forms/TPopupMenu.h"

#include <QMenu>
#include <QPointer>

namespace win {

struct PopupMenuPrivate {
    QPointer<QMenu> shown;
};

TPopupMenu::TPopupMenu(TComponent *Owner) : TMenu(Owner), priv_(std::make_unique<PopupMenuPrivate>()) {}

// The menu shown goes with its owner, hidden at once and deleted once the
// command it runs (which may be what ends the owner) has returned.
TPopupMenu::~TPopupMenu()
{
    if (priv_->shown)
        RetireQtMenu(priv_->shown);
}

void TPopupMenu::Popup(int X, int Y)
{
    if (OnPopup)
        OnPopup(this);
    if (priv_->shown)
        RetireQtMenu(priv_->shown);
    auto *menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    Items->FillQtMenu(menu);
    priv_->shown = menu;
    menu->popup(QPoint(X, Y));
}

void TPopupMenu::ItemsChanged()
{
    if (!priv_->shown || !priv_->shown->isVisible())
        return;
    priv_->shown->clear();
    Items->FillQtMenu(priv_->shown);
}

} // namespace win
