// Every edit box of the form library pastes only text, bounded by what the box
// holds, by every way a person pastes, whatever the clipboard holds.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTextEdit>

#include <functional>
#include <string>
#include <vector>

#include "platform/forms/TCSpinEdit.h"
#include "platform/forms/TComboBox.h"
#include "platform/forms/TEdit.h"
#include "platform/forms/TMemo.h"
#include "platform/forms/TRichEdit.h"
#include "platform/forms/WindowHost.h"
#include "platform/win/Sound.h"
#include "tests/platform/forms/FormsFixture.h"
#include "tests/support/PastePaths.h"

using namespace win;
using testsupport::Clip;
using testsupport::EditUnderTest;
using testsupport::PastePath;

namespace {

class PasteTest : public formstest::ControlsOnForm {
protected:
    void SetUp() override
    {
        ControlsOnForm::SetUp();
        form->Show();
        formstest::PumpUntil([this] { return form->Widget()->isVisible(); });
    }
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        ControlsOnForm::TearDown();
    }
};

struct Kind {
    const char *name;
    // Makes the box on the form; the box under test and its window's widget.
    std::function<EditUnderTest(TForm *, QWidget *&shown, TControl *&control)> make;
    bool freeText; // takes any text (a spin edit takes numbers only)
    bool menu;     // has the standard edit menu
};

EditUnderTest ForWidget(QWidget *keys, QWidget *mouse, bool menu)
{
    EditUnderTest e;
    e.keys = keys;
    e.mouse = mouse;
    if (menu)
        e.askForMenu = [mouse] { testsupport::RightClick(mouse, mouse->rect().center()); };
    return e;
}

const std::vector<Kind> &Kinds()
{
    static const std::vector<Kind> kinds = {
        {"edit box",
         [](TForm *f, QWidget *&shown, TControl *&control) {
             auto *e = new TEdit(f);
             control = e;
             e->Parent = f;
             shown = e->Widget();
             return ForWidget(shown, shown, true);
         },
         true, true},
        {"memo",
         [](TForm *f, QWidget *&shown, TControl *&control) {
             auto *e = new TMemo(f);
             control = e;
             e->Parent = f;
             auto *text = static_cast<QTextEdit *>(e->Widget());
             shown = text;
             return ForWidget(text, text->viewport(), true);
         },
         true, true},
        {"rich edit (the note editor's)",
         [](TForm *f, QWidget *&shown, TControl *&control) {
             auto *e = new TRichEdit(f);
             control = e;
             e->Parent = f;
             auto *text = static_cast<QTextEdit *>(e->Widget());
             shown = text;
             return ForWidget(text, text->viewport(), false);
         },
         true, false},
        {"editable combo box",
         [](TForm *f, QWidget *&shown, TControl *&control) {
             auto *c = new TComboBox(f);
             control = c;
             c->Parent = f;
             c->Style = csDropDown;
             auto *box = static_cast<QComboBox *>(c->Widget());
             shown = box;
             return ForWidget(box, box->lineEdit(), true);
         },
         true, true},
        {"spin edit",
         [](TForm *f, QWidget *&shown, TControl *&control) {
             auto *s = new TCSpinEdit(f);
             control = s;
             s->Parent = f;
             s->MaxValue = 100;
             shown = s->Widget();
             EditUnderTest e = ForWidget(shown, shown->findChild<QLineEdit *>(), true);
             e.askForMenu = [shown] { testsupport::RightClick(shown, shown->rect().center()); };
             return e;
         },
         false, true},
    };
    return kinds;
}

} // namespace

TEST_F(PasteTest, EveryEditBoxPastesOnlyTextBoundedByEveryPathWhateverTheClipboardHolds)
{
    const Clip clips[] = {Clip::Empty, Clip::ImageOnly, Clip::FilesOnly, Clip::ShortText, Clip::HugeText};
    const PastePath paths[] = {PastePath::CtrlV, PastePath::ShiftInsert, PastePath::MiddleButton, PastePath::EditMenu};
    auto pump = [](std::function<bool()> done) { return formstest::PumpUntil(done); };
    for (const Kind &kind : Kinds()) {
        for (PastePath path : paths) {
            if (path == PastePath::EditMenu && !kind.menu)
                continue;
            for (Clip clip : clips) {
                SCOPED_TRACE(std::string(kind.name) + ", " + testsupport::PathName(path) + ", " +
                             testsupport::ClipName(clip));
                QWidget *shown = nullptr;
                TControl *control = nullptr;
                const EditUnderTest edit = kind.make(form, shown, control);
                shown->setFocus();
                const QString before = testsupport::ShownText(shown);
                testsupport::FillClipboard(clip);
                testsupport::PasteBy(path, edit, pump);
                const QString text = testsupport::ShownText(shown);
                // The toolkit's X selection is not there without X: the middle
                // button pastes nothing here.
                const bool takesText = path != PastePath::MiddleButton;
                switch (clip) {
                case Clip::ShortText:
                    if (takesText) {
                        EXPECT_EQ(text.size(), before.size() + 1) << text.toStdString();
                        EXPECT_TRUE(text.contains(QString::fromUtf16(testsupport::kShortClip))) << text.toStdString();
                    } else {
                        EXPECT_EQ(text, before);
                    }
                    break;
                case Clip::HugeText:
                    // As much as the box holds, the head of the text.
                    EXPECT_LE(text.size(), 32767);
                    if (takesText && kind.freeText) {
                        EXPECT_GT(text.size(), 0);
                    }
                    break;
                default:
                    EXPECT_EQ(text, before) << text.left(80).toStdString();
                    break;
                }
                delete control;
            }
        }
    }
}

// The programs keep their text in GBK: a character it cannot hold (an emoji, a
// character of the supplementary planes, "ñ", "ß", "¥") stays out of every
// edit box with a beep, whether typed, given by an input method, pasted or
// dropped, instead of reaching the program as '?'. What GBK holds goes in.
TEST_F(PasteTest, CharactersGbkCannotHoldStayOutOfEveryEditBoxWithABeep)
{
    RecordSounds(true);
    for (const Kind &kind : Kinds()) {
        if (!kind.freeText)
            continue;
        SCOPED_TRACE(kind.name);
        QWidget *shown = nullptr;
        TControl *control = nullptr;
        const EditUnderTest edit = kind.make(form, shown, control);
        shown->setFocus();
        const size_t beeps = RecordedMessageBeeps().size();
        for (const char16_t *typed : {u"a", u"\U0001F600", u"\U00020000", u"\u00F1", u"\u00DF", u"\u00A5", u"中"})
            testsupport::KeyClick(edit.keys, Qt::Key_unknown, QString::fromUtf16(typed));
        EXPECT_EQ(testsupport::ShownText(shown), QString::fromUtf16(u"a中"));
        EXPECT_EQ(RecordedMessageBeeps().size(), beeps + 5);
        // An input method's text keeps what GBK holds.
        QInputMethodEvent composed;
        composed.setCommitString(QString::fromUtf16(u"\u00DF\u20AC"));
        QCoreApplication::sendEvent(edit.keys, &composed);
        // A paste keeps what GBK holds of the text, where the caret stands.
        QGuiApplication::clipboard()->setText(QString::fromUtf16(u"x\U0001F600y"));
        testsupport::PasteBy(PastePath::CtrlV, edit, [](std::function<bool()> done) { return formstest::PumpUntil(done); });
        EXPECT_EQ(testsupport::ShownText(shown), QString::fromUtf16(u"a中\u20ACxy"));
        EXPECT_EQ(RecordedMessageBeeps().size(), beeps + 7);
        // What the program reads is what the box shows, with no '?'.
        const std::string read = control->GetCaption().c_str();
        EXPECT_EQ(read.substr(0, read.find('\r')), GbkText(QString::fromUtf16(u"a中\u20ACxy")));
        delete control;
    }
    RecordSounds(false);
}

// The form ends from inside the loop of its edit box's open menu (a timer of
// the program closes it): the menu goes with it, and nothing is freed twice.
TEST(EditMenuTest, AFormEndedUnderItsEditsOpenMenuTakesTheMenuAlong)
{
    formstest::App();
    auto *form = new TForm(&formstest::App());
    form->SetBounds(0, 0, 300, 200);
    auto *edit = new TEdit(form);
    edit->Parent = form;
    form->Show();
    ASSERT_TRUE(formstest::PumpUntil([form] { return form->Widget()->isVisible(); }));
    bool ended = false;
    testsupport::Person person([&] {
        if (ended || !QApplication::activePopupWidget())
            return;
        ended = true;
        delete form;
    });
    testsupport::RightClick(edit->Widget(), edit->Widget()->rect().center());
    EXPECT_TRUE(formstest::PumpUntil([&] { return ended && !QApplication::activePopupWidget(); }));
}
