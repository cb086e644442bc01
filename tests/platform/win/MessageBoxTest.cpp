#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GuiTestSupport.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"
#include "tests/support/DeadlockGuard.h"
#include "tests/support/Person.h"

using namespace win;
using wintest::EnsureGui;
using wintest::PumpUntil;

namespace {

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureGui();
        RecordMessageBoxes(true);
    }
    void TearDown() override { RecordMessageBoxes(false); }
};

TEST_F(MessageBoxTest, ScriptedAnswersOnTheGuiThread)
{
    ScriptMessageBoxAnswers({IDYES, IDNO, IDOK});
    EXPECT_EQ(MessageBoxA(0, "确认删除?", "提示", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(MessageBoxA(0, "再试一次?", "提示", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBoxA(0, "结帐单文件打开失败", nullptr, MB_OK | MB_ICONHAND | MB_TOPMOST), IDOK);

    auto shown = ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].caption, "提示");
    EXPECT_EQ(shown[0].text, "确认删除?");
    EXPECT_EQ(shown[0].icon, MB_ICONQUESTION);
    EXPECT_EQ(shown[0].buttons, MB_YESNO);
    EXPECT_TRUE(shown[0].onGuiThread);
    // A null caption reads as the system's error title.
    EXPECT_EQ(shown[2].caption, "错误");
    EXPECT_EQ(shown[2].icon, MB_ICONHAND);
    EXPECT_EQ(shown[2].type & MB_TOPMOST, MB_TOPMOST);
}

TEST_F(MessageBoxTest, AnswersOutsideTheScriptAreTheDefaultButton)
{
    // IDOK is not a button of a Yes/No box; then the script runs out.
    ScriptMessageBoxAnswers({IDOK});
    EXPECT_EQ(MessageBoxA(0, "a", "t", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBoxA(0, "b", "t", MB_YESNOCANCEL), IDYES);
    EXPECT_EQ(MessageBoxA(0, "c", "t", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    EXPECT_EQ(ShownMessageBoxes().size(), 3u);
}

TEST_F(MessageBoxTest, WhatRunsWhileABoxIsShownComesBeforeItsAnswer)
{
    // The inner box, shown by what runs while the outer one is open, is recorded
    // (the hook runs outside the recorder's lock) and runs the hook once more.
    std::vector<std::string> seen;
    WhileMessageBoxShown([&](const ShownMessageBox &box) {
        seen.push_back(box.text);
        if (box.text == "outer")
            MessageBoxA(0, "inner", "t", MB_OK);
    });
    ScriptMessageBoxAnswers({IDNO});
    EXPECT_EQ(MessageBoxA(0, "outer", "t", MB_YESNO), IDNO);
    EXPECT_EQ(seen, (std::vector<std::string>{"outer", "inner"}));
    EXPECT_EQ(ShownMessageBoxes().size(), 2u);
    // Switching the recorder on again drops the hook.
    RecordMessageBoxes(true);
    MessageBoxA(0, "later", "t", MB_OK);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(MessageBoxTest, WorkerThreadBoxIsShownOnTheGuiThread)
{
    ScriptMessageBoxAnswers({IDNO});
    int answer = 0;
    std::thread worker([&] { answer = MessageBoxA(0, "行情连接断开\r\n是否重连?", "警告", MB_YESNO | MB_ICONEXCLAMATION); });
    ASSERT_TRUE(PumpUntil([] { return !ShownMessageBoxes().empty(); }));
    worker.join();
    EXPECT_EQ(answer, IDNO);
    auto shown = ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].onGuiThread);
    EXPECT_EQ(shown[0].caption, "警告");
    EXPECT_EQ(shown[0].text, "行情连接断开\r\n是否重连?");
    EXPECT_EQ(shown[0].icon, MB_ICONEXCLAMATION);
}

TEST_F(MessageBoxTest, QtBoxOffersChineseButtonsAndReportsTheClick)
{
    RecordMessageBoxes(false);
    QStringList texts;
    QString title, body;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        body = box->text();
        icon = box->icon();
        for (QAbstractButton *b : box->buttons())
            texts << b->text();
        for (QAbstractButton *b : box->buttons())
            if (b->text() == QString::fromUtf16(u"否"))
                b->click();
    });
    QObject scope; // the guard goes with the case and closes no later case's window
    QTimer::singleShot(5000, &scope, [] {
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
    EXPECT_EQ(MessageBoxA(0, "同时只允许运行一个进程！\n\r", "提示", MB_YESNO | MB_ICONQUESTION), IDNO);
    texts.sort();
    QStringList expected{QString::fromUtf16(u"否"), QString::fromUtf16(u"是")};
    expected.sort();
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(title, QString::fromUtf16(u"提示"));
    EXPECT_EQ(body, QString::fromUtf16(u"同时只允许运行一个进程！\n"));
    EXPECT_EQ(icon, QMessageBox::Question);
}

// As in a Windows box, the letters of the buttons answer it: y is 是, n is 否,
// in a Yes/No box and in a Yes/No/Cancel one, whichever button has the focus.
TEST_F(MessageBoxTest, QtBoxAnswersYesAndNoByTheirLetters)
{
    RecordMessageBoxes(false);
    struct Case {
        UINT type;
        Qt::Key key;
        QChar letter;
        int answer;
    } cases[] = {
        {MB_YESNO | MB_ICONQUESTION, Qt::Key_Y, u'y', IDYES},
        {MB_YESNO | MB_ICONQUESTION, Qt::Key_N, u'n', IDNO},
        {MB_YESNO | MB_DEFBUTTON2, Qt::Key_Y, u'y', IDYES},
        {MB_YESNOCANCEL, Qt::Key_Y, u'y', IDYES},
        {MB_YESNOCANCEL, Qt::Key_N, u'n', IDNO},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(1, static_cast<char>(c.letter.unicode())) + " in box type " + std::to_string(c.type));
        bool typed = false;
        testsupport::Person person([&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (typed || !box || !box->isVisible())
                return;
            typed = true;
            QWidget *focus = box->focusWidget() ? box->focusWidget() : box;
            QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, QString(c.letter));
            QCoreApplication::sendEvent(focus, &press);
            QKeyEvent release(QEvent::KeyRelease, c.key, Qt::NoModifier, QString(c.letter));
            QCoreApplication::sendEvent(focus, &release);
        });
        QObject scope; // the guard goes with the case and closes no later case's window
        QTimer::singleShot(5000, &scope, [] {
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
        });
        EXPECT_EQ(MessageBoxA(0, "确定要撤销该委托吗?", "确认", c.type), c.answer);
        EXPECT_TRUE(typed);
    }
}

// A box with a short text is still wide enough for its whole caption beside
// the title bar's icon and buttons (about 120 pixels of a window manager's).
TEST_F(MessageBoxTest, QtBoxIsWideEnoughForItsCaption)
{
    RecordMessageBoxes(false);
    const QString caption = QString::fromUtf16(u"岫云期货委托 5.0.5.3");
    int width = 0, needed = 0;
    std::function<void()> look = [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            QTimer::singleShot(10, look);
            return;
        }
        width = box->width();
        needed = box->fontMetrics().horizontalAdvance(caption) + 120;
        box->buttons().front()->click();
    };
    QTimer::singleShot(0, look);
    QObject scope;
    QTimer::singleShot(5000, &scope, [] {
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
    MessageBoxA(0, "网络连接中断", "岫云期货委托 5.0.5.3", MB_OK);
    EXPECT_GT(needed, 120);
    EXPECT_GE(width, needed);
}

// Boxes within boxes: while an outer box waits for its answer, a timer, a
// posted message or a worker thread shows an inner box on the GUI thread. The
// inner box comes up and is answered, then the outer one; both return their
// answers. With Qt's boxes a person answers them; with the recorder the outer
// box's hook runs the event loop until the inner box has been recorded.
enum class Source { timer, posted, worker };
const UINT kShowInner = WM_USER + 62;
Source innerSource;
std::atomic<int> innerAnswer{0};

LRESULT InnerBoxWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if ((msg == WM_TIMER && innerSource == Source::timer) || (msg == kShowInner && innerSource == Source::posted)) {
        KillTimer(hwnd, 1);
        innerAnswer = MessageBoxA(hwnd, "inner", "t", MB_YESNO);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class NestedBoxes {
public:
    explicit NestedBoxes(Source source)
    {
        static const bool registered = [] {
            WNDCLASSA wc{};
            wc.lpfnWndProc = InnerBoxWindowProc;
            wc.lpszClassName = "NestedBoxWnd";
            return RegisterClassA(&wc) != 0;
        }();
        EXPECT_TRUE(registered);
        innerSource = source;
        innerAnswer = 0;
        window_ = CreateWindowExA(0, "NestedBoxWnd", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
        EXPECT_NE(window_, 0u);
    }
    ~NestedBoxes()
    {
        if (worker_.joinable())
            worker_.join();
        DestroyWindow(window_);
    }
    // The outer box is up: the inner one is asked for.
    void Start()
    {
        switch (innerSource) {
        case Source::timer:
            SetTimer(window_, 1, 10, nullptr);
            break;
        case Source::posted:
            PostMessageA(window_, kShowInner, 0, 0);
            break;
        case Source::worker:
            worker_ = std::thread([] { innerAnswer = MessageBoxA(0, "inner", "t", MB_YESNO); });
            break;
        }
    }

private:
    HWND window_ = 0;
    std::thread worker_;
};

const struct {
    Source source;
    const char *name;
} kSources[] = {{Source::timer, "a timer"}, {Source::posted, "a posted message"}, {Source::worker, "a worker thread"}};

TEST_F(MessageBoxTest, ABoxFromATimerAPostOrAThreadComesUpInsideAnOpenBoxAndBothClose)
{
    for (const auto &source : kSources) {
        SCOPED_TRACE(source.name);
        testsupport::DeadlockGuard guard(std::string("a box inside a Qt box, from ") + source.name);
        RecordMessageBoxes(false);
        NestedBoxes nested(source.source);
        // The person: starts the inner box once the outer one is up, answers the
        // inner one No, then the outer one (only after the inner one) Yes.
        QStringList seen;
        bool innerAnswered = false;
        testsupport::Person person([&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            if (seen.isEmpty() || seen.back() != box->text()) {
                seen << box->text();
                if (seen.size() == 1)
                    nested.Start();
                return;
            }
            if (box->text() == QStringLiteral("outer") && !innerAnswered)
                return;
            for (QAbstractButton *b : box->buttons())
                if (b->text() == QString::fromUtf16(box->text() == QStringLiteral("inner") ? u"否" : u"是")) {
                    innerAnswered = innerAnswered || box->text() == QStringLiteral("inner");
                    b->click();
                    return;
                }
        });
        EXPECT_EQ(MessageBoxA(0, "outer", "t", MB_YESNO), IDYES);
        ASSERT_TRUE(PumpUntil([] { return innerAnswer != 0; }));
        EXPECT_EQ(innerAnswer, IDNO);
        EXPECT_EQ(seen, (QStringList{QStringLiteral("outer"), QStringLiteral("inner"), QStringLiteral("outer")}));
    }
}

TEST_F(MessageBoxTest, RecordedBoxesFromATimerAPostOrAThreadInsideAnOpenBoxAreAllAnswered)
{
    for (const auto &source : kSources) {
        SCOPED_TRACE(source.name);
        testsupport::DeadlockGuard guard(std::string("a box inside a recorded box, from ") + source.name);
        RecordMessageBoxes(true);
        ScriptMessageBoxAnswers({IDNO, IDYES});
        NestedBoxes nested(source.source);
        WhileMessageBoxShown([&](const ShownMessageBox &box) {
            if (box.text != "outer")
                return;
            nested.Start();
            EXPECT_TRUE(PumpUntil([] { return ShownMessageBoxes().size() == 2; }));
        });
        EXPECT_EQ(MessageBoxA(0, "outer", "t", MB_YESNO), IDNO);
        ASSERT_TRUE(PumpUntil([] { return innerAnswer != 0; }));
        EXPECT_EQ(innerAnswer, IDYES);
        auto shown = ShownMessageBoxes();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].text, "inner");
        EXPECT_TRUE(shown[1].onGuiThread);
    }
}

} // namespace
