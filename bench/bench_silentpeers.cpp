// 买进 three ways in one run, against the simulated data server on loopback,
// logged in as the demo user: with no window of another process in the runtime
// folder (the baseline), beside ten windows of a process that takes every
// request and answers none (tools/silentpeer.py), and with one such window
// announced to the frame as the order client's (4025). Each order starts the
// order client (a program that ends at once); without an announced window the
// frame then looks through every window for the new client's, with one it
// brings that window back. The three take turns round after round, each round
// with silent processes started afresh, so that every round meets them first as
// a user does; the counters are each way's answer times (the time an order kept
// the frame's window from answering): the worst and the mean, in milliseconds.
// bench-deps: lumon_shell Qt6::Widgets
#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/FrameSession.h"
#include "lumon/core/MarketData.h"
#include "lumon/shell/MFrame.h"
#include "lumon/shell/OrderBridge.h"
#include "platform/win/Messages.h"
#include "platform/win/Profile.h"
#include "platform/win/Runtime.h"
#include "tests/support/PeerProcess.h"

namespace {

namespace fs = std::filesystem;

benchfix::FrameSession &TheSession()
{
    static benchfix::FrameSession session("bench_silentpeers");
    return session;
}

// Every round's silent windows get handles of their own.
constexpr win::HWND kFirstSilent = 0x7FFA0000u;
constexpr int kOrdersPerTurn = 5;

enum Way { kAlone, kTenSilent, kAnnouncedSilent, kWays };
const char *const kWayNames[kWays] = {"alone", "ten_silent", "announced_silent"};

struct WayTimes {
    double worst = 0, total = 0;
    int orders = 0;
    void Add(double ms)
    {
        worst = std::max(worst, ms);
        total += ms;
        ++orders;
    }
};

// The stock of the orders: a contract the hand-over knows, as stock 5 of market 0.
StockId PrepareOrders(const benchfix::FrameSession &s)
{
    const fs::path bin = s.root / "bin";
    std::ofstream(bin / "consign") << "#!/bin/sh\nexit 0\n";
    fs::permissions(bin / "consign", fs::perms::owner_all);
    std::ofstream(bin / "consign.ini", std::ios::binary) << "[Server]\r\nName=bench\r\n";
    win::WritePrivateProfileStringA("CONSIGN", "Exe0", "consign.exe", "..\\CFG\\TRADING.INI");
    TMarketData *md = MarketTable.Markets[0];
    StockStaticRecord &stock = md->Statics[5];
    std::memset(stock.Code, 0, sizeof stock.Code);
    std::memcpy(stock.Code, "010003", 6);
    stock.ScaleDivisor = 1;
    md->Quotes[5].Ask[0].Price = 35000;
    md->RebuildCodeIndex();
    return MakeStockId(0, md->GetStockClass(5), 5);
}

// One turn of a way: its silent process started, its orders timed, the process ended.
bool Turn(const benchfix::FrameSession &s, StockId id, Way way, win::HWND first, WayTimes &times,
          std::string &problem)
{
    peersupport::PeerProcess silent;
    if (way != kAlone) {
        std::string ready;
        const int count = way == kTenSilent ? 10 : 1;
        if (!silent.Start({"/usr/bin/python3", (peer::Repo() / "tools" / "silentpeer.py").string(),
                           win::RuntimeFolder(), std::to_string(count), std::to_string(first)},
                          &ready) ||
            ready != "ready") {
            problem = "the silent peer did not start";
            return false;
        }
    }
    // The announced window arrives as the order client announces it.
    win::SendMessageA(s.frame->Handle, WM_ORDER_WINDOW, way == kAnnouncedSilent ? win::WPARAM(first) : 0, 0);
    for (int i = 0; i < kOrdersPerTurn; ++i) {
        const auto began = std::chrono::steady_clock::now();
        win::SendMessageA(s.frame->Handle, WM_PLACE_ORDER, win::WPARAM(id), 25);
        times.Add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
    }
    win::SendMessageA(s.frame->Handle, WM_ORDER_WINDOW_GONE, 0, 0);
    silent.Stop();
    return true;
}

void BM_BuyBesideSilentWindows(benchmark::State &state)
{
    benchfix::FrameSession &s = TheSession();
    if (!s.ready) {
        state.SkipWithError(s.problem.c_str());
        return;
    }
    const StockId id = PrepareOrders(s);
    std::array<WayTimes, kWays> times;
    std::string problem;
    int round = 0;
    for (auto _ : state) {
        // The ways take turns, each round starting with the next one.
        for (int k = 0; k < kWays; ++k) {
            const Way way = Way((round + k) % kWays);
            const win::HWND first = kFirstSilent + win::HWND(round * 16);
            if (!Turn(s, id, way, first, times[way], problem)) {
                state.SkipWithError(problem.c_str());
                return;
            }
        }
        ++round;
    }
    for (int w = 0; w < kWays; ++w) {
        const WayTimes &t = times[w];
        state.counters[std::string(kWayNames[w]) + "_max_ms"] = t.worst;
        state.counters[std::string(kWayNames[w]) + "_mean_ms"] = t.orders ? t.total / t.orders : 0;
    }
    state.counters["orders_each"] = times[kAlone].orders;
}
BENCHMARK(BM_BuyBesideSilentWindows)->Unit(benchmark::kMillisecond)->Iterations(6);

} // namespace
