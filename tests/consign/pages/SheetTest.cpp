// The main sheet against the simulated gateway: the hand-over of an order by
// WM_COPYDATA and the window's pin, and the status button's refresh.
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "consign/session/CmdLineOrder.h"
#include "platform/appframe/CDC.h"
#include "platform/appframe/CWinApp.h"
#include "platform/appframe/CommCtrl.h"
#include "platform/forms/WindowHost.h"
#include "tests/consign/pages/OrderFixture.h"
#include "tests/support/Patience.h"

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

// The status button empties the current page's lists before it asks again:
// nothing of the old rows is left while the answer is awaited.
TEST_F(SheetTest, StatusButtonEmptiesTheListsItAsksFor)
{
    Open();
    struct Case {
        int page;
        CListCtrl *list;
    } cases[] = {
        {0, &sheet->m_OrderPage.m_OrderList},       {1, &sheet->m_QOrderPage.m_List},
        {2, &sheet->m_QDealPage.m_List},            {3, &sheet->m_QPositionPage.m_List},
        {4, &sheet->m_QFundPage.m_List},
    };
    CTradeSession &session = TheTradeSession();
    ASSERT_TRUE(session.QueryOrders() && session.QueryDeals() && session.QueryPositions() && session.QueryFunds());
    for (const Case &c : cases) {
        Show(c.page);
        ASSERT_TRUE(PumpUntil([&] { return c.list->GetItemCount() > 0; })) << c.page;
        Click(*sheet, 137);
        EXPECT_EQ(c.list->GetItemCount(), 0) << c.page;
        if (c.page <= 1) {
            EXPECT_EQ(sheet->m_OrderPage.m_OrderList.GetItemCount(), 0) << c.page;
            EXPECT_EQ(sheet->m_QOrderPage.m_List.GetItemCount(), 0) << c.page;
        }
        EXPECT_EQ(StatusButton(), "刷新当前页");
        // The answer fills the list again and enables the button.
        ASSERT_TRUE(PumpUntil([&] { return c.list->GetItemCount() > 0; })) << c.page;
        ASSERT_TRUE(PumpUntil([&] { return sheet->m_StatusButton.IsWindowEnabled(); })) << c.page;
    }
}

// After login, as a trader or as a customer, the status button reads "状态:",
// its text at its left as the button is made.
TEST_F(SheetTest, StatusButtonShowsItsTextAfterLogin)
{
    struct Case {
        const char *account, *password;
        BYTE kind;
    } cases[] = {{"8001", "123456", 1}, {"1234567890", "000000", 7}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.account);
        Open(c.account, c.password, c.kind);
        Pump(200);
        EXPECT_EQ(StatusButton(), "状态:");
        const QImage image = win::WindowWidget(sheet->m_StatusButton.m_hWnd)->grab().toImage();
        // The ink of the text lies in the button's left quarter.
        int left = image.width(), right = 0;
        for (int y = 4; y < image.height() - 4; ++y)
            for (int x = 4; x < image.width() - 4; ++x)
                if (qGray(image.pixel(x, y)) < 96) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        EXPECT_LT(left, right) << "the text is drawn";
        EXPECT_LT(right, image.width() / 4) << "at the left";
        KeepPicture(c.kind == 7 ? "sheet-customer-after-login.png" : "sheet-trader-after-login.png");
        TearDown();
        SetUp();
    }
}

// A contract handed over to the running sheet gets its quote in 行情 as a
// typed one does: also when the focus comes into the contract field afterwards
// (the window manager activating the sheet that came forward, or the trader
// confirming 客户 with Enter), and after 合约 is confirmed.
TEST_F(SheetTest, HandedOverContractShowsItsQuote)
{
    Open();
    COrderPage &page = Page();
    auto quoted = [&] {
        for (int id : {1155, 1154, 1008, 1156, 1157, 1158})
            if (Text(page, id).IsEmpty())
                return false;
        return std::string(Text(page, 1151)) == " 行情：cu2512 ";
    };
    auto contractFocused = [&] {
        page.SendMessage(WM_COMMAND, MAKELONG(1012, EN_SETFOCUS), static_cast<LPARAM>(page.GetDlgItem(1012)->m_hWnd));
    };
    HandOver();
    ASSERT_TRUE(PumpUntil(quoted)) << "the quote asked as the contract was filled in";
    contractFocused();
    EXPECT_TRUE(PumpUntil(quoted)) << "the focus back in the contract field";

    page.SetDlgItemText(1011, "10000001");
    contractFocused();
    page.OnContractKillFocus();
    EXPECT_EQ(LastBox(), "");
    EXPECT_TRUE(PumpUntil(quoted)) << "after 客户 and 合约 were confirmed";
    KeepPicture("sheet-quote-after-handover.png");
}

// The status font reaches the controls of every page, those of the transfer
// page's two dialogs included, each as it is made; the pages are kept as
// pictures for a person to look at.
TEST_F(SheetTest, PageControlsTakeTheStatusFont)
{
    Open();
    ASSERT_NE(sheet->GetFont(), nullptr);
    const HGDIOBJ font = sheet->GetFont()->m_hObject;
    for (int index = 0; index < sheet->GetPageCount(); ++index) {
        Show(index);
        CWnd *page = sheet->GetPage(index);
        ASSERT_NE(page->m_hWnd, HWND(0)) << index;
        int controls = 0;
        std::vector<CWnd *> parents{page};
        while (!parents.empty()) {
            CWnd *parent = parents.back();
            parents.pop_back();
            for (CWnd *c = parent->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT), ++controls) {
                parents.push_back(c);
                ASSERT_NE(c->GetFont(), nullptr) << index << " " << c->GetDlgCtrlID();
                EXPECT_EQ(c->GetFont()->m_hObject, font) << "page " << index << ", control " << c->GetDlgCtrlID();
            }
        }
        EXPECT_GT(controls, 0) << index;
        KeepPicture(("sheet-page-" + std::to_string(index) + ".png").c_str());
    }
}

// Every list of every page shows its column headings whole in the status
// font (a heading is drawn 6 pixels in from each edge of its column), and the
// batch members' customer column shows a whole customer code.
TEST_F(SheetTest, ListColumnsShowTheirHeadingsWhole)
{
    Open();
    auto textWidth = [](CWnd *list, const char *text) {
        CClientDC dc(list);
        CFont *old = dc.SelectObject(list->GetFont());
        const int width = dc.GetTextExtent(text, static_cast<int>(std::strlen(text))).cx;
        dc.SelectObject(old);
        return width;
    };
    int lists = 0;
    for (int index = 0; index < sheet->GetPageCount(); ++index) {
        Show(index);
        std::vector<CWnd *> parents{sheet->GetPage(index)};
        while (!parents.empty()) {
            CWnd *parent = parents.back();
            parents.pop_back();
            for (CWnd *c = parent->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
                parents.push_back(c);
                char heading[64] = {};
                LVCOLUMN column{};
                column.mask = LVCF_TEXT | LVCF_WIDTH;
                column.pszText = heading;
                column.cchTextMax = sizeof heading;
                if (!c->SendMessage(LVM_GETCOLUMNA, 0, reinterpret_cast<LPARAM>(&column)))
                    continue;
                ++lists;
                for (int i = 0; c->SendMessage(LVM_GETCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
                     ++i)
                    EXPECT_GE(column.cx, textWidth(c, heading) + 12)
                        << "page " << index << ", list " << c->GetDlgCtrlID() << ", column " << i << " " << heading;
            }
        }
    }
    EXPECT_GE(lists, 12);
    Show(7);
    CListCtrl &members = sheet->m_BatchPage.m_MemberList;
    char heading[64] = {};
    LVCOLUMN column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = heading;
    column.cchTextMax = sizeof heading;
    bool found = false;
    for (int i = 0; members.GetColumn(i, &column); ++i)
        if (std::strcmp(heading, "客户号") == 0) {
            found = true;
            EXPECT_GE(column.cx, textWidth(&members, "10000001") + 12);
        }
    EXPECT_TRUE(found);
}

// A column the user dragged to no width stays hidden at the next start: the
// widening of columns that would cut their headings leaves it alone.
TEST_F(SheetTest, AHiddenColumnStaysHidden)
{
    std::string text = "[Config]\r\nClearAllAfterOrder=0\r\n";
    for (const char *list : {"QOrder", "QDeal", "QFund", "QPosition", "QContract", "PreOrder", "Plsz"})
        text += std::string("[") + list + " Width]\r\n1=0\r\n";
    Settings(text);
    Open();
    const struct {
        int page;
        CListCtrl &list;
    } lists[] = {
        {0, sheet->m_OrderPage.m_OrderList},      {1, sheet->m_QOrderPage.m_List},
        {2, sheet->m_QDealPage.m_List},           {3, sheet->m_QPositionPage.m_List},
        {4, sheet->m_QFundPage.m_List},           {5, sheet->m_QContractPage.m_List},
        {6, sheet->m_PreOrderPage.m_List},        {7, sheet->m_BatchPage.m_MemberList},
    };
    for (const auto &l : lists) {
        Show(l.page);
        ASSERT_TRUE(l.list.m_hWnd) << "page " << l.page;
        EXPECT_EQ(l.list.GetColumnWidth(1), 0) << "page " << l.page;
        EXPECT_GT(l.list.GetColumnWidth(0), 0) << "page " << l.page;
    }
}

// A page chosen by its key takes the focus into it: Alt+1 puts it on the
// customer field, where the next keys go, not on the tab strip; a page shown by
// another key gets it on its first control.
TEST_F(SheetTest, APageChosenByItsKeyTakesTheFocus)
{
    Open();
    struct Case {
        int from;
        UINT key;
        int page;
        int focus; // the control id, -1 any control of the page
    } cases[] = {{3, '1', 0, 1011}, {5, VK_NUMPAD1, 0, 1011}, {0, '5', 4, -1}, {0, 'C', 11, -1}};
    for (const Case &c : cases) {
        Show(c.from);
        sheet->GetTabControl()->SetFocus();
        MSG msg{};
        msg.hwnd = sheet->GetTabControl()->m_hWnd;
        msg.message = WM_SYSKEYDOWN;
        msg.wParam = c.key;
        AfxPreTranslateMessage(&msg);
        Pump(20);
        EXPECT_EQ(sheet->GetActiveIndex(), c.page) << c.key;
        CWnd *focus = CWnd::GetFocus();
        ASSERT_NE(focus, nullptr) << c.key;
        EXPECT_TRUE(sheet->GetPage(c.page)->IsChild(focus)) << c.key << ": focus on " << focus->GetDlgCtrlID();
        if (c.focus != -1) {
            EXPECT_EQ(FocusId(), c.focus) << c.key;
        }
    }
}

} // namespace

namespace {

TEST_F(SheetTest, ACloseAnsweredAfterTheSheetClosedMeanwhileKeepsWhatThatCloseSaved)
{
    // "确定要关闭吗?" waits while another close of the sheet, delivered by its
    // loop, is answered 是 and ends the sheet with its position and layouts
    // saved. The first question's 是 then finds no sheet and saves nothing over
    // them.
    Open();
    sheet->MoveWindow(140, 170, 600, 400);
    CRect placed;
    sheet->GetWindowRect(&placed);
    ScriptMessageBoxAnswers({IDYES, IDYES});
    int questions = 0;
    WhileMessageBoxShown([&](const ShownMessageBox &box) {
        if (box.text == "确定要关闭吗?" && ++questions == 1)
            sheet->CloseSheet();
    });
    sheet->CloseSheet();
    WhileMessageBoxShown(nullptr);
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(sheet->m_hWnd, 0u);
    EXPECT_EQ(GetPrivateProfileIntA("Config", "Top", -1, SettingsPath), placed.top);
    EXPECT_EQ(GetPrivateProfileIntA("Config", "Left", -1, SettingsPath), placed.left);
    EXPECT_EQ(GetPrivateProfileIntA("Config", "Right", -1, SettingsPath), placed.right);
}

} // namespace

namespace {

TEST_F(SheetTest, AReconnectionTickDuringARefusedHelloBoxWaitsForItsEnd)
{
    // The gateway drops the sheet and refuses the hello of the reconnection
    // with its text in a box. The reconnection timer ticks in that box's loop:
    // the tick starts no second login under the first, so one box is shown
    // per attempt.
    Open();
    // The server and the account the login dialog gave.
    ServerSlot &server = LoginConnection.servers[0];
    server.enabled = 1;
    std::strcpy(server.address, "127.0.0.1");
    server.port = static_cast<WORD>(gateway.Port());
    std::strcpy(LoginConnection.customer, "8001");
    std::strcpy(LoginConnection.password, "123456");
    GatewayCommand(gateway.ControlPort(), R"({"cmd": "refuse-hello", "text": "closed for maintenance"})");
    int refusals = 0;
    WhileMessageBoxShown([&](const ShownMessageBox &box) {
        if (box.text != "closed for maintenance" || ++refusals > 1)
            return;
        sheet->SendMessage(WM_TIMER, 2, 0);
    });
    GatewayCommand(gateway.ControlPort(), R"({"cmd": "close"})");
    ASSERT_TRUE(PumpUntil([&] { return refusals >= 1; }, testsupport::kPatienceMs));
    WhileMessageBoxShown(nullptr);
    GatewayCommand(gateway.ControlPort(), R"({"cmd": "refuse-hello"})");
    EXPECT_EQ(refusals, 1);
    // The hellos are answered again: the sheet logs in by itself.
    EXPECT_TRUE(PumpUntil([] { return TheTradeSession().m_bLoggedIn == 1; }, testsupport::kPatienceMs));
}

} // namespace
