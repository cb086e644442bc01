// Panels laid out by their alignment and painted with their bevel and caption,
// paint boxes painting through OnPaint, and labels sized to their text.
#include <functional>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTextEdit>
#include <QWidget>

#include "FormsFixture.h"
#include "platform/forms/TButton.h"
#include "platform/forms/TForm.h"
#include "platform/forms/TSpeedButton.h"
#include "platform/forms/TMemo.h"
#include "platform/forms/TEdit.h"
#include "platform/forms/TComboBox.h"
#include "platform/forms/TCheckBox.h"
#include "platform/forms/TCSpinEdit.h"
#include "platform/forms/TLabel.h"
#include "platform/forms/TPaintBox.h"
#include "platform/forms/TPanel.h"
#include "platform/gdi/Gdi.h"

using namespace win;
using formstest::App;
using formstest::Pixel;
using formstest::PumpUntil;

namespace {

// Each test gets a new borderless 400x200 form, which TearDown deletes, and Add creates its
// controls with that form as owner.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        form = new TForm(&App());
        form->BorderStyle = bsNone;
        form->SetBounds(0, 0, 400, 200);
    }
    void TearDown() override { delete form; }
    template <typename T>
    T *Add(TWinControl *parent, TAlign align, int width, int height)
    {
        auto *c = new T(form);
        c->Parent = parent;
        c->SetBounds(0, 0, width, height);
        // Align is set last, after the bounds, so the width or height the alignment keeps is the
        // one given here.
        c->Align = align;
        return c;
    }
    TForm *form = nullptr;
};

TEST_F(ControlsTest, PanelsTakeTheirPlacesByAlignment)
{
    auto *client = Add<TPanel>(form, alClient, 10, 10);
    auto *top = Add<TPanel>(form, alTop, 10, 30);
    auto *bottom = Add<TPanel>(form, alBottom, 10, 20);
    auto *left = Add<TPanel>(form, alLeft, 50, 10);
    auto *right = Add<TPanel>(form, alRight, 40, 10);
    auto *inner = Add<TPanel>(client, alBottom, 10, 15);
    form->Show();
    // The form's client size after it is shown; the expected rectangles below are worked out from
    // it.
    int w = form->ClientWidth;
    int h = form->ClientHeight;
    // Top and bottom take the full width first; left and right then fill the height between them,
    // from 30 to h - 20, and the client panel gets the rest.
    EXPECT_EQ(top->GetBoundsRect(), TRect(0, 0, w, 30));
    EXPECT_EQ(bottom->GetBoundsRect(), TRect(0, h - 20, w, h));
    EXPECT_EQ(left->GetBoundsRect(), TRect(0, 30, 50, h - 20));
    EXPECT_EQ(right->GetBoundsRect(), TRect(w - 40, 30, w, h - 20));
    EXPECT_EQ(client->GetBoundsRect(), TRect(50, 30, w - 40, h - 20));
    // The inner panel is aligned inside the client panel, in the client panel's own coordinates.
    EXPECT_EQ(inner->GetBoundsRect(), TRect(0, client->Height - 15, client->Width, client->Height));

    form->SetBounds(0, 0, 300, 150);
    EXPECT_EQ(client->GetBoundsRect(), TRect(50, 30, form->ClientWidth - 40, form->ClientHeight - 20));
    top->Visible = false;
    // A hidden top panel gives up its strip, so the left panel moves up to 0.
    EXPECT_EQ(left->Top, 0);

    // The user sizes the window: the form takes the size and the panels follow.
    form->Widget()->resize(360, 240);
    EXPECT_EQ(form->ClientWidth, 360);
    EXPECT_EQ(form->ClientHeight, 240);
    // The top panel is still hidden, so the client panel starts at row 0: it spans 50 to 320
    // across and 0 to 220 down.
    EXPECT_EQ(client->GetBoundsRect(), TRect(50, 0, 360 - 40, 240 - 20));
}

TEST_F(ControlsTest, AClientControlSqueezedOutByItsSiblingsKeepsZeroWidth)
{
    // A bar narrower than its fixed boxes: the client box has no room left.
    auto *bar = Add<TPanel>(form, alBottom, 10, 18);
    auto *client = Add<TPaintBox>(bar, alClient, 100, 18);
    auto *left = Add<TPaintBox>(bar, alLeft, 370, 18);
    auto *right = Add<TPaintBox>(bar, alRight, 44, 18);
    form->Show();
    // At width 200 the fixed boxes need 370 + 44 = 414, more than the bar has, so the client box
    // ends up 0 wide, not negative, and the fixed boxes keep their widths.
    form->SetBounds(0, 0, 200, 100);
    EXPECT_EQ(client->Width, 0);
    EXPECT_EQ(left->Width, 370);
    EXPECT_EQ(right->Width, 44);
    form->SetBounds(0, 0, 600, 100);
    // Once there is room again, the client box spans from 370 to 44 short of the bar's right edge.
    EXPECT_EQ(client->GetBoundsRect(), TRect(370, 0, bar->Width - 44, 18));
}

TEST_F(ControlsTest, PanelPaintsColourBevelAndCaption)
{
    auto *panel = Add<TPanel>(form, alNone, 120, 40);
    panel->Color = clNavy;
    panel->Font->Color = clYellow;
    panel->Caption = "面板";
    form->Show();
    panel->Repaint();
    // The raised bevel draws the top-left pixel in the highlight colour and the bottom-right one,
    // (119, 39) on a 120x40 panel, in the shadow colour.
    EXPECT_EQ(Pixel(panel, 0, 0), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(Pixel(panel, 119, 39), ColorToRGB(clBtnShadow));
    EXPECT_EQ(Pixel(panel, 5, 5), ColorToRGB(clNavy));
    // Where the caption's glyphs fall depends on the font, so the middle of the panel is scanned
    // for any yellow pixel.
    bool yellow = false;
    for (int y = 10; y < 30 && !yellow; ++y)
        for (int x = 30; x < 90 && !yellow; ++x)
            yellow = Pixel(panel, x, y) == ColorToRGB(clYellow);
    EXPECT_TRUE(yellow);
    // With the outer bevel gone the corner shows the panel's own colour.
    panel->BevelOuter = bvNone;
    panel->Repaint();
    EXPECT_EQ(Pixel(panel, 0, 0), ColorToRGB(clNavy));
}

TEST_F(ControlsTest, PaintBoxPaintsThroughOnPaint)
{
    auto *box = Add<TPaintBox>(form, alNone, 50, 50);
    int paints = 0;
    box->OnPaint = [&](TObject *sender) {
        EXPECT_EQ(sender, box);
        ++paints;
        box->Canvas->Brush->Color = clLime;
        box->Canvas->FillRect(TRect(0, 0, 10, 10));
    };
    form->Show();
    // Repaint paints at once, so the handler has run and the test reads the pixel with no pumping.
    box->Repaint();
    EXPECT_GT(paints, 0);
    EXPECT_EQ(Pixel(box, 5, 5), ColorToRGB(clLime));
    EXPECT_EQ(box->ClassName(), AnsiString("TPaintBox"));
}

// A paint box is part of the panel that holds it: marking the panel for
// repainting (or repainting it now) paints the box again, from what its handler
// draws now. A chart's quote column is such a box, and the figures it shows are
// brought up to date that way.
TEST_F(ControlsTest, APaintBoxIsPaintedAgainWithThePanelThatHoldsIt)
{
    auto *panel = Add<TPanel>(form, alRight, 120, 80);
    auto *inPanel = Add<TPaintBox>(panel, alClient, 10, 10);
    auto *onForm = Add<TPaintBox>(form, alNone, 40, 40);
    // Captured by reference, so each painting uses the colour the current case has just set.
    TColor colour = clLime;
    for (TPaintBox *box : {inPanel, onForm})
        box->OnPaint = [&colour, box](TObject *) {
            box->Canvas->Brush->Color = colour;
            box->Canvas->FillRect(TRect(0, 0, box->Width, box->Height));
        };
    form->Show();
    inPanel->Repaint();
    onForm->Repaint();
    ASSERT_EQ(Pixel(inPanel, 5, 5), ColorToRGB(clLime));
    struct Case {
        const char *how;
        TWinControl *holder;
        TPaintBox *box;
        bool now;
        TColor colour;
    };
    const Case cases[] = {
        {"the panel's Invalidate", panel, inPanel, false, clRed},
        {"the panel's Repaint", panel, inPanel, true, clBlue},
        {"the form's Invalidate", form, onForm, false, clYellow},
    };
    for (const Case &c : cases) {
        colour = c.colour;
        // Repaint draws at once; Invalidate only marks the holder, and the box's new colour shows
        // after the loop runs.
        if (c.now)
            c.holder->Repaint();
        else
            c.holder->Invalidate();
        const COLORREF wanted = ColorToRGB(c.colour);
        if (c.now) {
            EXPECT_EQ(Pixel(c.box, 5, 5), wanted) << c.how << ": painted at once";
        }
        // Both ways must end with the box showing the new colour within 3000 ms.
        EXPECT_TRUE(PumpUntil([&] { return Pixel(c.box, 5, 5) == wanted; }, 3000)) << c.how;
    }
}

TEST_F(ControlsTest, LabelSizesToItsText)
{
    auto *label = Add<TLabel>(form, alNone, 10, 10);
    // The width grows past the given 10 while AutoSize, which this test expects on by default, is
    // in effect.
    label->Caption = "价格(&P)";
    form->Show();
    int oneLine = label->Width;
    EXPECT_GT(oneLine, 10);
    label->Caption = "价格价格价格价格";
    EXPECT_GT(label->Width, oneLine);
    // With AutoSize off, the set width of 20 stays however long the caption is.
    label->AutoSize = false;
    label->SetBounds(0, 0, 20, 13);
    label->Caption = "很长很长很长很长很长";
    EXPECT_EQ(label->Width, 20);
}

TEST_F(ControlsTest, ADisabledButtonGreysItsTextWhateverTheFontColour)
{
    auto *button = Add<TButton>(form, alNone, 90, 30);
    button->Caption = "应用";
    button->Font->Color = clRed;
    // Called explicitly after setting the colour, before the form is shown.
    button->FontChanged();
    form->Show();
    // Counts the pure red pixels in a grab of the button's widget.
    auto redPixels = [&] {
        QImage image = button->Widget()->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == QColor(255, 0, 0);
        return n;
    };
    EXPECT_GT(redPixels(), 0);
    button->Enabled = false;
    // Disabled, the button shows no pure red although its font colour is still red.
    EXPECT_EQ(redPixels(), 0);
}

// A control's widget stays until the event loop is back, since it may be in the
// middle of an event of its own when its control goes (a space pressed on the
// hot-key help's button closes the help). Whatever the widget signals meanwhile,
// the space let go, a text or a value set, reaches nothing of the gone control.
TEST_F(ControlsTest, AWidgetSignallingAfterItsControlWentCallsNothing)
{
    struct Case {
        const char *name;
        std::function<TControl *()> make;
        // Drives the widget directly, making it emit the signal it would send on user input.
        std::function<void(QWidget *)> poke;
    };
    const Case cases[] = {
        {"button", [&] { return Add<TButton>(form, alNone, 80, 24); },
         [](QWidget *w) { static_cast<QAbstractButton *>(w)->click(); }},
        {"speed button", [&] { return Add<TSpeedButton>(form, alNone, 80, 24); },
         [](QWidget *w) { w->findChild<QAbstractButton *>() ? w->findChild<QAbstractButton *>()->click()
                                                            : static_cast<QAbstractButton *>(w)->click(); }},
        {"check box", [&] { return Add<TCheckBox>(form, alNone, 80, 24); },
         [](QWidget *w) { static_cast<QAbstractButton *>(w)->toggle(); }},
        {"edit", [&] { return Add<TEdit>(form, alNone, 80, 24); },
         [](QWidget *w) { static_cast<QLineEdit *>(w)->setText("x"); }},
        {"memo", [&] { return Add<TMemo>(form, alNone, 80, 60); },
         [](QWidget *w) { (qobject_cast<QTextEdit *>(w) ? qobject_cast<QTextEdit *>(w) : w->findChild<QTextEdit *>())
                              ->setPlainText("x"); }},
        {"combo box", [&] {
             auto *box = Add<TComboBox>(form, alNone, 80, 24);
             box->Items->Add("一");
             box->Items->Add("二");
             return box;
         },
         [](QWidget *w) {
             auto *box = qobject_cast<QComboBox *>(w) ? qobject_cast<QComboBox *>(w) : w->findChild<QComboBox *>();
             // Picks the other index, so the current item changes whichever one was current.
             box->setCurrentIndex(box->currentIndex() == 1 ? 0 : 1);
         }},
        {"spin edit", [&] { return Add<TCSpinEdit>(form, alNone, 80, 24); },
         [](QWidget *w) { (qobject_cast<QSpinBox *>(w) ? qobject_cast<QSpinBox *>(w) : w->findChild<QSpinBox *>())
                              ->setValue(7); }},
    };
    form->Show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TControl *control = c.make();
        // QPointer becomes null when the widget is deleted, which is how the test sees whether the
        // widget is gone.
        QPointer<QWidget> widget = control->Widget();
        ASSERT_TRUE(widget);
        delete control;
        // Deleting the control leaves its widget alive until deferred deletions run.
        ASSERT_TRUE(widget) << "the widget goes when the event loop is back";
        c.poke(widget);
        // Runs the pending deferred deletions, after which the widget is expected to be gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(widget.isNull());
    }
}

// A font changed after the control is on the screen shows at its next painting,
// as the form library's controls repaint on a change of their font: a label's
// colour set alone, or set before a new caption.
TEST_F(ControlsTest, AFontChangedOnAShownControlShowsWithoutBeingApplied)
{
    auto *alone = Add<TLabel>(form, alNone, 120, 20);
    auto *captioned = Add<TLabel>(form, alNone, 120, 20);
    captioned->Top = 30;
    alone->Caption = "最高 2096.19";
    captioned->Caption = "------";
    form->Show();
    // Counts the pixels of exactly the given colour in a grab of the control's widget.
    auto colourPixels = [](TControl *control, QColor colour) {
        const QImage image = control->Widget()->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == colour;
        return n;
    };
    ASSERT_EQ(colourPixels(alone, QColor(255, 0, 0)), 0);
    // Unlike the button test, no FontChanged follows, and the change shows anyway.
    alone->Font->Color = clRed;
    EXPECT_GT(colourPixels(alone, QColor(255, 0, 0)), 0) << "a colour set alone";
    captioned->Font->Color = clLime;
    // A negative height is expected to become a pixel size of 16, as the last check reads back.
    captioned->Font->Height = -16;
    captioned->Caption = "最低 2094.39";
    EXPECT_GT(colourPixels(captioned, QColor(0, 255, 0)), 0) << "a colour set before a caption";
    EXPECT_EQ(captioned->Widget()->font().pixelSize(), 16);
}

} // namespace
