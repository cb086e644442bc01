// The sloped tab strip on its rendered image: tab rectangles and colours, the
// band without titles, the 128-title limit, scrolling by keys and spin buttons
// (with the auto-repeat on the test clock), selection by click and by index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TabStripFixture.h"
#include "lumon/shell/LMPageTab.h"
#include "platform/win/Messages.h"
#include "platform/win/Time.h"
#include "tests/support/Patience.h"

using namespace win;

namespace {

// Opens the strip's state to the tests.
class ProbeTab : public TLMPageTab {
public:
    using TLMPageTab::TLMPageTab;
    // First is the index of the leftmost tab laid out, End is one past the last tab laid out, and
    // Active is the selected index; with three titles that all fit, End is 3.
    int First() const { return first_; }
    int End() const { return end_; }
    int Active() const { return active_; }
    TRect Tab(int i) const { return tabRects_[i]; }
    int TitleWidth(int i) const { return titleWidths_[i]; }
    TRect LeftSpin() const { return leftSpin_; }
    TRect RightSpin() const { return rightSpin_; }
    bool Repeating() const { return repeat_->Enabled; }
};

using TabForm = tabtest::StripForm<ProbeTab>;

// Each byte moves by percent of its distance to 0xFF when lightening, or to 0 when darkening,
// truncated: 0x80 lightened 50% is 0x80 + 0x7F*50/100 = 0xBF, and darkened it is 0x40; 0x30
// darkened 10% is 48 - 4 = 0x2C. Percents over 100 end at white, and negative ones leave the
// colour as it is.
TEST(ShadeColorTest, LightensAndDarkensEachByte)
{
    struct Case {
        TColor color;
        int percent;
        bool lighten;
        TColor expected;
    } cases[] = {
        {0x808080, 50, true, 0xBFBFBF},  {0x808080, 50, false, 0x404040}, {0x102030, 10, false, 0x0F1D2C},
        {0x102030, 150, true, 0xFFFFFF}, {0x102030, -5, true, 0x102030},  {clBackground, 0, true, clBackground & 0xFFFFFF},
        {clBackground, 100, true, 0xFFFFFF}, {0xC0C0C0, 36, true, 0xD6D6D6},
    };
    // clBackground at 0% comes back masked to its low three bytes, so shading drops the top byte
    // even when nothing else changes.
    for (const Case &c : cases)
        EXPECT_EQ(ShadeColor(c.color, c.percent, c.lighten), c.expected)
            << std::hex << c.color << " " << std::dec << c.percent << " " << c.lighten;
}

// Each test gets a fresh strip 188 pixels wide whose OnTitleChange indexes are collected in
// changes, so a test can tell which selections were reported and how often.
class LMPageTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tabtest::App();
        form = new TabForm(&tabtest::App(), 188);
        tab = form->strip;
        tab->OnTitleChange = [this](TObject *sender, int index) {
            EXPECT_EQ(sender, tab);
            changes.push_back(index);
        };
    }
    void TearDown() override
    {
        // Runs even after a failed assertion, so a test that set the test clock never leaves it to
        // the next one.
        ClearTestClock();
        delete form;
    }
    void Fill(int count)
    {
        // Clears first so the strip holds exactly count titles, named 标题0, 标题1 and so on.
        tab->ClearTitle();
        for (int i = 0; i < count; ++i)
            tab->AddTitle(("标题" + std::to_string(i)).c_str());
    }
    HWND Wnd() { return tab->Handle; }

    TabForm *form = nullptr;
    ProbeTab *tab = nullptr;
    std::vector<int> changes;
};

TEST_F(LMPageTabTest, TabsSitBetweenTheSpinButtonsInTheirColours)
{
    for (const char *title : {"A", "BB", "C"})
        tab->AddTitle(title);
    tab->Repaint();
    const int fh = tab->Font->Height;
    const int s = 4;
    // Each spin button is -fh pixels wide; the left one starts at 0 and the right one ends at the
    // strip's width of 188.
    EXPECT_EQ(tab->LeftSpin(), TRect(0, 0, -fh, 24));
    EXPECT_EQ(tab->RightSpin(), TRect(188 + fh, 0, 188, 24));
    // The first tab starts s pixels inside the left spin button's right edge. Each tab is its
    // title width plus 4*s + 8, so a 20-pixel title gives a 44-pixel tab, and each tab starts at
    // the previous one's Right.
    int left = -fh + s;
    for (int i = 0; i < 3; ++i) {
        TRect expected(left, 0, left + tab->TitleWidth(i) + 4 * s + 8, 24);
        EXPECT_EQ(tab->Tab(i), expected) << i;
        left = expected.Right;
    }
    EXPECT_EQ(tab->End(), 3);

    // Spin buttons: grey frame, silver face, black arrows.
    EXPECT_EQ(tabtest::Pixel(Wnd(), 0, 0), ColorToRGB(clGray));
    EXPECT_EQ(tabtest::Pixel(Wnd(), 2, 2), ColorToRGB(clSilver));
    // The arrows sit about a third of the button width in from each outer edge.
    EXPECT_EQ(tabtest::Pixel(Wnd(), -fh / 3 + 2, 12), ColorToRGB(clBlack));
    EXPECT_EQ(tabtest::Pixel(Wnd(), 188 + fh / 3 - 3, 12), ColorToRGB(clBlack));
    // The active tab (0) in black with a blue title, the others silver with white
    // titles, the rest of the band in the strip's colour.
    TRect a = tab->Tab(0);
    // A pixel near the bottom of a tab shows its button colour: black for the active tab, silver
    // for the others.
    EXPECT_EQ(tabtest::Pixel(Wnd(), a.Left + 5, 21), ColorToRGB(clBlack));
    EXPECT_TRUE(tabtest::Shows(Wnd(), a, ColorToRGB(clBlue)));
    EXPECT_FALSE(tabtest::Shows(Wnd(), a, ColorToRGB(clWhite)));
    TRect b = tab->Tab(1);
    EXPECT_EQ(tabtest::Pixel(Wnd(), b.Left + 5, 21), ColorToRGB(clSilver));
    EXPECT_TRUE(tabtest::Shows(Wnd(), b, ColorToRGB(clWhite)));
    EXPECT_EQ(tabtest::Pixel(Wnd(), tab->Tab(2).Right + s + 2, 12), ColorToRGB(clBackground));

    // Setting either colour property repaints at once: the pixels are read with no Repaint call in
    // between.
    tab->ActiveFontColor = clRed;
    EXPECT_TRUE(tabtest::Shows(Wnd(), a, ColorToRGB(clRed)));
    tab->ActiveButtonColor = clGreen;
    EXPECT_EQ(tabtest::Pixel(Wnd(), a.Left + 5, 21), ColorToRGB(clGreen));
}

TEST_F(LMPageTabTest, WithoutTitlesOnlyTheBandIsDrawn)
{
    Fill(0);
    tab->Color = clNavy;
    tab->Repaint();
    TRect l = tab->LeftSpin();
    TRect r = tab->RightSpin();
    for (int x = l.Right; x < r.Left; x += 7)
        for (int y = 0; y < 24; y += 5)
            ASSERT_EQ(tabtest::Pixel(Wnd(), x, y), ColorToRGB(clNavy)) << x << "," << y;
    // With no titles, a click on the empty band, a right arrow key and a click on the right spin
    // button all do nothing: nothing is reported, nothing scrolls and the repeat timer stays off.
    tab->Perform(WM_LBUTTONDOWN, MK_LBUTTON, tabtest::At(80, 10));
    tab->Perform(WM_LBUTTONUP, 0, tabtest::At(80, 10));
    tab->Perform(WM_KEYDOWN, VK_RIGHT, 1);
    tab->Perform(WM_LBUTTONDOWN, MK_LBUTTON, tabtest::At(r.Left + 2, 10));
    tab->Perform(WM_LBUTTONUP, 0, tabtest::At(r.Left + 2, 10));
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(tab->First(), 0);
    EXPECT_FALSE(tab->Repeating());
}

TEST_F(LMPageTabTest, TitlesStopAt128)
{
    Fill(128);
    tab->Repaint();
    // The snapshot shows that the refused 129th title stays out of the list and also leaves the
    // image unchanged.
    auto before = tabtest::Picture(Wnd(), 188, 24);
    tab->AddTitle("多余");
    EXPECT_EQ(tab->GetTitles()->Count(), 128);
    EXPECT_EQ(tabtest::Picture(Wnd(), 188, 24), before);

    TStringList many;
    for (int i = 0; i < 130; ++i)
        many.Add("t");
    tab->Titles = &many;
    EXPECT_EQ(tab->GetTitles()->Count(), 128);
}

TEST_F(LMPageTabTest, ArrowKeysScrollWithoutChangingTheActiveTab)
{
    Fill(12);
    ASSERT_LT(tab->End(), 12);
    // Posted rather than Performed, the key goes through the message queue, so the test pumps
    // until the scroll shows.
    PostMessageA(Wnd(), WM_KEYDOWN, VK_RIGHT, 1);
    ASSERT_TRUE(tabtest::PumpUntil([&] { return tab->First() == 1; }));
    // The tab scrolled out leaves its sliver (and the active one is it).
    EXPECT_EQ(tab->Tab(0), TRect(tab->LeftSpin().Right, 0, tab->LeftSpin().Right + 4, 24));
    EXPECT_EQ(tabtest::Pixel(Wnd(), tab->LeftSpin().Right + 1, 1), ColorToRGB(clBlack));
    PostMessageA(Wnd(), WM_KEYDOWN, VK_LEFT, 1);
    ASSERT_TRUE(tabtest::PumpUntil([&] { return tab->First() == 0; }));
    // Twenty presses are more than twelve tabs need; scrolling stops once the last tab fits.
    for (int i = 0; i < 20; ++i)
        tab->Perform(WM_KEYDOWN, VK_RIGHT, 1);
    EXPECT_EQ(tab->End(), 12);
    int first = tab->First();
    TRect last = tab->Tab(11);
    // The last tab ends at least s = 4 pixels short of the right spin button.
    EXPECT_LE(last.Right, tab->RightSpin().Left - 4);
    tab->Perform(WM_KEYDOWN, VK_RIGHT, 1);
    EXPECT_EQ(tab->First(), first);
    // Keys move only the view: tab 0 stays active and no change is reported.
    EXPECT_EQ(tab->Active(), 0);
    EXPECT_TRUE(changes.empty());
}

TEST_F(LMPageTabTest, HeldSpinButtonRepeatsOnTheClock)
{
    Fill(20);
    // From here the repeat delays count on the test clock, which only AdvanceTestClock moves.
    SetTestClock(1'700'000'000'000, 1'000'000);
    TRect r = tab->RightSpin();
    int x = r.Left + 3;
    // The press alone scrolls one tab and starts the repeat timer.
    tab->Perform(WM_LBUTTONDOWN, MK_LBUTTON, tabtest::At(x, 12));
    EXPECT_EQ(tab->First(), 1);
    EXPECT_TRUE(tab->Repeating());
    // The held right arrow is drawn one pixel further right.
    EXPECT_EQ(tabtest::Pixel(Wnd(), 188 + tab->Font->Height / 3, 12), ColorToRGB(clBlack));

    // A tick is due by the test clock; the loop still wakes for it in real time.
    auto after = [&](DWORD ms, int expected, int waitMs = 1000) {
        AdvanceTestClock(ms);
        return tabtest::PumpUntil([&] { return tab->First() == expected; }, waitMs);
    };
    // The first repeat comes 400 ms after the press. At 399 ms nothing moves, so the real wait is
    // cut to 300 ms to keep the expected miss short.
    EXPECT_FALSE(after(399, 2, 300));
    EXPECT_TRUE(after(1, 2));
    // After the first repeat, the steps come every 100 ms.
    EXPECT_TRUE(after(100, 3));
    EXPECT_TRUE(after(100, 4));
    // Off the button the repeat pauses; back on it resumes.
    tab->Perform(WM_MOUSEMOVE, MK_LBUTTON, tabtest::At(90, 12));
    EXPECT_FALSE(after(100, 5, 300));
    EXPECT_FALSE(after(100, 5, 300));
    tab->Perform(WM_MOUSEMOVE, MK_LBUTTON, tabtest::At(x, 12));
    // Back on the button, the next 100 ms scrolls again, with no fresh 400 ms delay.
    EXPECT_TRUE(after(100, 5));
    // Until the last tab fits.
    for (int i = 0; i < 40 && tab->Repeating(); ++i) {
        int before = tab->First();
        AdvanceTestClock(100);
        // Waits for either a scroll or the timer stopping, since the final tick may only stop it.
        ASSERT_TRUE(tabtest::PumpUntil([&] { return tab->First() != before || !tab->Repeating(); }, testsupport::kPatienceMs));
    }
    EXPECT_FALSE(tab->Repeating());
    EXPECT_EQ(tab->End(), 20);
    tab->Perform(WM_LBUTTONUP, 0, tabtest::At(x, 12));
    // Releasing draws the right arrow back in place, so the pixel it had moved onto shows the
    // silver face again.
    EXPECT_EQ(tabtest::Pixel(Wnd(), 188 + tab->Font->Height / 3, 12), ColorToRGB(clSilver));

    int first = tab->First();
    tab->Perform(WM_LBUTTONDOWN, MK_LBUTTON, tabtest::At(tab->LeftSpin().Left + 3, 12));
    EXPECT_EQ(tab->First(), first - 1);
    // The release point (3, 12) is still on the left spin button; releasing stops the repeat.
    tab->Perform(WM_LBUTTONUP, 0, tabtest::At(3, 12));
    EXPECT_FALSE(tab->Repeating());
}

TEST_F(LMPageTabTest, ClicksSelectTabsAndTheSliverScrollsIn)
{
    Fill(12);
    TRect b = tab->Tab(1);
    // Clicking tab 1 reports 1 and paints it as the active black tab, and a second click on it
    // reports nothing.
    tab->Perform(WM_LBUTTONDOWN, MK_LBUTTON, tabtest::At(b.Left + 5, 12));
    EXPECT_EQ(changes, std::vector<int>{1});
    EXPECT_EQ(tabtest::Pixel(Wnd(), b.Left + 5, 21), ColorToRGB(clBlack));
    tab->Perform(WM_LBUTTONDOWN, MK_LBUTTON, tabtest::At(b.Left + 5, 12));
    EXPECT_EQ(changes.size(), 1u);

    tab->Perform(WM_KEYDOWN, VK_RIGHT, 1);
    tab->Perform(WM_KEYDOWN, VK_RIGHT, 1);
    tab->Perform(WM_KEYDOWN, VK_RIGHT, 1);
    ASSERT_EQ(tab->First(), 3);
    // After scrolling to first 3, a click on the sliver at the left edge selects index 2, the tab
    // just before the view. It scrolls that tab back in so it starts s pixels after the left spin
    // button.
    tab->Perform(WM_LBUTTONDOWN, MK_LBUTTON, tabtest::At(tab->LeftSpin().Right + 1, 3));
    EXPECT_EQ(changes.back(), 2);
    EXPECT_EQ(tab->First(), 2);
    EXPECT_EQ(tab->Tab(2).Left, tab->LeftSpin().Right + 4);

    // The last, cut tab scrolls into view when clicked.
    TStringList titles;
    for (const char *title : {"A", "B", "C", "一二三四五六七八"})
        titles.Add(title);
    // Assigning Titles lays the tabs out afresh: the long fourth title still gets a tab, cut off s
    // pixels before the right spin button.
    tab->Titles = &titles;
    ASSERT_EQ(tab->End(), 4);
    TRect cut = tab->Tab(3);
    ASSERT_EQ(cut.Right, tab->RightSpin().Left - 4);
    // Clicking the cut tab selects it and scrolls two tabs out so it shows whole, its width again
    // the title width plus 4*4 + 8 = 24.
    tab->Perform(WM_LBUTTONDOWN, MK_LBUTTON, tabtest::At(cut.Left + 2, 12));
    EXPECT_EQ(changes.back(), 3);
    EXPECT_EQ(tab->First(), 2);
    EXPECT_EQ(tab->Tab(3).Right, tab->Tab(3).Left + tab->TitleWidth(3) + 24);
}

TEST_F(LMPageTabTest, SetActiveTabItemScrollsAndReportsOnlyChanges)
{
    Fill(12);
    // Re-selecting active tab 0 and the out-of-range indexes -1 and 12 report nothing.
    tab->SetActiveTabItem(0);
    tab->SetActiveTabItem(-1);
    tab->SetActiveTabItem(12);
    EXPECT_TRUE(changes.empty());
    // Selecting a tab out of view reports it and scrolls until it lies between First and End;
    // going back to tab 1 scrolls left just far enough to make it first.
    tab->SetActiveTabItem(10);
    EXPECT_EQ(changes, std::vector<int>{10});
    EXPECT_LE(tab->First(), 10);
    EXPECT_LT(10, tab->End());
    tab->SetActiveTabItem(1);
    EXPECT_EQ(tab->First(), 1);
    EXPECT_EQ(changes.back(), 1);

    // Filled and selected before its first paint, a strip scrolls by its real width.
    auto *fresh = new ProbeTab(form);
    fresh->Parent = form;
    fresh->SetBounds(0, 30, 188, 24);
    for (int i = 0; i < 12; ++i)
        fresh->AddTitle("A");
    // A strip never painted still lays out against its set bounds: tab 2 fits in 188 pixels, so
    // nothing scrolls.
    fresh->SetActiveTabItem(2);
    EXPECT_EQ(fresh->First(), 0);
    EXPECT_GT(fresh->End(), 2);
}

TEST_F(LMPageTabTest, FlatTabsShadeTheActiveOneTowardItsEdges)
{
    Fill(3);
    tab->Slope = 0;
    tab->Repaint();
    TRect a = tab->Tab(0);
    int c = (a.Top + a.Bottom) / 2;
    for (int y : {1, 5, c, 20, 23}) {
        // Lightened by |y - c| * 80 / height percent. With a height of 24 and c at 12, row 1 gets
        // 11*80/24 = 36%, which turns silver 0xC0C0C0 into 0xD6D6D6, and the centre row stays
        // silver.
        TColor expected = ShadeColor(clSilver, std::abs(y - c) * 80 / (a.Bottom - a.Top), true);
        EXPECT_EQ(tabtest::Pixel(Wnd(), a.Left + 1, y), ColorToRGB(expected)) << y;
    }
    EXPECT_NE(tabtest::Pixel(Wnd(), a.Left + 1, 1), tabtest::Pixel(Wnd(), a.Left + 1, c));
}

TEST_F(LMPageTabTest, ArrowsReachTheStripInsideAForm)
{
    Fill(12);
    // Asking for the arrow keys keeps a dialog from using them to move focus, so the strip
    // receives them.
    EXPECT_EQ(tab->Perform(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
}

} // namespace
