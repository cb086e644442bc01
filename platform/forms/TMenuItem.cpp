/*
 * Menu items form a tree of child pointers with a TMenu on the root. Any property change walks up
 * to the root and calls its menu's ItemsChanged. FillQtMenu turns one level of the tree into
 * QActions, submenus and radio groups, and each submenu is rebuilt from scratch when it is about
 * to show. Leaf actions go through RunMenuCommand, which counts nested commands. Qt menus retired
 * while a command runs are deleted only after the outermost command returns.
 */
#include "platform/forms/TMenuItem.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <map>

#include "platform/forms/WindowHost.h"

namespace win {

TShortCut ShortCut(WORD Key, TShiftState Shift)
{
    // Only the low byte of the key is kept; scShift, scCtrl and scAlt are ORed in for the matching
    // shift flags, and other shift states are dropped.
    TShortCut result = Key & 0xFF;
    if (Shift.Contains(ssShift))
        result |= scShift;
    if (Shift.Contains(ssCtrl))
        result |= scCtrl;
    if (Shift.Contains(ssAlt))
        result |= scAlt;
    return result;
}

namespace {

QKeySequence QtShortCut(TShortCut shortCut)
{
    int key = QtKeyOf(static_cast<WORD>(shortCut & 0xFF));
    // A key byte with no Qt key gives an empty sequence, so the item shows no short cut.
    if (!key)
        return QKeySequence();
    int mods = 0;
    if (shortCut & scShift)
        mods |= Qt::SHIFT;
    if (shortCut & scCtrl)
        mods |= Qt::CTRL;
    if (shortCut & scAlt)
        mods |= Qt::ALT;
    return QKeySequence(key | mods);
}

// Depth-first search in item order that returns the first match. A hidden or disabled item is
// skipped together with its whole subtree.
TMenuItem *FindIn(TMenuItem *item, TShortCut shortCut)
{
    for (int i = 0; i < item->GetCount(); ++i) {
        TMenuItem *child = item->GetItem(i);
        if (!child->GetVisible() || !child->GetEnabled())
            continue;
        if (child->GetShortCut() == shortCut)
            return child;
        if (TMenuItem *found = FindIn(child, shortCut))
            return found;
    }
    return nullptr;
}

} // namespace

TMenuItem::TMenuItem(TComponent *Owner) : TComponent(Owner) {}

// Children are detached, not deleted, so that their own destructors will not call Remove on this
// item. Then this item leaves its own parent.
TMenuItem::~TMenuItem()
{
    for (TMenuItem *item : items_)
        item->parent_ = nullptr;
    if (parent_)
        parent_->Remove(this);
}

void TMenuItem::Changed()
{
    // Only the root's menu is told of a change; an item in a tree with no menu changes silently.
    const TMenuItem *root = this;
    while (root->parent_)
        root = root->parent_;
    if (root->menu_)
        root->menu_->ItemsChanged();
}

void TMenuItem::SetCaption(AnsiString caption)
{
    caption_ = caption;
    Changed();
}

void TMenuItem::SetChecked(bool checked)
{
    checked_ = checked;
    // Checking a radio item unchecks the other radio items under the same parent with the same
    // group index. Their fields are set directly, so Changed runs once. Unchecking leaves the
    // siblings as they are.
    if (checked && radioItem_ && parent_)
        for (TMenuItem *sibling : parent_->items_)
            if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_)
                sibling->checked_ = false;
    Changed();
}

void TMenuItem::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    Changed();
}

void TMenuItem::SetVisible(bool visible)
{
    visible_ = visible;
    Changed();
}

void TMenuItem::SetRadioItem(bool radio)
{
    radioItem_ = radio;
    Changed();
}

void TMenuItem::SetGroupIndex(int group)
{
    groupIndex_ = group;
    Changed();
}

void TMenuItem::SetShortCut(TShortCut shortCut)
{
    shortCut_ = shortCut;
    Changed();
}

TMenuItem *TMenuItem::GetItem(int index) const
{
    // Out of range gives nullptr. Delete relies on this to ignore a bad index, including the -1
    // that IndexOf returns for an item it does not hold.
    return index >= 0 && index < GetCount() ? items_[static_cast<size_t>(index)] : nullptr;
}

void TMenuItem::Add(TMenuItem *item) { Insert(GetCount(), item); }

void TMenuItem::Insert(int index, TMenuItem *item)
{
    if (!item || item == this)
        return;
    // An item already in a tree is moved. With items [a,b,c], Insert(2, a) first removes a, giving
    // [b,c], then inserts it at 2, giving [b,c,a].
    if (item->parent_)
        item->parent_->Remove(item);
    if (index < 0 || index > GetCount())
        index = GetCount();
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    Changed();
}

void TMenuItem::Delete(int index)
{
    TMenuItem *item = GetItem(index);
    if (!item)
        return;
    // The item is only detached; the caller still owns it.
    items_.erase(items_.begin() + index);
    item->parent_ = nullptr;
    Changed();
}

void TMenuItem::Remove(TMenuItem *item) { Delete(IndexOf(item)); }

int TMenuItem::IndexOf(const TMenuItem *item) const
{
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TMenuItem::Clear()
{
    // Each child's destructor removes it from items_ through Remove, which shrinks the vector and
    // so ends the loop.
    while (!items_.empty())
        delete items_.back();
    Changed();
}

void TMenuItem::Click()
{
    if (AutoCheck)
        SetChecked(radioItem_ ? true : !checked_);
    // A handler may rebuild the menu that holds this item, deleting it: the
    // handler runs from a copy, so nothing of the item is used once it starts.
    if (OnClick) {
        const auto handler = OnClick;
        handler(this);
    }
}

// Captions of "-" become separators. Items with children become submenus, filled now and refilled
// through OpenQtMenu each time they are about to show. Leaves run RunMenuCommand. Radio items at
// this level share one QActionGroup per group index, owned by the Qt menu.
void TMenuItem::FillQtMenu(QMenu *menu)
{
    std::map<int, QActionGroup *> groups;
    for (TMenuItem *item : items_) {
        if (!item->visible_)
            continue;
        std::string caption = item->caption_.c_str();
        if (caption == "-") {
            menu->addSeparator();
            continue;
        }
        QAction *action = nullptr;
        if (item->GetCount() > 0) {
            QMenu *sub = menu->addMenu(QtText(caption));
            item->FillQtMenu(sub);
            QObject::connect(sub, &QMenu::aboutToShow, sub, [item, sub] { item->OpenQtMenu(sub); });
            action = sub->menuAction();
        } else {
            action = menu->addAction(QtText(caption));
            QObject::connect(action, &QAction::triggered, menu, [item] { RunMenuCommand(item); });
        }
        action->setEnabled(item->enabled_);
        // The short cut is shown here; the form dispatches it from its key
        // handling, so that it also works while the menu is closed.
        action->setShortcut(QtShortCut(item->shortCut_));
        // Qt then fires the short cut only while the action's own widget has focus, leaving
        // window-wide dispatch to the form.
        action->setShortcutContext(Qt::WidgetShortcut);
        // A checked plain item is made checkable to show its mark; a radio item is checkable even
        // when unchecked.
        if (item->checked_ || item->radioItem_) {
            action->setCheckable(true);
            action->setChecked(item->checked_);
        }
        if (item->radioItem_) {
            QActionGroup *&group = groups[item->groupIndex_];
            if (!group)
                group = new QActionGroup(menu);
            group->addAction(action);
        }
    }
}

namespace {

// The nesting depth of RunMenuCommand calls, and the menus retired while any of them runs.
int menuCommandDepth = 0;
std::vector<QPointer<QMenu>> retiredMenus;

} // namespace

void RunMenuCommand(TMenuItem *item)
{
    ++menuCommandDepth;
    item->Click();
    // Only the outermost call deletes the retired menus.
    if (--menuCommandDepth > 0)
        return;
    // Posted from the loop that handles the menu's event: deleted once that
    // event has been handled.
    std::vector<QPointer<QMenu>> retired;
    // The list is swapped out first, so a menu retired during the loop goes into a fresh list.
    // QPointer skips menus already destroyed.
    retired.swap(retiredMenus);
    for (const QPointer<QMenu> &menu : retired)
        if (menu)
            menu->deleteLater();
}

void RetireQtMenu(QMenu *menu)
{
    // Hidden at once: its items may be gone, and nothing may choose them.
    menu->hide();
    if (menuCommandDepth == 0) {
        menu->deleteLater();
        return;
    }
    retiredMenus.emplace_back(menu);
}

void TMenuItem::OpenQtMenu(QMenu *menu)
{
    // OnClick runs first, so it can change the items before the submenu is rebuilt. The old child
    // menus go through deleteLater, as this runs from the menu's aboutToShow signal.
    Click();
    for (QMenu *sub : menu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
        sub->deleteLater();
    menu->clear();
    FillQtMenu(menu);
}

// The root item has no owner; the menu creates it and deletes it.
TMenu::TMenu(TComponent *Owner) : TComponent(Owner), Items(new TMenuItem(nullptr)) { Items->SetMenu(this); }

TMenu::~TMenu()
{
    Items->SetMenu(nullptr);
    delete Items;
}

// A zero short cut never matches.
TMenuItem *TMenu::FindShortCut(TShortCut shortCut) const { return shortCut ? FindIn(Items, shortCut) : nullptr; }

} // namespace win
