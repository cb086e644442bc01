// The common controls reached from another process: each control message whose
// wParam or lParam is a pointer is refused whatever the peer puts there, the
// control and its process go on, and the same numbers stay plain messages for
// windows of other classes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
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
// A message no control of the table takes as a pointer: the end of a peer's run
// of posts to a window, which comes after every post before it.
constexpr UINT kLastPost = WM_USER + 0x3F0;

// The messages from another process each window's procedure saw.
std::map<HWND, std::vector<UINT>> seen;
std::map<HWND, WNDPROC> original;

LRESULT Recorder(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (InMessageFromOtherProcess() && msg >= WM_USER)
        seen[hwnd].push_back(msg);
    if (msg == kLastPost)
        return 0;
    return CallWindowProcA(original[hwnd], hwnd, msg, wParam, lParam);
}

LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (InMessageFromOtherProcess() && msg >= WM_USER) {
        seen[hwnd].push_back(msg);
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
            wc.lpszClassName = "RemoteControlsHost";
            return RegisterClassA(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        seen.clear();
        original.clear();
        host = CreateFrameworkWindow(0, "RemoteControlsHost", "host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0,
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

// The table names the messages of the controls by their numbers: each named
// message is in it under its class, and nothing else is.
TEST_F(RemoteControlsTest, TheTableHoldsEachControlsPointerMessages)
{
    const std::set<std::pair<std::string, UINT>> named = {
        {WC_LISTVIEWA, LVM_GETITEMA}, {WC_LISTVIEWA, LVM_SETITEMA}, {WC_LISTVIEWA, LVM_INSERTITEMA},
        {WC_LISTVIEWA, LVM_FINDITEMA}, {WC_LISTVIEWA, LVM_GETITEMRECT}, {WC_LISTVIEWA, LVM_HITTEST},
        {WC_LISTVIEWA, LVM_GETCOLUMNA}, {WC_LISTVIEWA, LVM_SETCOLUMNA}, {WC_LISTVIEWA, LVM_INSERTCOLUMNA},
        {WC_LISTVIEWA, LVM_SETITEMSTATE}, {WC_LISTVIEWA, LVM_GETITEMTEXTA}, {WC_LISTVIEWA, LVM_SETITEMTEXTA},
        {WC_LISTVIEWA, LVM_SORTITEMS}, {WC_LISTVIEWA, LVM_GETSUBITEMRECT}, {WC_LISTVIEWA, LVM_SUBITEMHITTEST},
        {WC_LISTVIEWA, LVM_SETCOLUMNORDERARRAY}, {WC_LISTVIEWA, LVM_GETCOLUMNORDERARRAY},
        {WC_TABCONTROLA, TCM_GETITEMA}, {WC_TABCONTROLA, TCM_SETITEMA}, {WC_TABCONTROLA, TCM_INSERTITEMA},
        {WC_TABCONTROLA, TCM_GETITEMRECT}, {WC_TABCONTROLA, TCM_HITTEST}, {WC_TABCONTROLA, TCM_ADJUSTRECT},
        {TOOLTIPS_CLASSA, TTM_ADDTOOLA}, {TOOLTIPS_CLASSA, TTM_DELTOOLA}, {TOOLTIPS_CLASSA, TTM_NEWTOOLRECTA},
        {TOOLTIPS_CLASSA, TTM_RELAYEVENT}, {TOOLTIPS_CLASSA, TTM_GETTOOLINFOA},
        {TOOLTIPS_CLASSA, TTM_UPDATETIPTEXTA},
        {STATUSCLASSNAMEA, SB_SETTEXTA}, {STATUSCLASSNAMEA, SB_GETTEXTA}, {STATUSCLASSNAMEA, SB_SETPARTS},
        {STATUSCLASSNAMEA, SB_GETPARTS}, {STATUSCLASSNAMEA, SB_GETRECT},
        {TOOLBARCLASSNAMEA, TB_ADDBUTTONSA}, {TOOLBARCLASSNAMEA, TB_GETBUTTON}, {TOOLBARCLASSNAMEA, TB_ADDSTRINGA},
        {TOOLBARCLASSNAMEA, TB_GETITEMRECT}, {TOOLBARCLASSNAMEA, TB_GETBUTTONTEXTA}, {TOOLBARCLASSNAMEA, TB_HITTEST},
        {"msctls_updown32", UDM_GETRANGE32}, {"msctls_updown32", UDM_GETPOS32},
        {"SysDateTimePick32", DTM_GETSYSTEMTIME}, {"SysDateTimePick32", DTM_SETSYSTEMTIME},
        {"SysDateTimePick32", DTM_SETFORMATA},
        {"Edit", EM_SETCUEBANNER},
        {"RichEdit20A", EM_SETCHARFORMAT}, {"RichEdit20A", EM_SETPARAFORMAT}, {"RichEdit20A", EM_SETCUEBANNER},
        {"RICHEDIT", EM_SETCHARFORMAT}, {"RICHEDIT", EM_SETPARAFORMAT}, {"RICHEDIT", EM_SETCUEBANNER},
    };
    std::set<std::pair<std::string, UINT>> table;
    for (const ControlPointerMessage &m : ControlPointerMessages())
        table.insert({m.windowClass, m.message});
    EXPECT_EQ(table, named);
    // Class names match without regard to case; another class's number is plain.
    EXPECT_EQ(CrossingOf(LVM_GETITEMA, "syslistview32"), Crossing::kRefused);
    EXPECT_EQ(CrossingOf(LVM_GETITEMA, "SysDateTimePick32"), Crossing::kRefused); // DTM_SETFORMATA
    EXPECT_EQ(CrossingOf(LVM_GETITEMA, "msctls_updown32"), Crossing::kPlain);
    EXPECT_EQ(CrossingOf(LVM_GETITEMCOUNT, WC_LISTVIEWA), Crossing::kPlain);
    EXPECT_EQ(CrossingOf(WM_CREATE, "RemoteControlsHost"), Crossing::kRefused);
}

// Every message of the table, sent and posted from another process with a wild
// pointer in both parameters, is refused before any control sees it; the same
// numbers reach a window of a program's own class as they are.
TEST_F(RemoteControlsTest, PointerMessagesFromAnotherProcessAreRefused)
{
    std::vector<std::tuple<char, HWND, UINT>> requests;
    for (const ControlPointerMessage &m : ControlPointerMessages())
        requests.emplace_back('s', controls.at(m.windowClass), m.message);
    for (const ControlPointerMessage &m : ControlPointerMessages())
        requests.emplace_back('p', controls.at(m.windowClass), m.message);
    for (auto &[name, h] : controls)
        requests.emplace_back('p', h, kLastPost);
    for (const ControlPointerMessage &m : ControlPointerMessages())
        requests.emplace_back('s', host, m.message);
    const std::vector<std::string> outcomes = Forge(kWildPointer, kWildPointer, requests);
    ASSERT_EQ(outcomes.size(), requests.size());
    const size_t n = ControlPointerMessages().size();
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(std::string(ControlPointerMessages()[i].windowClass) + " " +
                     std::to_string(ControlPointerMessages()[i].message));
        EXPECT_EQ(outcomes[i], "answer 2 0 ") << "the send is refused";
        EXPECT_EQ(outcomes[n + i], "closed");
        EXPECT_EQ(outcomes[2 * n + controls.size() + i], "answer 1 0 ") << "a plain message to the host";
    }
    // Each control got only the post that ends the peer's run.
    ASSERT_TRUE(appframetest::PumpUntil([&] {
        return std::all_of(controls.begin(), controls.end(), [](const auto &c) { return !seen[c.second].empty(); });
    }));
    for (auto &[name, h] : controls) {
        EXPECT_EQ(seen[h], std::vector<UINT>{kLastPost}) << name;
        EXPECT_TRUE(IsWindow(h)) << name;
    }
    std::vector<UINT> numbers;
    for (const ControlPointerMessage &m : ControlPointerMessages())
        numbers.push_back(m.message);
    EXPECT_EQ(seen[host], numbers);
    // The controls go on answering plain questions from the other process.
    const auto later = Forge(0, 0, {{'s', controls[WC_LISTVIEWA], LVM_GETITEMCOUNT},
                                    {'q', controls[WC_LISTVIEWA], kQueryIsWindow}});
    EXPECT_EQ(later, (std::vector<std::string>{"answer 1 1 ", "answer 1 1 "}));
}

} // namespace
