// The order client's login as a user sees it: from OK in the login dialog to the
// main sheet shown and painted, against the simulated trade gateway on loopback
// (hello, login, client-mode query, the sheet's thirteen pages made). The
// program's own start (settings, log, mutex) runs before the clock starts.
// bench-deps: consign_app Qt6::Widgets
#define LUMO_GATEWAY LUMO_SOURCE_DIR "/tools/gateway.py"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "ConsignAppBench.h"
#include "consign/main/CConsignApp.h"
#include "platform/win/File.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Process.h"
#include "platform/win/Window.h"
#include "tests/support/GatewayPeer.h"
#include "tests/support/ModalScript.h"

namespace {

using Clock = std::chrono::steady_clock;

CConsignApp &App()
{
    return benchfix::ConsignApp("bench_consign_login", [] {});
}

void BM_LoginToSheet(benchmark::State &state)
{
    App();
    ChildPeer gateway;
    if (!gateway.StartGateway({}, "gateway.log")) {
        state.SkipWithError("the simulated gateway did not start");
        return;
    }
    benchfix::WriteGatewaySettings("bench_consign_login", gateway.Port());
    win::RecordMessageBoxes(true);
    for (auto _ : state) {
        Clock::time_point ok{};
        testsupport::ModalScript login("登录", [&](win::HWND h) {
            win::CWnd *dialog = win::CWnd::FromHandle(h);
            dialog->GetDlgItem(1021)->SetWindowText("8001");
            dialog->GetDlgItem(1022)->SetWindowText("123456");
            dialog->GetDlgItem(win::IDOK)->SetFocus();
            ok = Clock::now();
            win::PostMessageA(h, win::WM_COMMAND, static_cast<win::WPARAM>(win::MAKELONG(win::IDOK, win::BN_CLICKED)), 0);
        });
        if (!App().StartUp("") || !App().m_pMainDlg || !App().m_pMainDlg->m_hWnd) {
            state.SkipWithError("the login did not lead to the sheet");
            break;
        }
        win::UpdateWindow(App().m_pMainDlg->m_hWnd);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - ok).count());
        App().ExitInstance();
        win::MSG quit;
        while (win::PeekMessageA(&quit, 0, win::WM_QUIT, win::WM_QUIT, win::PM_REMOVE)) {
        }
    }
    win::RecordMessageBoxes(false);
    // The socket layer's own windows go too, so the run ends without windows.
    testsupport::DestroyOwnWindows();
}
BENCHMARK(BM_LoginToSheet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
