// The tab set (no tab shown selected at -1, OnChange refusing a change), tool
// buttons (one down per group, hidden buttons taking no room, the bar's images),
// tree and list views reporting selection changes, the image list drawing its
// pictures, the scroll box moving its controls, and the screen and mouse globals.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTreeWidget>

#include "FormsFixture.h"
#include "platform/forms/TAction.h"
#include "platform/forms/TActionList.h"
#include "platform/forms/TEdit.h"
#include "platform/forms/TImageList.h"
#include "platform/forms/TListView.h"
#include "platform/forms/TMainMenu.h"
#include "platform/forms/TMouse.h"
#include "platform/forms/TScreen.h"
#include "platform/forms/TScrollBox.h"
#include "platform/forms/TTabSet.h"
#include "platform/forms/TToolBar.h"
#include "platform/forms/TToolButton.h"
#include "platform/forms/TTreeView.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Window.h"

using namespace win;
using formstest::App;
using formstest::At;
using formstest::PumpUntil;

namespace {

// Whether the rendered control shows `colour` at (x, y) once painted.
bool Shows(TControl *control, int x, int y, TColor colour)
{
    return PumpUntil(
        [&] {
            HDC dc = GetDC(control->Handle);
            COLORREF c = GetPixel(dc, x, y);
            ReleaseDC(control->Handle, dc);
            return c == ColorToRGB(colour);
        },
        1000);
}

// Sends the press and release straight through Perform rather than the event queue, so the control
// has handled the whole click by the time this returns; the release carries no MK_LBUTTON because
// the button is up by then.
void LeftClick(TControl *control, int x, int y)
{
    control->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
    control->Perform(WM_LBUTTONUP, 0, At(x, y));
}

// A bitmap of w x h pixels, each `piece` pixels wide stripe in the next colour.
void Stripes(TBitmap &bitmap, int w, int h, int piece, std::initializer_list<TColor> colours)
{
    // Each colour fills the next `piece` columns, so Stripes(b, 20, 10, 10, {clRed, clLime})
    // paints columns 0..9 red and 10..19 lime; columns past colours.size() * piece are left as
    // SetSize leaves them.
    bitmap.SetSize(w, h);
    int x = 0;
    for (TColor c : colours) {
        bitmap.Canvas->Brush->Color = c;
        bitmap.Canvas->FillRect(TRect(x, 0, x + piece, h));
        x += piece;
    }
}

// The tests below use the fixture's form and Add<T>() to create their controls on it.
class ViewsTest : public formstest::ControlsOnForm {};

TEST_F(ViewsTest, TabSetShowsNoSelectedTabAtMinusOneAndOnChangeMayRefuse)
{
    auto *tabs = Add<TTabSet>();
    tabs->SetBounds(0, 0, 300, 20);
    tabs->SelectedColor = clRed;
    tabs->UnselectedColor = clWhite;
    tabs->BackgroundColor = clBlue;
    for (const char *t : {"沪A", "深A", "自选股"})
        tabs->Tabs->Add(t);
    std::vector<int> asked;
    // -2 is no tab index and not the "no tab" value -1, so nothing is refused until `refuse` is
    // set to a real index.
    int refuse = -2;
    int clicks = 0;
    // Every requested index is recorded, allowed or not, so `asked` shows each time OnChange was
    // consulted.
    tabs->OnChange = [&](TObject *sender, int newTab, bool &allow) {
        EXPECT_EQ(sender, tabs);
        asked.push_back(newTab);
        allow = newTab != refuse;
    };
    tabs->OnClick = [&](TObject *) { ++clicks; };
    form->Show();
    // A new tab set has no selection, so all three tabs must paint in UnselectedColor.
    EXPECT_EQ(tabs->TabIndex, -1);
    // A point inside each tab, clear of its caption.
    auto inside = [&](int i) { return TPoint(tabs->ItemRect(i).Left + 2, tabs->ItemRect(i).Top + 3); };
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Shows(tabs, inside(i).x, inside(i).y, clWhite)) << i;
    // x = 295 lies past the three tabs, where only BackgroundColor is painted.
    EXPECT_TRUE(Shows(tabs, 295, 10, clBlue));

    // Setting TabIndex from code also goes through OnChange; it is the first entry, 1, in `asked`.
    tabs->TabIndex = 1;
    EXPECT_TRUE(Shows(tabs, inside(1).x, inside(1).y, clRed));
    EXPECT_TRUE(Shows(tabs, inside(0).x, inside(0).y, clWhite));
    refuse = 2;
    // Refused from code, and again by the click below: both ask about 2, and the index stays at 1.
    tabs->TabIndex = 2;
    LeftClick(tabs, inside(2).x, inside(2).y);
    EXPECT_EQ(tabs->TabIndex, 1);
    LeftClick(tabs, inside(0).x, inside(0).y);
    EXPECT_EQ(tabs->TabIndex, 0);
    // A click on the tab that is already selected asks nothing, since `asked` ends at 0; of the
    // three clicks only two reach OnClick.
    LeftClick(tabs, inside(0).x, inside(0).y);
    EXPECT_EQ(asked, (std::vector<int>{1, 2, 2, 0}));
    EXPECT_EQ(clicks, 2);

    // No tab: asked like any other change, and nothing is painted selected.
    tabs->TabIndex = -1;
    EXPECT_EQ(asked.back(), -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Shows(tabs, inside(i).x, inside(i).y, clWhite)) << i;
    // 5 is past the last tab and is ignored, so the index stays -1.
    tabs->TabIndex = 5;
    EXPECT_EQ(tabs->TabIndex, -1);
    // `refuse` is still 2, so this change is refused from -1 as well.
    tabs->TabIndex = 2;
    EXPECT_EQ(tabs->TabIndex, -1);
    refuse = -2;
    tabs->TabIndex = 2;
    // Deleting the selected last tab moves the selection to the tab now last, index 1.
    tabs->Tabs->Delete(2);
    EXPECT_EQ(tabs->TabIndex, 1);
    EXPECT_EQ(tabs->ItemAtPos(inside(1)), 1);
    EXPECT_EQ(tabs->ItemAtPos(TPoint(295, 10)), -1);

    // A selected tab that does not fit is scrolled into the strip.
    tabs->SetBounds(0, 0, tabs->ItemRect(1).Right - 5, 20);
    // The strip ends 5 pixels short of tab 1's right edge; selecting 0 and then 1 makes the strip
    // scroll so that tab 1 becomes the first one shown.
    tabs->TabIndex = 0;
    tabs->TabIndex = 1;
    EXPECT_EQ(tabs->FirstIndex, 1);
    EXPECT_LE(tabs->ItemRect(1).Right, tabs->Width);
    tabs->TabIndex = 0;
    EXPECT_EQ(tabs->FirstIndex, 0);
}

TEST_F(ViewsTest, TabSetScrollsByItsArrowsWhenTheTabsDoNotFit)
{
    auto *tabs = Add<TTabSet>();
    tabs->SetBounds(0, 0, 220, 20);
    tabs->UnselectedColor = clWhite;
    tabs->BackgroundColor = clBlue;
    // Sixteen captions cannot fit in 220 pixels, so the scroll arrows appear at the right end.
    for (int i = 0; i < 16; ++i)
        tabs->Tabs->Add(("板块" + std::to_string(i + 1)).c_str());
    form->Show();
    const TRect left = tabs->ScrollLeftRect(), right = tabs->ScrollRightRect();
    ASSERT_EQ(right.Right, 220);
    ASSERT_GT(left.Width(), 0);
    // No tab lies under the arrows, and the arrows are drawn there.
    EXPECT_EQ(tabs->ItemAtPos(TPoint(right.Left + 3, 10)), -1);
    // The arrows cover the strip's background there, so the pixel is not BackgroundColor.
    EXPECT_FALSE(Shows(tabs, right.Left + 3, 10, clBlue));
    // Left at the start does nothing; right walks the strip up to the last tab.
    LeftClick(tabs, left.Left + 4, 10);
    EXPECT_EQ(tabs->FirstIndex, 0);
    // Clicks the right arrow until tab 15 ends left of the arrows; the 20-click cap keeps a broken
    // arrow from looping forever.
    int steps = 0;
    while (tabs->ItemRect(15).Right > left.Left && steps < 20) {
        LeftClick(tabs, right.Left + 4, 10);
        ++steps;
    }
    // Each click must move the strip at least one tab, so fewer than 16 clicks reach the end.
    EXPECT_LT(steps, 16);
    const int first = tabs->FirstIndex;
    LeftClick(tabs, right.Left + 4, 10);
    EXPECT_EQ(tabs->FirstIndex, first) << "the last tab shown: no further";
    EXPECT_EQ(tabs->TabIndex, -1) << "the arrows select no tab";
    const TRect last = tabs->ItemRect(15);
    // Once in view, the last tab can be selected by a click on it.
    LeftClick(tabs, last.Left + 3, 5);
    EXPECT_EQ(tabs->TabIndex, 15);
    // Twenty left clicks are more than the strip scrolled right, so it must come back to the first
    // tab.
    for (int i = 0; i < 20; ++i)
        LeftClick(tabs, left.Left + 4, 10);
    EXPECT_EQ(tabs->FirstIndex, 0);
    EXPECT_EQ(tabs->ItemAtPos(TPoint(tabs->ItemRect(0).Left + 2, 5)), 0);

    // Wide enough for every tab: no arrows, and the strip starts at the first
    // tab again.
    tabs->TabIndex = 0;
    // Going through 0 and then 15 makes the strip scroll to show tab 15.
    tabs->TabIndex = 15;
    EXPECT_GT(tabs->FirstIndex, 0);
    // At 2000 pixels every tab fits, so FirstIndex resets to 0 and the arrows take no width.
    tabs->SetBounds(0, 0, 2000, 20);
    EXPECT_EQ(tabs->FirstIndex, 0);
    EXPECT_EQ(tabs->ScrollRightRect().Width(), 0);
    EXPECT_EQ(tabs->ItemAtPos(TPoint(tabs->ItemRect(15).Left + 3, 5)), 15);
    // Narrow again: the selected last tab stays in view.
    tabs->SetBounds(0, 0, 220, 20);
    // Narrowing again scrolls the selected tab 15 back into view, left of the arrows.
    EXPECT_GT(tabs->FirstIndex, 0);
    EXPECT_LE(tabs->ItemRect(15).Right, tabs->ScrollLeftRect().Left);
}

TEST_F(ViewsTest, ToolButtonsKeepOneDownPerGroupAndShowTheBarsImages)
{
    auto *bar = Add<TToolBar>();
    auto *images = new TImageList(form);
    images->Width = 10;
    images->Height = 10;
    TBitmap strip;
    // The 20x10 strip is cut into two 10x10 images: image 0 red, image 1 lime.
    Stripes(strip, 20, 10, 10, {clRed, clLime});
    images->Add(&strip);
    bar->Images = images;
    // Style, Grouped and Tag are set before Parent, so each button is placed on the bar already in
    // its final form.
    auto button = [&](TToolButtonStyle style, bool grouped, int tag) {
        auto *b = new TToolButton(form);
        b->Style = style;
        b->Grouped = grouped;
        b->Tag = tag;
        b->Parent = bar;
        return b;
    };
    TToolButton *day = button(tbsCheck, true, 8);
    TToolButton *week = button(tbsCheck, true, 9);
    TToolButton *month = button(tbsCheck, true, 10);
    TToolButton *gap = button(tbsSeparator, false, 0);
    TToolButton *line = button(tbsCheck, true, 0);
    TToolButton *plain = button(tbsButton, false, 1);
    week->ImageIndex = 1;
    plain->Hint = "帮助";
    std::vector<int> tags;
    for (TToolButton *b : {day, week, month, gap, line, plain})
        b->OnClick = [&](TObject *sender) { tags.push_back(static_cast<TComponent *>(sender)->Tag); };
    form->Show();
    // A tool bar docks at the top by default.
    EXPECT_EQ(bar->GetAlign(), alTop);
    EXPECT_EQ(bar->ButtonCount, 6);
    // Buttons are 23 x 22, so the second button starts at x = 23.
    EXPECT_EQ(week->GetBoundsRect(), TRect(23, 0, 46, 22));
    EXPECT_EQ(gap->GetWidth(), 8);
    // 77 = three 23-pixel buttons (69) plus the 8-pixel separator.
    EXPECT_EQ(line->GetLeft(), 77);

    // `line` is grouped but comes after the separator, so it forms its own group; clicking `week`
    // releases `day` and leaves `line` down.
    LeftClick(day, 5, 5);
    LeftClick(line, 5, 5);
    LeftClick(week, 5, 5);
    EXPECT_FALSE(day->Down);
    EXPECT_TRUE(week->Down);
    EXPECT_TRUE(line->Down);
    // The down button of a group stays down; a separator does not click.
    LeftClick(week, 5, 5);
    LeftClick(gap, 2, 2);
    EXPECT_TRUE(week->Down);
    // Setting Down from code releases the group's other button but fires no OnClick, since `tags`
    // gains nothing from it.
    month->Down = true;
    EXPECT_FALSE(week->Down);
    EXPECT_TRUE(line->Down);
    // A tbsButton springs back up after its click.
    LeftClick(plain, 5, 5);
    EXPECT_FALSE(plain->Down);
    EXPECT_EQ(tags, (std::vector<int>{8, 0, 9, 9, 1}));

    // The image is centred: (23 - 10) / 2 = 6 across, (22 - 10) / 2 = 6 down.
    EXPECT_TRUE(Shows(week, 6, 6, clLime));
    // 15 = 6 + 9, the last pixel of the 10-pixel image, is still lime.
    EXPECT_TRUE(Shows(week, 15, 15, clLime));
    // (3, 3) lies outside the centred image, so the bar's colour shows there.
    EXPECT_TRUE(Shows(week, 3, 3, bar->Color));

    // Hidden buttons take no room.
    day->Visible = false;
    week->Visible = false;
    // With `day` and `week` hidden, `month` moves to the bar's left edge.
    EXPECT_EQ(month->GetLeft(), 0);
    EXPECT_EQ(plain->GetLeft(), 54);
    day->Visible = true;
    // Showing `day` again puts it back at 0 and pushes `month` to 23.
    EXPECT_EQ(month->GetLeft(), 23);
}

TEST_F(ViewsTest, TreeViewReportsSelectionChangesWithAbsoluteIndexes)
{
    auto *tree = Add<TTreeView>();
    tree->SetBounds(0, 0, 150, 180);
    tree->ReadOnly = true;
    tree->AutoExpand = true;
    // Add(nullptr, …) makes a root; Add(system, …) adds a sibling of `system` at the top level,
    // while AddChild makes a child under it.
    TTreeNode *system = tree->Items->Add(nullptr, "系统指标");
    TTreeNode *main = tree->Items->AddChild(system, "主图指标");
    TTreeNode *trend = tree->Items->Add(system, "趋向指标");
    TTreeNode *custom = tree->Items->Add(system, "自定义指标");
    std::vector<int> changes;
    // Each change is logged as the node's AbsoluteIndex, or -1 when no node is selected.
    tree->OnChange = [&](TObject *sender, TTreeNode *node) {
        EXPECT_EQ(sender, tree);
        changes.push_back(node ? node->AbsoluteIndex : -1);
    };
    std::vector<char> keys;
    tree->OnKeyPress = [&](TObject *, char &key) { keys.push_back(key); };
    form->Show();
    EXPECT_EQ(tree->Items->Count, 4);
    // AbsoluteIndex counts depth first: system 0, main 1, trend 2, custom 3.
    EXPECT_EQ(main->AbsoluteIndex, 1);
    EXPECT_EQ(custom->AbsoluteIndex, 3);
    EXPECT_EQ(tree->Items->Item[2], trend);
    EXPECT_EQ(main->Parent, system);

    // Inserted at run time, shown in the widget at its place.
    TTreeNode *often = tree->Items->Insert(custom, "常用指标");
    // Insert(custom, …) puts the new node just before `custom`, which moves `custom` from index 3
    // to 4 and puts the new node at top-level row 2 of the widget.
    EXPECT_EQ(custom->AbsoluteIndex, 4);
    auto *widget = static_cast<QTreeWidget *>(tree->Widget());
    ASSERT_EQ(widget->topLevelItemCount(), 4);
    EXPECT_EQ(widget->topLevelItem(2)->text(0), QStringView(u"常用指标").toString());
    EXPECT_EQ(widget->topLevelItem(0)->child(0)->text(0), QStringView(u"主图指标").toString());
    // ReadOnly leaves the widget's items not editable.
    EXPECT_FALSE(widget->topLevelItem(0)->flags() & Qt::ItemIsEditable);

    // The program's choice, then the user's; AutoExpand opens the chosen node
    // and closes the one left.
    tree->Selected = system;
    // AutoExpand opens the node chosen from code too.
    EXPECT_TRUE(system->Expanded);
    EXPECT_TRUE(widget->topLevelItem(0)->isExpanded());
    // The user's choice goes through the QTreeWidget's current item and is reflected back into
    // Selected.
    widget->setCurrentItem(widget->topLevelItem(3));
    EXPECT_EQ(tree->Selected, custom);
    EXPECT_FALSE(system->Expanded);
    EXPECT_FALSE(widget->topLevelItem(0)->isExpanded());
    widget->setCurrentItem(widget->topLevelItem(0)->child(0));
    EXPECT_EQ(tree->Selected, main);
    often->Selected = true;
    // Entries: system 0, custom 4, main 1, and `often` 3 chosen through its own Selected property.
    EXPECT_EQ(changes, (std::vector<int>{0, 4, 1, 3}));

    // Escape sent as WM_CHAR reaches OnKeyPress even though the tree is read-only.
    tree->Perform(WM_CHAR, 0x1B, 1);
    EXPECT_EQ(keys, std::vector<char>{0x1B});

    // Freeing the selected node leaves none selected.
    often->Delete();
    EXPECT_EQ(tree->Selected, nullptr);
    // Five nodes less the deleted one; the widget's top level keeps system, trend and custom.
    EXPECT_EQ(tree->Items->Count, 4);
    EXPECT_EQ(widget->topLevelItemCount(), 3);
    tree->Items->Clear();
    EXPECT_EQ(widget->topLevelItemCount(), 0);
}

// A click on a node below an expanded one: AutoExpand closes the other node,
// which moves the clicked one up, and the clicked node stays the chosen one.
TEST_F(ViewsTest, TreeViewKeepsTheClickedNodeWhenAutoExpandClosesTheOneAbove)
{
    auto *tree = Add<TTreeView>();
    tree->SetBounds(0, 0, 150, 200);
    tree->ReadOnly = true;
    tree->AutoExpand = true;
    TTreeNode *system = tree->Items->Add(nullptr, "系统指标");
    for (const char *name : {"主图指标", "趋向指标", "反趋向指标", "压力支撑指标", "能量指标"})
        tree->Items->AddChild(system, name);
    TTreeNode *custom = tree->Items->Add(nullptr, "自定义指标");
    tree->Items->Add(nullptr, "常用指标");
    std::vector<int> changes;
    tree->OnChange = [&](TObject *, TTreeNode *node) { changes.push_back(node ? node->AbsoluteIndex : -1); };
    form->Show();
    // Selecting `system` expands it, so its five children sit between it and `custom` in the
    // widget.
    tree->Selected = system;
    ASSERT_TRUE(system->Expanded);
    auto *widget = static_cast<QTreeWidget *>(tree->Widget());
    // Lets the widget lay out the expanded rows before their rectangles are read.
    QCoreApplication::processEvents();
    // The point is the centre of `custom`'s row while `system` is still open.
    const QPoint at = widget->visualItemRect(widget->topLevelItem(1)).center();
    formstest::LeftClick(widget->viewport(), at);
    QCoreApplication::processEvents();
    EXPECT_EQ(tree->Selected, custom);
    EXPECT_FALSE(system->Expanded);
    EXPECT_EQ(widget->currentItem(), widget->topLevelItem(1));
    EXPECT_TRUE(widget->topLevelItem(1)->isSelected());
    // `custom` is index 6, after system and its five children; the click is reported once.
    EXPECT_EQ(changes, (std::vector<int>{0, 6}));
}

TEST_F(ViewsTest, ListViewShowsColumnsAndSubItemsAndReportsTheSelectedRow)
{
    auto *list = Add<TListView>();
    list->SetBounds(0, 0, 290, 150);
    // RowSelect maps to whole-row selection in the widget.
    list->RowSelect = true;
    list->ReadOnly = true;
    list->HotTrack = true;
    const std::pair<const char *, int> columns[] = {{"指标名称", 61}, {"指标说明", 140}, {"指标热键", 82}};
    for (auto [caption, width] : columns) {
        TListColumn *c = list->Columns->Add();
        c->Caption = caption;
        c->Width = width;
    }
    for (const char *name : {"MACD", "KDJ", "RSI"}) {
        TListItem *item = list->Items->Add();
        item->Caption = name;
        // Each item gets two sub-items, shown in columns 1 and 2 next to the caption.
        item->SubItems->Add("说明");
        item->SubItems->Add(AnsiString(name) + "热键");
    }
    int clicks = 0;
    int doubles = 0;
    list->OnClick = [&](TObject *) { ++clicks; };
    list->OnDblClick = [&](TObject *) { ++doubles; };
    form->Show();
    auto *widget = static_cast<QTreeWidget *>(list->Widget());
    ASSERT_EQ(widget->topLevelItemCount(), 3);
    EXPECT_EQ(widget->columnCount(), 3);
    EXPECT_EQ(widget->columnWidth(1), 140);
    EXPECT_EQ(widget->headerItem()->text(2), QStringView(u"指标热键").toString());
    EXPECT_EQ(widget->topLevelItem(1)->text(2), QStringView(u"KDJ热键").toString());
    EXPECT_EQ(widget->selectionBehavior(), QAbstractItemView::SelectRows);
    // A filled list starts with no selection.
    EXPECT_EQ(list->Selected, nullptr);
    EXPECT_EQ(list->ItemIndex, -1);

    // The user's choice and the program's.
    widget->setCurrentItem(widget->topLevelItem(2));
    EXPECT_EQ(list->Selected, list->Items->Item[2]);
    EXPECT_EQ(list->ItemIndex, 2);
    // Setting ItemIndex from code moves the widget's selection and clears the old row.
    list->ItemIndex = 0;
    EXPECT_TRUE(widget->topLevelItem(0)->isSelected());
    EXPECT_FALSE(widget->topLevelItem(2)->isSelected());
    // Deleting sub-item 0 shifts the remaining sub-item into column 1.
    list->Items->Item[0]->SubItems->Delete(0);
    EXPECT_EQ(widget->topLevelItem(0)->text(1), QStringView(u"MACD热键").toString());

    QRect row = widget->visualItemRect(widget->topLevelItem(1));
    QPoint p = row.center();
    formstest::LeftClick(widget->viewport(), p);
    EXPECT_EQ(list->ItemIndex, 1);
    // The selection changes made from code and through setCurrentItem did not count as clicks, so
    // only this mouse click reaches OnClick.
    EXPECT_EQ(clicks, 1);
    // A double click is sent straight to the viewport as one event, which must reach OnDblClick.
    QMouseEvent twice(QEvent::MouseButtonDblClick, p, widget->viewport()->mapToGlobal(p), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget->viewport(), &twice);
    EXPECT_EQ(doubles, 1);

    list->Items->Delete(1);
    // Deleting the selected row leaves nothing selected.
    EXPECT_EQ(list->Selected, nullptr);
    EXPECT_EQ(widget->topLevelItemCount(), 2);
    list->Items->Clear();
    EXPECT_EQ(widget->topLevelItemCount(), 0);
}

TEST(ImageListTest, CutsStripsIntoImagesAndDrawsThemAtXY)
{
    // App() provides the application object the image list and bitmaps need.
    App();
    TImageList images(nullptr);
    // A new image list holds 16 x 16 images.
    EXPECT_EQ(images.Width, 16);
    EXPECT_EQ(images.Height, 16);
    TBitmap strip;
    Stripes(strip, 32, 16, 16, {clRed, clBlue});
    // A 32-pixel strip is cut into two images; Add returns the index of the first, 0.
    EXPECT_EQ(images.Add(&strip), 0);
    TBitmap single;
    Stripes(single, 8, 8, 8, {clLime});
    // The 8x8 bitmap becomes one image at the next free index, 2, for three in all.
    EXPECT_EQ(images.Add(&single), 2);
    EXPECT_EQ(images.Count, 3);
    // A null bitmap is refused with -1.
    EXPECT_EQ(images.Add(nullptr), -1);

    TBitmap canvas;
    Stripes(canvas, 60, 40, 60, {clBlack});
    // Image 1, blue, covers 5..20 across and 7..22 down, which the first five cases check from
    // inside and at each edge.
    images.Draw(canvas.Canvas, 5, 7, 1);
    // The lime 8x8 picture fills only (30..37, 7..14) of its 16x16 slot; the rest of the slot is
    // white.
    images.Draw(canvas.Canvas, 30, 7, 2);
    // Index 3 does not exist, so nothing is drawn and (0, 0) stays black.
    images.Draw(canvas.Canvas, 0, 0, 3);
    HDC dc = canvas.Canvas->Handle;
    const struct {
        int x, y;
        TColor colour;
    } cases[] = {
        {5, 7, clBlue}, {20, 22, clBlue}, {4, 7, clBlack}, {21, 7, clBlack}, {5, 23, clBlack},
        // A smaller picture keeps white right of and below it.
        {30, 7, clLime}, {37, 14, clLime}, {38, 7, clWhite}, {30, 15, clWhite}, {0, 0, clBlack},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetPixel(dc, c.x, c.y), ColorToRGB(c.colour)) << c.x << "," << c.y;

    // Changing the image width empties the list.
    images.Width = 10;
    EXPECT_EQ(images.Count, 0);
}

TEST_F(ViewsTest, ScrollBoxShowsABarAndMovesItsControls)
{
    auto *box = Add<TScrollBox>();
    box->SetBounds(0, 0, 150, 100);
    std::vector<TEdit *> edits;
    // Edit i sits at 5 + 25i, so the last one ends at 180 + 21 = 201, past the box's 100 pixels.
    for (int i = 0; i < 8; ++i) {
        auto *edit = new TEdit(form);
        edit->Parent = box;
        edit->SetBounds(10, 5 + i * 25, 100, 21);
        edits.push_back(edit);
    }
    form->Show();
    // The vertical bar takes width from the client area; no horizontal bar is needed, so the
    // height stays 100.
    EXPECT_LT(box->ClientWidth, 150);
    EXPECT_EQ(box->ClientHeight, 100);
    // Scrolling moves each control by the position: top 5 becomes -35, in both the control's and
    // the widget's coordinates.
    box->VertPosition = 40;
    EXPECT_EQ(box->VertPosition, 40);
    EXPECT_EQ(edits[0]->GetTop(), 5 - 40);
    EXPECT_EQ(edits[0]->Widget()->y(), 5 - 40);
    // Edit 7 is brought to the bottom edge: top 79, which makes the position 180 - 79 = 101.
    box->ScrollInView(edits[7]);
    EXPECT_EQ(edits[7]->GetTop() + 21, 100);
    // 1000 is held at the largest position, the same one ScrollInView reached, so edit 7 does not
    // move.
    box->VertPosition = 1000;
    EXPECT_EQ(edits[7]->GetTop() + 21, 100);
    // Scrolling up to edit 0 puts its top at 0, which is position 5.
    box->ScrollInView(edits[0]);
    EXPECT_EQ(edits[0]->GetTop(), 0);
    EXPECT_EQ(box->VertPosition, 5);
    // Fewer controls: no bar, and the contents back at the top.
    for (int i = 3; i < 8; ++i)
        delete edits[static_cast<size_t>(i)];
    // The three left end at 5 + 50 + 21 = 76, inside 100, so no bar is needed and the client area
    // is the full 150 again.
    box->VertPosition = 0;
    box->UpdateScrollBars();
    EXPECT_EQ(box->ClientWidth, 150);
    EXPECT_EQ(edits[0]->GetTop(), 5);
}

TEST(ScreenAndMouseTest, SizeCursorFormsAndPointerPosition)
{
    App();
    EXPECT_GT(Screen->Width, 0);
    EXPECT_GT(Screen->Height, 0);
    // Setting Screen->Cursor sets the application's override cursor; crDefault removes it.
    Screen->Cursor = crHourGlass;
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    Screen->Cursor = crHandPoint;
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    Screen->Cursor = crDefault;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Forms left by other tests are counted, so the checks are relative to `before`.
    int before = Screen->FormCount;
    auto *form = new TForm(&App());
    // Both forms are counted in creation order, and an index below zero gives null.
    auto *child = new TForm(form);
    EXPECT_EQ(Screen->FormCount, before + 2);
    EXPECT_EQ(Screen->Forms(before), form);
    EXPECT_EQ(Screen->Forms(before + 1), child);
    EXPECT_EQ(Screen->Forms(-1), nullptr);
    // The active form, also one whose window holds a menu bar.
    form->Menu = new TMainMenu(form);
    form->Show();
    // Activation arrives through the event loop, so PumpUntil waits for ActiveForm to catch up.
    form->Widget()->activateWindow();
    EXPECT_TRUE(PumpUntil([&] { return Screen->ActiveForm == form; }));
    // Deleting the owner deletes `child` too, which brings FormCount back to `before`.
    delete form;
    EXPECT_EQ(Screen->ActiveForm, nullptr);
    EXPECT_EQ(Screen->FormCount, before);

    Mouse->CursorPos = TPoint(40, 50);
    EXPECT_EQ(TPoint(Mouse->CursorPos), TPoint(40, 50));
}

TEST(ClassNameTest, EveryClassNamesItself)
{
    App();
    // Every object made with `&form` is owned by the form on the stack and freed with it; Screen
    // and Mouse are the globals.
    TForm form(nullptr);
    // The tree and list are made first so their Items, Columns and nodes can be listed below.
    auto *tree = new TTreeView(&form);
    auto *list = new TListView(&form);
    const std::pair<TObject *, const char *> cases[] = {
        {new TMainMenu(&form), "TMainMenu"},     {new TActionList(&form), "TActionList"},
        {new TAction(&form), "TAction"},         {new TImageList(&form), "TImageList"},
        {new TTabSet(&form), "TTabSet"},         {new TScrollBox(&form), "TScrollBox"},
        {list, "TListView"},
        {new TToolBar(&form), "TToolBar"},       {new TToolButton(&form), "TToolButton"},
        {tree, "TTreeView"},                     {tree->Items, "TTreeNodes"},
        {tree->Items->Add(nullptr, "节点"), "TTreeNode"},
        {list->Columns, "TListColumns"},         {list->Columns->Add(), "TListColumn"},
        {list->Items, "TListItems"},             {list->Items->Add(), "TListItem"},
        {Screen, "TScreen"},                     {Mouse, "TMouse"},
    };
    for (auto [object, name] : cases)
        EXPECT_EQ(object->ClassName(), AnsiString(name));
}

} // namespace
