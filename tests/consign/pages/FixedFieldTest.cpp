// Fixed-width text fields that need not end with a NUL: a customer number of
// the field's full width (ten characters) keeps all ten on every page that
// shows or sends one, and the field helpers read, write and trim such fields.
#include <cstring>
#include <string>

#include "consign/session/Helpers.h"
#include "tests/consign/pages/OrderFixture.h"

using namespace win;

namespace {

using pagestest::Pump;
using pagestest::PumpUntil;

const std::string Ten = "1234567890";

TEST(FixedFieldTest, FullWidthTextsAreReadWrittenAndTrimmedWhole)
{
    char field[10];
    std::memset(field, 'x', sizeof field);
    PutField(field, sizeof field, "1234567890ABC");
    EXPECT_EQ(std::string(field, sizeof field), Ten);
    EXPECT_EQ(FieldView(field, sizeof field), Ten);
    EXPECT_EQ(FieldText(field, sizeof field), Ten.c_str());
    TrimField(field, sizeof field);
    EXPECT_EQ(std::string(field, sizeof field), Ten);

    PutField(field, sizeof field, " 12 ");
    EXPECT_EQ(std::string(field, sizeof field), std::string(" 12 \0\0\0\0\0\0", 10));
    EXPECT_EQ(TrimmedField(field, sizeof field), "12");
    TrimField(field, sizeof field);
    EXPECT_EQ(std::string(field, sizeof field), std::string("12\0\0\0\0\0\0\0\0", 10));

    // A double-byte character is never split at the field's end.
    PutField(field, sizeof field, "123456789张");
    EXPECT_EQ(std::string(field, sizeof field), std::string("123456789\0", 10));
    PutField(field, sizeof field, nullptr);
    EXPECT_EQ(FieldView(field, sizeof field), "");
}

class TenCharacterCustomerTest : public pagestest::OrderFixture {
protected:
    void Show(int page)
    {
        sheet->SetActivePage(page);
        Pump(20);
    }
    void SendOrder(const char *price)
    {
        Show(0);
        Page().SetDlgItemText(1012, "cu2512");
        Page().OnContractKillFocus();
        Page().SetDlgItemText(1004, "1");
        Page().SetDlgItemText(1005, price);
        Click(Page(), 1009);
    }
    static bool ListHolds(const CListCtrl &list, int column, const std::string &text)
    {
        for (int row = 0; row < list.GetItemCount(); ++row)
            if (std::string(list.GetItemText(row, column)) == text)
                return true;
        return false;
    }
    static void SelectTab(CTabCtrl &tab, CWnd &page, int index)
    {
        tab.SetCurSel(index);
        NMHDR n{tab.m_hWnd, static_cast<UINT_PTR>(tab.GetDlgCtrlID()), TCN_SELCHANGE};
        page.SendMessage(WM_NOTIFY, static_cast<WPARAM>(tab.GetDlgCtrlID()), reinterpret_cast<LPARAM>(&n));
    }
    static std::string ListCustomer()
    {
        return ClientList.empty() ? std::string()
                                  : std::string(FieldView(ClientList.front().customer, sizeof ClientList.front().customer));
    }
};

// A customer logged in on his own, ten characters long, walks through the
// order page, the orders, deals, positions and funds pages, a pre-order, the
// transfer pages and the statement page, and orders again.
TEST_F(TenCharacterCustomerTest, KeepsAllTenCharactersOnEveryPage)
{
    Open(Ten.c_str(), "000000", 7);
    // The order deals at once: the order lists show dealt orders too.
    sheet->m_QOrderPage.m_bShowDealt = 1;
    EXPECT_EQ(std::string(Text(Page(), 1011)), Ten);
    EXPECT_EQ(ListCustomer(), Ten);

    SendOrder("62400");
    ASSERT_TRUE(WaitReceived(52, 1));
    EXPECT_EQ(Received(52)[0].Text(10, 10), Ten);
    EXPECT_EQ(Received(52)[0].Text(0, 10), Ten);
    ASSERT_TRUE(PumpUntil([&] { return ListHolds(Page().m_OrderList, 1, Ten); }));

    Show(1);
    ASSERT_TRUE(PumpUntil([&] { return ListHolds(sheet->m_QOrderPage.m_List, 1, Ten); }));
    // The order crossed the ask: its deal and the new position show him too.
    // Each page asked again with the status button.
    Show(2);
    Click(*sheet, 137);
    ASSERT_TRUE(PumpUntil([&] { return ListHolds(sheet->m_QDealPage.m_List, 0, Ten); }));
    Show(3);
    Click(*sheet, 137);
    ASSERT_TRUE(PumpUntil([&] { return ListHolds(sheet->m_QPositionPage.m_List, 0, Ten); }));
    Show(4);
    Click(*sheet, 137);
    ASSERT_TRUE(PumpUntil([&] { return ListHolds(sheet->m_QFundPage.m_List, 0, Ten); }));

    // A pre-order keeps him in its record and its row.
    Show(0);
    Page().SetDlgItemText(1012, "cu2512");
    Page().OnContractKillFocus();
    Page().SetDlgItemText(1004, "1");
    Page().SetDlgItemText(1005, "62000");
    Click(Page(), 1010);
    ASSERT_FALSE(PreOrderList.empty());
    EXPECT_EQ(FieldView(PreOrderList.back().customer, 10), Ten);
    Show(6);
    EXPECT_TRUE(ListHolds(sheet->m_PreOrderPage.m_List, 0, Ten));

    // His right is the securities transfer: its dialog, its bank accounts and
    // its query tab.
    Show(8);
    SelectTab(sheet->m_TransferPage.m_Tab, sheet->m_TransferPage, 1);
    CZQZZDlg &securities = sheet->m_TransferPage.m_SecuritiesDlg;
    EXPECT_EQ(std::string(Text(securities, 1281)), Ten);
    ASSERT_TRUE(PumpUntil([&] { return ListHolds(securities.m_List, 0, Ten); }));
    Show(9);
    SelectTab(sheet->m_TransferQueryPage.m_Tab, sheet->m_TransferQueryPage, 1);
    EXPECT_EQ(std::string(Text(sheet->m_TransferQueryPage.m_SecuritiesTab, 1263)), Ten);

    Show(10);
    EXPECT_EQ(std::string(Text(sheet->m_SettlePage, 1105)), Ten);
    EXPECT_EQ(ListCustomer(), Ten);
    const size_t statements = Received(88).size();
    Click(sheet->m_SettlePage, IDOK);
    ASSERT_TRUE(WaitReceived(88, statements + 1));
    EXPECT_EQ(Received(88).back().Text(10, 10), Ten);

    // The same order again still goes out for him.
    SendOrder("62410");
    ASSERT_TRUE(WaitReceived(52, 2));
    EXPECT_EQ(Received(52)[1].Text(10, 10), Ten);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>());
    EXPECT_EQ(ListCustomer(), Ten);
}

// A trader's customer of ten characters confirmed with Enter in the order
// page's customer field is found as it is, and the list keeps all ten.
TEST_F(TenCharacterCustomerTest, EnterInTheCustomerFieldFindsTheWholeNumber)
{
    Open();
    CClientRecord ten{};
    PutField(ten.customer, sizeof ten.customer, Ten);
    ClientList.push_back(ten);
    Show(0);
    Page().SetDlgItemText(1011, Ten.c_str());
    Page().GotoDlgCtrl(Page().GetDlgItem(1011));
    sheet->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(std::string(Text(Page(), 1011)), Ten);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>());
    EXPECT_EQ(FieldView(ClientList.back().customer, sizeof ClientList.back().customer), Ten);
}

} // namespace
