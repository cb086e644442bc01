// Raw windows (CreateWindowExA alone) hosted on widgets: the size on creation,
// painting through BeginPaint on the window's image, placement calls and
// destruction with the parent.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "FormsFixture.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/SystemInfo.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSurface.h"
#include "tests/support/HeapInUse.h"
#include "tests/support/WindowAt.h"

using namespace win;
using formstest::App;
using formstest::PumpUntil;

namespace {

std::vector<MSG> seen;

LRESULT RawProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    seen.push_back(MSG{hwnd, msg, wParam, lParam, 0, {0, 0}});
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HBRUSH b = CreateSolidBrush(RGB(0, 128, 0));
        RECT r{0, 0, 4, 4};
        FillRect(dc, &r, b);
        DeleteObject(b);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

bool Saw(HWND hwnd, UINT msg)
{
    for (const MSG &m : seen)
        if (m.hwnd == hwnd && m.message == msg)
            return true;
    return false;
}

TEST(RawWindowTest, HostedWindowSizesPaintsAndMoves)
{
    App();
    for (const char *name : {"RawPlain", "RawDbl"}) {
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = RawProc;
        wc.lpszClassName = name;
        ASSERT_NE(RegisterClassA(&wc), 0);
    }
    seen.clear();
    HWND top = CreateWindowExA(0, "RawPlain", "窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0,
                               nullptr);
    ASSERT_NE(top, 0u);
    ASSERT_FALSE(seen.empty());
    auto size = std::find_if(seen.begin(), seen.end(), [](const MSG &m) { return m.message == WM_SIZE; });
    ASSERT_NE(size, seen.end());
    EXPECT_EQ(size->lParam, MAKELONG(200, 100));
    RECT rc;
    ASSERT_TRUE(GetClientRect(top, &rc));
    EXPECT_EQ(rc.right, 200);

    HWND child = CreateWindowExA(0, "RawDbl", nullptr, WS_CHILD, 10, 10, 50, 20, top, 0, 0, nullptr);
    ASSERT_TRUE(SetWindowPos(child, 0, 20, 30, 60, 40, SWP_NOACTIVATE | SWP_SHOWWINDOW));
    RECT cr;
    GetClientRect(child, &cr);
    EXPECT_EQ(cr.right, 60);
    EXPECT_EQ(cr.bottom, 40);
    EXPECT_TRUE(IsWindowVisible(child));
    RedrawWindow(child, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_TRUE(Saw(child, WM_PAINT));
    HDC dc = GetDC(child);
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 128, 0));
    ReleaseDC(child, dc);

    DestroyWindow(top);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_TRUE(Saw(child, WM_NCDESTROY));
    PumpUntil([] { return false; }, 50);
}

// A window drawn on outside its paints (through GetDC) keeps what was drawn
// while it is resized: taller (its rows stay where they lie), wider (a new
// buffer), smaller and larger again within the room it has. What it gains
// shows the fill colour until it paints.
TEST(RawWindowTest, AKeptImageCarriesItsPixelsThroughEveryResize)
{
    App();
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (msg == WM_PAINT || msg == WM_ERASEBKGND) {
            // Paints nothing: only what GetDC drew shows.
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return msg == WM_ERASEBKGND;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    };
    wc.lpszClassName = "RawKept";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND top = CreateWindowExA(0, "RawKept", "窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 900, 0, 0, 0,
                               nullptr);
    HWND child = CreateWindowExA(0, "RawKept", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, top, 0, 0, nullptr);
    ASSERT_NE(child, 0u);
    const COLORREF mark = RGB(200, 10, 30);
    const COLORREF white = RGB(255, 255, 255);
    const POINT marks[] = {{10, 10}, {100, 70}, {190, 130}, {280, 190}, {299, 199}};
    HDC dc = GetDC(child);
    for (const POINT &m : marks)
        SetPixel(dc, m.x, m.y, mark);
    ReleaseDC(child, dc);
    struct Step {
        const char *what;
        int width, height;
    } steps[] = {
        {"taller", 300, 560}, {"taller again", 300, 800},          {"wider", 640, 800},
        {"smaller", 200, 150}, {"larger within its room", 600, 700},
    };
    // A mark stays while the window never cut it off; a place cut off and
    // gained again shows the fill colour, as does all the window gains.
    int keptW = 300;
    int keptH = 200;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(SetWindowPos(child, 0, 0, 0, s.width, s.height, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOZORDER));
        keptW = std::min(keptW, s.width);
        keptH = std::min(keptH, s.height);
        dc = GetDC(child);
        for (const POINT &m : marks) {
            if (m.x < s.width && m.y < s.height) {
                EXPECT_EQ(GetPixel(dc, m.x, m.y), m.x < keptW && m.y < keptH ? mark : white) << m.x << "," << m.y;
            }
        }
        EXPECT_EQ(GetPixel(dc, 11, 10), white);
        EXPECT_EQ(GetPixel(dc, s.width - 1, s.height - 1), white);
        EXPECT_EQ(GetPixel(dc, 0, s.height - 1), white);
        EXPECT_EQ(GetPixel(dc, s.width - 1, 0), white);
        ReleaseDC(child, dc);
    }
    DestroyWindow(top);
    PumpUntil([] { return false; }, 50);
}

// A window given a size far beyond the screen (16705 pixels square, the size a
// forged WM_SIZE of 0x41414141 lays a frame's panes out at) keeps an image no
// larger than the screen, whether it paints only in WM_PAINT or is also drawn
// on through GetDC: its part on the screen shows what it painted, the rest the
// fill colour, and the heap holds a few screens' worth, not a gigabyte.
TEST(RawWindowTest, AWindowFarLargerThanTheScreenKeepsAnImageNoLargerThanTheScreen)
{
    App();
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (msg == WM_PAINT) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT all{};
            GetClientRect(hwnd, &all);
            HBRUSH b = CreateSolidBrush(RGB(0, 0, 160));
            FillRect(dc, &all, b);
            DeleteObject(b);
            EndPaint(hwnd, &ps);
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    };
    wc.lpszClassName = "RawHuge";
    ASSERT_NE(RegisterClassA(&wc), 0);
    const int screenW = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int screenH = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    ASSERT_GT(screenW, 100);
    ASSERT_GT(screenH, 100);
    constexpr int kForged = 0x4141;
    const COLORREF painted = RGB(0, 0, 160);
    for (bool drawnOn : {false, true}) {
        SCOPED_TRACE(drawnOn ? "drawn on through GetDC" : "painted in WM_PAINT only");
        HWND top = CreateWindowExA(0, "RawHuge", "窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0, 0, 0,
                                   nullptr);
        HWND child = CreateWindowExA(0, "RawHuge", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top, 0, 0,
                                     nullptr);
        ASSERT_NE(child, 0u);
        if (drawnOn) {
            HDC dc = GetDC(child);
            SetPixel(dc, 5, 5, RGB(200, 10, 30));
            ReleaseDC(child, dc);
        }
        const size_t before = testsupport::HeapInUse();
        ASSERT_TRUE(SetWindowPos(child, 0, 0, 0, kForged, kForged, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOZORDER));
        RedrawWindow(child, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        QWidget *w = WindowWidget(child);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->width(), kForged);
        // What the user would see at the screen's edge and past it.
        const QImage seen = w->grab(QRect(screenW - 8, screenH - 8, 16, 16)).toImage();
        EXPECT_EQ(seen.pixel(2, 2) & 0xFFFFFFu, 0x0000A0u);
        EXPECT_EQ(seen.pixel(12, 12) & 0xFFFFFFu, 0xFFFFFFu);
        EXPECT_LT(testsupport::HeapInUse(), before + size_t(screenW) * size_t(screenH) * 4 * 4);
        if (drawnOn) {
            HDC dc = GetDC(child);
            EXPECT_EQ(GetPixel(dc, screenW - 1, screenH - 1), painted);
            EXPECT_EQ(GetPixel(dc, screenW, 0), CLR_INVALID);
            EXPECT_EQ(GetPixel(dc, 0, kForged - 1), CLR_INVALID);
            ReleaseDC(child, dc);
        }
        // Back within the screen, it is whole again.
        ASSERT_TRUE(SetWindowPos(child, 0, 0, 0, 200, 150, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOZORDER));
        RedrawWindow(child, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        const QImage small = w->grab().toImage();
        EXPECT_EQ(small.pixel(199, 149) & 0xFFFFFFu, 0x0000A0u);
        DestroyWindow(top);
    }
    PumpUntil([] { return false; }, 50);
}

// Three children over one another, made in order a, b, c: c lies on top. A
// place given without SWP_NOZORDER moves a child among them, as the user then
// sees them: what a click there reaches.
TEST(RawWindowTest, APlaceAmongTheSiblingsPutsAChildOverOrUnderThem)
{
    App();
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "RawStack";
    RegisterClassA(&wc);
    HWND top = CreateWindowExA(0, "RawStack", "窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0,
                               nullptr);
    HWND a = CreateWindowExA(0, "RawStack", nullptr, WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, top, 0, 0, nullptr);
    HWND b = CreateWindowExA(0, "RawStack", nullptr, WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, top, 0, 0, nullptr);
    HWND c = CreateWindowExA(0, "RawStack", nullptr, WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, top, 0, 0, nullptr);
    const POINT at{30, 20};
    ASSERT_EQ(testsupport::WindowAt(top, at), c);
    const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    struct Case {
        const char *what;
        HWND hwnd, after;
        UINT flags;
        HWND shown;
    } cases[] = {
        {"a placed on top", a, HWND_TOP, keep, a},
        {"a moved, its place among the others kept", a, HWND_BOTTOM, keep | SWP_NOZORDER, a},
        {"a at the bottom", a, HWND_BOTTOM, keep, c},
        {"c under b", c, b, keep, b},
        {"b under a: c shows", b, a, keep, c},
        {"a on top as it moves", a, HWND_TOP, SWP_NOACTIVATE, a},
    };
    for (const Case &k : cases) {
        ASSERT_TRUE(SetWindowPos(k.hwnd, k.after, 12, 12, 50, 20, k.flags)) << k.what;
        EXPECT_EQ(testsupport::WindowAt(top, at), k.shown) << k.what;
    }
    DestroyWindow(top);
}

TEST(RawWindowTest, PopUpsHaveATitleBarOnlyWithACaption)
{
    App();
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "RawFrames";
    RegisterClassA(&wc);
    struct Case {
        DWORD style;
        bool frameless;
    } cases[] = {{WS_POPUP, true}, {WS_POPUP | WS_BORDER, true}, {WS_POPUP | WS_CAPTION, false},
                 {WS_OVERLAPPEDWINDOW, false}};
    for (const Case &c : cases) {
        HWND hwnd = CreateWindowExA(0, "RawFrames", "对话框", c.style, 0, 0, 120, 80, 0, 0, 0, nullptr);
        ASSERT_NE(hwnd, 0u);
        QWidget *w = WindowWidget(hwnd);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowFlags().testFlag(Qt::FramelessWindowHint), c.frameless) << std::hex << c.style;
        DestroyWindow(hwnd);
    }
}

} // namespace
