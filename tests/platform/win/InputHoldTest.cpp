#include <gtest/gtest.h>

#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "platform/win/InputHold.h"
#include "platform/win/Messages.h"
#include "platform/win/ModalLoop.h"
#include "platform/win/Window.h"

using namespace win;
using wintest::EnsureGui;
using wintest::PumpUntil;

// The toolkit's own entry points for input from the window system (its test
// library hands keys and clicks to windows through them): the input takes the
// path a real key or click takes, spontaneous and checked against modal windows.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow *w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString &text, bool autorep, ushort count);
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow *window, const QPointF &local, const QPointF &global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

// The toolkit lets this class, which its test library defines, mark an event
// as the window system's.
class QSpontaneKeyEvent {
public:
    static void setSpontaneous(QEvent *ev) { ev->setSpontaneous(); }
};

namespace {

// A window that writes down the keys pressed in it, its clicks and its close
// requests; `onKey` may act on a key (bring up a box).
class Recorder : public QWindow {
public:
    std::vector<std::string> seen;
    std::function<void(int key)> onKey;

protected:
    bool event(QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(e)->key();
            seen.push_back(key == Qt::Key_Return   ? "Enter"
                           : key == Qt::Key_Escape ? "Esc"
                                                   : static_cast<QKeyEvent *>(e)->text().toStdString());
            if (onKey)
                onKey(key);
            return true;
        }
        case QEvent::MouseButtonPress:
            seen.push_back("click");
            return true;
        case QEvent::Close:
            seen.push_back("close");
            e->ignore();
            return true;
        default:
            return QWindow::event(e);
        }
    }
};

void Type(QWindow *w, int key, const char *text = "")
{
    const QString t = QString::fromLatin1(text);
    qt_handleKeyEvent(w, QEvent::KeyPress, key, Qt::NoModifier, t, false, 1);
    qt_handleKeyEvent(w, QEvent::KeyRelease, key, Qt::NoModifier, t, false, 1);
}

void Click(QWindow *w)
{
    const QPointF at(5, 5);
    qt_handleMouseEvent(w, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                        Qt::NoModifier, 0);
    qt_handleMouseEvent(w, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                        Qt::NoModifier, 0);
}

// The close request the window manager hands a window, spontaneous as the
// toolkit's own test library makes an event.
void SendClose(QWindow *w)
{
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    QCoreApplication::instance()->notify(w, &close);
}

class InputHoldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureGui();
        window_ = std::make_unique<Recorder>();
        box_ = std::make_unique<Recorder>();
        window_->setGeometry(10, 10, 200, 100);
        window_->show();
        window_->requestActivate();
        ASSERT_TRUE(PumpUntil([&] { return QGuiApplication::focusWindow() == window_.get(); }));
    }

    // A modal box that writes down its keys.
    void ShowBox()
    {
        box_->setModality(Qt::ApplicationModal);
        box_->setGeometry(40, 40, 80, 40);
        box_->show();
        box_->requestActivate();
    }

    std::unique_ptr<Recorder> window_, box_;
};

using InputsSeen = std::vector<std::string>;

// Keys, clicks and a close given while the program waits reach the window only
// when the wait is over, in the order given, nested waits included; what is
// typed after the wait goes behind them.
TEST_F(InputHoldTest, InputDuringAWaitGoesOnInOrderAfterIt)
{
    Recorder &window = *window_;
    {
        const InputHold outer;
        Type(&window, Qt::Key_1, "1");
        Click(&window);
        {
            const InputHold inner;
            Type(&window, Qt::Key_2, "2");
        }
        Type(&window, Qt::Key_Return);
        SendClose(&window);
        Type(&window, Qt::Key_3, "3");
        QCoreApplication::processEvents();
        EXPECT_TRUE(window.seen.empty());
    }
    Type(&window, Qt::Key_4, "4");
    ASSERT_TRUE(PumpUntil([&] { return window.seen.size() >= 7; }));
    EXPECT_EQ(window.seen, (InputsSeen{"1", "click", "2", "Enter", "close", "3", "4"}));
    Type(&window, Qt::Key_5, "5");
    EXPECT_EQ(window.seen.back(), "5");
}

// A box that the end of the wait brings up (a time-out notice) takes none of
// the keys typed before the user could see it; it takes the ones typed to it,
// and the held keys go to the window once it is gone.
TEST_F(InputHoldTest, ABoxThatTheWaitBringsUpTakesNoneOfTheHeldKeys)
{
    Recorder &window = *window_, &box = *box_;
    {
        const InputHold hold;
        Type(&window, Qt::Key_7, "7");
        Type(&window, Qt::Key_Return);
        Type(&window, Qt::Key_8, "8");
    }
    ShowBox();
    Type(&box, Qt::Key_Return);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(box.seen, (InputsSeen{"Enter"}));
    EXPECT_TRUE(window.seen.empty());
    box.hide();
    ASSERT_TRUE(PumpUntil([&] { return window.seen.size() >= 3; }));
    EXPECT_EQ(window.seen, (InputsSeen{"7", "Enter", "8"}));
    EXPECT_EQ(box.seen, (InputsSeen{"Enter"}));
}

// A held key that brings up a box (a question before an order goes) hands the
// keys typed after it to that box, as typing ahead does; the rest go back to
// the window once the box is answered.
TEST_F(InputHoldTest, ABoxThatAHeldKeyBringsUpTakesTheKeysAfterIt)
{
    Recorder &window = *window_, &box = *box_;
    window.onKey = [&](int key) {
        if (key != Qt::Key_O)
            return;
        QEventLoop loop;
        box.onKey = [&](int boxKey) {
            if (boxKey == Qt::Key_Return)
                loop.quit();
        };
        ShowBox();
        loop.exec();
        box.hide();
    };
    {
        const InputHold hold;
        Type(&window, Qt::Key_O, "o");
        Type(&window, Qt::Key_Y, "y");
        Type(&window, Qt::Key_Return);
        Type(&window, Qt::Key_Z, "z");
    }
    ASSERT_TRUE(PumpUntil([&] { return window.seen.size() >= 2; }));
    EXPECT_EQ(window.seen, (InputsSeen{"o", "z"}));
    EXPECT_EQ(box.seen, (InputsSeen{"y", "Enter"}));
}

// A box that comes up inside the wait (the server closed the connection the
// wait read from) is answered while the wait still stands: the keys typed to it
// reach it, and those typed to the window before it or after it go to the
// window when the wait is over. The box's loop is bounded, so that a box that
// gets no keys fails the case instead of hanging it.
TEST_F(InputHoldTest, ABoxThatComesUpInsideTheWaitTakesTheKeysTypedToIt)
{
    Recorder &window = *window_, &box = *box_;
    {
        const InputHold hold;
        Type(&window, Qt::Key_1, "1");
        {
            const ModalLoopScope loopScope;
            QEventLoop loop;
            box.onKey = [&](int key) {
                if (key == Qt::Key_Return)
                    loop.quit();
            };
            ShowBox();
            QTimer::singleShot(0, &loop, [&] { Type(&box, Qt::Key_Return); });
            QTimer::singleShot(testsupport::kPatienceMs, &loop, &QEventLoop::quit);
            loop.exec();
            box.onKey = nullptr;
            box.hide();
        }
        EXPECT_EQ(box.seen, (InputsSeen{"Enter"}));
        Type(&window, Qt::Key_2, "2");
        QCoreApplication::processEvents();
        EXPECT_TRUE(window.seen.empty());
    }
    ASSERT_TRUE(PumpUntil([&] { return window.seen.size() >= 2; }));
    EXPECT_EQ(window.seen, (InputsSeen{"1", "2"}));
    EXPECT_EQ(box.seen, (InputsSeen{"Enter"}));
}

// A hold kept on past the notice that ends a wait (the keys typed during the
// wait wait for a session that answers again): the notice takes the keys typed
// to it; the hold, ended while the notice is up, ends once the notice is gone,
// and the held keys then reach the window in order. Ended with its input
// dropped, it hands nothing on and holds nothing more.
TEST_F(InputHoldTest, AHoldKeptPastANoticeEndsOnceTheNoticeIsGoneOrDropsItsKeys)
{
    for (const bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "dropped" : "handed on");
        Recorder &window = *window_, &box = *box_;
        window.seen.clear();
        box.seen.clear();
        auto *kept = new InputHold;
        Type(&window, Qt::Key_1, "1");
        Type(&window, Qt::Key_Return);
        EXPECT_TRUE(InputHeld());
        {
            const ModalLoopScope loopScope;
            QEventLoop loop;
            box.onKey = [&](int key) {
                if (key == Qt::Key_Return)
                    loop.quit();
            };
            ShowBox();
            QTimer::singleShot(0, &loop, [&] {
                // The session answers while the notice is up.
                RetireObject(kept, [kept, drop] {
                    if (drop)
                        DiscardHeldInput();
                    delete kept;
                });
                Type(&box, Qt::Key_Return);
            });
            QTimer::singleShot(testsupport::kPatienceMs, &loop, &QEventLoop::quit);
            loop.exec();
            box.onKey = nullptr;
            box.hide();
        }
        EXPECT_EQ(box.seen, (InputsSeen{"Enter"}));
        EXPECT_TRUE(window.seen.empty()) << "nothing before the notice is gone";
        ASSERT_TRUE(PumpUntil([&] { return !IsRetired(kept); }));
        if (drop) {
            QCoreApplication::processEvents();
            EXPECT_TRUE(window.seen.empty());
            EXPECT_FALSE(InputHeld());
            Type(&window, Qt::Key_2, "2");
            EXPECT_EQ(window.seen, (InputsSeen{"2"})) << "the hold is over";
        } else {
            ASSERT_TRUE(PumpUntil([&] { return window.seen.size() >= 2; }));
            EXPECT_EQ(window.seen, (InputsSeen{"1", "Enter"}));
        }
    }
}

// A click held for a pop-up shown over a modal box (its list, a menu) reaches
// the pop-up when the wait is over; a click held for the window behind the box
// is dropped.
TEST_F(InputHoldTest, AHeldClickOnAPopUpOverABoxReachesIt)
{
    Recorder &window = *window_, &box = *box_;
    ShowBox();
    Recorder popup;
    popup.setFlags(Qt::Popup);
    popup.setGeometry(50, 50, 40, 40);
    popup.show();
    ASSERT_TRUE(PumpUntil([&] { return popup.isExposed(); }));
    {
        const InputHold hold;
        Click(&popup);
        Click(&window);
    }
    ASSERT_TRUE(PumpUntil([&] { return !popup.seen.empty(); }));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(popup.seen, (InputsSeen{"click"}));
    EXPECT_TRUE(window.seen.empty());
    EXPECT_TRUE(box.seen.empty());
}

// The box that has the keyboard in a form whose Enter moves it to the next
// box by a posted message, as a dialog's Enter does.
std::string keyboardAt;

LRESULT MoveKeyboard(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_USER + 1) {
        keyboardAt = "next";
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// A key typed after an Enter whose handling posted a move of the keyboard
// finds the keyboard moved, as on Windows, where posted messages go before
// input: whether the keys come as typed or were held during a wait.
TEST_F(InputHoldTest, AKeyAfterAnEnterFindsTheKeyboardWhereTheEnterPostedIt)
{
    static const ATOM atom = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = MoveKeyboard;
        wc.lpszClassName = "InputHoldFormWnd";
        return RegisterClassA(&wc);
    }();
    ASSERT_NE(atom, 0);
    const HWND form = CreateWindowExA(0, "InputHoldFormWnd", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    ASSERT_NE(form, 0u);
    Recorder &window = *window_;
    std::vector<std::string> where;
    window.onKey = [&](int key) {
        if (key == Qt::Key_Return)
            PostMessageA(form, WM_USER + 1, 0, 0);
        else
            where.push_back(keyboardAt);
    };
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "held during a wait" : "typed");
        keyboardAt = "first";
        where.clear();
        window.seen.clear();
        {
            std::optional<InputHold> hold;
            if (held)
                hold.emplace();
            Type(&window, Qt::Key_Return);
            Type(&window, Qt::Key_3, "3");
        }
        ASSERT_TRUE(PumpUntil([&] { return window.seen.size() >= 2; }));
        EXPECT_EQ(window.seen, (InputsSeen{"Enter", "3"}));
        EXPECT_EQ(where, (std::vector<std::string>{"next"}));
    }
    DestroyWindow(form);
}

} // namespace
