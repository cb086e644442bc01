/*
 * Backs TComboBox with a QComboBox for the drop-down styles, or with a SimpleCombo (an edit over a
 * list) for csSimple; the choice between them is made when the widget is created. Fill copies
 * Items, the choice and the text into whichever widget exists, with filling_ set so that widget's
 * own signals are ignored meanwhile; Items calls Fill after every change. Signals caused by the
 * user update itemIndex_ and caption_ and raise OnChange. StandardMenu and WndProc keep the edit
 * menu to the edit part.
 */
#include "platform/forms/TComboBox.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>

#include <algorithm>

#include "platform/forms/WindowHost.h"

namespace win {

namespace {

// Height of the edit in the simple style; a control shorter than this gives the edit all of its
// height.
constexpr int kSimpleEditHeight = 22;

// The simple style: an edit above a list that is always open, in the room the
// control has; Up and Down in the edit move the choice through the list.
class SimpleCombo : public QWidget {
public:
    explicit SimpleCombo(QWidget *parent) : QWidget(parent), edit(new QLineEdit(this)), list(new QListWidget(this))
    {
        // Focus given to the control goes to its edit.
        setFocusProxy(edit);
        edit->installEventFilter(this);
        // Filters the list's viewport, where mouse presses arrive, rather than the list itself.
        list->viewport()->installEventFilter(this);
    }
    QLineEdit *const edit;
    QListWidget *const list;

    // The edit on top, the list below it. As a Windows combo box without
    // CBS_NOINTEGRALHEIGHT, the list is only as tall as its whole rows: the room
    // below the last whole row is left to the parent, so that no row shows cut
    // at the bottom. A room smaller than one row keeps what there is.
    void Layout()
    {
        const int editHeight = std::min(kSimpleEditHeight, height());
        edit->setGeometry(0, 0, width(), editHeight);
        const int room = height() - editHeight;
        const int frame = 2 * list->frameWidth();
        // Example: a height of 100 leaves a room of 78 under a 22-pixel edit; with a frame of 2
        // and 16-pixel rows, (78-2)/16 is 4 rows, so the list is 66 pixels tall and the 12 pixels
        // below are left to the parent.
        int row = list->count() > 0 ? list->sizeHintForRow(0) : 0;
        if (row <= 0)
            row = list->fontMetrics().height();
        const int rows = row > 0 ? (room - frame) / row : 0;
        list->setGeometry(0, editHeight, width(), rows > 0 ? frame + rows * row : room);
        // The list is hidden when the edit takes the whole height.
        list->setVisible(room > 0);
    }

protected:
    void resizeEvent(QResizeEvent *) override { Layout(); }
    void changeEvent(QEvent *e) override
    {
        QWidget::changeEvent(e);
        // A new font changes the row height, so the list's height is worked out again.
        if (e->type() == QEvent::FontChange)
            Layout();
    }
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // As in a list box, the right button chooses no row (its release still
        // asks for the menu, which the list has none of).
        if (watched == list->viewport() &&
            (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick ||
             e->type() == QEvent::MouseButtonRelease) &&
            static_cast<QMouseEvent *>(e)->button() == Qt::RightButton)
            return true;
        if (watched == edit && e->type() == QEvent::KeyPress) {
            int key = static_cast<QKeyEvent *>(e)->key();
            if ((key == Qt::Key_Up || key == Qt::Key_Down) && list->count() > 0) {
                // Clamped to the list: Up on the first row stays there, and Down with no current
                // row (-1) picks row 0.
                int row = list->currentRow() + (key == Qt::Key_Up ? -1 : 1);
                list->setCurrentRow(std::clamp(row, 0, list->count() - 1));
                return true;
            }
        }
        return QWidget::eventFilter(watched, e);
    }
};

} // namespace

TComboBox::TComboBox(TComponent *Owner)
    : TWinControl(Owner), Items(new TControlItems([this] { Fill(); })), items_(Items)
{
    TControl::SetColor(clWindow);
    SetBounds(0, 0, 145, 22);
}

QWidget *TComboBox::CreateWidget(QWidget *parent)
{
    if (style_ == csSimple) {
        auto *simple = new SimpleCombo(parent);
        QObject::connect(simple->list, &QListWidget::currentRowChanged, Context(), [this, simple](int row) {
            // Changes made by Fill, or by the edit's handler, are ignored; row -1 (a cleared list)
            // changes nothing.
            if (filling_ || row < 0)
                return;
            itemIndex_ = row;
            caption_ = Items->Strings(row);
            filling_ = true;
            simple->edit->setText(QtText(caption_.c_str()));
            filling_ = false;
            if (OnChange)
                OnChange(this);
        });
        QObject::connect(simple->edit, &QLineEdit::textEdited, Context(), [this, simple](const QString &text) {
            caption_ = GbkText(text).c_str();
            // The list follows the typed text to the matching item; filling_ keeps the list's own
            // signal from rewriting the text the user is typing.
            itemIndex_ = Items->IndexOf(caption_);
            filling_ = true;
            simple->list->setCurrentRow(itemIndex_);
            filling_ = false;
            if (OnChange)
                OnChange(this);
        });
        return simple;
    }
    auto *box = new QComboBox(parent);
    // A typed text is never added to the items.
    box->setInsertPolicy(QComboBox::NoInsert);
    QObject::connect(box, &QComboBox::currentIndexChanged, Context(), [this](int index) {
        if (filling_)
            return;
        itemIndex_ = index;
        if (OnChange)
            OnChange(this);
    });
    QObject::connect(box, &QComboBox::editTextChanged, Context(), [this, box](const QString &text) {
        if (filling_)
            return;
        caption_ = GbkText(text).c_str();
        // findText gives -1 when no item matches the typed text, so the choice is dropped while
        // the text stands.
        itemIndex_ = box->findText(text);
        if (OnChange)
            OnChange(this);
    });
    return box;
}

void TComboBox::CreateWnd()
{
    TWinControl::CreateWnd();
    Fill();
}

void TComboBox::Fill()
{
    // An index past the items after they shrink becomes -1, even before a widget exists.
    if (itemIndex_ >= Items->Count())
        itemIndex_ = -1;
    if (!HandleAllocated())
        return;
    if (auto *simple = dynamic_cast<SimpleCombo *>(Widget())) {
        filling_ = true;
        simple->list->clear();
        for (int i = 0; i < Items->Count(); ++i)
            simple->list->addItem(QtText(Items->Strings(i).c_str()));
        simple->list->setCurrentRow(itemIndex_);
        // The edit shows the chosen item, or the kept caption when nothing is chosen.
        simple->edit->setText(QtText(itemIndex_ >= 0 ? Items->Strings(itemIndex_).c_str() : caption_.c_str()));
        filling_ = false;
        // Laid out again after filling, because the row height comes from the items.
        simple->Layout();
        return;
    }
    auto *box = static_cast<QComboBox *>(Widget());
    filling_ = true;
    // Editability and the visible count are set again on each Fill, so Style and DropDownCount
    // changes reach an existing box; only the switch to or from csSimple waits for a new widget.
    box->setEditable(style_ != csDropDownList);
    box->setMaxVisibleItems(dropDownCount_);
    box->clear();
    for (int i = 0; i < Items->Count(); ++i)
        box->addItem(QtText(Items->Strings(i).c_str()));
    box->setCurrentIndex(itemIndex_);
    if (box->isEditable())
        box->setEditText(QtText(itemIndex_ >= 0 ? Items->Strings(itemIndex_).c_str() : caption_.c_str()));
    filling_ = false;
}

void TComboBox::SetItemIndex(int index)
{
    // Any index out of range becomes -1, and then the caption is left as it is.
    if (index < -1 || index >= Items->Count())
        index = -1;
    itemIndex_ = index;
    if (index >= 0)
        caption_ = Items->Strings(index);
    Fill();
}

AnsiString TComboBox::GetCaption() const
{
    if (style_ == csDropDownList)
        return itemIndex_ >= 0 ? Items->Strings(itemIndex_) : AnsiString();
    return caption_;
}

void TComboBox::ApplyCaption()
{
    // Setting the text chooses the item that matches it.
    itemIndex_ = Items->IndexOf(caption_);
    Fill();
}

void TComboBox::SetStyle(TComboBoxStyle style)
{
    style_ = style;
    Fill();
}

void TComboBox::SetDropDownCount(int count)
{
    dropDownCount_ = count;
    Fill();
}

namespace {

// The edit of a combo box's widget; none for a drop-down list.
QLineEdit *EditOf(QWidget *widget)
{
    if (auto *simple = dynamic_cast<SimpleCombo *>(widget))
        return simple->edit;
    if (auto *box = qobject_cast<QComboBox *>(widget))
        return box->lineEdit();
    return nullptr;
}

} // namespace

bool TComboBox::StandardMenu(TPoint at)
{
    QLineEdit *edit = EditOf(Widget());
    // The point arrives in screen coordinates; only a point inside the edit gets the menu, so the
    // list and the button get none.
    if (!edit || !edit->rect().contains(edit->mapFromGlobal(QPoint(at.x, at.y))))
        return false;
    return PopUpEditMenu(edit, at.x, at.y);
}

void TComboBox::WndProc(TMessage &Message)
{
    // An lParam of 0xFFFFFFFF marks a menu asked for from the keyboard; with the edit focused, it
    // is replaced by the edit's middle in screen coordinates, so the menu opens there.
    if (Message.Msg == WM_CONTEXTMENU && static_cast<DWORD>(Message.LParam) == 0xFFFFFFFF) {
        QLineEdit *edit = EditOf(Widget());
        if (edit && edit->hasFocus()) {
            const QPoint middle = edit->mapToGlobal(edit->rect().center());
            Message.LParam = static_cast<LPARAM>(
                MAKELONG(static_cast<WORD>(middle.x()), static_cast<WORD>(middle.y())));
        }
    }
    TWinControl::WndProc(Message);
}

} // namespace win
