/*
 * A group box of radio buttons, one per string in items_, laid out down columns in a grid.
 * BuildButtons deletes and recreates every button whenever the items, columns or caption change,
 * checking the one at itemIndex_. A button the user clicks calls SetItemIndex, which re-checks the
 * buttons and then calls Click. itemIndex_ is kept at -1 or a valid index.
 */
#include "platform/forms/TRadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>

#include "platform/forms/WindowHost.h"

namespace win {

TRadioGroup::TRadioGroup(TComponent *Owner) : TWinControl(Owner), items_(std::make_unique<TStringList>())
{
    SetBounds(0, 0, 185, 105);
}

TRadioGroup::~TRadioGroup() = default;

QWidget *TRadioGroup::CreateWidget(QWidget *parent)
{
    auto *box = new QGroupBox(parent);
    new QGridLayout(box);
    return box;
}

void TRadioGroup::ApplyCaption()
{
    static_cast<QGroupBox *>(Widget())->setTitle(QtText(caption_.c_str()));
    BuildButtons();
}

void TRadioGroup::BuildButtons()
{
    if (!HandleAllocated())
        return;
    auto *box = static_cast<QGroupBox *>(Widget());
    auto *layout = static_cast<QGridLayout *>(box->layout());
    for (QRadioButton *old : box->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly))
        delete old;
    int count = items_->Count();
    // perColumn is the item count divided by the columns, rounded up. So 5 items in 2 columns give
    // 3 rows: items 0 to 2 in column 0, and 3 and 4 in column 1.
    int perColumn = (count + columns_ - 1) / columns_;
    for (int i = 0; i < count; ++i) {
        auto *button = new QRadioButton(QtText(items_->Strings(i).c_str()), box);
        button->setChecked(i == itemIndex_);
        // Each lambda captures its button's index, which stays valid because the buttons are
        // rebuilt whenever the items change.
        QObject::connect(button, &QRadioButton::clicked, Context(), [this, i] {
            if (i != itemIndex_) {
                SetItemIndex(i);
            }
        });
        layout->addWidget(button, perColumn ? i % perColumn : 0, perColumn ? i / perColumn : 0);
    }
}

void TRadioGroup::SetItems(TStringList *items)
{
    if (!items)
        return;
    items_->Assign(*items);
    ItemsChanged();
}

void TRadioGroup::ItemsChanged()
{
    // An index past the new item count becomes -1 without a Click.
    if (itemIndex_ >= items_->Count())
        itemIndex_ = -1;
    BuildButtons();
}

void TRadioGroup::SetItemIndex(int index)
{
    // Any index out of range is taken as -1, meaning no button is checked.
    if (index < -1 || index >= items_->Count())
        index = -1;
    if (index == itemIndex_)
        return;
    itemIndex_ = index;
    if (HandleAllocated()) {
        auto buttons = Widget()->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
        for (int i = 0; i < buttons.size(); ++i) {
            // An auto-exclusive button that is checked ignores setChecked(false). Exclusivity is
            // switched off around each change so the old button can be unchecked, and -1 can leave
            // every button unchecked.
            buttons[i]->setAutoExclusive(false);
            buttons[i]->setChecked(i == index);
            buttons[i]->setAutoExclusive(true);
        }
    }
    // Click runs for changes made in code as well as by the user, but not when the index is
    // unchanged.
    Click();
}

void TRadioGroup::SetColumns(int columns)
{
    // At least one column, so the division in BuildButtons is never by zero.
    columns_ = std::max(columns, 1);
    BuildButtons();
}

} // namespace win
