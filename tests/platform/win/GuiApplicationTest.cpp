// The application object's toolkit texts: the standard dialogs speak Chinese.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>

#include "GuiTestSupport.h"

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

} // namespace
