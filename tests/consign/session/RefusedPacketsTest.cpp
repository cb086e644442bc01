// A broken gateway that floods the session with packets it must refuse or cannot
// use: the session keeps answering and its memory stays flat however long the
// stream lasts.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "SessionFixture.h"
#include "tests/support/HeapInUse.h"

using namespace win;

namespace {

// A session whose listener keeps only the latest status text, so that the test's
// own record does not grow with the stream.
class FloodedSession : public LiveSession {
public:
    void ShowStatusText(LPCSTR text) override
    {
        last = text;
        ++shown;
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
            } else if (std::chrono::steady_clock::now() - quiet > std::chrono::seconds(10)) {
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

} // namespace
