// Scroll bars reporting the Win32 scroll codes (the handler may change the
// position), progress bars stepping within their range, spin edits kept within
// their limits (none while the limits are equal), and group boxes holding
// controls.
#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>

#include <string>
#include <vector>

#include "FormsFixture.h"
#include "tests/support/QtInput.h"
#include "platform/forms/TButton.h"
#include "platform/forms/TCSpinEdit.h"
#include "platform/forms/TForm.h"
#include "platform/forms/TGroupBox.h"
#include "platform/forms/TProgressBar.h"
#include "platform/forms/TScreen.h"
#include "platform/forms/TScrollBar.h"

using namespace win;
using formstest::App;

namespace {

// Adds nothing to the fixture; the tests use its form and Add.
class RangeControlsTest : public formstest::ControlsOnForm {};

TEST_F(RangeControlsTest, ScrollBarReportsScrollCodes)
{
    auto *bar = Add<TScrollBar>();
    bar->Kind = sbVertical;
    bar->SetParams(10, 0, 100);
    bar->LargeChange = 20;
    std::vector<std::pair<TScrollCode, int>> seen;
    // Each scroll reports its code and the proposed position, and a change to pos decides where
    // the bar ends. A page down from 10 with LargeChange 20 proposes 30, and the handler answers
    // 35.
    bar->OnScroll = [&](TObject *sender, TScrollCode code, int &pos) {
        EXPECT_EQ(sender, bar);
        seen.emplace_back(code, pos);
        if (code == scPageDown)
            pos = 35;
    };
    int changes = 0;
    bar->OnChange = [&](TObject *) { ++changes; };
    form->Show();
    auto *slider = static_cast<QAbstractSlider *>(bar->Widget());
    EXPECT_EQ(slider->value(), 10);
    slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar->Position, 35);
    EXPECT_EQ(slider->value(), 35);
    slider->triggerAction(QAbstractSlider::SliderSingleStepSub);
    slider->triggerAction(QAbstractSlider::SliderToMaximum);
    // Each action reports its own code and then scEndScroll at the final position. 35 less one
    // line is 34, and going to the maximum gives 100.
    std::vector<std::pair<TScrollCode, int>> expected{{scPageDown, 30}, {scEndScroll, 35}, {scLineUp, 34},
                                                      {scEndScroll, 34}, {scBottom, 100}, {scEndScroll, 100}};
    EXPECT_EQ(seen, expected);
    // One OnChange for each triggered action: page down, line up and to maximum.
    EXPECT_EQ(changes, 3);
    // A position past the maximum is clamped to 100.
    bar->Position = 500;
    EXPECT_EQ(bar->Position, 100);
}

TEST_F(RangeControlsTest, ProgressSpinAndGroupBox)
{
    auto *progress = Add<TProgressBar>();
    progress->Max = 150;
    // Stepping more often than the range needs leaves the position at Max, not past it.
    for (int i = 0; i < 16; ++i)
        progress->StepIt();
    EXPECT_EQ(progress->Position, 150);

    auto *spin = Add<TCSpinEdit>();
    spin->MinValue = 0;
    spin->MaxValue = 1000;
    spin->Increment = 5;
    int changes = 0;
    spin->OnChange = [&](TObject *) { ++changes; };
    // 1200 is clamped to MaxValue 1000, which is the first OnChange. Stepping down by Increment 5
    // gives 995, the second.
    spin->Value = 1200;
    EXPECT_EQ(spin->Value, 1000);
    form->Show();
    auto *box = static_cast<QSpinBox *>(spin->Widget());
    box->stepDown();
    EXPECT_EQ(spin->Value, 995);
    EXPECT_EQ(changes, 2);
    // Equal limits mean no limits, so 5000 stands.
    spin->MinValue = 1;
    spin->MaxValue = 1;
    spin->Value = 5000;
    EXPECT_EQ(spin->Value, 5000);

    // Typing off: keys that type change nothing, the arrow keys still step.
    auto *stepped = Add<TCSpinEdit>();
    stepped->MinValue = 1;
    stepped->MaxValue = 20;
    stepped->Value = 8;
    stepped->EditorEnabled = false;
    auto *steppedBox = static_cast<QSpinBox *>(stepped->Widget());
    auto key = [steppedBox](int k, const char *text = "") { testsupport::KeyClick(steppedBox, k, text); };
    // With the editor off, End, Backspace and 5 leave the text as it was, so Return still finds 8.
    // Up then steps to 9.
    key(Qt::Key_End);
    key(Qt::Key_Backspace);
    key(Qt::Key_5, "5");
    key(Qt::Key_Return);
    EXPECT_EQ(stepped->Value, 8);
    key(Qt::Key_Up);
    EXPECT_EQ(stepped->Value, 9);
    // Typing on again: the typed number is taken.
    stepped->EditorEnabled = true;
    // End and Backspace now remove the 9, so the field reads 4 when Return takes it.
    key(Qt::Key_End);
    key(Qt::Key_Backspace);
    key(Qt::Key_4, "4");
    key(Qt::Key_Return);
    EXPECT_EQ(stepped->Value, 4);

    auto *group = Add<TGroupBox>();
    group->Caption = "步长";
    // The form owns the button, but it is placed in the group, so its widget's parent is the
    // group's widget.
    auto *inside = new TButton(form);
    inside->Parent = group;
    inside->SetBounds(10, 20, 40, 20);
    EXPECT_EQ(static_cast<QGroupBox *>(group->Widget())->title(), QStringView(u"步长").toString());
    EXPECT_EQ(inside->Widget()->parentWidget(), group->Widget());
}

// A number typed into a spin edit stands as typed, past the limits too, and
// counts as the nearest limit; Enter (or leaving the field) shows that limit.
TEST_F(RangeControlsTest, ANumberTypedPastTheLimitsBecomesTheNearestLimit)
{
    auto *spin = Add<TCSpinEdit>();
    spin->MinValue = 0;
    spin->MaxValue = 1000;
    spin->Value = 10;
    form->Show();
    auto *box = static_cast<QSpinBox *>(spin->Widget());
    auto key = [box](int k, const QString &text = {}) { testsupport::KeyClick(box, k, text); };
    const struct {
        const char *typed, *shown;
        int value;
    } cases[] = {{"1500", "1500", 1000}, {"*15*00", "1500", 1000}, {"-5", "-5", 0}, {"999", "999", 999}};
    for (const auto &c : cases) {
        // Selecting all first makes the typed keys replace the text left by the previous case.
        box->selectAll();
        for (const char *p = c.typed; *p; ++p)
            key(*p >= '0' && *p <= '9' ? Qt::Key_0 + (*p - '0') : *p == '-' ? Qt::Key_Minus : Qt::Key_Asterisk,
                QString(QChar(*p)));
        EXPECT_EQ(std::string(AnsiString(spin->Text).c_str()), c.shown) << c.typed;
        EXPECT_EQ(spin->Value, c.value) << c.typed;
        // Enter replaces the typed text with the value, so 1500 becomes 1000.
        key(Qt::Key_Return);
        EXPECT_EQ(std::string(AnsiString(spin->Text).c_str()), std::to_string(c.value)) << c.typed;
        EXPECT_EQ(spin->Value, c.value) << c.typed;
    }
}

// The text stands as typed while the field has the keyboard, leading zeros and
// all, whatever value the digits so far make; the value is settled (and shown
// as a plain number) when the field loses the keyboard.
TEST_F(RangeControlsTest, ATypedTextStandsUntilTheFieldIsLeft)
{
    auto *spin = Add<TCSpinEdit>();
    auto *other = Add<TButton>();
    other->SetBounds(150, 10, 60, 24);
    form->Show();
    // The form must be the active form so that focusing the button later gives the spin edit a
    // real focus-out, which is what settles the value.
    form->Widget()->activateWindow();
    ASSERT_TRUE(formstest::PumpUntil([&] { return Screen->ActiveForm == form; }));
    auto *box = static_cast<QSpinBox *>(spin->Widget());
    // Each row sets the limits and a start value, then gives the digits typed, the text shown, the
    // value counted and the text after leaving. Under MinValue 1, both 0 and 00 count and settle
    // as 1.
    const struct {
        int min, max, start;
        const char *typed, *shown;
        int value;
        const char *left;
    } cases[] = {
        {1, 1000, 30, "0289", "0289", 289, "289"},
        {0, 1000, 30, "007", "007", 7, "7"},
        {1, 1000, 30, "0", "0", 1, "1"},
        {1, 1000, 30, "00", "00", 1, "1"},
        {5, 1000, 30, "012", "012", 12, "12"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        spin->MinValue = c.min;
        spin->MaxValue = c.max;
        spin->Value = c.start;
        spin->SetFocus();
        // Select all and then Delete empties the field, so no digit of the start value 30 stays
        // behind.
        box->selectAll();
        testsupport::KeyClick(box, Qt::Key_Delete);
        for (const char *p = c.typed; *p; ++p) {
            testsupport::KeyClick(box, Qt::Key_0 + (*p - '0'), QString(QChar(*p)));
            // The prefix typed so far (02 after the second key of 0289) must stand in both the
            // control's Text and its inner line edit.
            const std::string sofar(c.typed, p + 1);
            EXPECT_EQ(std::string(AnsiString(spin->Text).c_str()), sofar);
            EXPECT_EQ(box->findChild<QLineEdit *>()->text().toStdString(), sofar);
        }
        EXPECT_EQ(std::string(AnsiString(spin->Text).c_str()), c.shown);
        EXPECT_EQ(spin->Value, c.value);
        // Taking the keyboard away turns 0289 into 289. The value was already 289 while the digits
        // were typed.
        other->SetFocus();
        EXPECT_EQ(std::string(AnsiString(spin->Text).c_str()), c.left);
        EXPECT_EQ(box->findChild<QLineEdit *>()->text().toStdString(), c.left);
        EXPECT_EQ(spin->Value, c.value);
    }
}

} // namespace
