// Forms driven headless: posted input reaching standard and self-painted
// controls, the application hook inside modal loops, default and cancel
// buttons, close actions and scripted message boxes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <fstream>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "FormsFixture.h"
#include "platform/forms/TBitBtn.h"
#include "platform/forms/TButton.h"
#include "platform/forms/TCustomControl.h"
#include "platform/forms/TEdit.h"
#include "platform/forms/KeyState.h"
#include "platform/forms/TForm.h"
#include "platform/forms/TMainMenu.h"
#include "platform/forms/TMenuItem.h"
#include "platform/forms/TPanel.h"
#include "platform/forms/TTimer.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Cursor.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MouseTracking.h"
#include "platform/win/Runtime.h"
#include "platform/win/Window.h"
#include "tests/support/DeadlockGuard.h"
#include "tests/support/Patience.h"
#include "tests/support/Person.h"
#include "tests/support/PersonInput.h"
#include "tests/support/QtInput.h"
#include "tests/support/WindowWatch.h"

using namespace win;
using formstest::App;
using formstest::PumpUntil;
using testsupport::ClickAsAPerson;

namespace {

// A control that records what reaches its handlers and paints a filled square.
class Probe : public TCustomControl {
public:
    explicit Probe(TComponent *owner) : TCustomControl(owner) {}
    AnsiString ClassName() const override { return "Probe"; }
    void WndProc(TMessage &m) override
    {
        TCustomControl::WndProc(m);
        if (m.Msg == WM_SETCURSOR)
            cursorAsks.push_back(m.LParam);
        if (m.Msg == WM_MOUSELEAVE || m.Msg == WM_MOUSEHOVER)
            tracked.emplace_back(m.Msg, m.LParam);
        if (m.Msg == WM_GETDLGCODE && wantArrows)
            m.Result = DLGC_WANTARROWS;
    }
    bool wantArrows = false;
    std::vector<WORD> keys;
    std::vector<TPoint> downs;
    std::vector<LPARAM> cursorAsks;
    std::vector<std::pair<UINT, LPARAM>> tracked;
    int paints = 0;
    // The client size of each paint.
    std::vector<std::pair<int, int>> sizes;

protected:
    void Paint() override
    {
        ++paints;
        sizes.emplace_back(ClientWidth, ClientHeight);
        Canvas->Brush->Color = clRed;
        Canvas->FillRect(TRect(0, 0, 10, 10));
    }
    void KeyDown(WORD &Key, TShiftState Shift) override { keys.push_back(Key); }
    void MouseDown(TMouseButton, TShiftState, int X, int Y) override { downs.push_back(TPoint(X, Y)); }
};

struct TestForm : TForm {
    explicit TestForm(TComponent *owner) : TForm(owner)
    {
        Edit = new TEdit(this);
        Edit->Parent = this;
        Edit->SetBounds(10, 10, 120, 22);
        Other = new Probe(this);
        Other->Parent = this;
        Other->SetBounds(10, 40, 60, 30);
        // The dialog-button kind gives the default role and the modal result.
        Ok = new TBitBtn(this);
        Ok->Parent = this;
        Ok->Caption = "确定";
        Ok->Kind = bkOK;
        Ok->SetBounds(10, 80, 75, 25);
        No = new TButton(this);
        No->Parent = this;
        No->Caption = "取消";
        No->Cancel = true;
        No->ModalResult = mrCancel;
        No->SetBounds(90, 80, 75, 25);
    }
    TEdit *Edit;
    Probe *Other;
    TBitBtn *Ok;
    TButton *No;
};

class FormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        form = new TestForm(&App());
        form->Show();
    }
    void TearDown() override
    {
        App().OnMessage = nullptr;
        delete form;
    }
    TestForm *form = nullptr;
};

TEST_F(FormTest, HidingTheTaskBarPutsTheWindowIntoFullScreenAndShowingItTakesItOut)
{
    QWidget *window = form->Widget()->window();
    ASSERT_FALSE(window->isFullScreen());
    EXPECT_TRUE(ShowTaskBarFor(form->Handle, SW_HIDE));
    EXPECT_TRUE(PumpUntil([&] { return window->isFullScreen(); }));
    EXPECT_TRUE(ShowTaskBarFor(form->Handle, SW_SHOW));
    EXPECT_TRUE(PumpUntil([&] { return !window->isFullScreen(); }));
    // Only a top-level window of this process fills the screen.
    auto *edit = new TEdit(form);
    edit->Parent = form;
    EXPECT_FALSE(ShowTaskBarFor(edit->Handle, SW_HIDE));
    EXPECT_FALSE(ShowTaskBarFor(HWND(0x7FFFFFF0), SW_HIDE));
    EXPECT_FALSE(window->isFullScreen());
}

// The application's own boxes (an error that escaped, a box asked for without a
// caption) are headed by the program's title, or, where the program set none,
// by its main window's caption: never an empty title bar.
TEST_F(FormTest, ApplicationBoxesAreHeadedByTheProgramsName)
{
    RecordMessageBoxes(true);
    TForm *mainBefore = App().MainForm;
    const AnsiString titleBefore = App().Title;
    App().MainForm = form;
    form->Caption = "ConfigTool";
    App().Title = "";
    App().ShowException("unknown error");
    App().MessageBox("退出系统?", nullptr, MB_YESNO);
    App().Title = "lumo";
    App().ShowException("unknown error");
    App().MainForm = mainBefore;
    App().Title = titleBefore;
    const std::vector<ShownMessageBox> boxes = ShownMessageBoxes();
    RecordMessageBoxes(false);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].caption, "ConfigTool");
    EXPECT_EQ(boxes[1].caption, "ConfigTool");
    EXPECT_EQ(boxes[2].caption, "lumo");
}

// Characters posted to an edit land in it, also while a key such as Ctrl is
// held when they are handled: on a busy machine the characters typed ahead
// into a dialog are handled once the user has gone on to Ctrl+A.
TEST_F(FormTest, PostedCharactersLandInTheEdit)
{
    HWND edit = form->Edit->Handle;
    for (Qt::KeyboardModifiers held : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
                                       Qt::KeyboardModifiers(Qt::AltModifier | Qt::ShiftModifier)}) {
        SCOPED_TRACE(int(held));
        form->Edit->Text = "";
        QWidget scratch;
        QKeyEvent hold(QEvent::KeyPress, Qt::Key_unknown, held);
        QCoreApplication::sendEvent(&scratch, &hold);
        for (unsigned char c : std::string("ab中文"))
            PostMessageA(edit, WM_CHAR, c, 1);
        EXPECT_TRUE(PumpUntil([&] { return form->Edit->Text == AnsiString("ab中文"); }))
            << AnsiString(form->Edit->Text).c_str();
        testsupport::LetModifiersGo();
        PostMessageA(edit, WM_CHAR, '\b', 1);
        EXPECT_TRUE(PumpUntil([&] { return form->Edit->Text == AnsiString("ab中"); }));
    }
}

// A queued key-down types its character, as the message loop's translation
// would; keys that edit (Backspace) act once, and Ctrl keys type nothing.
TEST_F(FormTest, PostedKeyDownsTypeTheirCharacters)
{
    HWND edit = form->Edit->Handle;
    form->Edit->Text = "";
    const WORD keys[] = {'A', '7', VK_SPACE, VK_OEM_PERIOD, VK_NUMPAD3, VK_SUBTRACT};
    for (WORD k : keys)
        PostMessageA(edit, WM_KEYDOWN, k, 1);
    ASSERT_TRUE(PumpUntil([&] { return form->Edit->Text == AnsiString("a7 .3-"); }))
        << AnsiString(form->Edit->Text).c_str();
    PostMessageA(edit, WM_KEYDOWN, VK_BACK, 1);
    ASSERT_TRUE(PumpUntil([&] { return form->Edit->Text == AnsiString("a7 .3"); }));
    SetTestKeyDown(VK_SHIFT, true);
    PostMessageA(edit, WM_KEYDOWN, 'B', 1);
    PostMessageA(edit, WM_KEYDOWN, '1', 1);
    ASSERT_TRUE(PumpUntil([&] { return form->Edit->Text == AnsiString("a7 .3B!"); }))
        << AnsiString(form->Edit->Text).c_str();
    SetTestKeyDown(VK_SHIFT, false);
    // The held keys count when the key is served, as GetKeyState tells them.
    SetTestKeyDown(VK_CONTROL, true);
    PostMessageA(edit, WM_KEYDOWN, 'C', 1);
    PumpUntil([] { return false; }, 200);
    SetTestKeyDown(VK_CONTROL, false);
    PostMessageA(edit, WM_KEYDOWN, 'E', 1);
    ASSERT_TRUE(PumpUntil([&] { return form->Edit->Text == AnsiString("a7 .3B!e"); }))
        << AnsiString(form->Edit->Text).c_str();
}

TEST_F(FormTest, KeyHandlersSeeTheKeyAndTheHookCanDropIt)
{
    std::vector<UINT> hooked;
    App().OnMessage = [&](MSG &msg, bool &handled) {
        hooked.push_back(msg.message);
        handled = msg.message == WM_KEYDOWN && msg.wParam == VK_F5;
    };
    form->Other->wantArrows = true;
    PostMessageA(form->Other->Handle, WM_KEYDOWN, VK_F5, 1);
    PostMessageA(form->Other->Handle, WM_KEYDOWN, VK_LEFT, 1);
    ASSERT_TRUE(PumpUntil([&] { return form->Other->keys.size() == 1; }));
    EXPECT_EQ(form->Other->keys[0], VK_LEFT);
    EXPECT_EQ(hooked, (std::vector<UINT>{WM_KEYDOWN, WM_KEYDOWN}));
}

TEST_F(FormTest, ArrowsMoveTheFocusUnlessTheControlAsksForThem)
{
    form->Other->wantArrows = false;
    form->Other->Perform(WM_KEYDOWN, VK_RIGHT, 1);
    EXPECT_TRUE(form->Other->keys.empty());
    form->Other->wantArrows = true;
    form->Other->Perform(WM_KEYDOWN, VK_RIGHT, 1);
    EXPECT_EQ(form->Other->keys, std::vector<WORD>{VK_RIGHT});
}

TEST_F(FormTest, PostedMouseCarriesClientCoordinates)
{
    PostMessageA(form->Other->Handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(7, 12));
    ASSERT_TRUE(PumpUntil([&] { return !form->Other->downs.empty(); }));
    EXPECT_EQ(form->Other->downs[0], TPoint(7, 12));
}

TEST_F(FormTest, MouseInputAsksForTheCursorAndStaysInsideTheClip)
{
    QWidget *widget = form->Other->Widget();
    QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    auto press = [&](QPoint local) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(local), QPointF(origin + local), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &e);
    };
    int formDowns = 0;
    form->OnMouseDown = [&](TObject *, TMouseButton, TShiftState, int, int) { ++formDowns; };
    press(QPoint(40, 20));
    // The control's press is not the form's too.
    EXPECT_EQ(formDowns, 0);
    ASSERT_EQ(form->Other->downs.size(), 1u);
    EXPECT_EQ(form->Other->downs[0], TPoint(40, 20));
    ASSERT_EQ(form->Other->cursorAsks.size(), 1u);
    EXPECT_EQ(form->Other->cursorAsks[0], MAKELONG(HTCLIENT, WM_LBUTTONDOWN));

    // A press outside the clip rectangle lands on its nearest point inside.
    RECT clip{origin.x() + 2, origin.y() + 3, origin.x() + 20, origin.y() + 25};
    ClipCursor(&clip);
    press(QPoint(40, 28));
    press(QPoint(0, 10));
    ClipCursor(nullptr);
    ASSERT_EQ(form->Other->downs.size(), 3u);
    EXPECT_EQ(form->Other->downs[1], TPoint(19, 24));
    EXPECT_EQ(form->Other->downs[2], TPoint(2, 10));
}

TEST_F(FormTest, TrackedMouseLeavesAndHoversAreReportedOnce)
{
    Probe *probe = form->Other;
    QWidget *widget = probe->Widget();
    auto move = [&](QWidget *w, QPoint local) {
        QMouseEvent e(QEvent::MouseMove, QPointF(local), QPointF(w->mapToGlobal(local)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    };
    auto track = [&](DWORD flags, DWORD hoverMs = HOVER_DEFAULT) {
        TRACKMOUSEEVENT tme{sizeof tme, flags, probe->Handle, hoverMs};
        return TrackMouseEvent(&tme);
    };
    using Seen = std::vector<std::pair<UINT, LPARAM>>;

    // Asked while the pointer is elsewhere: the leave comes at once.
    ASSERT_TRUE(track(TME_LEAVE));
    ASSERT_TRUE(PumpUntil([&] { return probe->tracked.size() == 1; }));
    EXPECT_EQ(probe->tracked, (Seen{{WM_MOUSELEAVE, 0}}));
    probe->tracked.clear();

    // Over the window: the hover comes once where the pointer rests, the leave
    // when the pointer goes.
    move(widget, QPoint(5, 6));
    ASSERT_TRUE(track(TME_LEAVE | TME_HOVER, 20));
    move(widget, QPoint(30, 20));
    ASSERT_TRUE(PumpUntil([&] { return probe->tracked.size() == 1; }));
    EXPECT_EQ(probe->tracked, (Seen{{WM_MOUSEHOVER, MAKELONG(30, 20)}}));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &leave);
    QCoreApplication::sendEvent(widget, &leave);
    ASSERT_TRUE(PumpUntil([&] { return probe->tracked.size() == 2; }));
    EXPECT_EQ(probe->tracked.back(), std::make_pair(WM_MOUSELEAVE, LPARAM(0)));

    // Moving into another window is leaving this one; a cancelled request
    // brings nothing.
    probe->tracked.clear();
    move(widget, QPoint(5, 6));
    ASSERT_TRUE(track(TME_LEAVE));
    move(form->Widget(), QPoint(300, 150));
    ASSERT_TRUE(PumpUntil([&] { return probe->tracked.size() == 1; }));
    move(widget, QPoint(5, 6));
    ASSERT_TRUE(track(TME_LEAVE));
    ASSERT_TRUE(track(TME_LEAVE | TME_CANCEL));
    QCoreApplication::sendEvent(widget, &leave);
    TRACKMOUSEEVENT query{sizeof query, TME_QUERY, probe->Handle, 0};
    ASSERT_TRUE(TrackMouseEvent(&query));
    EXPECT_EQ(query.dwFlags, 0u);
    TRACKMOUSEEVENT wrong{0, TME_LEAVE, probe->Handle, 0};
    EXPECT_FALSE(TrackMouseEvent(&wrong));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(PumpUntil([&] { return probe->tracked.size() > 1; }, 50));
    EXPECT_EQ(probe->tracked.size(), 1u);
}

TEST_F(FormTest, PaintsThroughWmPaintAndDrawsOutsidePaint)
{
    ASSERT_TRUE(PumpUntil([&] { return form->Other->paints > 0; }));
    HDC dc = GetDC(form->Other->Handle);
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 0, 0));
    form->Other->Canvas->Brush->Color = clBlue;
    form->Other->Canvas->FillRect(TRect(20, 0, 30, 10));
    EXPECT_EQ(GetPixel(dc, 25, 5), RGB(0, 0, 255));
    ReleaseDC(form->Other->Handle, dc);
}

TEST_F(FormTest, EnterAndEscClickTheDefaultAndCancelButtons)
{
    int clicks = 0;
    form->Ok->OnClick = [&](TObject *sender) {
        EXPECT_EQ(sender, form->Ok);
        ++clicks;
    };
    PostMessageA(form->Edit->Handle, WM_KEYDOWN, VK_RETURN, 1);
    ASSERT_TRUE(PumpUntil([&] { return clicks == 1; }));
    EXPECT_EQ(form->ModalResult, mrOk);

    // Modal: Esc in the edit ends the loop with the cancel button's result.
    PostMessageA(form->Edit->Handle, WM_KEYDOWN, VK_ESCAPE, 1);
    form->Hide();
    EXPECT_EQ(form->ShowModal(), mrCancel);
    PostMessageA(form->Edit->Handle, WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_EQ(form->ShowModal(), mrOk);
}

TEST_F(FormTest, TheHookSeesInputInsideAModalLoop)
{
    auto *dialog = new TestForm(&App());
    bool seen = false;
    App().OnMessage = [&](MSG &msg, bool &handled) {
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_F11) {
            seen = true;
            handled = true;
            dialog->ModalResult = mrYes;
        }
    };
    PostMessageA(dialog->Edit->Handle, WM_KEYDOWN, VK_F11, 1);
    EXPECT_EQ(dialog->ShowModal(), mrYes);
    EXPECT_TRUE(seen);
    delete dialog;
}

// A box shown by a timer while a modal form runs comes up (Qt's own box, which
// a person answers), and the form then ends with its result.
TEST_F(FormTest, ABoxFromATimerComesUpInsideAModalFormAndBothEnd)
{
    testsupport::DeadlockGuard guard("a box inside a modal form");
    RecordMessageBoxes(false);
    auto *dialog = new TestForm(&App());
    int answer = 0;
    TTimer timer(&App());
    timer.Interval = 20;
    timer.OnTimer = [&](TObject *) {
        timer.Enabled = false;
        answer = MessageBoxA(dialog->Handle, "inner", "t", MB_YESNO);
    };
    testsupport::Person person([&] {
        if (answer != 0) {
            dialog->ModalResult = mrOk;
            return;
        }
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        for (QAbstractButton *b : box->buttons())
            if (b->text() == QString::fromUtf16(u"是"))
                b->click();
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(answer, IDYES);
    delete dialog;
}

// A window shown while a modal form runs (a notice from a timer or a socket)
// takes the user's clicks and keys at once, as on Windows, where the loop
// disables only the windows that were there when it began; those stay blocked,
// and the notice is owned by its own window again once the loop has ended.
TEST_F(FormTest, AWindowShownDuringAModalLoopTakesInputAndTheOthersStayBlocked)
{
    testsupport::DeadlockGuard guard("a notice inside a modal form");
    auto *dialog = new TestForm(&App());
    auto *notice = new TestForm(form);
    notice->BorderStyle = bsToolWindow;
    notice->SetBounds(400, 0, 200, 120);
    int frameClicks = 0;
    form->Ok->OnClick = [&](TObject *) { ++frameClicks; };
    bool noticeClicked = false;
    notice->Ok->OnClick = [&](TObject *) {
        noticeClicked = true;
        notice->Close();
    };
    TTimer timer(&App());
    timer.Interval = 20;
    timer.OnTimer = [&](TObject *) {
        timer.Enabled = false;
        notice->Show();
    };
    std::string typed;
    QElapsedTimer waited;
    int step = 0;
    testsupport::Person person([&] {
        if (step == 0 && notice->GetVisible() && notice->Widget()->window()->windowHandle()->isExposed()) {
            step = 1;
            ClickAsAPerson(form->Ok->Widget());
            for (char c : {'a', 'b'})
                QTest::keyClick(notice->Widget()->window()->windowHandle(), c);
            ClickAsAPerson(notice->Ok->Widget());
            waited.start();
        } else if (step == 1) {
            typed = AnsiString(notice->Edit->Text).c_str();
            if ((noticeClicked && typed == "ab") || waited.elapsed() > testsupport::kPatienceMs) {
                step = 2;
                dialog->ModalResult = mrOk;
            }
        }
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_TRUE(noticeClicked);
    EXPECT_FALSE(notice->GetVisible());
    EXPECT_EQ(typed, "ab");
    EXPECT_EQ(frameClicks, 0);
    // Its owner keeps it above itself again.
    notice->Show();
    EXPECT_EQ(notice->Widget()->window()->windowHandle()->transientParent(), form->Widget()->window()->windowHandle());
    delete notice;
    delete dialog;
}

// Loops inside loops: a notice shown while a box runs inside a modal form takes
// input while the box is up, and still takes it once the box has gone and the
// form's loop runs again.
TEST_F(FormTest, ANoticeShownDuringANestedBoxStillTakesInputAfterTheBoxEnds)
{
    testsupport::DeadlockGuard guard("a notice inside a box inside a modal form");
    RecordMessageBoxes(false);
    auto *dialog = new TestForm(&App());
    auto *notice = new TestForm(form);
    notice->BorderStyle = bsToolWindow;
    notice->SetBounds(400, 0, 200, 120);
    int noticeClicks = 0;
    notice->Ok->OnClick = [&](TObject *) { ++noticeClicks; };
    int answer = 0;
    QElapsedTimer waited;
    TTimer timer(&App());
    timer.Interval = 20;
    timer.OnTimer = [&](TObject *) {
        timer.Enabled = false;
        answer = MessageBoxA(dialog->Handle, "inner", "t", MB_YESNO);
    };
    int step = 0;
    testsupport::Person person([&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        const bool noticeUp = notice->GetVisible() && notice->Widget()->window()->windowHandle()->isExposed();
        if (step == 0 && box && box->isVisible()) {
            step = 1;
            notice->Show();
        } else if (step == 1 && noticeUp) {
            step = 2;
            ClickAsAPerson(notice->Ok->Widget());
            for (QAbstractButton *b : box ? box->buttons() : QList<QAbstractButton *>())
                if (b->text() == QString::fromUtf16(u"是"))
                    ClickAsAPerson(b);
        } else if (step == 2 && answer != 0) {
            step = 3;
            ClickAsAPerson(notice->Ok->Widget());
            waited.start();
        } else if (step == 3 && (noticeClicks == 2 || waited.elapsed() > testsupport::kPatienceMs)) {
            step = 4;
            dialog->ModalResult = mrOk;
        }
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(answer, IDYES);
    EXPECT_EQ(noticeClicks, 2);
    delete notice;
    delete dialog;
}

// A key that the focused window and the hook leave is handed on to the parent
// windows by the toolkit as the same event; they must not take it as a key of
// their own, even when the hook ran a loop of its own that handled other keys
// meanwhile (a dialog shown for the key).
TEST_F(FormTest, AKeyHandedOnAfterANestedLoopReachesTheHookOnce)
{
    QWidget *target = form->Other->Widget();
    auto press = [&](char c) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_0 + (c - '0'), Qt::NoModifier, QString(QChar(c)));
        QCoreApplication::sendEvent(target, &key);
    };
    int sixes = 0;
    App().OnMessage = [&](MSG &msg, bool &) {
        if (msg.message == WM_CHAR && msg.wParam == '6' && ++sixes == 1)
            press('1');
    };
    press('6');
    EXPECT_EQ(sixes, 1);
}

// Keys the window system stamps in the same millisecond (a loaded machine
// hands on a batch of them at once) are each a key of their own, although the
// toolkit makes them one after another at one address: the Enter after the
// last digit of a code reaches the box, as do two keys typed at once.
TEST_F(FormTest, KeysStampedInOneMillisecondAreEachTranslated)
{
    form->Edit->Text = "";
    QWidget *target = form->Edit->Widget();
    std::vector<std::pair<UINT, WPARAM>> seen;
    App().OnMessage = [&](MSG &msg, bool &) {
        if (msg.hwnd == form->Edit->Handle && (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP))
            seen.emplace_back(msg.message, msg.wParam);
    };
    std::optional<QKeyEvent> key;  // one address for every key, as the toolkit's
    auto send = [&](QEvent::Type type, int code, const QString &text) {
        key.emplace(type, code, Qt::NoModifier, text);
        key->setTimestamp(5000);
        QCoreApplication::sendEvent(target, &*key);
        key.reset();
    };
    send(QEvent::KeyPress, Qt::Key_2, "2");
    send(QEvent::KeyRelease, Qt::Key_2, "2");
    send(QEvent::KeyPress, Qt::Key_Return, "\r");
    send(QEvent::KeyRelease, Qt::Key_Return, "\r");
    App().OnMessage = nullptr;
    EXPECT_EQ(seen, (std::vector<std::pair<UINT, WPARAM>>{
                        {WM_KEYDOWN, '2'}, {WM_KEYUP, '2'}, {WM_KEYDOWN, VK_RETURN}, {WM_KEYUP, VK_RETURN}}));
}

// A character posted to the edit goes in before the keys typed after it, however
// fast they came, as a message loop takes posted messages before input (a code's
// first character, handed by a key handler to the dialog it opens, stays first).
TEST_F(FormTest, APostedCharacterGoesBeforeTheKeysTypedAfterIt)
{
    form->Edit->Text = "";
    QWidget *target = form->Edit->Widget();
    PostMessageA(form->Edit->Handle, WM_CHAR, '6', 1);
    for (char c : std::string("0004")) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_0 + (c - '0'), Qt::NoModifier, QString(QChar(c)));
        QCoreApplication::sendEvent(target, &key);
    }
    ASSERT_TRUE(PumpUntil([&] { return AnsiString(form->Edit->Text).Length() == 5; }));
    EXPECT_EQ(std::string(AnsiString(form->Edit->Text).c_str()), "60004");
}

TEST_F(FormTest, CloseRunsQueryThenTheCloseAction)
{
    auto *dialog = new TestForm(&App());
    bool allow = false;
    bool destroyed = false;
    dialog->OnCloseQuery = [&](TObject *, bool &canClose) { canClose = allow; };
    dialog->OnClose = [](TObject *, TCloseAction &action) { action = caFree; };
    dialog->OnDestroy = [&](TObject *) { destroyed = true; };
    dialog->Show();
    dialog->Close();
    EXPECT_TRUE(dialog->Visible);
    allow = true;
    PostMessageA(dialog->Handle, WM_CLOSE, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return destroyed; }));
}

TEST_F(FormTest, ScriptedAnswersReachTheCaller)
{
    RecordMessageBoxes(true);
    ScriptMessageBoxAnswers({IDNO, IDYES});
    EXPECT_EQ(App().MessageBox("删除吗?", "提示", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(App().MessageBox("删除吗?", "提示", MB_YESNO | MB_ICONQUESTION), IDYES);
    auto shown = ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "提示");
    RecordMessageBoxes(false);
}

TEST_F(FormTest, ClassNamesAndOwnership)
{
    EXPECT_EQ(form->ClassName(), AnsiString("TForm"));
    EXPECT_EQ(form->Edit->ClassName(), AnsiString("TEdit"));
    EXPECT_EQ(form->Ok->ClassName(), AnsiString("TBitBtn"));
    EXPECT_EQ(form->No->ClassName(), AnsiString("TButton"));
    EXPECT_EQ(form->ControlCount(), 4);
    EXPECT_EQ(GetParent(form->Edit->Handle), form->Handle);
}

// A form not yet shown only notes its active control (its window is made when the
// form shows, and then has the focus); a noted control that is freed before the
// form shows is forgotten, and the form shows without touching it.
TEST(FormActiveControlTest, AFormNotShownNotesItsActiveControlAndFocusesItWhenShown)
{
    App();
    for (bool freeFirst : {false, true}) {
        SCOPED_TRACE(freeFirst);
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBounds(40, 40, 300, 200);
        auto *other = new TEdit(form.get());
        other->Parent = form.get();
        auto *panel = new TPanel(form.get());
        panel->Parent = form.get();
        auto *edit = new TEdit(form.get());
        edit->Parent = panel;
        form->ActiveControl = edit;
        EXPECT_FALSE(edit->HandleAllocated());
        EXPECT_EQ(form->ActiveControl, edit);
        if (freeFirst) {
            delete panel;
            EXPECT_EQ(form->ActiveControl, nullptr);
        }
        form->Show();
        if (freeFirst)
            continue;
        EXPECT_TRUE(edit->HandleAllocated());
        EXPECT_TRUE(PumpUntil([&] { return GetFocus() == edit->Handle && form->ActiveControl == edit; }));
        // Named while shown: focused at once.
        form->ActiveControl = other;
        EXPECT_TRUE(PumpUntil([&] { return GetFocus() == other->Handle && form->ActiveControl == other; }));
    }
}

// A form that records the positions its WM_MOVE messages carry.
struct MovedForm : TForm {
    explicit MovedForm(TComponent *owner) : TForm(owner) {}
    void WndProc(TMessage &m) override
    {
        TForm::WndProc(m);
        if (m.Msg == WM_MOVE)
            moves.emplace_back(short(LOWORD(DWORD(m.LParam))), short(HIWORD(DWORD(m.LParam))));
    }
    std::vector<TPoint> moves;
};

// A menu bar with one menu, which puts the form's client area into a frame.
void GiveMenuBar(TForm *form)
{
    auto *menu = new TMainMenu(form);
    auto *item = new TMenuItem(form);
    item->Caption = "系统(&S)";
    menu->Items->Add(item);
    form->Menu = menu;
}

// A top-level form moved or maximised by the window manager (not through its
// own bounds) is told with WM_MOVE, and its Left and Top follow, with and
// without a menu bar above its client area.
TEST(FormPlacementTest, LeftAndTopFollowTheWindowManagersMovesAndMaximise)
{
    for (bool withMenu : {false, true}) {
        SCOPED_TRACE(withMenu ? "with a menu bar" : "without a menu bar");
        App();
        auto *form = new MovedForm(&App());
        form->SetBounds(20, 30, 300, 200);
        if (withMenu)
            GiveMenuBar(form);
        form->Show();
        QWidget *window = form->Widget()->window();
        window->move(410, 270);
        ASSERT_TRUE(PumpUntil([&] { return form->Left == window->geometry().x() && form->Left != 20; }));
        EXPECT_EQ(form->Top, window->geometry().y());
        ASSERT_FALSE(form->moves.empty());
        EXPECT_EQ(form->moves.back(), form->ClientToScreen(TPoint(0, 0)));

        window->showMaximized();
        ASSERT_TRUE(PumpUntil([&] { return window->isMaximized() && form->Width == window->width(); }));
        ASSERT_TRUE(PumpUntil([&] { return form->Left == window->geometry().x(); }));
        EXPECT_EQ(form->Top, window->geometry().y());
        // The form's lower right corner is the window's.
        EXPECT_EQ(form->Left + form->Width, window->geometry().right() + 1);
        delete form;
    }
}

// A form shown maximised is painted at its maximised size only. The size comes
// after the window is shown (from the window manager); a paint asked for in
// between, as a window's first-show handler asks for one, waits for it, as it
// would have on Windows, where showing maximised gives the size at once. A form
// shown at its own size paints at once, as before.
TEST(FormPlacementTest, AFormShownMaximisedPaintsOnlyAtItsMaximisedSize)
{
    for (bool maximised : {true, false}) {
        SCOPED_TRACE(maximised ? "shown maximised" : "shown at its own size");
        App();
        auto *form = new TForm(&App());
        form->SetBounds(20, 30, 300, 200);
        auto *view = new Probe(form);
        view->Parent = form;
        view->Align = alClient;
        if (maximised)
            form->WindowState = wsMaximized;
        form->Show();
        // The first-show handler's paint, before anything else is handled.
        UpdateWindow(view->Handle);
        if (!maximised) {
            ASSERT_FALSE(view->sizes.empty());
            EXPECT_EQ(view->sizes.front(), std::make_pair(300, 200));
            delete form;
            continue;
        }
        QWidget *window = form->Widget()->window();
        ASSERT_TRUE(PumpUntil([&] { return window->isMaximized() && view->ClientWidth > 300 && !view->sizes.empty(); }));
        UpdateWindow(view->Handle);
        const std::pair<int, int> full(view->ClientWidth, view->ClientHeight);
        for (const auto &size : view->sizes)
            EXPECT_EQ(size, full);
        delete form;
    }
}

// Other programs read whether a form is shown, minimised or maximised from its
// entry in the runtime folder, without asking this program: the entry follows
// the window, whoever changed it, with and without a menu bar's frame.
TEST(FormPlacementTest, TheEntryOtherProgramsReadFollowsTheShownState)
{
    auto entryState = [](HWND hwnd) {
        std::ifstream in(win::RuntimeFolder() + "/w" + std::to_string(hwnd));
        std::string line;
        for (int i = 0; i < 4 && std::getline(in, line); ++i) {
        }
        return line;
    };
    for (bool withMenu : {false, true}) {
        SCOPED_TRACE(withMenu ? "with a menu bar" : "without a menu bar");
        App();
        auto *form = new TestForm(&App());
        form->SetBounds(20, 30, 300, 200);
        if (withMenu)
            GiveMenuBar(form);
        const HWND hwnd = form->Handle;
        EXPECT_EQ(entryState(hwnd), "0");
        form->Show();
        QWidget *window = form->Widget()->window();
        EXPECT_TRUE(PumpUntil([&] { return entryState(hwnd) == "1"; })) << entryState(hwnd);
        window->showMinimized();
        EXPECT_TRUE(PumpUntil([&] { return entryState(hwnd) == "3"; })) << entryState(hwnd);
        window->showMaximized();
        EXPECT_TRUE(PumpUntil([&] { return entryState(hwnd) == "5"; })) << entryState(hwnd);
        form->Hide();
        EXPECT_TRUE(PumpUntil([&] { return entryState(hwnd) == "4"; })) << entryState(hwnd);
        delete form;
    }
}

// A shown form pinned on top and unpinned never leaves the screen (the window
// manager is told in place); a new border makes the window anew, and it comes
// back shown where it was.
TEST(FormPlacementTest, ANewStyleKeepsTheShownFormInItsPlace)
{
    App();
    auto *form = new TestForm(&App());
    form->SetBounds(114, 136, 300, 200);
    form->Show();
    QWidget *window = form->Widget()->window();
    ASSERT_NE(window->windowHandle(), nullptr);
    testsupport::WindowWatch watch(window);
    const QRect before = window->geometry();
    const QRect frame = window->frameGeometry();
    form->FormStyle = fsStayOnTop;
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    form->FormStyle = fsNormal;
    EXPECT_FALSE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(watch.LeftTheScreen());
    EXPECT_EQ(window->geometry(), before);
    EXPECT_TRUE(window->isVisible());

    form->BorderStyle = bsToolWindow;
    EXPECT_EQ(window->windowType(), Qt::Tool);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->geometry(), before);
    EXPECT_EQ(window->frameGeometry(), frame);
    delete form;
}

// While its program is not active, a form that stays on top is an ordinary
// window, the form and its native window alike, and a new style keeps it so;
// it is on top again once the program is active, unless the program took it
// off the top meanwhile.
TEST(FormPlacementTest, AFormOnTopIsOrdinaryWhileItsProgramIsNotActive)
{
    App();
    const Qt::WindowFlags onTop = Qt::WindowStaysOnTopHint;
    for (bool takenOffMeanwhile : {false, true}) {
        SCOPED_TRACE(takenOffMeanwhile ? "taken off the top meanwhile" : "left on top");
        auto *form = new TestForm(&App());
        form->FormStyle = fsStayOnTop;
        form->Show();
        QWidget *window = form->Widget()->window();
        ASSERT_NE(window->windowHandle(), nullptr);
        App().NormalizeTopMosts();
        EXPECT_FALSE(window->windowFlags() & onTop);
        EXPECT_FALSE(window->windowHandle()->flags() & onTop);
        form->BorderStyle = bsSingle;
        ASSERT_NE(window->windowHandle(), nullptr);
        EXPECT_FALSE(window->windowHandle()->flags() & onTop) << "a new style keeps it ordinary";
        if (takenOffMeanwhile)
            form->FormStyle = fsNormal;
        App().RestoreTopMosts();
        EXPECT_EQ(bool(window->windowFlags() & onTop), !takenOffMeanwhile);
        EXPECT_EQ(bool(window->windowHandle()->flags() & onTop), !takenOffMeanwhile);
        EXPECT_TRUE(window->isVisible());
        // A second activation changes nothing more.
        App().RestoreTopMosts();
        EXPECT_EQ(bool(window->windowFlags() & onTop), !takenOffMeanwhile);
        form->FormStyle = fsNormal;
        EXPECT_FALSE(window->windowHandle()->flags() & onTop);
        delete form;
    }
}

} // namespace

namespace {

// A box shown over a form that goes while the box is up (a timer, a socket notice
// or another program closes it): the box goes with its owner and answers as one
// closed by its close box, and the program goes on.
TEST(FormOwnedBoxTest, ABoxWhoseOwnerGoesWhileItIsShownClosesWithIt)
{
    App();
    RecordMessageBoxes(false);
    auto *form = new TestForm(&App());
    form->Show();
    HWND owner = form->Handle;
    QObject scope;
    QTimer::singleShot(200, &scope, [&] {
        if (QApplication::activeModalWidget()) {
            delete form;
            form = nullptr;
        }
    });
    // A guard for a box that stays: it closes it, and the case fails below.
    QTimer::singleShot(10000, &scope, [] {
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
    EXPECT_EQ(MessageBoxA(owner, "撤单吗?", "提示", MB_OKCANCEL | MB_ICONQUESTION), IDCANCEL);
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace

namespace {

QWindow *WindowOf(TForm *form) { return form->Widget()->window()->windowHandle(); }

// A modal form over the frame while a form of the program stays on top (the
// alarm list beside the terminal): its loop holds every window, so it is the
// on-top form's owned window and stacks above it, even while the program is not
// active and the on-top form is an ordinary window for the time (and whether
// the on-top form has an owner and a menu bar or not); over the
// on-top form itself it is that form's owned window too. Without a form on top a
// modal form owns to no window (the keyboard wizard over the frame), and a form
// that is not modal is its owner's owned window (a floating tool box).
TEST(FormOwnedWindowTest, AModalFormStacksAboveTheProgramsFormOnTop)
{
    App();
    auto *frame = new TestForm(&App());
    frame->Show();
    // As the alarm list is made: of no owner, with a menu bar.
    auto *list = new TestForm(nullptr);
    list->FormStyle = fsStayOnTop;
    auto *bar = new TMainMenu(list);
    auto *item = new TMenuItem(bar);
    item->Caption = "设置";
    bar->Items->Add(item);
    list->Menu = bar;
    enum Owner { Frame, List };
    struct Case {
        const char *what;
        bool listShown;
        bool programInactive;
        bool modal;
        Owner owner;
        Owner stacksAbove; // or none, below
        bool ownsToNone;
    };
    const Case cases[] = {
        {"modal over the frame, the list shown", true, false, true, Frame, List, false},
        {"modal over the frame, the program not active", true, true, true, Frame, List, false},
        {"modal over the list", true, false, true, List, List, false},
        {"modal over the frame, no form on top", false, false, true, Frame, Frame, true},
        {"not modal over the frame, the list shown", true, false, false, Frame, Frame, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.listShown)
            list->Show();
        else
            list->Hide();
        if (c.programInactive)
            App().NormalizeTopMosts();
        auto *form = new TestForm(c.owner == Frame ? static_cast<TComponent *>(frame) : list);
        QWindow *expected = c.ownsToNone ? nullptr : WindowOf(c.stacksAbove == Frame ? frame : list);
        QWindow *transient = reinterpret_cast<QWindow *>(1);
        if (c.modal) {
            testsupport::Person person([&] {
                if (form->GetVisible() && form->ModalResult == mrNone) {
                    transient = WindowOf(form)->transientParent();
                    form->ModalResult = mrOk;
                }
            });
            EXPECT_EQ(form->ShowModal(), mrOk);
        } else {
            form->Show();
            transient = WindowOf(form)->transientParent();
        }
        EXPECT_EQ(transient, expected);
        if (c.programInactive)
            App().RestoreTopMosts();
        delete form;
    }
    delete list;
    delete frame;
}

// A box, a notice and a modal dialog come above every window of the program,
// its form on top included, and stay there until they end: each is owned, while
// it is up, by the window it must stay above (the window manager keeps an owned
// window above its owner, whichever the user clicks): the newest box or notice
// up, else the form on top. Once it ends it is its own owner's again.
TEST(FormOwnedWindowTest, BoxesAndNoticesAreOwnedByTheWindowTheyMustStayAbove)
{
    App();
    RecordMessageBoxes(false);
    auto *frame = new TestForm(&App());
    frame->Show();
    auto *list = new TestForm(nullptr);
    list->FormStyle = fsStayOnTop;
    list->Show();
    // The box's owner at the moment it is up, read from inside its loop.
    auto ownerOfBox = [&] {
        QWindow *owner = reinterpret_cast<QWindow *>(1);
        testsupport::Person person([&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || owner != reinterpret_cast<QWindow *>(1))
                return;
            owner = box->windowHandle()->transientParent();
            box->buttons().front()->click();
        });
        MessageBoxA(frame->Handle, "退出程序前,存储当前页面吗?", "另存页面", MB_YESNO | MB_TOPMOST);
        return owner;
    };
    EXPECT_EQ(ownerOfBox(), WindowOf(list)) << "a box over the form on top";

    // A notice comes by itself, without the keyboard.
    auto *notice = new TestForm(frame);
    notice->ShowNoActivate();
    EXPECT_EQ(WindowOf(notice)->transientParent(), WindowOf(list)) << "a notice over the form on top";
    EXPECT_EQ(ownerOfBox(), WindowOf(notice)) << "a box over the notice";
    notice->Hide();
    EXPECT_EQ(ownerOfBox(), WindowOf(list)) << "the notice gone";

    // A form shown by the user is none of them; without a form on top a box
    // keeps its own owner.
    auto *plain = new TestForm(nullptr);
    plain->Show();
    EXPECT_NE(WindowOf(plain)->transientParent(), WindowOf(list));
    plain->Hide();
    list->Hide();
    EXPECT_EQ(ownerOfBox(), WindowOf(frame)) << "no form on top";
    delete plain;
    delete notice;
    delete list;
    delete frame;
}

// The keyboard wizard is opened by a character typed into the frame, which it
// is sent before its loop starts: it keeps that character as the on-top form's
// owned window, and the rest typed into it follow; shown again after the
// on-top form has gone, it is the owned window of none.
TEST(FormOwnedWindowTest, AModalFormAboveTheFormOnTopKeepsTheCharacterSentBeforeItShows)
{
    App();
    auto *frame = new TestForm(&App());
    frame->Show();
    auto *list = new TestForm(&App());
    list->FormStyle = fsStayOnTop;
    list->Show();
    auto *wizard = new TestForm(frame);
    wizard->BorderStyle = bsNone;
    std::string typed;
    QWindow *transient = nullptr;
    PostMessageA(wizard->Edit->Handle, WM_CHAR, '6', 0);
    bool sentRest = false;
    QElapsedTimer waited;
    waited.start();
    testsupport::Person person([&] {
        if (!wizard->GetVisible() || wizard->ModalResult != mrNone)
            return;
        if (waited.elapsed() > testsupport::kPatienceMs)
            wizard->ModalResult = mrCancel;
        if (!sentRest) {
            sentRest = true;
            transient = WindowOf(wizard)->transientParent();
            for (char ch : {'0', '0'})
                PostMessageA(wizard->Edit->Handle, WM_CHAR, static_cast<unsigned char>(ch), 0);
            return;
        }
        typed = AnsiString(wizard->Edit->Text).c_str();
        if (typed.size() >= 3)
            wizard->ModalResult = mrOk;
    });
    EXPECT_EQ(wizard->ShowModal(), mrOk);
    EXPECT_EQ(typed, "600");
    EXPECT_EQ(transient, WindowOf(list));
    // Once the list is closed, the wizard shown again is the owned window of
    // none, as it is with no form on top.
    list->Hide();
    sentRest = false;
    wizard->Edit->Text = "";
    PostMessageA(wizard->Edit->Handle, WM_CHAR, '6', 0);
    waited.restart();
    EXPECT_EQ(wizard->ShowModal(), mrOk);
    EXPECT_EQ(typed, "600");
    EXPECT_EQ(transient, nullptr);
    delete wizard;
    delete list;
    delete frame;
}

} // namespace
