// The framework's edit boxes paste only text, bounded by their limit, by every
// way a person pastes; and a window that ends under its own open menu leaves
// the menu nothing to free twice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/appframe/AfxMessages.h"
#include "platform/appframe/CComboBox.h"
#include "platform/appframe/CDialog.h"
#include "platform/appframe/CEdit.h"
#include "platform/appframe/CMenu.h"
#include "platform/appframe/CRichEditCtrl.h"
#include "tests/platform/appframe/AppframeFixture.h"
#include "tests/support/PastePaths.h"
#include "tests/support/Person.h"

using namespace win;
using testsupport::Clip;
using testsupport::EditUnderTest;
using testsupport::PastePath;

namespace {

// Both tests build their dialog from this template: a captioned popup of 200 by 120 dialog units
// with no controls, so each edit under test is added to it at run time.
const DialogTemplate kPasteDialog = {WS_POPUP | WS_CAPTION, 0, 0, 0, 200, 120, "粘贴", "宋体", 9, nullptr, 0};

// The centre of the widget in screen coordinates, packed as WM_CONTEXTMENU expects its lParam: x
// in the low word, y in the high word, e.g. (300, 200) gives 200 * 65536 + 300.
LPARAM ScreenPoint(QWidget *w)
{
    const QPoint at = w->mapToGlobal(w->rect().center());
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(at.x()), static_cast<WORD>(at.y())));
}

class PasteTest : public appframetest::AppframeFixture {
protected:
    // The dialog is made and shown active before every test, so each box made later has a shown,
    // active parent.
    void SetUp() override
    {
        AppframeFixture::SetUp();
        ASSERT_TRUE(dlg.CreateIndirect(kPasteDialog));
        appframetest::ShowActive(dlg);
    }
    void TearDown() override
    {
        // Clearing the clipboard first keeps one test's clip from reaching the next test's pastes.
        QGuiApplication::clipboard()->clear();
        dlg.DestroyWindow();
        AppframeFixture::TearDown();
    }
    CDialog dlg;
};

struct Kind {
    const char *name;
    // Makes the box in `parent`; its window.
    std::function<HWND(CWnd *parent)> make;
};

// Keys go to the box's widget itself, but clicks go to the part that takes them: the viewport of a
// plain or rich text edit, or a combo box's line edit. The menu request captures the handle and
// that widget by value, so it stays usable after this returns.
EditUnderTest ForWindow(HWND hwnd)
{
    QWidget *w = WindowWidget(hwnd);
    EditUnderTest e;
    e.keys = w;
    e.mouse = w;
    if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        e.mouse = plain->viewport();
    else if (auto *rich = qobject_cast<QTextEdit *>(w))
        e.mouse = rich->viewport();
    else if (auto *combo = qobject_cast<QComboBox *>(w))
        e.mouse = combo->lineEdit();
    QWidget *at = e.mouse;
    e.askForMenu = [hwnd, at] { SendMessageA(hwnd, WM_CONTEXTMENU, hwnd, ScreenPoint(at)); };
    return e;
}

} // namespace

TEST_F(PasteTest, EveryEditBoxPastesOnlyTextWithinItsLimitByEveryPathWhateverTheClipboardHolds)
{
    // Captured by reference and raised on every make, so each of the 80 boxes (4 kinds, 4 paths, 5
    // clips) gets its own id.
    int nextId = 3000;
    // Keeps the C++ objects alive to the end of the test; DestroyWindow below ends only each
    // window.
    std::vector<std::unique_ptr<CWnd>> owned;
    const std::vector<Kind> kinds = {
        {"one-line edit",
         [&](CWnd *parent) {
             auto *e = new CEdit;
             e->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(5, 5, 150, 25), parent, nextId++);
             owned.emplace_back(e);
             return e->m_hWnd;
         }},
        {"multi-line edit (the chat's input pane)",
         [&](CWnd *parent) {
             auto *e = new CEdit;
             e->Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL, CRect(5, 30, 150, 90), parent,
                       nextId++);
             // A limit below the default, so the huge clip is cut at a bound this box sets itself.
             e->LimitText(3990);
             owned.emplace_back(e);
             return e->m_hWnd;
         }},
        {"rich edit",
         [&](CWnd *parent) {
             auto *e = new CRichEditCtrl;
             e->Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL, CRect(5, 30, 150, 90), parent, nextId++);
             owned.emplace_back(e);
             return e->m_hWnd;
         }},
        {"editable combo box",
         [&](CWnd *parent) {
             auto *c = new CComboBox;
             c->Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | WS_VSCROLL, CRect(5, 5, 150, 120), parent, nextId++);
             owned.emplace_back(c);
             return c->m_hWnd;
         }},
    };
    const Clip clips[] = {Clip::Empty, Clip::ImageOnly, Clip::FilesOnly, Clip::ShortText, Clip::HugeText};
    const PastePath paths[] = {PastePath::CtrlV, PastePath::ShiftInsert, PastePath::MiddleButton, PastePath::EditMenu};
    auto pump = [](std::function<bool()> done) { return appframetest::PumpUntil(done); };
    for (const Kind &kind : kinds) {
        for (PastePath path : paths) {
            for (Clip clip : clips) {
                SCOPED_TRACE(std::string(kind.name) + ", " + testsupport::PathName(path) + ", " +
                             testsupport::ClipName(clip));
                // A fresh box for every combination, so no text from an earlier paste is counted.
                const HWND hwnd = kind.make(&dlg);
                ASSERT_TRUE(IsWindow(hwnd));
                const EditUnderTest edit = ForWindow(hwnd);
                QWidget *shown = WindowWidget(hwnd);
                SetFocus(hwnd);
                testsupport::FillClipboard(clip);
                testsupport::PasteBy(path, edit, pump);
                const QString text = testsupport::ShownText(shown);
                // A middle-button paste is expected to leave every box empty, even when the
                // clipboard holds text.
                const bool takesText = path != PastePath::MiddleButton;
                switch (clip) {
                case Clip::ShortText:
                    EXPECT_EQ(text, takesText ? QString::fromUtf16(testsupport::kShortClip) : QString());
                    break;
                case Clip::HugeText: {
                    // The head of the text, as much as the box's limit lets in.
                    const auto limit = SendMessageA(hwnd, EM_GETLIMITTEXT, 0, 0);
                    // A limit of 0 or less is read as 32767; the multi-line edit, limited to 3990,
                    // must show at most 3990 characters.
                    EXPECT_LE(text.size(), limit > 0 ? limit : 32767);
                    if (takesText) {
                        EXPECT_GT(text.size(), 0);
                    }
                    break;
                }
                default:
                    // Empty, image-only and files-only clips must leave the box empty; on failure,
                    // the first 80 characters are shown.
                    EXPECT_EQ(text, QString()) << text.left(80).toStdString();
                    break;
                }
                DestroyWindow(hwnd);
            }
        }
    }
}

// The window ends (the edit alone, or its whole dialog, window and object)
// from inside the loop of a menu it opened: the edit's standard menu and a
// program's popup menu. The menu ends with it, and nothing is freed twice.
TEST_F(PasteTest, AWindowEndedUnderItsOpenMenuLeavesTheMenuNothingToFreeTwice)
{
    enum class Menu { EditMenu, PopupMenu };
    enum class Ends { TheEdit, TheDialog };
    struct Case {
        const char *what;
        Menu menu;
        Ends ends;
    } cases[] = {
        {"the edit's standard menu, the edit destroyed", Menu::EditMenu, Ends::TheEdit},
        {"the edit's standard menu, the dialog destroyed and deleted", Menu::EditMenu, Ends::TheDialog},
        {"the dialog's popup menu, the dialog destroyed and deleted", Menu::PopupMenu, Ends::TheDialog},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto *owner = new CDialog;
        ASSERT_TRUE(owner->CreateIndirect(kPasteDialog));
        appframetest::ShowActive(*owner);
        auto *edit = new CEdit;
        ASSERT_TRUE(edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(5, 5, 150, 25), owner, 3100));
        const HWND editWindow = edit->m_hWnd;
        CDialog *alive = owner;
        bool ended = false;
        // The callback acts only while a popup widget is open and only once, guarded by ended. So
        // the window ends from inside the menu's loop, which the next call runs.
        testsupport::Person person([&] {
            if (ended || !QApplication::activePopupWidget())
                return;
            ended = true;
            if (c.ends == Ends::TheEdit) {
                DestroyWindow(editWindow);
                return;
            }
            alive->DestroyWindow();
            delete alive;
            // Cleared so the cleanup after the case does not destroy or delete the dialog a second
            // time.
            alive = nullptr;
        });
        if (c.menu == Menu::EditMenu) {
            SendMessageA(editWindow, WM_CONTEXTMENU, editWindow, ScreenPoint(WindowWidget(editWindow)));
        } else {
            CMenu popup;
            ASSERT_TRUE(popup.CreatePopupMenu());
            popup.AppendMenu(MF_STRING, 101, "撤单");
            popup.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, 20, 20, owner);
        }
        // The menu call returns only after its loop ends, so ended must already be true here.
        EXPECT_TRUE(ended);
        EXPECT_TRUE(appframetest::PumpUntil([] { return QApplication::activePopupWidget() == nullptr; }));
        // Only the case that destroyed the edit alone requires its window to be gone; the other
        // cases pass this check whatever the window's state.
        EXPECT_FALSE(IsWindow(editWindow) && c.ends == Ends::TheEdit);
        delete edit;
        // Still set only when the person destroyed just the edit, so the dialog is ended here
        // instead.
        if (alive) {
            alive->DestroyWindow();
            delete alive;
        }
        // A short pump lets the ended windows' pending messages run before the next case opens its
        // menu.
        appframetest::Pump(20);
    }
}
