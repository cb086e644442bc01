// How long the main frame takes to answer a message while the data server floods
// its real-time link: frames of 66 records each (the most a body below 8192 bytes
// holds) at 29 frames a second, about 237 KB/s, as a flood of 900 frames in 31 s
// was seen. A second thread sends the frame window a message every 10 ms and
// times each answer; the frame's thread runs the event loop as the program does.
// The flood is of news flashes, with the news index at its 3,000-record cap
// (324,000 bytes), and beside it, like with like, of quote records at the same
// rate. Goal: every answer within 100 ms. Against the simulated data server on
// loopback, logged in as the demo user.
//
// The full-speed floods: the server writes frames of 1 or of 66 records as fast
// as the link takes them for 30 seconds (LUMO_FLOOD_SECONDS), news flashes titled
// "flood <n>" or copies of a quote record. Goals: the worst answer under 100 ms
// in Release (at least one answer a second in the sanitizer build); afterwards
// the news index on disk is whole (a multiple of 108 bytes) and holds the newest
// 3,000 flashes in order (index_whole 1).
// bench-deps: lumon_shell Qt6::Widgets
#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "AnswerTimes.h"

#include "bench/FrameSession.h"
#include "lumon/core/NewsIndex.h"
#include "lumon/core/TRealDataClnt.h"
#include "lumon/shell/MFrame.h"
#include "platform/win/Messages.h"
#include "platform/win/Path.h"
#include "platform/win/ReadTurn.h"
#include "tests/support/HexBytes.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRecordsPerFrame = 66;
constexpr int kFramesPerSecond = 29;
constexpr int kFloodSeconds = 3;

benchfix::FrameSession &TheSession()
{
    static benchfix::FrameSession session("bench_newsflood");
    // The news index stays in memory while the terminal runs, as the program has
    // it. LUMO_FLOOD_UNBOUNDED=1 measures the earlier reader for comparison: no
    // limit per turn, the index read and written whole for every frame.
    struct Store {
        Store()
        {
            if (std::getenv("LUMO_FLOOD_UNBOUNDED"))
                win::SetReadTurnLimit(1000000);
            else
                OpenNewsStore();
        }
        // Written and closed before the session ends, as the program closes it.
        ~Store() { CloseNewsStore(); }
    };
    static Store store;
    return session;
}

using testsupport::Hex;

std::vector<uint8_t> FromHex(const std::string &hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The body of flood frame `n`: news flashes of type 1 (which the demo user may
// read) with ids of their own, or copies of one quote record.
std::vector<uint8_t> FloodBody(bool news, int n, const std::vector<uint8_t> &quote)
{
    std::vector<uint8_t> body;
    for (int i = 0; i < kRecordsPerFrame; ++i) {
        std::vector<uint8_t> r = quote;
        if (news) {
            r.assign(124, 0);
            const int id = 1 + (n * kRecordsPerFrame + i) % 30000;
            r[0] = 0xFF;
            r[1] = 1;
            r[2] = uint8_t(id);
            r[3] = uint8_t(id >> 8);
            std::snprintf(reinterpret_cast<char *>(r.data() + 8), 79, "flood flash %d", id);
        }
        body.insert(body.end(), r.begin(), r.end());
    }
    return body;
}

// The news index at its cap.
void FillNewsIndex()
{
    char path[600];
    MakeNewsIndexPath(path, sizeof path);
    TNewsIndex index(path, 1);
    index.MakeRoom(NewsCapacity);
    for (int i = 0; i < NewsCapacity; ++i) {
        NewsRecord r{};
        r.TypeRead = 2;
        r.Id = 40000 + i;
        std::snprintf(r.Title, sizeof r.Title, "held %d", i);
        std::snprintf(r.FileName, sizeof r.FileName, "%08d.txt", r.Id);
        index.Add(r, 1);
    }
}

void Flood(benchmark::State &state, bool news)
{
    benchfix::FrameSession &s = TheSession();
    if (!s.ready) {
        state.SkipWithError(s.problem.c_str());
        return;
    }
    const std::vector<uint8_t> quote =
        FromHex(s.server.Command(R"({"cmd": "quote", "market": 0, "stock": 5, "last": 1000})")["record"].text);
    if (quote.size() != 124) {
        state.SkipWithError("the server gave no quote record");
        return;
    }
    // Whole frames (header and body), as the server writes them.
    std::vector<std::string> frames;
    for (int n = 0; n < kFramesPerSecond * kFloodSeconds; ++n) {
        std::vector<uint8_t> frame = FloodBody(news, n, quote);
        const uint16_t size = uint16_t(frame.size());
        const uint8_t head[10] = {0x40, 8, 1, 0, 0, 0, uint8_t(size), uint8_t(size >> 8), 0, 0};
        frame.insert(frame.begin(), head, head + 10);
        frames.push_back(Hex(frame));
    }
    const win::HWND window = s.frame->Handle;
    benchfix::AnswerTimes answered;
    double rate = 0;
    for (auto _ : state) {
        FillNewsIndex();
        std::atomic<bool> flooding{true};
        double floodSeconds = 0;
        benchfix::AnswerProbe probe(window);
        std::thread flood([&] {
            // Each frame leaves when its time has come; the frames whose time came
            // while the server took the last command leave together, so that the
            // rate holds whatever a command costs.
            const Clock::time_point start = Clock::now();
            for (size_t sent = 0; sent < frames.size();) {
                std::this_thread::sleep_until(start + std::chrono::microseconds(1000000 * sent / kFramesPerSecond));
                const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
                const size_t due = std::min(frames.size(), size_t(elapsed.count() * kFramesPerSecond / 1000000 + 1));
                std::string hex;
                for (; sent < due; ++sent)
                    hex += frames[sent];
                s.server.Command(R"({"cmd": "send", "listener": "realtime", "hex": ")" + hex + R"("})");
            }
            floodSeconds = std::chrono::duration<double>(Clock::now() - start).count();
            flooding = false;
        });
        while (flooding)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        probe.Stop();
        flood.join();
        // What is still on the way is taken before the next round.
        const Clock::time_point drain = Clock::now();
        while (Clock::now() - drain < std::chrono::milliseconds(500))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        answered.Add(probe.times);
        rate = double(frames.size()) / floodSeconds;
    }
    char path[600];
    MakeNewsIndexPath(path, sizeof path);
    TNewsIndex index(path, 1);
    NewsRecord last{};
    if (news && (!index.GetLast(last) || std::strncmp(last.Title, "flood flash", 11) != 0))
        state.SkipWithError("the flashes did not reach the news index");
    answered.Report(state);
    state.counters["frames_per_s"] = rate;
}


// The news index file as it is on disk: whole records, the newest 3,000 flashes
// of the flood in order, the last one `last`.
bool IndexWhole(int last)
{
    char path[600];
    MakeNewsIndexPath(path, sizeof path);
    std::ifstream in(win::MapPath(path), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() % sizeof(NewsRecord) != 0 || bytes.size() / sizeof(NewsRecord) != size_t(NewsCapacity))
        return false;
    const auto *records = reinterpret_cast<const NewsRecord *>(bytes.data());
    for (int i = 0; i < NewsCapacity; ++i) {
        char title[32];
        std::snprintf(title, sizeof title, "flood %d", last - NewsCapacity + 1 + i);
        if (std::strcmp(records[i].Title, title) != 0)
            return false;
    }
    return true;
}

void FullSpeedFlood(benchmark::State &state)
{
    benchfix::FrameSession &s = TheSession();
    if (!s.ready) {
        state.SkipWithError(s.problem.c_str());
        return;
    }
    const bool news = state.range(0) == 0;
    const int perFrame = int(state.range(1));
    const char *env = std::getenv("LUMO_FLOOD_SECONDS");
    const double seconds = env ? std::atof(env) : 30;
    const std::string quote = s.server.Command(R"({"cmd": "quote", "market": 0, "stock": 5, "last": 1000})")["record"].text;
    static int first = 1;
    benchfix::AnswerTimes answered;
    int64_t records = 0, framesSent = 0;
    bool whole = true;
    for (auto _ : state) {
        FillNewsIndex();
        benchfix::AnswerProbe probe(s.frame->Handle);
        const Json started = s.server.Command(std::string(R"({"cmd": "flood", "listener": "realtime", "kind": ")") +
                                              (news ? "news" : "quote") + R"(", "per_frame": )" +
                                              std::to_string(perFrame) + R"(, "seconds": )" +
                                              std::to_string(seconds) + R"(, "first": )" + std::to_string(first) +
                                              R"(, "record": ")" + quote + R"("})");
        if (!started["ok"].boolean || started["connections"].Int() < 1) {
            state.SkipWithError("the server did not flood");
            probe.Stop();
            return;
        }
        // The GUI thread runs as the program's loop does until the flood is over
        // and everything sent has been applied.
        Json status;
        auto lastPoll = Clock::now();
        for (;;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (Clock::now() - lastPoll < std::chrono::milliseconds(200))
                continue;
            lastPoll = Clock::now();
            status = s.server.Command(R"({"cmd": "flood_status"})");
            if (!status["running"].boolean)
                break;
        }
        const int last = status["last"].Int();
        const Clock::time_point drainStart = Clock::now();
        while (Clock::now() - drainStart < std::chrono::seconds(300)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (news) {
                char path[600];
                MakeNewsIndexPath(path, sizeof path);
                TNewsIndex index(path, 1);
                NewsRecord r{};
                char title[32];
                std::snprintf(title, sizeof title, "flood %d", last);
                if (index.GetLast(r) && std::strcmp(r.Title, title) == 0)
                    break;
            } else if (Clock::now() - drainStart > std::chrono::seconds(1)) {
                break;
            }
        }
        probe.Stop();
        if (news) {
            if (NewsStoreOpen())
                SaveNewsStore();
            whole = whole && IndexWhole(last);
        }
        first = last + 1;
        framesSent += int64_t(status["frames"].number);
        records += int64_t(status["records"].number);
        std::vector<double> &times = probe.times;
        answered.Add(times);
    }
    answered.Report(state);
    state.counters["frames_per_s"] = double(framesSent) / seconds;
    state.counters["records"] = double(records);
    if (news)
        state.counters["index_whole"] = whole ? 1 : 0;
}
BENCHMARK(FullSpeedFlood)
    ->ArgNames({"quote", "per_frame"})
    ->Args({0, 1})
    ->Args({0, 66})
    ->Args({1, 1})
    ->Args({1, 66})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_AnswerDuringNewsFlood(benchmark::State &state) { Flood(state, true); }
BENCHMARK(BM_AnswerDuringNewsFlood)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AnswerDuringQuoteFlood(benchmark::State &state) { Flood(state, false); }
BENCHMARK(BM_AnswerDuringQuoteFlood)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
