// A broken gateway that floods the session with packets it must refuse or cannot
// use: the session keeps answering and its memory stays flat however long the
// stream lasts; a stream that never pauses is read a turn at a time.
#include <QCoreApplication>
#include <QEventLoop>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "SessionFixture.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "tests/support/HeapInUse.h"
#include "tests/support/OneReadATurn.h"
#include "tests/support/Patience.h"
#include "tests/support/PumpEvents.h"

using namespace win;

namespace {

// A session whose listener keeps only the latest status text, so that the test's
// own record does not grow with the stream; `shown` counts the texts shown and the
// packets handled (a packet of an unknown code shows nothing), the session's
// progress through the stream.
class FloodedSession : public LiveSession {
public:
    void ShowStatusText(LPCSTR text) override
    {
        last = text;
        ++shown;
    }
    int OnPacket(GatewayPacket &packet) override
    {
        ++shown;
        return LiveSession::OnPacket(packet);
    }
    std::string last;
    size_t shown = 0;
};

class RefusedPacketsTest : public SessionTest {
protected:
    // Has the gateway flood every connection with `count` packets of `kind`, then
    // send a gateway-state packet (its state travels in the header, readable
    // whatever the flood did to the key chain), and runs the GUI thread until the
    // session has shown that state. False when the session stopped making
    // progress for 10 seconds.
    bool Flood(FloodedSession &s, const std::string &kind, int count, const std::string &text)
    {
        std::atomic<bool> written{false};
        std::string answer;
        std::thread writer([&] {
            answer = Command("{\"cmd\": \"flood\", \"kind\": \"" + kind + "\", \"count\": " +
                             std::to_string(count) + ", \"text\": \"" + text + "\"}");
            answer += "\n" + Command("{\"cmd\": \"gateway\", \"state\": \"S\"}");
            written = true;
        });
        s.last.clear();
        size_t progress = s.shown;
        auto quiet = std::chrono::steady_clock::now();
        bool done = false;
        while (!done) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            done = written && s.last == "当前网关状态：停止";
            if (s.shown != progress) {
                progress = s.shown;
                quiet = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - quiet > testsupport::Scaled(std::chrono::seconds(10))) {
                break;
            }
        }
        writer.join();
        EXPECT_NE(answer.find("\"written\": {\"1\": " + std::to_string(count) + "}"), std::string::npos)
            << answer;
        return done;
    }
};

TEST_F(RefusedPacketsTest, MemoryStaysFlatThroughAFloodOfRefusedPackets)
{
    struct Case {
        const char *kind;
        const char *text;
        const char *why;
    } cases[] = {
        {"checksum", "", "full-size bodies whose checksum does not match"},
        {"checksum", "relay", "the same, each with a text the status button shows"},
        {"key", "", "sealed under another key: the chain is lost, every body reads as noise"},
        {"code", "", "an answer code the session does not know"},
        {"truncated", "", "order reports whose body is shorter than one record"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(StartGateway());
        FloodedSession s;
        ASSERT_TRUE(LogIn(s, "8001", "123456", 1));
        // The first packets fill what the session keeps once (buffers, the status
        // button's text); what is in use after them is the mark.
        ASSERT_TRUE(Flood(s, c.kind, 500, c.text));
        const size_t mark = testsupport::HeapInUse();
        const int kPackets = 10000;
        ASSERT_TRUE(Flood(s, c.kind, kPackets, c.text));
        const size_t after = testsupport::HeapInUse();
        // A leak of a few bytes a packet shows as hundreds of kilobytes here.
        EXPECT_LT(after, mark + 64 * 1024) << "grew by " << (after - mark) << " bytes over " << kPackets
                                            << " packets";
        EXPECT_EQ(s.m_bLoggedIn, 1) << "refused packets do not end the session";
        s.Close();
        gateway.Stop();
    }
}

// A session that notes, in one sequence, the texts it shows and the messages its
// test window receives.
class SequencedSession : public LiveSession {
public:
    void ShowStatusText(LPCSTR text) override
    {
        events.push_back(text);
        if (onText)
            onText(text);
    }
    std::vector<std::string> events;
    std::function<void(const std::string &)> onText;
};

std::vector<std::string> *windowEvents = nullptr;

LRESULT MarkerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_APP + 7 && windowEvents)
        windowEvents->push_back("marker");
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Packets that arrive together are read a turn at a time: what was posted while
// the first was handled comes before the last, and every packet is handled, in
// the order sent.
TEST_F(RefusedPacketsTest, PacketsLeftForALaterTurnAreAllHandledInOrder)
{
    testsupport::OneReadATurn onePacketATurn;
    struct Forget {
        ~Forget() { windowEvents = nullptr; }
    } forget;
    WNDCLASSA wc{};
    wc.lpfnWndProc = MarkerProc;
    wc.lpszClassName = "Refused Packets Marker";
    RegisterClassA(&wc);
    const HWND window = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    ASSERT_TRUE(window);
    ASSERT_TRUE(StartGateway());
    SequencedSession s;
    ASSERT_TRUE(LogIn(s, "8001", "123456", 1));
    for (int i = 0; i < 200; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    s.events.clear();
    windowEvents = &s.events;
    bool marked = false;
    s.onText = [&](const std::string &text) {
        if (text == "p10" && !marked) {
            marked = true;
            PostMessageA(window, WM_APP + 7, 0, 0);
        }
    };
    constexpr int kPackets = 40;
    for (int i = 10; i < 10 + kPackets; ++i)
        Command(R"({"cmd": "send", "code": 99, "text": "p)" + std::to_string(i) + R"("})");
    // Every packet waits in the socket before the session reads any of them.
    const win::u_long total = win::u_long(kPackets * (GATEWAY_HEADER_SIZE + 3));
    const auto end = std::chrono::steady_clock::now() + testsupport::Scaled(std::chrono::seconds(15));
    for (win::u_long waiting = 0; waiting < total; std::this_thread::sleep_for(std::chrono::milliseconds(1))) {
        ASSERT_LT(std::chrono::steady_clock::now(), end) << waiting << " of " << total << " bytes came";
        ioctlsocket(s.m_hSocket, FIONREAD, &waiting);
    }
    auto handled = [&] {
        size_t n = 0;
        for (const std::string &e : s.events)
            n += e.size() == 3 && e[0] == 'p';
        return n / 2;
    };
    testsupport::PumpEventsUntil([&] { return handled() >= size_t(kPackets); }, testsupport::Scaled(15000));
    std::vector<std::string> texts;
    size_t marker = s.events.size(), last = 0;
    for (size_t i = 0; i < s.events.size(); ++i) {
        if (s.events[i] == "marker" && marker == s.events.size())
            marker = i;
        // A packet's text is shown as it is read and again as it is handled.
        if (s.events[i].size() == 3 && s.events[i][0] == 'p' && (texts.empty() || texts.back() != s.events[i])) {
            texts.push_back(s.events[i]);
            last = i;
        }
    }
    ASSERT_EQ(texts.size(), size_t(kPackets));
    for (int i = 0; i < kPackets; ++i)
        EXPECT_EQ(texts[size_t(i)], "p" + std::to_string(10 + i));
    EXPECT_LT(marker, last) << "the packets were all read in one turn";
    EXPECT_EQ(s.m_bLoggedIn, 1);
    s.Close();
    DestroyWindow(window);
}

} // namespace
