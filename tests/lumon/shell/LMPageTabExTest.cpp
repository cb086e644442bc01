// The rounded tab strip on its rendered image: derived colours and the forced
// font, cell sizes and the filler cell, the half-disc spin buttons, refusals by
// OnTabChange, scrolling, and a shorter title list keeping the selection valid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TabStripFixture.h"
#include "lumon/shell/LMPageTab.h"
#include "lumon/shell/LMPageTabEx.h"
#include "platform/win/Messages.h"

using namespace win;

namespace {

// Exposes the strip's layout state: the index of the first title shown, the index of the last cell
// drawn (the filler cell once every remaining title fits), each cell's rectangle and the two
// spin-button rectangles.
class ProbeTabEx : public TLMPageTabEx {
public:
    using TLMPageTabEx::TLMPageTabEx;
    int First() const { return first_; }
    int Last() const { return last_; }
    TRect Cell(int i) const { return cellRects_[i]; }
    TRect LeftSpin() const { return leftSpin_; }
    TRect RightSpin() const { return rightSpin_; }
};

using TabExForm = tabtest::StripForm<ProbeTabEx>;

// Each test gets a fresh 188-pixel strip. Its OnTabChange records every index the strip asks about
// and answers with allow_, so a test can refuse or permit changes and then check which indexes
// were asked.
class LMPageTabExTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tabtest::App();
        form = new TabExForm(&tabtest::App(), 188);
        tab = form->strip;
        // The sender must be the strip itself; the answer is whatever allow_ holds at that moment.
        tab->OnTabChange = [this](TObject *sender, int index, bool &allow) {
            EXPECT_EQ(sender, tab);
            asked.push_back(index);
            allow = allow_;
        };
    }
    void TearDown() override { delete form; }
    void SetTitles(std::initializer_list<const char *> titles)
    {
        TStringList list;
        for (const char *t : titles)
            list.Add(t);
        tab->Titles = &list;
        // Repaint so the pixel checks read the layout of the new titles.
        tab->Repaint();
    }
    void SetMany(int count)
    {
        TStringList list;
        // Titles 标题0 to 标题N-1 are long enough that ten of them overflow the strip and need
        // scrolling.
        for (int i = 0; i < count; ++i)
            list.Add(("标题" + std::to_string(i)).c_str());
        tab->Titles = &list;
        tab->Repaint();
    }
    HWND Wnd() { return tab->Handle; }

    TabExForm *form = nullptr;
    ProbeTabEx *tab = nullptr;
    std::vector<int> asked;
    bool allow_ = true;
};

TEST_F(LMPageTabExTest, CellsFillerAndColoursFollowTheStripColour)
{
    // Whatever font the form supplies, the strip forces height -20 and black.
    EXPECT_EQ(tab->Font->Height, -20);
    EXPECT_EQ(tab->Font->Color, clBlack);
    SetTitles({"A"});
    // The spin buttons sit 12 pixels in from each edge: 12 to 24 on the left, and 188 - 12 = 176
    // on the right.
    EXPECT_EQ(tab->LeftSpin(), TRect(12, 0, 24, 24));
    EXPECT_EQ(tab->RightSpin(), TRect(164, 0, 176, 24));
    // A one-character title gets a 26-pixel cell; the filler runs to the right
    // spin button.
    EXPECT_EQ(tab->Cell(0), TRect(25, 0, 50, 24));
    // The filler counts as a cell, so with one title Last() is 1. It starts one pixel after cell 0
    // ends (50 + 1) and stops one pixel before the right spin (164 - 1).
    EXPECT_EQ(tab->Last(), 1);
    EXPECT_EQ(tab->Cell(1), TRect(51, 0, 163, 24));

    // The filler is the strip colour darkened by 50 and the active tab is lightened by 40. The
    // edge rows scale those amounts with integer division: row 22 gets 10*20/12 = 16, row 1 of the
    // active tab gets 11*40/12 = 36.
    const TColor filler = ShadeColor(clGray, 50, false);
    const TColor active = ShadeColor(clGray, 40, true);
    EXPECT_EQ(tabtest::Pixel(Wnd(), 100, 12), ColorToRGB(filler));
    EXPECT_EQ(tabtest::Pixel(Wnd(), 100, 0), ColorToRGB(ShadeColor(filler, 20, true)));
    EXPECT_EQ(tabtest::Pixel(Wnd(), 100, 22), ColorToRGB(ShadeColor(filler, 10 * 20 / 12, false)));
    EXPECT_EQ(tabtest::Pixel(Wnd(), 27, 12), ColorToRGB(active));
    EXPECT_EQ(tabtest::Pixel(Wnd(), 27, 1), ColorToRGB(ShadeColor(active, 11 * 40 / 12, true)));
    // Light left edge, dark right edge.
    EXPECT_EQ(tabtest::Pixel(Wnd(), 25, 5), ColorToRGB(ShadeColor(clGray, 50, true)));
    EXPECT_EQ(tabtest::Pixel(Wnd(), 50, 5), ColorToRGB(ShadeColor(clGray, 50, false)));
    EXPECT_TRUE(tabtest::Shows(Wnd(), tab->Cell(0), ColorToRGB(clBlack)));
    // The left half-disc: dark outline at its leftmost point, the strip's colour
    // outside it, white arrows.
    EXPECT_EQ(tabtest::Pixel(Wnd(), 12, 12), ColorToRGB(ShadeColor(clGray, 50, false)));
    EXPECT_EQ(tabtest::Pixel(Wnd(), 13, 1), ColorToRGB(clGray));
    EXPECT_EQ(tabtest::Pixel(Wnd(), 18, 12), ColorToRGB(clWhite));
    EXPECT_EQ(tabtest::Pixel(Wnd(), 169, 12), ColorToRGB(clWhite));

    // Setting Color alone is enough to repaint the filler from the new colour.
    tab->Color = clNavy;
    EXPECT_EQ(tabtest::Pixel(Wnd(), 100, 12), ColorToRGB(ShadeColor(clNavy, 50, false)));
}

TEST_F(LMPageTabExTest, SetFontKeepsBlackTitlesOfTheControlHeight)
{
    TFont red;
    red.Color = clRed;
    red.Height = -8;
    red.Name = "宋体";
    // SetFont takes the face name but keeps the forced height and black colour.
    tab->SetFont(&red);
    EXPECT_EQ(tab->Font->Height, -20);
    EXPECT_EQ(tab->Font->Color, clBlack);
    EXPECT_EQ(AnsiString(tab->Font->Name), AnsiString("宋体"));
    SetTitles({"红", "B"});
    EXPECT_TRUE(tabtest::Shows(Wnd(), tab->Cell(1), ColorToRGB(clBlack)));
    EXPECT_FALSE(tabtest::Shows(Wnd(), tab->Cell(1), ColorToRGB(clRed)));
}

TEST_F(LMPageTabExTest, RefusedChangesLeaveEverythingAsItWas)
{
    SetMany(10);
    allow_ = false;
    auto before = tabtest::Picture(Wnd(), 188, 24);
    TRect second = tab->Cell(1);
    // With refusal, a click on the second cell and setting ActiveTab both ask (1, then 9). Neither
    // one selects nor scrolls, and the picture stays identical.
    tab->Perform(WM_LBUTTONDOWN, MK_LBUTTON, tabtest::At(second.Left + 3, 12));
    tab->ActiveTab = 9;
    EXPECT_EQ(asked, (std::vector<int>{1, 9}));
    EXPECT_EQ(tab->ActiveTab, 0);
    EXPECT_EQ(tab->First(), 0);
    EXPECT_EQ(tabtest::Picture(Wnd(), 188, 24), before);

    allow_ = true;
    asked.clear();
    tab->Perform(WM_LBUTTONDOWN, MK_LBUTTON, tabtest::At(second.Left + 3, 12));
    EXPECT_EQ(tab->ActiveTab, 1);
    // Clicking the active tab again and setting ActiveTab to its current value or to the
    // out-of-range 10 ask nothing, so asked stays {1}.
    tab->Perform(WM_LBUTTONDOWN, MK_LBUTTON, tabtest::At(second.Left + 3, 12));
    tab->ActiveTab = 1;
    tab->ActiveTab = 10;
    EXPECT_EQ(asked, std::vector<int>{1});
    // Selecting a title that is off the strip scrolls so it shows.
    tab->ActiveTab = 9;
    EXPECT_EQ(tab->ActiveTab, 9);
    EXPECT_GT(tab->First(), 0);
    EXPECT_LE(tab->First(), 9);
}

TEST_F(LMPageTabExTest, SpinButtonsAndKeysScroll)
{
    SetMany(10);
    ASSERT_LT(tab->Last(), 10);
    // Arrow keys scroll by one title without changing the selection, and they ask nothing.
    tab->Perform(WM_KEYDOWN, VK_RIGHT, 1);
    EXPECT_EQ(tab->First(), 1);
    EXPECT_EQ(tab->Cell(1).Left, tab->LeftSpin().Right + 1);
    tab->Perform(WM_KEYDOWN, VK_LEFT, 1);
    EXPECT_EQ(tab->First(), 0);

    // A held spin button shows a lighter half-disc.
    const TColor lighter = ShadeColor(clGray, 50, true);
    // At First() 0 a press on the left spin cannot scroll, yet it still shows the lighter
    // half-disc until the button is released.
    tab->Perform(WM_LBUTTONDOWN, MK_LBUTTON, tabtest::At(20, 3));
    EXPECT_EQ(tab->First(), 0);
    EXPECT_EQ(tabtest::Pixel(Wnd(), 22, 3), ColorToRGB(lighter));
    tab->Perform(WM_LBUTTONUP, 0, tabtest::At(20, 3));
    EXPECT_EQ(tabtest::Pixel(Wnd(), 22, 3), ColorToRGB(clGray));

    // Twenty clicks on the right spin are more than ten titles need to reach the end.
    for (int i = 0; i < 20; ++i) {
        tab->Perform(WM_LBUTTONDOWN, MK_LBUTTON, tabtest::At(167, 12));
        tab->Perform(WM_LBUTTONUP, 0, tabtest::At(167, 12));
    }
    EXPECT_GT(tab->First(), 0);
    // Scrolled as far as it goes: the last title is whole.
    EXPECT_TRUE(tab->Last() == 10 || tab->Cell(tab->Last()).Right + 1 >= tab->Cell(tab->Last()).Left + 26);
    int first = tab->First();
    tab->Perform(WM_KEYDOWN, VK_RIGHT, 1);
    EXPECT_EQ(tab->First(), first);
    EXPECT_TRUE(asked.empty());
    // Answering DLGC_WANTARROWS lets a dialog hand the arrow keys to the strip.
    EXPECT_EQ(tab->Perform(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
}

TEST_F(LMPageTabExTest, ShorterTitleListKeepsTheSelectionInside)
{
    SetMany(10);
    tab->ActiveTab = 8;
    ASSERT_EQ(tab->ActiveTab, 8);
    SetTitles({"A", "B"});
    // The selection of 8 is clamped to the last title, index 1. Index 2 is the filler.
    EXPECT_EQ(tab->ActiveTab, 1);
    EXPECT_LE(tab->First(), 1);
    EXPECT_EQ(tab->Last(), 2);
    SetTitles({});
    EXPECT_EQ(tab->ActiveTab, 0);
    EXPECT_EQ(tab->First(), 0);
    // With no titles, cell 0 is the filler, spanning the whole space between the spins.
    EXPECT_EQ(tab->Cell(0), TRect(25, 0, 163, 24));
}

} // namespace
