// Tray icons: adding, changing and removing a window's icon, clicks coming back
// as the icon's callback message, the tip cut as Windows shows it, and the
// minimised window where the desktop has no tray.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ServicesFixture.h"
#include "platform/appframe/Tray.h"

using namespace win;
using servicestest::MessageWindow;

namespace {

// The callback message the icon is added with; each MessageWindow in these tests keeps only
// messages of this kind, so the click test can read the icon's clicks from Seen().
constexpr UINT kCallback = WM_USER + 1;

// Fills the icon's record with id 201, which the click test uses, and copies at most the 64 bytes
// of szTip, so a tip of 64 bytes or more fills the field with no terminating NUL.
NOTIFYICONDATAA IconData(HWND hwnd, const std::string &tip)
{
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof data;
    data.hWnd = hwnd;
    data.uID = 201;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kCallback;
    data.hIcon = 7;
    std::memcpy(data.szTip, tip.data(), std::min(tip.size(), sizeof data.szTip));
    return data;
}

std::string Repeat(const std::string &s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Turns the recording of tray calls on for its lifetime; the tests read RecordedTrayCalls() while
// it lives and expect the first recorded call to be their own add.
struct RecordTray {
    RecordTray() { RecordTrayIcons(true); }
    ~RecordTray() { RecordTrayIcons(false); }
};

} // namespace

TEST(TrayTest, IconLivesFromAddToDeleteAndClicksPostItsCallback)
{
    MessageWindow window(kCallback);
    RecordTray tray;
    NOTIFYICONDATAA data = IconData(window.hwnd, "交易委托");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &data));
    // A second add of an icon id the window already has is refused.
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &data));

    // Cleared first, so no bytes of the longer earlier tip are left after the new tip's NUL.
    std::memset(data.szTip, 0, sizeof data.szTip);
    std::strcpy(data.szTip, "已连接");
    // With only NIF_TIP, the modify changes the tip and leaves the callback message and icon as
    // added.
    data.uFlags = NIF_TIP;
    EXPECT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &data));

    ASSERT_TRUE(ClickTrayIcon(window.hwnd, 201, WM_LBUTTONDBLCLK));
    // Id 202 was never added, so no click is delivered for it.
    EXPECT_FALSE(ClickTrayIcon(window.hwnd, 202, WM_LBUTTONDBLCLK));
    // The click reaches the window as a posted message, so the loop has to run before Seen()
    // fills.
    ASSERT_TRUE(servicestest::PumpUntil([] { return !MessageWindow::Seen().empty(); }));
    EXPECT_EQ(MessageWindow::Seen()[0].wParam, 201u);
    EXPECT_EQ(MessageWindow::Seen()[0].lParam, LPARAM(WM_LBUTTONDBLCLK));

    // After the delete the icon is gone: a second delete, a modify and a click on it all fail.
    EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &data));
    EXPECT_FALSE(Shell_NotifyIconA(NIM_DELETE, &data));
    EXPECT_FALSE(Shell_NotifyIconA(NIM_MODIFY, &data));
    EXPECT_FALSE(ClickTrayIcon(window.hwnd, 201, WM_LBUTTONDBLCLK));

    auto calls = RecordedTrayCalls();
    // Six calls: two adds, one modify, two deletes and the last modify; the ClickTrayIcon calls
    // are not recorded.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].message, NIM_ADD);
    EXPECT_EQ(calls[0].uCallbackMessage, kCallback);
    EXPECT_EQ(calls[0].hIcon, 7u);
    EXPECT_EQ(calls[0].tip, "交易委托");
    EXPECT_TRUE(calls[0].result);
    EXPECT_FALSE(calls[1].result);
    EXPECT_EQ(calls[2].message, NIM_MODIFY);
    EXPECT_EQ(calls[2].tip, "已连接");
    EXPECT_EQ(calls[3].message, NIM_DELETE);
    EXPECT_TRUE(calls[3].result);
}

TEST(TrayTest, TipIsCutToSixtyThreeBytesOnACharacterBoundary)
{
    MessageWindow window(kCallback);
    const struct {
        std::string tip;  // the bytes put into the 64-byte field
        std::string shown;
    } cases[] = {
        {Repeat("委", 31) + "A", Repeat("委", 31) + "A"},  // 63 bytes and the NUL
        {Repeat("委", 32), Repeat("委", 31)},              // 64 bytes, no NUL
        {"A" + Repeat("委", 32), "A" + Repeat("委", 31)},  // the 63rd byte leads a character
    };
    for (const auto &c : cases) {
        RecordTray tray;
        NOTIFYICONDATAA data = IconData(window.hwnd, c.tip);
        // Each case has its own RecordTray, so this case's add is the first recorded call.
        ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &data));
        EXPECT_EQ(RecordedTrayCalls().at(0).tip, c.shown) << c.tip.size();
    }
}

TEST(TrayTest, IconOfADestroyedWindowCanStillBeDeleted)
{
    RecordTray tray;
    NOTIFYICONDATAA data;
    {
        MessageWindow window(kCallback);
        data = IconData(window.hwnd, "x");
        ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &data));
    }
    // The window is destroyed at the end of the block above: a modify of its icon fails, yet its
    // delete still succeeds, and a new add for the gone window is refused.
    EXPECT_FALSE(Shell_NotifyIconA(NIM_MODIFY, &data));
    EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &data));
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &data));
}

TEST(TrayTest, WithoutATrayTheHiddenWindowIsMinimisedAndShowingItBringsItBack)
{
    MessageWindow window(kCallback);
    NOTIFYICONDATAA data = IconData(window.hwnd, "交易委托");
    // Hidden and shown again as a hot key does, twice: each show brings the
    // window back, not minimised.
    for (int round = 0; round < 2; ++round) {
        ShowWindow(window.hwnd, SW_HIDE);
        ASSERT_FALSE(IsWindowVisible(window.hwnd));
        // Without RecordTray there is no tray to add to: the add fails, and the hidden window is
        // expected to come back visible and minimised once the loop runs.
        EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &data));
        EXPECT_TRUE(servicestest::PumpUntil([&] { return IsWindowVisible(window.hwnd) && IsIconic(window.hwnd); })) << round;
        ShowWindow(window.hwnd, SW_SHOW);
        // Removing the icon also fails, but the window shown again is restored, not left
        // minimised.
        EXPECT_FALSE(Shell_NotifyIconA(NIM_DELETE, &data));
        EXPECT_TRUE(IsWindowVisible(window.hwnd)) << round;
        EXPECT_FALSE(IsIconic(window.hwnd)) << round;
    }
    // A window the user minimised himself stays minimised when shown.
    ShowWindow(window.hwnd, SW_MINIMIZE);
    ShowWindow(window.hwnd, SW_SHOW);
    EXPECT_TRUE(IsIconic(window.hwnd));
}
