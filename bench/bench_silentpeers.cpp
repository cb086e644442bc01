// 买进 beside ten windows of a process that takes every request and answers none
// (tools/silentpeer.py), one of them announced as the order client's: each order
// starts the order client (a program that ends at once), then brings the
// announced window back, or looks through every window for the new client's.
// The counters are the frame's answer times, the time each order kept its
// window from answering, against the simulated data server on loopback, logged
// in as the demo user.
// bench-deps: lumon_shell Qt6::Widgets
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/AnswerTimes.h"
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

constexpr win::HWND kFirstSilent = 0x7FFA0000u;

void BM_BuyBesideTenSilentWindows(benchmark::State &state)
{
    benchfix::FrameSession &s = TheSession();
    if (!s.ready) {
        state.SkipWithError(s.problem.c_str());
        return;
    }
    // The order client: a program that ends at once, with its settings beside it.
    const fs::path bin = s.root / "bin";
    std::ofstream(bin / "consign") << "#!/bin/sh\nexit 0\n";
    fs::permissions(bin / "consign", fs::perms::owner_all);
    std::ofstream(bin / "consign.ini", std::ios::binary) << "[Server]\r\nName=bench\r\n";
    win::WritePrivateProfileStringA("CONSIGN", "Exe0", "consign.exe", "..\\CFG\\TRADING.INI");
    // A contract the hand-over knows, as stock 5 of market 0.
    TMarketData *md = MarketTable.Markets[0];
    StockStaticRecord &stock = md->Statics[5];
    std::memset(stock.Code, 0, sizeof stock.Code);
    std::memcpy(stock.Code, "010003", 6);
    stock.ScaleDivisor = 1;
    md->Quotes[5].Ask[0].Price = 35000;
    md->RebuildCodeIndex();
    const StockId id = MakeStockId(0, md->GetStockClass(5), 5);

    peersupport::PeerProcess silent;
    std::string ready;
    if (!silent.Start({"/usr/bin/python3", (peer::Repo() / "tools" / "silentpeer.py").string(), win::RuntimeFolder(),
                       "10", std::to_string(kFirstSilent)},
                      &ready) ||
        ready != "ready") {
        state.SkipWithError("the silent peer did not start");
        return;
    }
    benchfix::AnswerTimes times;
    int64_t order = 0;
    for (auto _ : state) {
        std::vector<double> round;
        for (int i = 0; i < 10; ++i, ++order) {
            // Every other order finds the announced window; the others look for the new client's.
            OrderWindow = order % 2 ? 0 : kFirstSilent;
            const auto began = std::chrono::steady_clock::now();
            win::SendMessageA(s.frame->Handle, WM_PLACE_ORDER, win::WPARAM(id), 25);
            round.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
        }
        times.Add(round);
    }
    OrderWindow = 0;
    silent.Stop();
    times.Report(state);
}
BENCHMARK(BM_BuyBesideTenSilentWindows)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
