// The chat transcript's costly moments: replaying a 4 MB conversation log into
// the transcript when the partner changes, appending one message (its heading
// and text) to a transcript that already holds 10,000 lines, a flood of
// notices that makes the transcript drop its oldest entries again and again,
// and 10,000 characters typed into the input box, most of them past its limit.
// bench-deps: chatdesk_ui Qt6::Widgets
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <benchmark/benchmark.h>

#include "AnswerTimes.h"
#include "chatdesk/ChatUser.h"
#include "chatdesk/ui/ChatResources.h"
#include "chatdesk/ui/InputPane.h"
#include "chatdesk/ui/TranscriptPane.h"
#include "platform/win/File.h"
#include "platform/win/GuiApplication.h"
#include "platform/win/Handle.h"
#include "platform/win/WindowSurface.h"

using namespace win;

namespace {

// The GUI without a screen, a parent window and a transcript pane in it.
struct Transcript {
    CWnd parent;
    chatui::CTranscriptPane pane;
    Transcript()
    {
        static int argc = 1;
        static char name[] = "bench_chat";
        static char *argv[] = {name, nullptr};
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static auto *gui = new GuiApplication(argc, argv);
        (void)gui;
        chatui::RegisterChatResources();
        parent.CreateEx(0, nullptr, "bench", WS_POPUP, 0, 0, 500, 440, 0, 0);
        pane.Create(&parent);
        pane.SetWindowPos(nullptr, 0, 0, 500, 440, SWP_NOZORDER);
    }
};

ChatUser *NewUser(uint32_t id)
{
    ChatUserRecord record{};
    record.id = id;
    std::strcpy(record.name, "技术支持小王");
    return ChatUser::Create(record);
}

// A line of a conversation as the logs hold it.
std::string Entry(int i)
{
    return "\r\n\r\n[10:" + std::to_string(10 + i % 50) + ":00] 技术支持小王\r\n请稍候，我们正在为您查询第 " +
           std::to_string(i) + " 号问题的处理进度。";
}

void BM_ReplayFourMegabyteLog(benchmark::State &state)
{
    Transcript t;
    ChatUser *user = NewUser(101);
    std::string log;
    for (int i = 0; log.size() < 4u * 1024 * 1024; ++i)
        log += Entry(i);
    user->WriteLog(log.data(), log.size());
    for (auto _ : state) {
        t.pane.ShowConversation(nullptr);
        t.pane.ShowConversation(user);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(log.size()));
    t.pane.ShowConversation(nullptr);
    user->DropReference();
}
BENCHMARK(BM_ReplayFourMegabyteLog)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AppendToTenThousandLines(benchmark::State &state)
{
    Transcript t;
    std::string lines;
    for (int i = 0; i < 10000 / 4; ++i)
        lines += Entry(i);
    t.pane.Append(lines.data(), lines.size());
    const std::string heading = "\r\n[10:11:12] user01";
    const std::string text = "谢谢，我再等一会儿。";
    for (auto _ : state) {
        t.pane.Append(heading.data(), heading.size());
        t.pane.Append(text.data(), text.size());
    }
}
BENCHMARK(BM_AppendToTenThousandLines)->Unit(benchmark::kMillisecond);

// 10,000 notices of 1,000 bytes, 50 to a turn of the event loop as a socket
// read brings them, into a shown transcript: 10 MB pass through it, so its
// oldest entries are dropped again and again. A turn's time is how long the
// window is held. Goal: the worst turn within 100 ms in Release.
void BM_NoticeFlood(benchmark::State &state)
{
    Transcript t;
    t.parent.ShowWindow(SW_SHOW);
    const std::string heading = "\r\n[10:11:12] 系统通知";
    std::string text = "通知";
    while (text.size() < 1000)
        text += " " + std::to_string(text.size() * 7919 % 65521);
    benchfix::AnswerTimes turns;
    for (auto _ : state) {
        std::vector<double> times;
        for (int turn = 0; turn < 200; ++turn) {
            const auto began = std::chrono::steady_clock::now();
            for (int i = 0; i < 50; ++i) {
                t.pane.Append(heading.data(), heading.size());
                t.pane.Append(text.data(), text.size());
            }
            QCoreApplication::processEvents();
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
        }
        turns.Add(times);
    }
    turns.Report(state);
}
BENCHMARK(BM_NoticeFlood)->Unit(benchmark::kSecond)->Iterations(1);

// 10,000 characters typed into the input box at no delay, one key press each
// as the keyboard brings them: the last 6,010 pass its limit of 3,990 bytes
// and are refused. The time is what the window spends absorbing them all.
void BM_TypeTenThousandCharactersIntoTheInput(benchmark::State &state)
{
    Transcript t;
    chatui::CInputPane input;
    input.Create(&t.parent);
    t.parent.ShowWindow(SW_SHOW);
    QWidget *box = WindowWidget(input.Input().m_hWnd);
    if (!box) {
        state.SkipWithError("no input box");
        return;
    }
    box->setFocus();
    for (auto _ : state) {
        state.PauseTiming();
        input.Input().SetWindowText("");
        QCoreApplication::processEvents();
        state.ResumeTiming();
        for (int i = 0; i < 10000; ++i) {
            // Words of seven letters and a space, as text is typed.
            const bool space = i % 8 == 7;
            const QString typed(space ? QChar(u' ') : QChar(u'a' + i % 26));
            const int key = space ? int(Qt::Key_Space) : int(Qt::Key_A) + i % 26;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
            QCoreApplication::sendEvent(box, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
            QCoreApplication::sendEvent(box, &release);
        }
        QCoreApplication::processEvents();
    }
    if (input.Input().GetWindowTextLength() != chatui::CInputPane::kInputLimit)
        state.SkipWithError("the box does not hold its limit");
}
BENCHMARK(BM_TypeTenThousandCharactersIntoTheInput)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
