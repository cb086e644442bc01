// The query pages of the main sheet against the simulated gateway: the orders
// page's filters, reports and cancels, the deals page with its merge, the funds
// and contracts pages, and the sorts by a column click.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "consign/pages/CQDealPage.h"
#include "consign/pages/CQFundPage.h"
#include "consign/pages/OrderListSort.h"
#include "tests/consign/pages/OrderFixture.h"
#include "platform/win/Window.h"
#include "tests/support/ModalScript.h"

using namespace win;

namespace {

using pagestest::Pump;
using pagestest::PumpUntil;
namespace F = OrderQueryField;
namespace D = DealField;

// Fixture helpers that read, select and notify list controls, build order and deal records byte by
// byte, and place orders through the order entry page. The tests below use them on the sheet that
// Open() builds.
class QueryPagesTest : public pagestest::OrderFixture {
protected:
    // Walks the rows from top to bottom, so the vector is the column in display order and a whole
    // column can be compared at once. An empty list gives an empty vector.
    static std::vector<std::string> Column(const CListCtrl &list, int column)
    {
        std::vector<std::string> texts;
        for (int row = 0; row < list.GetItemCount(); ++row)
            texts.push_back(std::string(list.GetItemText(row, column)));
        return texts;
    }
    // Returns the first row whose cell in that column matches exactly, or -1 when no row does. The
    // PumpUntil waits below rely on -1 to say that a row has not appeared yet, or has gone.
    static int RowOf(const CListCtrl &list, int column, const std::string &text)
    {
        for (int row = 0; row < list.GetItemCount(); ++row)
            if (std::string(list.GetItemText(row, column)) == text)
                return row;
        return -1;
    }
    // Sets the selected state on the given row and clears it on every other row, so the page sees
    // exactly one selection. A row of -1 clears them all.
    static void Select(CListCtrl &list, int row)
    {
        for (int i = 0; i < list.GetItemCount(); ++i)
            list.SetItemState(i, i == row ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
    // Builds the notification as if the list had sent it, with a fixed control id of 1004 for
    // every list. iSubItem carries the clicked column for LVN_COLUMNCLICK.
    static void Notify(CWnd &page, CListCtrl &list, UINT code, int column = 0)
    {
        // Zero-initialised, so every field not set below, iItem among them, reads as 0.
        NMLISTVIEW n{};
        n.hdr.hwndFrom = list.m_hWnd;
        n.hdr.idFrom = 1004;
        n.hdr.code = code;
        n.iSubItem = column;
        // SendMessage returns only after the page's handler has run, so the checks that follow a
        // Notify already see its effect.
        page.SendMessage(WM_NOTIFY, 1004, reinterpret_cast<LPARAM>(&n));
    }
    // Builds a record with fixed account, customer, contract, price, system number and trade code;
    // only the number, status letter and the three volumes vary. Direction, open/close and hedge
    // are all '0'.
    static COrderQueryRecord Order(int number, char status, int volume, int remaining, int dealt)
    {
        // The {} initialiser zero-fills the record, so any byte not written stays 0. Each memcpy
        // copies the literal's length without its terminator.
        COrderQueryRecord r{};
        std::memcpy(r.data + F::account, "8001", 4);
        SetRecordNumber(r.data, F::number, number);
        std::memcpy(r.data + F::customer, "10000001", 8);
        std::memcpy(r.data + F::contract, "cu2512", 6);
        std::memcpy(r.data + F::price, "62000", 5);
        std::memcpy(r.data + F::system, "00000042", 8);
        std::memcpy(r.data + F::tradeCode, "81000001", 8);
        r.data[F::status] = static_cast<BYTE>(status);
        r.data[F::direction] = '0';
        r.data[F::openClose] = '0';
        r.data[F::hedge] = '0';
        SetRecordNumber(r.data, F::volume, volume);
        SetRecordNumber(r.data, F::remaining, remaining);
        SetRecordNumber(r.data, F::dealt, dealt);
        return r;
    }
    // Builds a deal on contract m2601. The price and deal number are copied by strlen, so an empty
    // deal number copies nothing and leaves the field zeroed; the totals rows below show that
    // field as an empty cell.
    static CDealRecord Deal(int order, const char *price, int bought, int sold, const char *dealNumber)
    {
        CDealRecord d{};
        std::memcpy(d.data + D::customer, "10000001", 8);
        std::memcpy(d.data + D::contract, "m2601", 5);
        std::memcpy(d.data + D::price, price, std::strlen(price));
        std::memcpy(d.data + D::system, "00000007", 8);
        std::memcpy(d.data + D::dealNumber, dealNumber, std::strlen(dealNumber));
        std::memcpy(d.data + D::tradeCode, "01000001", 8);
        SetRecordNumber(d.data, D::number, order);
        SetRecordNumber(d.data, D::bought, bought);
        SetRecordNumber(d.data, D::sold, sold);
        d.data[D::openClose] = '0';
        d.data[D::hedge] = '0';
        return d;
    }
    // Pumps messages after switching pages so the page's activation work is done before the test
    // reads it.
    void Show(int page)
    {
        sheet->SetActivePage(page);
        Pump(20);
    }
    CQOrderPage &Orders() { return sheet->m_QOrderPage; }
    CQDealPage &Deals() { return sheet->m_QDealPage; }
    // Waits until the gateway has had `queries` order queries (the order page
    // asks after each order) and the client has taken every answer before a
    // later funds answer.
    void Settle(size_t queries)
    {
        // Queries are counted by the packets of kind 60 that the gateway has received.
        ASSERT_TRUE(WaitReceived(60, queries));
        FundList.clear();
        ASSERT_TRUE(TheTradeSession().QueryFunds());
        // The funds answer lists three customers, so a count of 3 means it was taken whole.
        ASSERT_TRUE(PumpUntil([] { return FundList.size() == 3; }));
    }
    // Sends an order from the order entry page and waits for its acceptance.
    int32_t PlaceOrder(const char *customer, const char *contract, const char *volume, const char *price)
    {
        // The gateway numbers orders upwards: the new order is the first one
        // above every number seen so far.
        for (const COrderQueryRecord &r : OrderList)
            lastPlaced_ = std::max(lastPlaced_, RecordNumber(r.data, F::number));
        // The rejection count is noted so that a new refusal, and not only a new accepted number,
        // ends the wait below.
        const size_t rejected = RejectedOrderList.size();
        Page().SetDlgItemText(1011, customer);
        Page().SetDlgItemText(1012, contract);
        // Setting the text does not move the focus, so the contract field's focus-loss handler is
        // called by hand before the order is sent.
        Page().OnContractKillFocus();
        Page().SetDlgItemText(1004, volume);
        Page().SetDlgItemText(1005, price);
        Click(Page(), 1009);
        // Stays -1 when the order is refused or the wait times out, since the PumpUntil result is
        // not checked. Example: with numbers up to 12 already seen, a new order numbered 13 makes
        // placed 13 and lastPlaced_ 13.
        int32_t placed = -1;
        PumpUntil([&] {
            for (const COrderQueryRecord &r : OrderList)
                if (RecordNumber(r.data, F::number) > lastPlaced_)
                    placed = RecordNumber(r.data, F::number);
            return placed > 0 || RejectedOrderList.size() > rejected;
        });
        // lastPlaced_ moves up only on an accepted order, so a refusal leaves the baseline for the
        // next call unchanged.
        if (placed > 0)
            lastPlaced_ = placed;
        return placed;
    }
    // The highest order number seen so far in this test; it starts at 0 for each test object.
    int32_t lastPlaced_ = 0;
};

TEST_F(QueryPagesTest, OrdersPageFiltersAndReadsCancelledOrders)
{
    Open();
    Show(1);
    // Four orders of 5 lots: 1 fully dealt ('c', 0 remaining), 2 'd' with 2 dealt and 3 left, 3
    // 'p' with 3 dealt, and 4 'd' with nothing dealt.
    OrderList.clear();
    OrderList.push_back(Order(1, 'c', 5, 0, 5));
    OrderList.push_back(Order(2, 'd', 5, 3, 2));
    OrderList.push_back(Order(3, 'p', 5, 2, 3));
    OrderList.push_back(Order(4, 'd', 5, 5, 0));
    // With both boxes off, only the partially dealt order 3 shows. The dealt box adds order 1. The
    // cancelled box adds orders 2 and 4, which show different states because order 2 had lots
    // dealt before its cancel and order 4 had none.
    struct Case {
        int dealt, cancelled;
        std::vector<std::string> numbers, states;
    } cases[] = {
        {0, 0, {"3"}, {"部分成交"}},
        {1, 0, {"1", "3"}, {"全部成交", "部分成交"}},
        {0, 1, {"2", "3", "4"}, {"部成部撤", "部分成交", "已经撤销"}},
    };
    for (const Case &c : cases) {
        Orders().m_bShowDealt = c.dealt;
        Orders().m_bShowCancelled = c.cancelled;
        // UpdateData(FALSE) writes the two members into their check boxes, so the click that
        // follows sees the case's values.
        Orders().UpdateData(FALSE);
        Click(Orders(), 1240);
        EXPECT_EQ(Column(Orders().m_List, 0), c.numbers);
        EXPECT_EQ(Column(Orders().m_List, 3), c.states);
        // The order entry page's list follows the same boxes.
        EXPECT_EQ(Column(Page().m_OrderList, 0), c.numbers);
    }
    // After the last case, row 0 is order 2. Column 6 reads volume:remaining, 5 and 3, and the '0'
    // direction and open/close bytes show 买 and 开仓.
    EXPECT_EQ(Orders().m_List.GetItemText(0, 6), "5:3");
    EXPECT_EQ(Orders().m_List.GetItemText(0, 8), "00000042");
    EXPECT_EQ(Orders().m_List.GetItemText(0, 9), "81000001");
    EXPECT_EQ(Orders().m_List.GetItemText(0, 4), "买");
    EXPECT_EQ(Orders().m_List.GetItemText(0, 5), "开仓");
}

TEST_F(QueryPagesTest, OrdersPageFollowsTheGatewaysAnswersAndDeals)
{
    Open();
    Show(2);
    Show(1);
    // Refused orders are listed only with this box on; the end of the test needs it.
    Orders().m_bShowErrors = 1;
    Orders().UpdateData(FALSE);
    ASSERT_TRUE(TheTradeSession().QueryOrders());
    // The day's resting order.
    ASSERT_TRUE(PumpUntil([&] { return Orders().m_List.GetItemCount() >= 1; }));
    // An accepted order joins; a deal of 2 then 3 of its 5 lots.
    const int32_t number = PlaceOrder("10000001", "cu2512", "5", "62000");
    ASSERT_GT(number, 0);
    const std::string text = std::to_string(number);
    ASSERT_TRUE(PumpUntil([&] { return RowOf(Orders().m_List, 0, text) >= 0; }));
    // A fresh acceptance shows 已经报入 before any deal.
    ASSERT_TRUE(PumpUntil([&] { return Orders().m_List.GetItemText(RowOf(Orders().m_List, 0, text), 3) == "已经报入"; }));
    // A deal of 2 of the 5 lots leaves 3 remaining, so the volume cell becomes "5:3".
    GatewayCommand(gateway.ControlPort(), "{\"cmd\": \"deal\", \"order\": " + text + ", \"volume\": 2}");
    ASSERT_TRUE(PumpUntil([&] { return Orders().m_List.GetItemText(RowOf(Orders().m_List, 0, text), 6) == "5:3"; }));
    EXPECT_EQ(Orders().m_List.GetItemText(RowOf(Orders().m_List, 0, text), 3), "部分成交");
    // With 已成交 checked the full deal shows 全部成交 and 5:0.
    Orders().m_bShowDealt = 1;
    GatewayCommand(gateway.ControlPort(), "{\"cmd\": \"deal\", \"order\": " + text + ", \"volume\": 3}");
    ASSERT_TRUE(PumpUntil([&] { return Orders().m_List.GetItemText(RowOf(Orders().m_List, 0, text), 6) == "5:0"; }));
    EXPECT_EQ(Orders().m_List.GetItemText(RowOf(Orders().m_List, 0, text), 3), "全部成交");
    // Both deals reached the deals page, with the order's letter after each.
    ASSERT_TRUE(PumpUntil([&] { return RowOf(Deals().m_List, 1, text) >= 0; }));
    // Counts this order's stored deals in arrival order. The first, of 2 lots, carries 'p'; the
    // second, which finishes the order, carries 'c'.
    int deals = 0;
    for (const CDealRecord &d : DealList)
        if (RecordNumber(d.data, D::number) == number) {
            ++deals;
            EXPECT_EQ(d.data[D::status], deals == 1 ? 'p' : 'c');
        }
    EXPECT_EQ(deals, 2);

    // Without 已成交 a full deal drops the row.
    Orders().m_bShowDealt = 0;
    // A 3-lot order dealt in full while the dealt box is off, so its row must disappear.
    const int32_t second = PlaceOrder("10000001", "cu2512", "3", "62000");
    const std::string secondText = std::to_string(second);
    ASSERT_TRUE(PumpUntil([&] { return RowOf(Orders().m_List, 0, secondText) >= 0; }));
    GatewayCommand(gateway.ControlPort(), "{\"cmd\": \"deal\", \"order\": " + secondText + ", \"volume\": 3}");
    ASSERT_TRUE(PumpUntil([&] { return RowOf(Orders().m_List, 0, secondText) < 0; }));

    // A refused order comes first, as 错误委托 with the gateway's text.
    PlaceOrder("10000002", "cu2512", "100", "62000");
    ASSERT_TRUE(PumpUntil([&] { return !RejectedOrderList.empty(); }));
    ASSERT_TRUE(PumpUntil([&] { return Orders().m_List.GetItemText(0, 3) == "错误委托"; }));
    EXPECT_EQ(Orders().m_List.GetItemText(0, 10), "可用资金不足");
}

TEST_F(QueryPagesTest, CancelsByDoubleClickAndByNumber)
{
    Open();
    Show(1);
    // Status letter of the first stored record with that number, or '\0' when no record has it.
    auto state = [](int32_t number) {
        for (const COrderQueryRecord &r : OrderList)
            if (RecordNumber(r.data, F::number) == number)
                return static_cast<char>(r.data[F::status]);
        return '\0';
    };
    const int32_t resting = PlaceOrder("10000001", "cu2512", "1", "62000");
    const int32_t dealt = PlaceOrder("10000001", "cu2512", "1", "62000");
    const int32_t other = PlaceOrder("10000001", "cu2512", "1", "62000");
    // One order query follows each of the three orders, hence 3.
    Settle(3);
    ASSERT_EQ(state(resting), 'a');
    ASSERT_EQ(state(other), 'a');
    // The deal command carries no volume; the wait for 'c' shows that the whole lot was dealt.
    GatewayCommand(gateway.ControlPort(), "{\"cmd\": \"deal\", \"order\": " + std::to_string(dealt) + "}");
    ASSERT_TRUE(PumpUntil([&] { return state(dealt) == 'c'; }));
    Orders().m_bShowDealt = 1;
    // 已撤单 checked before the cancel goes out: its report may come in while
    // the test still waits for the request, and would drop the row otherwise.
    Orders().m_bShowCancelled = 1;
    // Rebuilds the list with both boxes on, so the dealt and resting orders both have rows to
    // select.
    Orders().RefreshList();

    // A double click on a dealt order does nothing; on an accepted one it asks
    // and sends status 'f' with the trader.
    Select(Orders().m_List, RowOf(Orders().m_List, 0, std::to_string(dealt)));
    const size_t boxes = BoxTexts().size();
    Notify(Orders(), Orders().m_List, NM_DBLCLK);
    // No message box means the dealt order was refused without a question.
    EXPECT_EQ(BoxTexts().size(), boxes);
    // IDYES is scripted before the double click, so the confirmation question is answered as soon
    // as it shows.
    ScriptMessageBoxAnswers({IDYES});
    ASSERT_GE(RowOf(Orders().m_List, 0, std::to_string(resting)), 0);
    ASSERT_EQ(state(resting), 'a') << resting << " " << dealt << " " << other;
    Select(Orders().m_List, RowOf(Orders().m_List, 0, std::to_string(resting)));
    Notify(Orders(), Orders().m_List, NM_DBLCLK);
    EXPECT_EQ(LastBox(), "确认撤除单号为" + std::to_string(resting) + "的委托?");
    ASSERT_TRUE(WaitReceived(53, 1));
    pagestest::ReceivedPacket cancel = Received(53).back();
    // The cancel carries status 'f', the order number at offset 52, the account text at offsets 0
    // and 114, an 8-character system number, and marker 'S'.
    EXPECT_EQ(cancel.body[74], 'f');
    EXPECT_EQ(cancel.Number(52), resting);
    EXPECT_EQ(cancel.Text(0, 10), "8001");
    EXPECT_EQ(cancel.Text(114, 10), "8001");
    EXPECT_EQ(cancel.Text(30, 10).size(), 8u) << "the system number";
    EXPECT_EQ(cancel.marker, 'S');
    // The status report turns the row to 已经撤销 (已撤单 checked) or drops it.
    ASSERT_TRUE(PumpUntil([&] {
        return Orders().m_List.GetItemText(RowOf(Orders().m_List, 0, std::to_string(resting)), 3) == "已经撤销";
    }));

    // The numeric pad's "-" asks for a number: unknown, not cancellable, then
    // a resting order, sent at once with its own status.
    struct Case {
        int32_t number;
        const char *message;
    } cases[] = {{123456, "非当前用户委托!"}, {dealt, "该委托无法撤销!"}, {other, nullptr}};
    for (const Case &c : cases) {
        // IDOK answers the message box that the first two cases raise.
        ScriptMessageBoxAnswers({IDOK});
        // When the dialog titled 确认撤单 opens, the script types the number into control 1027 and
        // posts IDOK, so the modal loop closes it after reading the field.
        testsupport::ModalScript script("确认撤单", [&](HWND h) {
            CWnd::FromHandle(h)->SetDlgItemText(1027, std::to_string(c.number).c_str());
            PostMessageA(h, WM_COMMAND, IDOK, 0);
        });
        const size_t before = BoxTexts().size();
        MSG key{};
        key.hwnd = Orders().m_List.m_hWnd;
        key.message = WM_KEYDOWN;
        key.wParam = VK_SUBTRACT;
        // The key is handed straight to the sheet's PreTranslateMessage; TRUE means the sheet took
        // it and did not pass it on.
        EXPECT_TRUE(sheet->PreTranslateMessage(&key));
        // Each press opens the number dialog exactly once.
        EXPECT_EQ(script.Count(), 1);
        if (c.message) {
            ASSERT_EQ(BoxTexts().size(), before + 1);
            EXPECT_EQ(LastBox(), c.message);
        } else {
            EXPECT_EQ(BoxTexts().size(), before) << "no second question";
        }
    }
    ASSERT_TRUE(WaitReceived(53, 2));
    cancel = Received(53).back();
    EXPECT_EQ(cancel.Number(52), other);
    // This cancel carries the order's own status 'a' and an empty field at offset 114, unlike the
    // double-click cancel above, which carried 'f' and the account.
    EXPECT_EQ(cancel.body[74], 'a');
    EXPECT_EQ(cancel.Text(114, 10), "");
}

TEST_F(QueryPagesTest, ACancelAnsweredAfterTheOrdersWereReloadedFindsItsOrderAgain)
{
    // The cancel question's modal loop takes the gateway's answers: an orders
    // answer empties the order list and fills it anew. 是 then acts on the order
    // as it now stands, found again by its number, on the orders page and on the
    // order entry page alike.
    Open();
    Show(1);
    Orders().m_bShowDealt = 1;
    Orders().m_bShowCancelled = 1;
    auto state = [](int32_t number) {
        const COrderQueryRecord *r = LatestOrder(number);
        return r ? static_cast<char>(r->data[F::status]) : '\0';
    };
    // Asks for the orders and waits until the answer has replaced the list.
    auto reload = [&](int32_t number) {
        COrderQueryRecord marker = Order(999999, 'a', 1, 1, 0);
        OrderList.push_back(marker);
        ASSERT_TRUE(TheTradeSession().QueryOrders());
        ASSERT_TRUE(PumpUntil([&] { return !LatestOrder(999999) && LatestOrder(number); }));
    };
    // Reloaded only reloads; Dealt deals the order fully before the reload; Gone drops the order
    // from the list after the reload.
    enum Meanwhile { Reloaded, Dealt, Gone };
    struct Case {
        bool entryPage;
        Meanwhile meanwhile;
        const char *message; // after 是; null: the cancel goes out
    } cases[] = {
        {false, Dealt, "该委托无法撤销!"}, {false, Gone, "非当前用户委托!"}, {false, Reloaded, nullptr},
        {true, Dealt, "该委托无法撤销!"},  {true, Gone, "非当前用户委托!"},  {true, Reloaded, nullptr},
    };
    // Numbers whose cancel must go out, in the order the cases run; compared at the end with the
    // packets sent.
    std::vector<int32_t> cancelled;
    for (const Case &c : cases) {
        // The trace shows the enum value as a number: 0 Reloaded, 1 Dealt, 2 Gone.
        SCOPED_TRACE(std::string(c.entryPage ? "entry page " : "orders page ") + std::to_string(c.meanwhile));
        const int32_t number = PlaceOrder("10000001", "cu2512", "1", "62000");
        ASSERT_GT(number, 0);
        ASSERT_TRUE(PumpUntil([&] { return state(number) == 'a'; }));
        // Both lists are rebuilt so the new order has a row on whichever page the case uses.
        Orders().RefreshList();
        Page().RefreshOrderList();
        CListCtrl &list = c.entryPage ? Page().m_OrderList : Orders().m_List;
        Select(list, RowOf(list, 0, std::to_string(number)));
        const std::string question = "确认撤除单号为" + std::to_string(number) + "的委托?";
        // Runs while a box is up; the text check confines the meanwhile changes to this order's
        // question.
        WhileMessageBoxShown([&](const ShownMessageBox &box) {
            if (box.text != question)
                return;
            if (c.meanwhile == Dealt) {
                GatewayCommand(gateway.ControlPort(), "{\"cmd\": \"deal\", \"order\": " + std::to_string(number) + "}");
                ASSERT_TRUE(PumpUntil([&] { return state(number) == 'c'; }));
            }
            reload(number);
            if (c.meanwhile == Gone)
                OrderList.remove_if([&](const COrderQueryRecord &r) { return RecordNumber(r.data, F::number) == number; });
        });
        // IDYES answers the question and IDOK the message that may follow it.
        ScriptMessageBoxAnswers({IDYES, IDOK});
        const size_t boxes = BoxTexts().size();
        if (c.entryPage)
            Page().CancelOrder();
        else
            Notify(Orders(), Orders().m_List, NM_DBLCLK);
        // Clears the hook so that the next case's boxes, before its own hook is set, run nothing.
        WhileMessageBoxShown(nullptr);
        std::vector<std::string> shown = BoxTexts();
        // Keeps only the boxes shown in this case. The min keeps the erase inside the vector
        // should it have fewer entries than before.
        shown.erase(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(std::min(boxes, shown.size())));
        std::vector<std::string> expected{question};
        if (c.message)
            expected.push_back(c.message);
        else
            cancelled.push_back(number);
        EXPECT_EQ(shown, expected);
    }
    // Only the orders still resting were cancelled, each by its own number.
    ASSERT_TRUE(WaitReceived(53, cancelled.size()));
    std::vector<int32_t> sent;
    for (const pagestest::ReceivedPacket &p : Received(53))
        sent.push_back(p.Number(52));
    EXPECT_EQ(sent, cancelled);
}

TEST_F(QueryPagesTest, DealsMergeByOrderAndPrice)
{
    Open();
    Show(2);
    DealList.clear();
    // Order 7 at 3412 has deals of 1, 2 and 3 lots; order 7 at 3415 one of 5; order 8 sold 4;
    // order 9 has no lots.
    DealList.push_back(Deal(7, "3412", 1, 0, "000001"));
    DealList.push_back(Deal(8, "3413", 0, 4, "000002"));
    DealList.push_back(Deal(7, "3412", 2, 0, "000003"));
    DealList.push_back(Deal(7, "3415", 5, 0, "000004"));
    DealList.push_back(Deal(7, "3412", 3, 0, "000005"));
    DealList.push_back(Deal(9, "3412", 0, 0, "000006"));
    CDealRecord total = Deal(0, "0", 1, 0, "");
    // The customer field is cleared for 10 bytes before the totals label goes in, so no byte of
    // the fixed customer remains after the label.
    std::memset(total.data + D::customer, 0, 10);
    std::memcpy(total.data + D::customer, "{合计}", std::strlen("{合计}"));
    DealList.push_back(total);
    DealList.push_back(total);

    Deals().m_bMerge = 0;
    Deals().UpdateData(FALSE);
    Click(Deals(), 1243);
    // Unmerged, each of the eight records keeps its own row.
    EXPECT_EQ(Deals().m_List.GetItemCount(), 8);

    Deals().m_bMerge = 1;
    Deals().UpdateData(FALSE);
    Click(Deals(), 1243);
    // Merged, the three deals of order 7 at 3412 become one row of 1+2+3 = 6 lots, marked 合并 in
    // columns 2 and 3. Order 7 at 3415 stays apart because its price differs, and the two totals
    // rows stay two rows. Rows without 合并 show their own deal numbers, empty for the totals.
    EXPECT_EQ(Column(Deals().m_List, 1), (std::vector<std::string>{"7", "8", "7", "9", "0", "0"}));
    EXPECT_EQ(Column(Deals().m_List, 8), (std::vector<std::string>{"6", "4", "5", "0", "1", "1"}));
    EXPECT_EQ(Column(Deals().m_List, 2), (std::vector<std::string>{"合并", "00000007", "00000007", "00000007", "00000007", "00000007"}));
    EXPECT_EQ(Column(Deals().m_List, 3), (std::vector<std::string>{"合并", "000002", "000004", "000006", "", ""}));
    EXPECT_EQ(Column(Deals().m_List, 9)[0], "3412.00");
    EXPECT_EQ(Column(Deals().m_List, 5), (std::vector<std::string>{"买", "\xA3\xA0卖", "买", "买", "买", "买"}));
    EXPECT_EQ(Column(Deals().m_List, 6)[0], "投机");
    EXPECT_EQ(Column(Deals().m_List, 7)[0], "开仓");
    // The stored deals keep their own numbers.
    EXPECT_EQ(RecordNumber(DealList.front().data, D::bought), 1);

    // A header click sorts: numbers ascending then descending, texts the other way.
    const int before = DealSortDirection;
    // The direction is forced to 1 so that the first click sorts numbers upwards and the second
    // reverses them. The global is restored afterwards for other tests.
    DealSortDirection = 1;
    Notify(Deals(), Deals().m_List, LVN_COLUMNCLICK, 8);
    EXPECT_EQ(Column(Deals().m_List, 8), (std::vector<std::string>{"0", "1", "1", "4", "5", "6"}));
    Notify(Deals(), Deals().m_List, LVN_COLUMNCLICK, 8);
    EXPECT_EQ(Column(Deals().m_List, 8), (std::vector<std::string>{"6", "5", "4", "1", "1", "0"}));
    // On the text column the first click sorts downwards, which puts 合并 first.
    Notify(Deals(), Deals().m_List, LVN_COLUMNCLICK, 3);
    EXPECT_EQ(Column(Deals().m_List, 3).front(), "合并") << "texts descending";
    DealSortDirection = before;

    // The box is written back at close.
    ScriptMessageBoxAnswers({IDYES});
    sheet->SendMessage(WM_CLOSE);
    // The merge box's value, 1, is saved under DealUnite.
    EXPECT_EQ(GetPrivateProfileIntA("Config", "DealUnite", 0, settings.c_str()), 1u);
}

TEST_F(QueryPagesTest, FundsAndContractsFromTheGateway)
{
    Open();
    // The variety key and name are written before the contracts page is shown; the row for m2601
    // then shows the name 豆粕2601 and the entry page shows 豆粕.
    WritePrivateProfileStringA("Variety key", "0", "m", settings.c_str());
    WritePrivateProfileStringA("Variety name", "0", "豆粕", settings.c_str());
    Show(4);
    ASSERT_TRUE(TheTradeSession().QueryFunds());
    ASSERT_TRUE(PumpUntil([&] { return sheet->m_QFundPage.m_List.GetItemCount() == 3; }));
    EXPECT_EQ(Column(sheet->m_QFundPage.m_List, 0), (std::vector<std::string>{"10000001", "10000002", "10000003"}));
    const std::string risk = std::string(sheet->m_QFundPage.m_List.GetItemText(0, 10));
    EXPECT_EQ(risk.back(), '%');
    // The ratio is shown times 100 with two decimals and a percent sign: 0.1234 gives 12.34%, 0
    // gives 0.00%.
    EXPECT_STREQ(RiskText("0.1234"), "12.34%");
    EXPECT_STREQ(RiskText("0"), "0.00%");

    Show(5);
    CQContractPage &contracts = sheet->m_QContractPage;
    ASSERT_EQ(contracts.m_List.GetItemCount(), 6);
    const int m = RowOf(contracts.m_List, 0, "m2601");
    ASSERT_GE(m, 0);
    EXPECT_EQ(contracts.m_List.GetItemText(m, 1), "D");
    EXPECT_EQ(contracts.m_List.GetItemText(m, 2), "豆粕2601");
    EXPECT_EQ(contracts.m_List.GetItemText(m, 3), "10");
    EXPECT_EQ(contracts.m_List.GetItemText(m, 4), "0.07");
    EXPECT_EQ(contracts.m_List.GetItemText(m, 5), "0.06");
    EXPECT_EQ(contracts.m_List.GetItemText(m, 6), "20260114");
    Select(contracts.m_List, m);
    // A single click only puts the hint into the status button; the double click switches to page
    // 0 with the contract and variety filled in.
    Notify(contracts, contracts.m_List, NM_CLICK);
    CString status;
    sheet->m_StatusButton.GetWindowText(status);
    EXPECT_EQ(status, "双击合约可以直接进入下单界面！");
    Notify(contracts, contracts.m_List, NM_DBLCLK);
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    EXPECT_EQ(Text(Page(), 1012), "m2601");
    EXPECT_EQ(Text(Page(), 1025), "豆粕");
}

} // namespace

namespace {

// Reuses every helper of the query fixture under its own suite name.
class PositionPageTest : public QueryPagesTest {};

TEST_F(PositionPageTest, DoubleClickOnAVolumeFillsTheClosingOrder)
{
    Open();
    WritePrivateProfileStringA("Variety key", "0", "m", settings.c_str());
    WritePrivateProfileStringA("Variety name", "0", "豆粕", settings.c_str());
    // Three more lots of m2601 sold to open and dealt today.
    Page().m_DirectionBox.SetCurSel(1);
    Page().UpdateDirectionFlag();
    const int32_t sold = PlaceOrder("10000001", "m2601", "3", "3500");
    ASSERT_GT(sold, 0);
    GatewayCommand(gateway.ControlPort(), "{\"cmd\": \"deal\", \"order\": " + std::to_string(sold) + "}");
    // Either a deal arriving or the last order's remaining count reaching 0 shows that the deal
    // was handled.
    ASSERT_TRUE(PumpUntil([&] { return !DealList.empty() || RecordNumber(OrderList.back().data, F::remaining) == 0; }));
    Show(3);
    CQPositionPage &positions = sheet->m_QPositionPage;
    ASSERT_TRUE(TheTradeSession().QueryPositions());
    // The day's seed deal sold 2 lots of it already: 5 today, 15 in all.
    int row = -1;
    // Keeps the last row matching the customer and contract, and waits until column 7 shows the 5
    // lots of today.
    ASSERT_TRUE(PumpUntil([&] {
        for (int i = 0; i < positions.m_List.GetItemCount(); ++i)
            if (positions.m_List.GetItemText(i, 0) == "10000001" && positions.m_List.GetItemText(i, 1) == "m2601")
                row = i;
        return row >= 0 && positions.m_List.GetItemText(row, 7) == "5";
    }));
    EXPECT_EQ(positions.m_List.GetItemText(row, 2), "投机");
    EXPECT_EQ(positions.m_List.GetItemText(row, 6), "15");
    KeepPicture("positions-page.png");

    // The totals row, a volume of 0 and 买均价 do nothing.
    const int totals = RowOf(positions.m_List, 0, "{合计}");
    struct Inert {
        int row, column;
    } inert[] = {{totals, 3}, {row, 4}, {row, 5}, {row, 9}, {-1, 3}};
    for (const Inert &i : inert) {
        positions.MakeClosingOrder(i.row, i.column);
        EXPECT_EQ(sheet->GetActiveIndex(), 3) << i.row << "," << i.column;
    }

    // The price and contract are emptied first, so the checks below prove that the double click
    // filled the contract and that the quote filled the price.
    Page().SetDlgItemText(1005, "");
    Page().SetDlgItemText(1012, "");
    // Column 7 holds today's 5 lots sold to open, so the filled order buys 5 to close today.
    positions.MakeClosingOrder(row, 7);
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    EXPECT_EQ(Page().m_DirectionBox.GetCurSel(), 0);
    EXPECT_EQ(Text(Page(), 1004), "5");
    EXPECT_EQ(Page().m_OpenCloseBox.GetCurSel(), 1) << "平今";
    EXPECT_EQ(Page().m_HedgeBox.GetCurSel(), 0) << "投机";
    EXPECT_EQ(Text(Page(), 1011), "10000001");
    EXPECT_EQ(Text(Page(), 1012), "m2601");
    EXPECT_EQ(Text(Page(), 1025), "豆粕");
    ASSERT_EQ(Page().m_TradeCodeBox.GetCount(), 1);
    CString code;
    Page().m_TradeCodeBox.GetLBText(0, code);
    EXPECT_EQ(code, "01000001");
    EXPECT_EQ(Page().m_Order.flags, 0x09) << "buy, close today, speculation";
    CWnd *focus = CWnd::GetFocus();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->GetDlgCtrlID(), 1004);
    // The focus is on the volume field with characters 0 to 1 selected, which is the whole of the
    // "5", so typing replaces it.
    EXPECT_EQ(static_cast<DWORD>(Page().SendDlgItemMessage(1004, EM_GETSEL)), MAKELONG(0, 1));
    // The next quote puts the ask into the price.
    ASSERT_TRUE(PumpUntil([&] { return !Text(Page(), 1005).IsEmpty(); }));
    // The price field ends up holding the same text as control 1155.
    EXPECT_EQ(Text(Page(), 1005), Text(Page(), 1155));

    // A header click sorts the volumes.
    const int before = PositionSortDirection;
    // The volumes are compared as numbers, since as text "15" sorts before "5". The direction is
    // set to 1 first and restored afterwards.
    PositionSortDirection = 1; // as at start: the first click sorts numbers upwards
    Notify(positions, positions.m_List, LVN_COLUMNCLICK, 6);
    const std::vector<std::string> volumes = Column(positions.m_List, 6);
    EXPECT_TRUE(std::is_sorted(volumes.begin(), volumes.end(),
                               [](const std::string &a, const std::string &b) { return std::stoi(a) < std::stoi(b); }));
    PositionSortDirection = before;
}

} // namespace
