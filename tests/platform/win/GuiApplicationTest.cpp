// The application object: the standard dialogs speak Chinese, and a window shown
// behind the user's back takes no keyboard.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>

#include "GuiTestSupport.h"
#include "platform/win/ForegroundRight.h"

namespace {

TEST(GuiApplicationTest, TheToolkitsOwnDialogsSpeakChinese)
{
    wintest::EnsureGui();
    // A save dialog of the toolkit's own (no desktop dialog): what its labels and
    // buttons read while it is open.
    QFileDialog dialog(nullptr, QString::fromUtf16(u"另存为"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList texts;
    QTimer::singleShot(0, &dialog, [&] {
        for (QLabel *label : dialog.findChildren<QLabel *>())
            if (label->isVisible())
                texts << label->text();
        for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
            if (button->isVisible() && !button->text().isEmpty())
                texts << button->text();
        dialog.reject();
    });
    dialog.exec();
    ASSERT_FALSE(texts.isEmpty());
    for (const char *english : {"Look in:", "File &name:", "Files of type:", "&Save", "Save", "Cancel"})
        EXPECT_FALSE(texts.contains(QString::fromLatin1(english))) << english << " in " << texts.join('|').toStdString();
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:").contains(QLatin1String("Look")), false);
}

// The X times of the program's last input and of the active window's last use
// decide; a time of 0 is one the program or the window manager does not know.
TEST(GuiApplicationTest, AProgramTakesTheForegroundUnlessTheUserWentOnElsewhere)
{
    struct Case {
        uint32_t ours, active;
        bool takes;
    } cases[] = {
        {1000, 2000, false},              // the user clicked elsewhere since
        {2000, 1000, true},               // the user's last input came here
        {2000, 2000, true},               // one event, as a click that starts a program
        {0, 2000, true},                  // just started: its starter's right
        {1000, 0, true},                  // an active window with no time
        {0xFFFFFF00u, 0x00000100, false}, // the later one after the clock wrapped
        {0x00000100, 0xFFFFFF00u, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(win::MayTakeForeground(c.ours, c.active), c.takes) << c.ours << " " << c.active;
}

} // namespace
