// The windows of a program reached from another process: at or above WM_USER a
// window takes only the numbers some program sends to a window of its class in
// another program. A sweep of every such number, with wild pointers in both
// parameters, reaches no control and leaves each as it was; the terminal's
// frame class gets its three notices and nothing else; the refusals are logged
// once per peer and number, a bounded number of lines in all.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "AppframeFixture.h"
#include "platform/appframe/CRichEditCtrl.h"
#include "platform/appframe/CommCtrl.h"
#include "platform/appframe/StandardControls.h"
#include "platform/appframe/WindowCreation.h"
#include "platform/win/Remote.h"
#include "platform/win/RemoteFrame.h"
#include "tests/support/PeerProcess.h"

using namespace win;

namespace {

constexpr uint32_t kWildPointer = 0x41414141;
// The last number a sweep tries: the end of the programs' private range.
constexpr UINT kLastSwept = 0xBFFF;
// The end of the common controls' own ranges (the edit's and rich edit's
// 0x1500s are the last).
constexpr UINT kLastControlMessage = 0x15FF;
// The form library's message that frees the form it reaches.
constexpr UINT kRelease = WM_APP + 0x3F21;

// The messages from another process each window's procedure saw.
std::map<HWND, std::vector<UINT>> remoteMessages;
std::map<HWND, WNDPROC> original;

LRESULT Recorder(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (InMessageFromOtherProcess() && msg >= WM_USER) {
        remoteMessages[hwnd].push_back(msg);
        return 0;
    }
    return CallWindowProcA(original[hwnd], hwnd, msg, wParam, lParam);
}

LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (InMessageFromOtherProcess() && msg >= WM_USER) {
        remoteMessages[hwnd].push_back(msg);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class RemoteControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        appframetest::EnsureGui();
        InitCommonControls();
        RegisterStandardControls();
        static bool registered = [] {
            WNDCLASSA wc{};
            wc.lpfnWndProc = HostProc;
            wc.lpszClassName = "TMFrame";
            return RegisterClassA(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        remoteMessages.clear();
        original.clear();
        host = CreateFrameworkWindow(0, "TMFrame", "host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0,
                                     nullptr);
        ASSERT_NE(host, 0u);
        const char *classes[] = {WC_LISTVIEWA,  WC_TABCONTROLA,      TOOLTIPS_CLASSA, STATUSCLASSNAMEA,
                                 TOOLBARCLASSNAMEA, "msctls_updown32", "SysDateTimePick32", "Edit",
                                 "RichEdit20A", "RICHEDIT"};
        int id = 100;
        for (const char *name : classes) {
            const bool popup = std::string(name) == TOOLTIPS_CLASSA;
            HWND h = CreateFrameworkWindow(0, name, "", popup ? WS_POPUP : WS_CHILD | WS_VISIBLE, 0, 0, 120, 24, host,
                                           popup ? 0 : id++, nullptr);
            ASSERT_NE(h, 0u) << name;
            original[h] = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Recorder)));
            controls[name] = h;
        }
        LVCOLUMNA column{LVCF_TEXT | LVCF_WIDTH, 0, 80, const_cast<char *>("c"), 0, 0, 0, 0};
        SendMessageA(controls[WC_LISTVIEWA], LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.pszText = const_cast<char *>("row");
        SendMessageA(controls[WC_LISTVIEWA], LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        SetWindowTextA(controls["Edit"], "typed");
    }
    void TearDown() override
    {
        for (auto &[name, h] : controls)
            DestroyWindow(h);
        DestroyWindow(host);
    }

    // Has a peer process forge the requests ("s" send, "p" post, "q" question,
    // a window, a message) with the given wParam and lParam, serving this
    // process's windows meanwhile; the outcome of each, in order.
    std::vector<std::string> Forge(uint32_t wParam, uint32_t lParam,
                                   const std::vector<std::tuple<char, HWND, UINT>> &requests)
    {
        const std::string out = std::filesystem::temp_directory_path().string() + "/controls.out";
        std::filesystem::remove(out);
        std::vector<std::string> argv = {LUMO_WINPEER, "forgemany", out, ProcessSocketPath(getpid()),
                                         std::to_string(wParam), std::to_string(lParam)};
        for (const auto &[kind, h, msg] : requests) {
            argv.push_back(std::string(1, kind));
            argv.push_back(std::to_string(h));
            argv.push_back(std::to_string(msg));
        }
        const pid_t pid = peersupport::StartChild(argv, nullptr);
        int status = -1;
        EXPECT_TRUE(appframetest::PumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 60000));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        std::ifstream in(out);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    HWND host = 0;
    std::map<std::string, HWND> controls;
};

// What a peer's sweep wrote to `out`: a line per window, its handle, then the
// numbers whose send was answered rather than refused.
std::map<HWND, std::vector<UINT>> ReadSweep(const std::string &out)
{
    std::map<HWND, std::vector<UINT>> answered;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        HWND h = 0;
        words >> h;
        auto &numbers = answered[h];
        for (UINT msg; words >> msg;)
            numbers.push_back(msg);
    }
    return answered;
}

// Standard error, caught into a file while it lives.
class CaughtStderr {
public:
    CaughtStderr() : path_(std::filesystem::temp_directory_path().string() + "/stderr.out")
    {
        std::fflush(stderr);
        saved_ = dup(2);
        int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        close(fd);
    }
    ~CaughtStderr() { Restore(); }
    std::vector<std::string> Lines()
    {
        Restore();
        std::ifstream in(path_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    void Restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    std::string path_;
    int saved_ = -1;
};

TEST_F(RemoteControlsTest, ASweepOfEveryProgramNumberReachesOnlyTheNoticesOfTheClass)
{
    CaughtStderr caught;
    // One peer forges the same refused release message again and again.
    const std::vector<std::string> again =
        Forge(0, 0, std::vector<std::tuple<char, HWND, UINT>>(20, {'p', host, kRelease}));
    EXPECT_EQ(again, std::vector<std::string>(20, "closed"));

    // Another sweeps WM_USER..0xBFFF, sent and posted, to the frame's class and
    // the list view, and the controls' own ranges (up to 0x15FF) to the others.
    const std::string out = std::filesystem::temp_directory_path().string() + "/sweep.out";
    std::filesystem::remove(out);
    std::vector<std::string> argv = {LUMO_WINPEER, "sweep", out, ProcessSocketPath(getpid()),
                                     std::to_string(kWildPointer), std::to_string(kWildPointer)};
    auto sweep = [&](HWND h, UINT last) {
        argv.push_back(std::to_string(h) + ":" + std::to_string(WM_USER) + ":" + std::to_string(last));
    };
    sweep(host, kLastSwept);
    for (auto &[name, h] : controls)
        sweep(h, name == WC_LISTVIEWA ? kLastSwept : kLastControlMessage);
    const pid_t pid = peersupport::StartChild(argv, nullptr);
    int status = -1;
    EXPECT_TRUE(appframetest::PumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 600000));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::vector<std::string> logged = caught.Lines();

    const std::vector<UINT> notices = {2564, 4025, 4026};
    std::map<HWND, std::vector<UINT>> answered = ReadSweep(out);
    EXPECT_EQ(answered[host], notices);
    for (auto &[name, h] : controls)
        EXPECT_EQ(answered[h], std::vector<UINT>{}) << name;
    // The frame's class got its notices, sent and then posted; no control got
    // anything at or above WM_USER, and each is as it was.
    ASSERT_TRUE(appframetest::PumpUntil([&] { return remoteMessages[host].size() >= 2 * notices.size(); }));
    std::vector<UINT> twice = notices;
    twice.insert(twice.end(), notices.begin(), notices.end());
    EXPECT_EQ(remoteMessages[host], twice);
    for (auto &[name, h] : controls) {
        EXPECT_TRUE(remoteMessages[h].empty()) << name;
        EXPECT_TRUE(IsWindow(h)) << name;
    }
    EXPECT_EQ(SendMessageA(controls[WC_LISTVIEWA], LVM_GETITEMCOUNT, 0, 0), 1);
    char text[8] = {};
    LVITEMA item{};
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(controls[WC_LISTVIEWA], LVM_GETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(text, "row");
    char edit[16] = {};
    GetWindowTextA(controls["Edit"], edit, sizeof edit);
    EXPECT_STREQ(edit, "typed");

    // The refusals were logged once per peer and number, and the sweeping peer's
    // up to a bound, which says so once.
    size_t releases = 0, refusals = 0, bounds = 0;
    for (const std::string &line : logged) {
        if (line.find("refused a message") != std::string::npos) {
            ++refusals;
            if (line.find("message 0xBF21") != std::string::npos)
                ++releases;
        }
        if (line.find("they are not logged") != std::string::npos)
            ++bounds;
    }
    EXPECT_EQ(releases, 1u);
    EXPECT_GE(refusals, 2u);
    EXPECT_LE(refusals, 1u + 64u);
    EXPECT_EQ(bounds, 1u);

    // The controls go on answering plain questions from the other process.
    const auto later = Forge(0, 0, {{'s', controls[WC_LISTVIEWA], WM_GETTEXTLENGTH},
                                    {'q', controls[WC_LISTVIEWA], kQueryIsWindow}});
    EXPECT_EQ(later, (std::vector<std::string>{"answer 1 0 ", "answer 1 1 "}));
}

// A password box answers another process's text questions with nothing, as on
// Windows, whether it was made one by its style or later; within the program,
// and for a box that shows its text, nothing changes.
TEST_F(RemoteControlsTest, APasswordBoxKeepsItsTextFromOtherProcesses)
{
    HWND styled = CreateFrameworkWindow(0, "Edit", "", WS_CHILD | WS_VISIBLE | ES_PASSWORD, 0, 40, 120, 24, host, 200,
                                        nullptr);
    HWND later = CreateFrameworkWindow(0, "Edit", "", WS_CHILD | WS_VISIBLE, 0, 70, 120, 24, host, 201, nullptr);
    ASSERT_NE(styled, 0u);
    ASSERT_NE(later, 0u);
    SetWindowTextA(styled, "secret1");
    SetWindowTextA(later, "secret2");
    SendMessageA(later, EM_SETPASSWORDCHAR, '*', 0);
    const HWND plain = controls["Edit"];
    const auto outcomes = Forge(64, 0, {{'s', styled, WM_GETTEXT}, {'s', styled, WM_GETTEXTLENGTH},
                                        {'s', styled, EM_GETLINE}, {'s', later, WM_GETTEXT},
                                        {'s', later, WM_GETTEXTLENGTH}, {'s', plain, WM_GETTEXT},
                                        {'s', plain, WM_GETTEXTLENGTH}});
    EXPECT_EQ(outcomes, (std::vector<std::string>{"answer 1 0 ", "answer 1 0 ", "answer 2 0 ", "answer 1 0 ",
                                                  "answer 1 0 ", "answer 1 5 typed", "answer 1 5 "}));
    char text[16] = {};
    EXPECT_EQ(GetWindowTextA(styled, text, sizeof text), 7);
    EXPECT_STREQ(text, "secret1");
    EXPECT_EQ(SendMessageA(later, WM_GETTEXTLENGTH, 0, 0), 7);
    DestroyWindow(styled);
    DestroyWindow(later);
}

} // namespace

// Another process learns which control has the focus; with kFocusText only a
// text field, with kFocusTyping only one whose typed text it may read back: not
// a password box, not a read-only one.
TEST_F(RemoteControlsTest, AnotherProcessLearnsWhichTextFieldHasTheFocus)
{
    HWND secret = CreateFrameworkWindow(0, "Edit", "", WS_CHILD | WS_VISIBLE | ES_PASSWORD, 0, 40, 120, 24, host, 210,
                                        nullptr);
    HWND fixed = CreateFrameworkWindow(0, "Edit", "", WS_CHILD | WS_VISIBLE | ES_READONLY, 0, 70, 120, 24, host, 211,
                                       nullptr);
    HWND editable = CreateFrameworkWindow(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 0, 100, 120, 80,
                                          host, 212, nullptr);
    HWND listed = CreateFrameworkWindow(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 130, 120, 80,
                                        host, 213, nullptr);
    ASSERT_NE(secret, 0u);
    ASSERT_NE(fixed, 0u);
    ASSERT_NE(editable, 0u);
    ASSERT_NE(listed, 0u);
    ShowWindow(host, SW_SHOW);
    SetForegroundWindow(host);
    const HWND plain = controls["Edit"];
    const HWND list = controls[WC_LISTVIEWA];
    struct Case {
        HWND focus;
        HWND text;   // the answer with kFocusText
        HWND typing; // the answer with kFocusTyping
    };
    for (const Case &c : {Case{plain, plain, plain}, Case{secret, secret, 0}, Case{fixed, fixed, 0},
                          Case{editable, editable, editable}, Case{listed, 0, 0}, Case{list, 0, 0}}) {
        SetFocus(c.focus);
        ASSERT_TRUE(appframetest::PumpUntil([&] { return GetFocus() == c.focus; })) << c.focus;
        auto answer = [](HWND h) { return std::vector<std::string>{"answer 1 " + std::to_string(h) + " "}; };
        EXPECT_EQ(Forge(0, 0, {{'q', host, kQueryFocus}}), answer(c.focus)) << c.focus;
        EXPECT_EQ(Forge(kFocusText, 0, {{'q', host, kQueryFocus}}), answer(c.text)) << c.focus;
        EXPECT_EQ(Forge(kFocusTyping, 0, {{'q', host, kQueryFocus}}), answer(c.typing)) << c.focus;
    }
    const auto text = Forge(64, 0, {{'s', plain, WM_GETTEXT}});
    EXPECT_EQ(text, (std::vector<std::string>{"answer 1 5 typed"}));
    DestroyWindow(secret);
    DestroyWindow(fixed);
    DestroyWindow(editable);
    DestroyWindow(listed);
}
