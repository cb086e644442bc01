// The raw window base and the tip window on hosted windows: messages routed by
// the handle map, the client size, self-deletion, text measuring, and the tip's
// size, place, re-parenting and picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumon/core/EToolTip.h"
#include "lumon/core/EWnd.h"
#include "platform/forms/TApplication.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/SystemInfo.h"
#include "platform/win/Window.h"

using namespace win;

namespace {

void EnsureApplication()
{
    // The application is created on the first call and never deleted; argc and argv are static so
    // they outlive it.
    static int argc = 1;
    static char name[] = "test_lumon_core";
    static char *argv[] = {name, nullptr};
    static auto *app = new TApplication(argc, argv);
    (void)app;
}

// A top-level window to hold the test windows.
HWND MakeParent()
{
    // The class is registered once per process by the static initialiser; every call still reports
    // a failed registration.
    static const bool registered = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "EWnd Test Parent";
        return RegisterClassA(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    // A visible 400 by 300 top-level window; the test windows are its children and are destroyed
    // along with it.
    return CreateWindowExA(0, "EWnd Test Parent", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, 0, 0,
                           0, nullptr);
}

class RecordingWnd : public EWnd {
public:
    // Both pointers are optional; the destructor sets the flag and bumps the counter so a test can
    // tell whether, and how often, the object was deleted.
    explicit RecordingWnd(bool *deleted = nullptr, int *deletions = nullptr)
        : deleted_(deleted), deletions_(deletions)
    {
    }
    ~RecordingWnd() override
    {
        if (deleted_)
            *deleted_ = true;
        if (deletions_)
            ++*deletions_;
    }
    // Every message is recorded before the default handling, so Saw tells which messages reached
    // this object through the handle map.
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        seen.push_back(msg);
        return DefWndProc(msg, wParam, lParam);
    }
    bool Saw(UINT msg) const { return std::find(seen.begin(), seen.end(), msg) != seen.end(); }

    std::vector<UINT> seen;

private:
    bool *deleted_;
    int *deletions_;
};

// Measures text in a screen context with the font selected, and puts the old font back before
// releasing the context; this gives the sizes the tip must match.
SIZE Extent(HFONT font, const std::string &text)
{
    HDC dc = GetDC(0);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    return size;
}

TEST(EWndTest, RoutesMessagesAndKeepsTheClientSize)
{
    EnsureApplication();
    HWND parent = MakeParent();
    RecordingWnd wnd;
    EXPECT_EQ(wnd.m_hWnd, 0u);
    ASSERT_EQ(wnd.Create(0, WS_CHILD | WS_VISIBLE, 5, 5, 30, 20, parent), 1);
    ASSERT_NE(wnd.m_hWnd, 0u);
    char name[16] = {};
    GetWindowTextA(wnd.m_hWnd, name, sizeof name);
    EXPECT_STREQ(name, "");

    // The move alone must update m_ClientWidth and m_ClientHeight; the explicit WM_SIZE then sets
    // 123 by 45 from the low and high words of lParam.
    SetWindowPos(wnd.m_hWnd, 0, 10, 10, 60, 40, SWP_NOACTIVATE);
    EXPECT_EQ(wnd.m_ClientWidth, 60);
    EXPECT_EQ(wnd.m_ClientHeight, 40);
    SendMessageA(wnd.m_hWnd, WM_SIZE, 0, MAKELONG(123, 45));
    EXPECT_EQ(wnd.m_ClientWidth, 123);
    EXPECT_EQ(wnd.m_ClientHeight, 45);

    wnd.seen.clear();
    wnd.Redraw();
    EXPECT_TRUE(wnd.Saw(WM_PAINT));
    DestroyWindow(parent);
    // Destroying the parent destroys the child, and the object's handle is cleared with it.
    EXPECT_EQ(wnd.m_hWnd, 0u);
}

TEST(EWndTest, WindowLeftOutOfTheMapGetsTheDefaultProcedure)
{
    EnsureApplication();
    HWND parent = MakeParent();
    RecordingWnd wnd;
    ASSERT_EQ(wnd.Create(0, WS_CHILD, 0, 0, 10, 10, parent), 1);
    HWND hwnd = wnd.m_hWnd;
    // WM_NCDESTROY takes the window out of the map while the window lives on.
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    // Once out of the map, messages to the still-live window go to the default procedure: its text
    // is set and read back while WndProc sees nothing.
    EXPECT_EQ(wnd.m_hWnd, 0u);
    wnd.seen.clear();
    SetWindowTextA(hwnd, "kept");
    char text[16] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    EXPECT_STREQ(text, "kept");
    EXPECT_TRUE(wnd.seen.empty());
    DestroyWindow(parent);
    // The window itself lives on until its parent is destroyed.
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST(EWndTest, AutoDeleteObjectsAreFreedOnceWhicheverSideGoesFirst)
{
    EnsureApplication();
    HWND parent = MakeParent();
    bool deleted = false;
    auto *byWindow = new RecordingWnd(&deleted);
    ASSERT_EQ(byWindow->Create(0, WS_CHILD, 0, 0, 10, 10, parent), 1);
    byWindow->m_AutoDelete = true;
    DestroyWindow(parent);
    // With m_AutoDelete set, destroying the window through its parent deletes the object too.
    EXPECT_TRUE(deleted);

    parent = MakeParent();
    int deletions = 0;
    auto *byOwner = new RecordingWnd(nullptr, &deletions);
    ASSERT_EQ(byOwner->Create(0, WS_CHILD, 0, 0, 10, 10, parent), 1);
    HWND hwnd = byOwner->m_hWnd;
    byOwner->m_AutoDelete = true;
    // Deleting the object first destroys its window, and the counter shows the destructor ran
    // once, not again when the window went away.
    delete byOwner;
    EXPECT_EQ(deletions, 1);
    EXPECT_FALSE(IsWindow(hwnd));
    DestroyWindow(parent);

    RecordingWnd without;
    // A handle that names no window makes Create fail with 0 and leaves m_hWnd at 0.
    EXPECT_EQ(without.Create(0, WS_CHILD, 0, 0, 10, 10, static_cast<HWND>(0x7FFFFFF0)), 0);
    EXPECT_EQ(without.m_hWnd, 0u);
}

TEST(EWndTest, MeasuresTextInItsOwnOrAGivenContext)
{
    EnsureApplication();
    HWND parent = MakeParent();
    EWnd wnd;
    ASSERT_EQ(wnd.Create(0, WS_CHILD, 0, 0, 10, 10, parent), 1);
    // A 40-pixel font, so measurements in it differ clearly from the window's own font.
    HFONT big = CreateFontA(40, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, "Tahoma");
    // With no context given, the window's own context is used; a given font is used only for that
    // measurement.
    SIZE plain = wnd.GetTextExtent("Hint");
    SIZE large = wnd.GetTextExtent("Hint", 0, big);
    EXPECT_GT(plain.cx, 0);
    EXPECT_GT(large.cx, plain.cx);
    EXPECT_GT(large.cy, plain.cy);
    HDC dc = wnd.GetDC();
    SIZE inGiven = wnd.GetTextExtent("Hint", dc, big);
    EXPECT_EQ(inGiven.cx, large.cx);
    // The given context keeps its own font afterwards.
    SIZE after = wnd.GetTextExtent("Hint", dc);
    // After measuring with the big font in the given context, the context measures in its own font
    // again.
    EXPECT_EQ(after.cx, plain.cx);
    wnd.ReleaseDC(dc);
    DeleteObject(big);
    DestroyWindow(parent);
}

TEST(EToolTipTest, SizesToItsTextAndPaintsTheYellowBox)
{
    EnsureApplication();
    HWND parent = MakeParent();
    // The tip is made as a hidden child of the given window.
    EToolTip tip(parent);
    ASSERT_NE(tip.m_hWnd, 0u);
    EXPECT_EQ(GetParent(tip.m_hWnd), parent);
    EXPECT_FALSE(IsWindowVisible(tip.m_hWnd));

    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const std::string longText(300, 'W');
    // The cases cover one line, a text cut to its first 256 characters, CR LF separated lines
    // whose trailing CR LF adds no empty line, and a line of non-ASCII bytes measured like the
    // others.
    const Case cases[] = {
        {"Hint", {"Hint"}},
        {longText, {std::string(256, 'W')}},
        {"ab\r\nlonger line\r\n", {"ab", "longer line"}},
        {"x\r\n\xD6\xD0\xCE\xC4", {"x", "\xD6\xD0\xCE\xC4"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        ASSERT_EQ(tip.Show(POINT{10, 20}, c.text.c_str()), 1);
        int width = 0;
        int height = 0;
        int lineHeight = 0;
        for (const std::string &line : c.lines) {
            SIZE s = Extent(tip.m_hFont, line);
            width = std::max<int>(width, s.cx);
            height += s.cy;
            lineHeight = s.cy;
        }
        RECT rc;
        GetClientRect(tip.m_hWnd, &rc);
        EXPECT_EQ(rc.right, width + 5);
        EXPECT_EQ(rc.bottom, height + 2);
        EXPECT_EQ(tip.m_LineHeight, lineHeight);
        EXPECT_EQ(tip.m_MultiLine, c.lines.size() > 1);
        EXPECT_TRUE(IsWindowVisible(tip.m_hWnd));
        // The tip's client origin must sit at the given point taken in the parent's client
        // coordinates.
        POINT origin{0, 0};
        ClientToScreen(tip.m_hWnd, &origin);
        POINT expected{10, 20};
        ClientToScreen(parent, &expected);
        EXPECT_EQ(origin.x, expected.x);
        EXPECT_EQ(origin.y, expected.y);
        EXPECT_EQ(std::string(tip.m_Text), c.text.substr(0, 256));

        tip.Redraw();
        HDC dc = GetDC(tip.m_hWnd);
        // A one-pixel black border surrounds the tip, with RGB(255, 255, 231) just inside it.
        EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
        EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 255, 231));
        // A window keeps no image past the screen's size: the far corner of a
        // tip wider than the screen is nowhere to be seen.
        if (rc.right <= GetSystemMetrics(SM_CXVIRTUALSCREEN)) {
            EXPECT_EQ(GetPixel(dc, rc.right - 1, rc.bottom - 1), RGB(0, 0, 0));
            EXPECT_EQ(GetPixel(dc, rc.right - 2, rc.bottom - 2), RGB(255, 255, 231));
        }
        // Every line leaves ink in its own band, one line height below the last.
        for (size_t k = 0; k < c.lines.size(); ++k) {
            // Line k's band starts at 1 + k line heights, below the top border; any pixel other
            // than the fill colour counts as ink.
            int top = 1 + static_cast<int>(k) * lineHeight;
            bool ink = false;
            for (int y = top; y < top + lineHeight && !ink; ++y)
                for (int x = 3; x < rc.right - 1 && !ink; ++x)
                    ink = GetPixel(dc, x, y) != RGB(255, 255, 231);
            EXPECT_TRUE(ink) << "line " << k;
        }
        ReleaseDC(tip.m_hWnd, dc);
    }
    DestroyWindow(parent);
}

TEST(EToolTipTest, EmptyTextHidesAndANewParentTakesTheTip)
{
    EnsureApplication();
    HWND first = MakeParent();
    HWND second = MakeParent();
    EToolTip tip(first);
    tip.Show(POINT{1, 1}, "a");
    EXPECT_TRUE(IsWindowVisible(tip.m_hWnd));
    // Empty or null text returns 1 and hides the tip.
    EXPECT_EQ(tip.Show(POINT{1, 1}, ""), 1);
    EXPECT_FALSE(IsWindowVisible(tip.m_hWnd));
    tip.Show(POINT{1, 1}, "a");
    EXPECT_EQ(tip.Show(POINT{1, 1}, nullptr), 1);
    EXPECT_FALSE(IsWindowVisible(tip.m_hWnd));

    // A third argument moves the tip under that window and shows it there.
    tip.Show(POINT{4, 4}, "moved", second);
    EXPECT_EQ(GetParent(tip.m_hWnd), second);
    EXPECT_TRUE(IsWindowVisible(tip.m_hWnd));
    tip.Hide();
    EXPECT_FALSE(IsWindowVisible(tip.m_hWnd));
    DestroyWindow(first);
    // The tip now belongs to the second parent, so destroying the first leaves it alive;
    // destroying the second destroys it and clears m_hWnd.
    EXPECT_TRUE(IsWindow(tip.m_hWnd));
    DestroyWindow(second);
    EXPECT_EQ(tip.m_hWnd, 0u);
}

} // namespace
