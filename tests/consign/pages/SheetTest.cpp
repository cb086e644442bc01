// The main sheet against the simulated gateway: the hand-over of an order by
// WM_COPYDATA and the window's pin.
#include <cstring>
#include <string>

#include "consign/session/CmdLineOrder.h"
#include "platform/appframe/CWinApp.h"
#include "tests/consign/pages/OrderFixture.h"

using namespace win;

namespace {

using pagestest::Pump;
using pagestest::PumpUntil;

class SheetTest : public pagestest::OrderFixture {
protected:
    void Show(int page)
    {
        sheet->SetActivePage(page);
        Pump(20);
    }
    bool TopMost() const { return (sheet->GetExStyle() & WS_EX_TOPMOST) != 0; }
    void HandOver()
    {
        CCmdLineOrder r{};
        r.requestCode = CMDLINE_ORDER_REQUEST;
        std::strcpy(r.contract, "cu2512");
        std::strcpy(r.price, "62300");
        CCmdLineOrder copy = r;
        COPYDATASTRUCT data{CMDLINE_ORDER_REQUEST, sizeof copy, &copy};
        sheet->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    }
    void TearDown() override
    {
        if (madeMain_)
            win::AfxGetApp()->m_pMainWnd = oldMain_;
        OrderFixture::TearDown();
    }
    // The sheet as the application's main window, as the program has it.
    void OpenAsMain()
    {
        Open();
        oldMain_ = win::AfxGetApp()->m_pMainWnd;
        win::AfxGetApp()->m_pMainWnd = sheet;
        madeMain_ = true;
    }
    void Pin(bool on)
    {
        Show(11);
        COtherPage &options = sheet->m_OtherPage;
        options.CheckDlgButton(1226, on ? BST_CHECKED : BST_UNCHECKED);
        Click(options, 1226);
    }
    win::CWnd *oldMain_ = nullptr;
    bool madeMain_ = false;
};

// An order handed over raises the sheet; a sheet pinned with "始终在顶层"
// stays pinned, one that is not stays unpinned.
TEST_F(SheetTest, HandOverKeepsTheUsersPin)
{
    OpenAsMain();
    KeepPicture("sheet-after-login.png");
    Pin(true);
    ASSERT_TRUE(TopMost());
    HandOver();
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    EXPECT_EQ(std::string(Text(Page(), 1012)), "cu2512");
    EXPECT_TRUE(TopMost()) << "the pin is kept";
    KeepPicture("sheet-after-handover.png");

    Pin(false);
    ASSERT_FALSE(TopMost());
    HandOver();
    EXPECT_FALSE(TopMost());
}

// The stored option pins the sheet before the options page was ever shown.
TEST_F(SheetTest, HandOverKeepsTheStoredPin)
{
    Settings("[Config]\r\nClearAllAfterOrder=0\r\nSysModal=1\r\n");
    OpenAsMain();
    sheet->m_OtherPage.LoadOptions();
    ASSERT_EQ(sheet->m_OtherPage.m_hWnd, HWND(0));
    HandOver();
    EXPECT_TRUE(TopMost());
}

} // namespace
