// How long the order client's main window takes to answer while a broken gateway
// floods the logged-in session with 100,000 packets it must refuse or cannot use
// (LUMO_FLOOD_PACKETS): bodies whose checksum does not match, a lost key chain
// (every body reads as noise), an answer code no client knows, and order reports
// shorter than one record. A second thread sends the main window a message every
// 10 ms and times each answer; the GUI thread runs the event loop as the program
// does. Goal: every answer within 100 ms in Release, and the heap in use flat
// (heap_growth_kb near 0). Against the simulated trade gateway on loopback.
// LUMO_FLOOD_UNBOUNDED=1 measures the earlier reader for comparison: no limit on
// what one notice reads.
// bench-deps: consign_app Qt6::Widgets
#define LUMO_GATEWAY LUMO_SOURCE_DIR "/tools/gateway.py"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "AnswerTimes.h"

#include "ConsignAppBench.h"
#include "consign/main/CConsignApp.h"
#include "consign/session/GatewaySocket.h"
#include "platform/win/File.h"
#include "platform/win/MessageBox.h"
#include "platform/win/ReadTurn.h"
#include "platform/win/Process.h"
#include "platform/win/Window.h"
#include "tests/support/GatewayPeer.h"
#include "tests/support/HeapInUse.h"
#include "tests/support/ModalScript.h"

namespace {

using Clock = std::chrono::steady_clock;

CConsignApp &App()
{
    return benchfix::ConsignApp("bench_consignflood", [] {
        if (std::getenv("LUMO_FLOOD_UNBOUNDED"))
            win::SetReadTurnLimit(1000000);
    });
}

// The gateway and the logged-in client, made once.
struct Session {
    Session()
    {
        App();
        if (!gateway.StartGateway({"--control", "0"}, "gateway.log")) {
            problem = "the simulated gateway did not start";
            return;
        }
        benchfix::WriteGatewaySettings("bench_consignflood", gateway.Port());
        win::RecordMessageBoxes(true);
        testsupport::ModalScript login("登录", [&](win::HWND h) {
            win::CWnd *dialog = win::CWnd::FromHandle(h);
            dialog->GetDlgItem(1021)->SetWindowText("8001");
            dialog->GetDlgItem(1022)->SetWindowText("123456");
            dialog->GetDlgItem(win::IDOK)->SetFocus();
            win::PostMessageA(h, win::WM_COMMAND, static_cast<win::WPARAM>(win::MAKELONG(win::IDOK, win::BN_CLICKED)),
                              0);
        });
        if (!App().StartUp("") || !App().m_pMainDlg || !App().m_pMainDlg->m_hWnd) {
            problem = "the login did not lead to the sheet";
            return;
        }
        ready = true;
    }
    ChildPeer gateway;
    bool ready = false;
    std::string problem;
};

Session &TheSession()
{
    static Session session;
    return session;
}

void Flood(benchmark::State &state, const char *kind)
{
    Session &s = TheSession();
    if (!s.ready) {
        state.SkipWithError(s.problem.c_str());
        return;
    }
    const char *env = std::getenv("LUMO_FLOOD_PACKETS");
    const int packets = env ? std::atoi(env) : 100000;
    const win::HWND window = App().m_pMainDlg->m_hWnd;
    benchfix::AnswerTimes answered;
    double seconds = 0;
    long long growth = 0;
    for (auto _ : state) {
        // A short flood first fills what the session keeps once.
        GatewayCommand(s.gateway.ControlPort(),
                       std::string(R"({"cmd": "flood", "kind": ")") + kind + R"(", "count": 200})");
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const size_t mark = testsupport::HeapInUse();
        std::atomic<bool> written{false};
        const Clock::time_point start = Clock::now();
        std::string answer;
        std::thread writer([&] {
            answer = GatewayCommand(s.gateway.ControlPort(), std::string(R"({"cmd": "flood", "kind": ")") + kind +
                                                                 R"(", "count": )" + std::to_string(packets) + "}");
            written = true;
        });
        benchfix::AnswerProbe probe(window);
        while (!written)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // What is still on the way is taken.
        const Clock::time_point drain = Clock::now();
        while (Clock::now() - drain < std::chrono::seconds(2))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        probe.Stop();
        writer.join();
        if (answer.find("\"written\": {\"1\": " + std::to_string(packets) + "}") == std::string::npos) {
            state.SkipWithError(("the gateway did not flood: " + answer).c_str());
            return;
        }
        growth = static_cast<long long>(testsupport::HeapInUse()) - static_cast<long long>(mark);
        answered.Add(probe.times);
    }
    answered.Report(state);
    state.counters["flood_s"] = seconds;
    state.counters["heap_growth_kb"] = double(growth) / 1024;
}

void BM_RefusedChecksum(benchmark::State &state) { Flood(state, "checksum"); }
void BM_LostKeyChain(benchmark::State &state) { Flood(state, "key"); }
void BM_UnknownAnswerCode(benchmark::State &state) { Flood(state, "code"); }
void BM_TruncatedReports(benchmark::State &state) { Flood(state, "truncated"); }
// The lost key chain last: after it no later packet passes its check.
BENCHMARK(BM_RefusedChecksum)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnknownAnswerCode)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TruncatedReports)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LostKeyChain)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
