// Menus built at run time (their Tag reaching the handler through a real Qt
// popup), radio items of a group, short cuts, and the check, radio button and
// radio group controls checking one item.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>

#include <functional>
#include <string>

#include "FormsFixture.h"
#include "platform/forms/FileChooser.h"
#include "platform/forms/TCSpinEdit.h"
#include "platform/forms/TCheckBox.h"
#include "platform/forms/TComboBox.h"
#include "platform/forms/TEdit.h"
#include "platform/forms/TForm.h"
#include "platform/forms/TListView.h"
#include "platform/forms/TMemo.h"
#include "platform/forms/TPanel.h"
#include "platform/forms/TPopupMenu.h"
#include "platform/forms/TRichEdit.h"
#include "platform/forms/TRadioButton.h"
#include "platform/forms/TRadioGroup.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSurface.h"
#include "tests/support/Patience.h"

using namespace win;
using formstest::App;
using formstest::PumpUntil;

namespace {

// Waits up to testsupport::kPatienceMs for Qt to report an active popup widget that is a QMenu,
// and returns it, or nullptr if none shows in that time.
QMenu *ShownPopup()
{
    QMenu *menu = nullptr;
    // The assignment inside the predicate keeps the latest cast result, so menu stays nullptr when
    // the wait ends with no popup or with an active popup that is not a QMenu.
    PumpUntil([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr; }, testsupport::kPatienceMs);
    return menu;
}

TEST(MenuTest, RunTimeItemsCarryTheirTagToTheHandler)
{
    App();
    TPopupMenu popup(&App());
    std::vector<int> tags;
    AnsiString senderClass;
    int popups = 0;
    popup.OnPopup = [&](TObject *) { ++popups; };
    auto handler = [&](TObject *sender) {
        senderClass = sender->ClassName();
        tags.push_back(static_cast<TComponent *>(sender)->Tag);
    };
    // All three items share one handler, which can tell them apart only through the sender's Tag:
    // 100, 101 and 102.
    for (int i = 0; i < 3; ++i) {
        auto *item = new TMenuItem(&popup);
        item->Caption = ("周期" + std::to_string(i)).c_str();
        item->Tag = 100 + i;
        item->OnClick = handler;
        popup.Items->Add(item);
    }
    // The hidden item goes in at index 0, so the item list counts 4 while the shown Qt menu will
    // have only 3 actions, and Items[1] is the first tagged item with Tag 100.
    auto *hidden = new TMenuItem(&popup);
    hidden->Caption = "隐藏";
    hidden->Visible = false;
    popup.Items->Insert(0, hidden);
    EXPECT_EQ(popup.Items->Count, 4);
    EXPECT_EQ(popup.Items->Items[1]->Tag, 100);

    // Popup is expected to have run OnPopup by the time it returns, since the count is checked
    // straight after.
    popup.Popup(10, 10);
    EXPECT_EQ(popups, 1);
    QMenu *menu = ShownPopup();
    ASSERT_NE(menu, nullptr);
    // Only visible items become actions, so the action at index 2 is the third visible item,
    // "周期2", and its Tag 102 is what the handler should record.
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[2]->text(), QStringView(u"周期2").toString());
    // trigger() runs the action without a real click, so the handler has run before the next line
    // and must receive the TMenuItem, not a Qt object, as its sender.
    menu->actions()[2]->trigger();
    EXPECT_EQ(tags, std::vector<int>{102});
    EXPECT_EQ(senderClass, AnsiString("TMenuItem"));
    menu->close();

    // Index 1 holds the first tagged item, since the hidden one is at 0; the count goes from 4 to
    // 3, and Clear then empties the list.
    popup.Items->Delete(1);
    EXPECT_EQ(popup.Items->Count, 3);
    popup.Items->Clear();
    EXPECT_EQ(popup.Items->Count, 0);
}

TEST(MenuTest, AMenuDroppedWhileACommandRunsLivesUntilTheCommandHasReturned)
{
    // A command that shows a modal box runs the event loop, where the menu bar
    // may be rebuilt; the menu whose event runs the command must outlive it.
    App();
    TPopupMenu popup(&App());
    auto *item = new TMenuItem(&popup);
    item->Caption = "断开连接(&D)";
    popup.Items->Add(item);
    // A QPointer turns null once its QMenu is destroyed, which lets the test see whether a
    // deferred deletion has happened without touching a freed object.
    QPointer<QMenu> dropped = new QMenu;
    bool aliveInside = false;
    item->OnClick = [&](TObject *) {
        // Retiring the menu and then forcing DeferredDelete events inside the handler must still
        // leave the menu alive, because the handler runs from a menu event.
        RetireQtMenu(dropped);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        aliveInside = !dropped.isNull();
    };
    popup.Popup(10, 10);
    QMenu *menu = ShownPopup();
    ASSERT_NE(menu, nullptr);
    menu->actions()[0]->trigger();
    EXPECT_TRUE(aliveInside);
    // Once trigger() has returned, flushing the deferred deletions again is expected to destroy
    // the retired menu.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dropped.isNull());
    menu->close();
    // Outside a command a dropped menu goes at once.
    QPointer<QMenu> other = new QMenu;
    // With no command running, the same two steps destroy the menu at once.
    RetireQtMenu(other);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(other.isNull());
}

TEST(MenuTest, RadioItemsOfAGroupAndShortCuts)
{
    App();
    TPopupMenu popup(&App());
    TMenuItem *items[3];
    for (int i = 0; i < 3; ++i) {
        items[i] = new TMenuItem(&popup);
        items[i]->RadioItem = true;
        // Items 0 and 1 share GroupIndex 1 and item 2 is alone in group 2, so checking one item of
        // group 1 leaves group 2 untouched.
        items[i]->GroupIndex = i < 2 ? 1 : 2;
        items[i]->AutoCheck = true;
        popup.Items->Add(items[i]);
    }
    // Trace: item 2 is checked; Click on item 0 checks it through AutoCheck; Click on item 1
    // checks it and clears item 0; item 2 stays checked.
    items[2]->Checked = true;
    items[0]->Click();
    items[1]->Click();
    EXPECT_FALSE(items[0]->Checked);
    EXPECT_TRUE(items[1]->Checked);
    EXPECT_TRUE(items[2]->Checked);

    auto *sub = new TMenuItem(&popup);
    auto *copy = new TMenuItem(&popup);
    copy->ShortCut = ShortCut('C', TShiftState() << ssCtrl);
    // The short cut sits on an item nested under sub, so FindShortCut must search submenus; once
    // the item is disabled, the same lookup returns nullptr.
    sub->Add(copy);
    popup.Items->Add(sub);
    EXPECT_EQ(popup.FindShortCut(ShortCut('C', TShiftState() << ssCtrl)), copy);
    copy->Enabled = false;
    EXPECT_EQ(popup.FindShortCut(ShortCut('C', TShiftState() << ssCtrl)), nullptr);
}

TEST(MenuTest, RightClickShowsTheControlsPopupMenu)
{
    App();
    auto *form = new TForm(&App());
    auto *panel = new TPanel(form);
    panel->Parent = form;
    TPopupMenu popup(&App());
    auto *item = new TMenuItem(&popup);
    item->Caption = "项";
    popup.Items->Add(item);
    int popups = 0;
    popup.OnPopup = [&](TObject *) { ++popups; };
    panel->PopupMenu = &popup;
    form->Show();
    // Perform sends Windows-style mouse messages straight to the panel; MAKELONG packs x = 5 into
    // the low word and y = 5 into the high word.
    panel->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELONG(5, 5));
    panel->Perform(WM_RBUTTONUP, 0, MAKELONG(5, 5));
    EXPECT_EQ(popups, 1);
    QMenu *menu = ShownPopup();
    ASSERT_NE(menu, nullptr);
    menu->close();
    // With AutoPopup off, a further button-up no longer shows the menu, so the OnPopup count stays
    // at 1.
    popup.AutoPopup = false;
    panel->Perform(WM_RBUTTONUP, 0, MAKELONG(5, 5));
    EXPECT_EQ(popups, 1);
    // The panel's link to the stack-held popup is cleared before the form and its panel are
    // deleted.
    panel->PopupMenu = nullptr;
    delete form;
}

// A right click as Qt delivers it; then what it posted is handled.
void RightClick(QWidget *widget, QPoint local)
{
    // testsupport::RightClick delivers the Qt events; ProcessMessages then handles the messages
    // they posted, so a menu they cause is up before ShownMenuTexts looks.
    testsupport::RightClick(widget, local);
    App().ProcessMessages();
}

// The texts of the menu that shows, "" when none does.
std::string ShownMenuTexts()
{
    // Events are processed first so that a popup shown by posted events has become the active
    // popup.
    QCoreApplication::processEvents();
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
        return std::string();
    // Each non-separator action's text is followed by "|"; a menu with the single item "own" gives
    // "own|", the form the expected strings below use.
    std::string texts;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            texts += a->text().toStdString() + "|";
    // The menu is closed so that the next case starts with no popup open.
    menu->close();
    QCoreApplication::processEvents();
    return texts;
}

// Passes every message to DefWindowProcA, so a window of this class offers no menu of its own; the
// case that uses it expects the form's menu.
LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// A right click anywhere shows the control's popup menu, else the standard menu
// of a plain edit box (in Chinese), else what its parents offer; the toolkit's
// own menus (a read-only text's, a scroll bar's, a spin box's) never show.
TEST(MenuTest, ARightClickShowsTheControlsMenuTheEditMenuOrTheParentsNeverTheToolkits)
{
    App();
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "MenuPlainChild";
    RegisterClassA(&wc);
    auto popupWith = [](TComponent *owner, const char *caption) {
        auto *popup = new TPopupMenu(owner);
        auto *item = new TMenuItem(popup);
        item->Caption = caption;
        popup->Items->Add(item);
        return popup;
    };
    const std::string own = "own|", form = "form|";
    // make builds the control on the given form and returns the Qt widget to click; ownMenu says
    // whether it gets the popup passed in, formMenu whether the form has a popup.
    struct Case {
        const char *what;
        std::function<QWidget *(TForm *, TPopupMenu *)> make; // the widget clicked
        bool ownMenu, formMenu;
        std::string shown; // "edit": the standard edit menu
    } cases[] = {
        {"read-only rich edit with a menu",
         [](TForm *f, TPopupMenu *m) {
             auto *e = new TRichEdit(f);
             e->Parent = f;
             e->ReadOnly = true;
             e->PopupMenu = m;
             // The click goes to the viewport, because a QTextEdit receives its mouse events
             // there.
             return static_cast<QTextEdit *>(e->Widget())->viewport();
         },
         true, true, own},
        {"rich edit without one, on a form with one",
         [](TForm *f, TPopupMenu *) {
             auto *e = new TRichEdit(f);
             e->Parent = f;
             e->ReadOnly = true;
             return static_cast<QTextEdit *>(e->Widget())->viewport();
         },
         false, true, form},
        {"rich edit's scroll bar",
         [](TForm *f, TPopupMenu *m) {
             auto *e = new TRichEdit(f);
             e->Parent = f;
             e->ScrollBars = ssVertical;
             e->PopupMenu = m;
             // The scroll bar takes the control's own menu here, not the toolkit's scroll bar
             // menu.
             return static_cast<QWidget *>(static_cast<QTextEdit *>(e->Widget())->verticalScrollBar());
         },
         true, false, own},
        {"rich edit and form without menus",
         [](TForm *f, TPopupMenu *) {
             auto *e = new TRichEdit(f);
             e->Parent = f;
             // With neither the control nor the form holding a menu, nothing may show, so the
             // toolkit's text menu must not appear.
             return static_cast<QTextEdit *>(e->Widget())->viewport();
         },
         false, false, ""},
        {"edit box",
         [](TForm *f, TPopupMenu *) {
             auto *e = new TEdit(f);
             e->Parent = f;
             return e->Widget();
         },
         false, true, "edit"},
        {"disabled edit box",
         [](TForm *f, TPopupMenu *) {
             auto *e = new TEdit(f);
             e->Parent = f;
             // A disabled edit box shows no menu at all, not even the form's.
             e->Enabled = false;
             return e->Widget();
         },
         false, true, ""},
        {"edit box with a menu",
         [](TForm *f, TPopupMenu *m) {
             auto *e = new TEdit(f);
             e->Parent = f;
             e->PopupMenu = m;
             return e->Widget();
         },
         true, true, own},
        {"memo",
         [](TForm *f, TPopupMenu *) {
             auto *e = new TMemo(f);
             e->Parent = f;
             return static_cast<QTextEdit *>(e->Widget())->viewport();
         },
         false, true, "edit"},
        {"spin edit",
         [](TForm *f, TPopupMenu *) {
             auto *e = new TCSpinEdit(f);
             e->Parent = f;
             // A spin edit is clicked on the QLineEdit inside it, which findChild returns.
             return static_cast<QWidget *>(e->Widget()->findChild<QLineEdit *>());
         },
         false, true, "edit"},
        {"simple combo box's edit",
         [](TForm *f, TPopupMenu *) {
             auto *c = new TComboBox(f);
             c->Style = csSimple;
             c->Parent = f;
             c->SetBounds(0, 0, 120, 100);
             return static_cast<QWidget *>(c->Widget()->findChild<QLineEdit *>());
         },
         false, true, "edit"},
        {"simple combo box's list",
         [](TForm *f, TPopupMenu *) {
             auto *c = new TComboBox(f);
             c->Style = csSimple;
             c->Parent = f;
             c->SetBounds(0, 0, 120, 100);
             c->Items->Add("01");
             return c->Widget()->findChild<QListWidget *>()->viewport();
         },
         false, true, form},
        {"list view",
         [](TForm *f, TPopupMenu *) {
             auto *l = new TListView(f);
             l->Parent = f;
             return static_cast<QTreeWidget *>(l->Widget())->viewport();
         },
         false, true, form},
        {"panel with a menu",
         [](TForm *f, TPopupMenu *m) {
             auto *p = new TPanel(f);
             p->Parent = f;
             p->PopupMenu = m;
             return p->Widget();
         },
         true, true, own},
        {"window of the program's own class",
         [](TForm *f, TPopupMenu *) {
             // A raw child window of the class registered above, parented to the form's handle;
             // WindowWidget gives the Qt widget that receives the click.
             HWND child = CreateWindowExA(0, "MenuPlainChild", "", WS_CHILD | WS_VISIBLE, 0, 0, 80, 40, f->Handle, 0,
                                          0, nullptr);
             return WindowWidget(child);
         },
         false, true, form},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto *f = new TForm(&App());
        f->SetBounds(0, 0, 300, 200);
        // The control's popup is always built, but make receives it only when ownMenu is set; both
        // popups are owned by the form and go with it.
        TPopupMenu *ownMenu = popupWith(f, "own");
        if (c.formMenu)
            f->PopupMenu = popupWith(f, "form");
        QWidget *target = c.make(f, c.ownMenu ? ownMenu : nullptr);
        ASSERT_NE(target, nullptr);
        // Another box has the focus when the right click comes.
        auto *holder = new TEdit(f);
        holder->Parent = f;
        holder->SetBounds(200, 160, 80, 24);
        f->Show();
        holder->SetFocus();
        App().ProcessMessages();
        RightClick(target, QPoint(5, 5));
        const std::string shown = ShownMenuTexts();
        // For the edit menu only the presence of the Chinese Copy and Select All entries is
        // checked; the focus may sit on the target, inside it, or on a widget that contains it.
        if (c.shown == "edit") {
            EXPECT_NE(shown.find(QString::fromUtf16(u"复制").toStdString()), std::string::npos) << shown;
            EXPECT_NE(shown.find(QString::fromUtf16(u"全选").toStdString()), std::string::npos) << shown;
            // The box takes the focus for its menu, as an edit control does.
            EXPECT_TRUE(target->hasFocus() || target->isAncestorOf(QApplication::focusWidget()) ||
                        (QApplication::focusWidget() && QApplication::focusWidget()->isAncestorOf(target)));
        } else {
            EXPECT_EQ(shown, c.shown);
        }
        // Deleting the form frees its controls and both popups before the next case.
        delete f;
    }
}

// The toolkit's dialogs are no windows of the program's, yet their plain edit
// boxes (the print dialog's file box, the file chooser's name box) show the
// standard edit menu in Chinese on a right click, as the program's own do.
TEST(MenuTest, TheEditBoxesOfTheToolkitsDialogsShowTheEditMenu)
{
    App();
    // The printer is set to PDF output with a file name, which goes with the dialog's PrintToFile
    // option below.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QStringLiteral("/tmp/lumo-print.pdf"));
    struct Case {
        const char *what;
        std::function<QDialog *()> make;
        const char *box; // the edit's object name, or "" for the first edit shown
    };
    const Case cases[] = {
        {"print dialog's file box",
         [&] {
             auto *d = new QPrintDialog(&printer);
             d->setOptions(QAbstractPrintDialog::PrintToFile);
             return d;
         },
         "filename"},
        {"file chooser's name box",
         [] { return NewFileChooser(nullptr, QStringLiteral("另存为"), QStringLiteral("/tmp")); }, "fileNameEdit"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDialog *dialog = c.make();
        dialog->show();
        App().ProcessMessages();
        // The edit is looked up by its object name within the dialog; the cases give "filename"
        // and "fileNameEdit".
        auto *edit = dialog->findChild<QLineEdit *>(QString::fromLatin1(c.box));
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(edit->isVisible());
        edit->setText(QStringLiteral("/tmp/lumo-print.pdf"));
        RightClick(edit, QPoint(5, 5));
        const std::string shown = ShownMenuTexts();
        EXPECT_NE(shown.find(QString::fromUtf16(u"复制").toStdString()), std::string::npos) << shown;
        EXPECT_NE(shown.find(QString::fromUtf16(u"全选").toStdString()), std::string::npos) << shown;
        dialog->hide();
        delete dialog;
    }
}

TEST(ChoiceControlsTest, RadioGroupAndButtonsCheckOneItem)
{
    App();
    auto *form = new TForm(&App());
    auto *group = new TRadioGroup(form);
    group->Parent = form;
    group->Caption = "周期";
    TStringList items;
    for (const char *t : {"日线", "周线", "月线"})
        items.Add(t);
    group->Items = &items;
    int clicks = 0;
    group->OnClick = [&](TObject *) { ++clicks; };
    form->Show();
    // A radio group with no item chosen reports ItemIndex -1.
    EXPECT_EQ(group->ItemIndex, -1);
    // Setting ItemIndex in code fires OnClick as a user's choice does, so the count is already 1.
    group->ItemIndex = 1;
    EXPECT_EQ(clicks, 1);
    auto buttons = group->Widget()->findChildren<QAbstractButton *>();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_TRUE(buttons[1]->isChecked());
    // A user's click on the third button moves ItemIndex to 2, fires OnClick a second time and
    // unchecks the second button.
    buttons[2]->click();
    EXPECT_EQ(group->ItemIndex, 2);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(buttons[1]->isChecked());
    // An index past the three items leaves no item chosen, so ItemIndex reads -1 rather than 7.
    group->ItemIndex = 7;
    EXPECT_EQ(group->ItemIndex, -1);

    auto *a = new TRadioButton(form);
    a->Parent = form;
    auto *b = new TRadioButton(form);
    b->Parent = form;
    a->Checked = true;
    // Two radio buttons with the same parent act as one group: checking b clears a.
    b->Checked = true;
    EXPECT_FALSE(a->Checked);
    auto *check = new TCheckBox(form);
    check->Parent = form;
    int checks = 0;
    check->OnClick = [&](TObject *) { ++checks; };
    // Setting Checked in code fires OnClick once; the Qt click then toggles the box back to
    // unchecked and fires it again, for a count of 2.
    check->Checked = true;
    EXPECT_EQ(checks, 1);
    static_cast<QAbstractButton *>(check->Widget())->click();
    EXPECT_FALSE(check->Checked);
    EXPECT_EQ(checks, 2);
    delete form;
}

} // namespace
