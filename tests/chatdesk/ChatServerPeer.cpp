/*
 * Runs the Python chat server as a child process on loopback, talks to it over a second,
 * line-based control connection, and drives the GUI message loop that the chat socket's
 * notifications need. Start reads the two ports the child reports and then connects the control
 * socket; Command and WaitFor need that connection, and Stop closes it and ends the child. WaitFor
 * asks a condition with a short server-side timeout and runs the GUI loop between tries. EnsureGui
 * makes the application, socket start-up and a waker thread once, so that PumpUntil, which blocks
 * in GetMessageA, still checks its deadline every few milliseconds.
 */
#include "ChatServerPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/win/CAsyncSocket.h"
#include "platform/win/GuiApplication.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "tests/support/PeerProcess.h"

namespace chattest {

bool ChatServerPeer::Start(const std::vector<std::string> &options)
{
    // Port 0 for both listeners lets the server choose; the first line it reports must carry the
    // chat port, then the control port.
    std::vector<std::string> argv = {"/usr/bin/python3", LUMO_CHATSERVER, "--host", "127.0.0.1",
                                     "--port", "0", "--control", "0"};
    argv.insert(argv.end(), options.begin(), options.end());
    std::string line;
    pid_ = peersupport::StartChild(argv, &line);
    int controlPort = 0;
    // Without both numbers Start fails; pid_ is already set, so Stop still ends the child.
    if (std::sscanf(line.c_str(), "%d %d", &port_, &controlPort) != 2)
        return false;
    control_ = ::socket(AF_INET, ::SOCK_STREAM, 0);
    ::sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = ::htons(static_cast<uint16_t>(controlPort));
    a.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    return ::connect(control_, reinterpret_cast<::sockaddr *>(&a), sizeof a) == 0;
}

void ChatServerPeer::Stop()
{
    if (control_ >= 0)
        ::close(control_);
    control_ = -1;
    peersupport::StopChild(pid_);
    pid_ = 0;
}

std::string ChatServerPeer::Command(const std::string &json)
{
    const std::string line = json + "\n";
    ::send(control_, line.data(), line.size(), MSG_NOSIGNAL);
    std::string answer;
    char c;
    while (::recv(control_, &c, 1, 0) == 1 && c != '\n')
        answer += c;
    return answer;
}

bool ChatServerPeer::WaitFor(const std::string &condition, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::string query = condition;
    // The timeout field goes before the last character, the closing brace: {"a":1} becomes
    // {"a":1,"timeout":0.01}, so each try returns quickly and the GUI loop runs between tries.
    query.insert(query.size() - 1, ",\"timeout\":0.01");
    for (;;) {
        if (JsonField(Command(query), "ok") == "true")
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        PumpFor(10);
    }
}

namespace {

// A window to which a thread posts a message every few milliseconds of real
// time, so that a wait for a condition ends on time, also while a test clock
// stands still.
class Waker {
public:
    Waker()
    {
        win::WNDCLASSA wc{};
        wc.lpfnWndProc = win::DefWindowProcA;
        wc.lpszClassName = "ChatTestPump";
        win::RegisterClassA(&wc);
        hwnd_ = win::CreateWindowExA(0, "ChatTestPump", "", win::WS_POPUP, 0, 0, 0, 0, 0, 0, 0, nullptr);
        // WM_NULL does nothing when dispatched; it only wakes GetMessageA so that PumpUntil can
        // look at its clock.
        thread_ = std::thread([this] {
            while (!stop_) {
                win::PostMessageA(hwnd_, win::WM_NULL, 0, 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~Waker()
    {
        // The thread checks stop_ every 5 ms, so join waits about one sleep at most.
        stop_ = true;
        thread_.join();
    }

private:
    win::HWND hwnd_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace

void EnsureGui()
{
    static int argc = 1;
    static char name[] = "test_chatdesk";
    static char *argv[] = {name, nullptr};
    // Function-local statics: the application, the socket start-up and the waker are made on the
    // first call only, in this order.
    static auto *app = new win::GuiApplication(argc, argv);
    static const bool sockets = win::AfxSocketInit() != win::FALSE;
    (void)app;
    (void)sockets;
    static Waker waker;
}

bool PumpUntil(const std::function<bool()> &done, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The deadline is checked only between messages, which is why the waker's posts matter.
    // GetMessageA returns 0 on WM_QUIT and -1 on error; neither is dispatched.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        win::MSG msg;
        if (win::GetMessageA(&msg, 0, 0, 0) > 0)
            win::DispatchMessageA(&msg);
    }
    return true;
}

void PumpFor(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The predicate ends the loop once `ms` have passed; the outer limit of ms + 1000 only bounds
    // it.
    PumpUntil([&] { return std::chrono::steady_clock::now() > end; }, ms + 1000);
}

// The first field `"name":` (one blank allowed after the colon) with a string or
// a bare token as its value. A plain scan: a line of any length costs no stack.
std::string JsonField(const std::string &line, const std::string &name)
{
    // In {"ok": true} the key "ok": is found, one blank skipped and the bare token true returned.
    // An unterminated string, or a value with no token characters, moves the search to the key's
    // next occurrence; if none is left, the result is empty.
    const std::string key = "\"" + name + "\":";
    for (size_t at = line.find(key); at != std::string::npos; at = line.find(key, at + 1)) {
        size_t v = at + key.size();
        if (v < line.size() && line[v] == ' ')
            ++v;
        if (v < line.size() && line[v] == '"') {
            size_t end = line.find('"', v + 1);
            if (end != std::string::npos)
                return line.substr(v + 1, end - v - 1);
            continue;
        }
        size_t end = v;
        while (end < line.size() && (line[end] == '-' || line[end] == '.' || (line[end] >= '0' && line[end] <= '9') ||
                                     (line[end] >= 'a' && line[end] <= 'z')))
            ++end;
        if (end > v)
            return line.substr(v, end - v);
    }
    return std::string();
}

} // namespace chattest
