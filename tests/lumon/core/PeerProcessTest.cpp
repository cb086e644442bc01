// The peer processes of the protocol tests end with the test process that
// started them, also when it dies without cleaning up (a crash, a kill).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/Patience.h"
#include "tests/support/PeerProcess.h"

namespace {

// The process is gone or a zombie waiting for its reaper: it runs no more.
bool Ended(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

TEST(PeerProcessTest, APeerEndsWhenItsTestProcessDiesWithoutCleanup)
{
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t test = ::fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        // A test process that starts a peer, tells its id and dies at once,
        // running no destructor, as after a crash.
        std::string line;
        const pid_t peer = peersupport::StartChild({"/bin/sh", "-c", "echo ready; exec sleep 60"}, &line);
        const bool told = ::write(report[1], &peer, sizeof peer) == sizeof peer;
        ::_exit(told && line == "ready" ? 0 : 1);
    }
    ::close(report[1]);
    pid_t peer = -1;
    ASSERT_EQ(::read(report[0], &peer, sizeof peer), ssize_t(sizeof peer));
    ::close(report[0]);
    int status = -1;
    ASSERT_EQ(::waitpid(test, &status, 0), test);
    ASSERT_EQ(status, 0);
    ASSERT_GT(peer, 0);
    testsupport::WaitUntil([&] { return Ended(peer); }, testsupport::Scaled(10000));
    const bool ended = Ended(peer);
    if (!ended)
        ::kill(peer, SIGKILL);
    EXPECT_TRUE(ended);
}

// A peer that does not end on SIGTERM is killed, and Stop returns.
TEST(PeerProcessTest, StopEndsAPeerThatIgnoresTerm)
{
    peersupport::PeerProcess peer;
    std::string line;
    ASSERT_TRUE(peer.Start({"/bin/sh", "-c", "trap '' TERM; echo ready; while :; do sleep 1; done"}, &line));
    ASSERT_EQ(line, "ready");
    const auto start = std::chrono::steady_clock::now();
    peer.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

} // namespace
