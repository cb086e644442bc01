/*
 * Splits one order among the customers of a batch group, in proportion to each member's quantity.
 * SelectBatchGroup picks a group from BatchGroupTable: directly, by the number typed after the
 * customer field's first character, or through CBatchGroupDlg's list. SplitBatchOrder then makes
 * one order per member, VerifyBatchOrders checks each one with the trade session, and
 * SendBatchOrders numbers, logs and sends them. FindContract and its two helpers turn contract
 * text into a ContractList record and its exchange letter.
 */
#include "consign/pages/BatchOrder.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "consign/pages/OrderWords.h"
#include "consign/session/ConsignState.h"
#include "consign/session/Helpers.h"
#include "platform/appframe/CDataExchange.h"
#include "platform/appframe/CWinApp.h"
#include "platform/appframe/DialogTemplate.h"

using namespace win;

// Each split member takes the next number in its dealtVolume field, and VerifyBatchOrders passes
// it as the check's sequence number. It is never reset between batches.
int BatchSequenceNumber = 1;

namespace {

constexpr DWORD PopupStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

const DialogItemTemplate GroupItems[] = {
    {"ListBox", 1070, 8, 8, 120, 80, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, ""},
    {"Button", IDOK, 136, 8, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, "确定"},
};

void Log(const char *text) { ConsignLog().WriteLine(text, 1); }

} // namespace

// Compares the first 10 characters of the trimmed text with the code at byte offset 12 of each
// record. Case is ignored, but the lengths must be equal, so "cu2405" finds a record coded
// "CU2405" and puts "CU2405" in *spelling. The first match wins, and null or blank text gives
// null.
const CContractRecord *FindContract(const char *text, CString *spelling)
{
    if (!text)
        return nullptr;
    const CString wanted = TrimmedField(text, 20).Left(10);
    if (wanted.IsEmpty())
        return nullptr;
    for (const CContractRecord &r : ContractList) {
        const CString code = TrimmedField(reinterpret_cast<const char *>(&r) + 12, 10);
        if (strncasecmp(code, wanted, 10) == 0 && code.GetLength() == wanted.GetLength()) {
            if (spelling)
                *spelling = code;
            return &r;
        }
    }
    return nullptr;
}

char ContractExchangeLetter(COrderRecord &order)
{
    CString spelling;
    const CContractRecord *contract = FindContract(TrimmedField(order.contract, sizeof order.contract), &spelling);
    if (!contract)
        return ' ';
    // The order's contract field is rewritten in the list's own spelling before the letter is
    // returned.
    PutField(order.contract, sizeof order.contract, spelling);
    return contract->exchange;
}

char LookupContractLetter(const char *text)
{
    const CContractRecord *contract = FindContract(text);
    return contract ? contract->exchange : ' ';
}

CBatchGroupDlg::CBatchGroupDlg(CWnd *pParent) : CDialog(IDD, pParent)
{
    RegisterDialogResource(IDD, TableTemplate(PopupStyle, 194, 96, "选择批量设置组", GroupItems));
}

void CBatchGroupDlg::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 1070, m_List);
}

BOOL CBatchGroupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    int number = 1;
    for (const auto &group : BatchGroupTable) {
        unsigned sum = 0;
        for (const CBatchMemberRecord &m : group)
            sum += m.quantity;
        char row[40];
        // Each row shows the 1-based group number and the sum of its quantities. A third group
        // with quantities 2 and 3 shows "3      5".
        std::snprintf(row, sizeof row, "%d      %u", number++, sum);
        m_List.AddString(row);
    }
    m_List.SetCurSel(0);
    return TRUE;
}

void CBatchGroupDlg::OnOK()
{
    // GetCurSel gives LB_ERR (-1) when nothing is selected, and SelectBatchGroup treats that as a
    // cancel.
    m_nGroup = m_List.GetCurSel();
    CDialog::OnOK();
}

// customerText must have at least one character. Its first character marks a batch, and what
// follows may name a group. With exactly one group, that group is taken without asking; an empty
// tail opens the chooser.
BatchSelection SelectBatchGroup(const char *customerText, CWnd *parent, size_t &group, CString &batchName)
{
    if (BatchGroupTable.empty() || BatchGroupTable.front().empty()) {
        AfxMessageBox("你没有设置批量下单！");
        return BatchSelection::refused;
    }
    if (BatchGroupTable.size() == 1) {
        group = 0;
        batchName = "1";
        return BatchSelection::chosen;
    }
    const char *after = customerText + 1;
    if (*after == 0) {
        CBatchGroupDlg chooser(parent);
        if (chooser.DoModal() != IDOK || chooser.m_nGroup < 0 ||
            static_cast<size_t>(chooser.m_nGroup) >= BatchGroupTable.size())
            return BatchSelection::cancelled;
        group = static_cast<size_t>(chooser.m_nGroup);
        batchName.Format("%d", chooser.m_nGroup + 1);
        return BatchSelection::chosen;
    }
    // The leading digits count, as a C program reads a number; a number out of
    // range is as much too large as a negative one.
    errno = 0;
    const long long n = std::strtoll(after, nullptr, 10);
    // strtoll also gives 0 without an error for text that has no leading digits, such as "x", so
    // that text is refused as an invalid group.
    if (n == 0 && errno == 0) {
        AfxMessageBox("批量组无效");
        return BatchSelection::refused;
    }
    if (errno == ERANGE || n < 0 || static_cast<unsigned long long>(n) > BatchGroupTable.size()) {
        AfxMessageBox("您没有设定这么多批量组，请重新指定");
        return BatchSelection::refused;
    }
    // With 3 groups, "2abc" picks index 1 and keeps batchName "2abc" (at most 10 characters),
    // while "5" is refused above.
    group = static_cast<size_t>(n - 1);
    batchName = CString(after, static_cast<int>(strnlen(after, 10)));
    return BatchSelection::chosen;
}

// volume must be a positive multiple of the group's quantity sum. Quantities 1 and 2 with volume 9
// give a share of 3, so the members get 3 and 6 lots. Members with quantity 0 are skipped, and
// at() throws std::out_of_range for a bad group index.
bool SplitBatchOrder(const COrderRecord &order, size_t group, int volume, std::vector<COrderRecord> &members)
{
    members.clear();
    if (volume <= 0) {
        AfxMessageBox("委托手数不合法");
        return false;
    }
    const auto &list = BatchGroupTable.at(group);
    long long sum = 0;
    for (const CBatchMemberRecord &m : list)
        sum += m.quantity;
    // The zero-sum test also keeps the modulo and the division below from dividing by zero.
    if (sum == 0 || volume % sum != 0) {
        CString text;
        text.Format("下单数量不能均分，应该为 %lld 的倍数！", sum);
        AfxMessageBox(text);
        return false;
    }
    const int share = static_cast<int>(volume / sum);
    for (const CBatchMemberRecord &m : list) {
        if (m.quantity == 0)
            continue;
        COrderRecord member = order;
        PutField(member.account, sizeof member.account, LoginAccount);
        PutField(member.customer, sizeof member.customer, FieldView(m.customer, sizeof m.customer));
        member.volume = member.volume2 = static_cast<int32_t>(m.quantity) * share;
        member.dealtVolume = BatchSequenceNumber++;
        member.orderNumber = 0;
        members.push_back(member);
    }
    return true;
}

// Checks members in order and returns true only if every member checked passed. After a failure it
// names the customer; without askToGoOn it stops there, and with it the user must choose Yes (No
// is the default) to keep checking.
bool VerifyBatchOrders(std::vector<COrderRecord> &members, char letter, bool askToGoOn)
{
    CTradeSession &session = TheTradeSession();
    bool allPassed = true;
    for (COrderRecord &member : members) {
        if (session.SendOrderCheck(member, letter, member.dealtVolume))
            continue;
        allPassed = false;
        CString text;
        text.Format("客户 %s 的委托单校验错！", static_cast<LPCSTR>(TrimmedField(member.customer, 10)));
        AfxMessageBox(text);
        if (!askToGoOn ||
            AfxMessageBox("批量下单出错，是否继续校验此笔批量单的后续客户？", MB_YESNO | MB_DEFBUTTON2) != IDYES)
            break;
    }
    return allPassed;
}

// format must take, in this order, the customer, contract, direction word, integer volume,
// open/close word and price.
CString OrderLogLine(const char *format, const COrderRecord &order)
{
    CString line;
    line.Format(format, static_cast<LPCSTR>(TrimmedField(order.customer, 10)),
                static_cast<LPCSTR>(TrimmedField(order.contract, 10)), DirectionWord(order.flags), order.volume,
                OpenCloseWord(order.flags), static_cast<LPCSTR>(TrimmedField(order.price, 8)));
    return line;
}

// Each member takes LocalOrderNumber as four digits, so 7 becomes "0007". The counter advances
// only after a successful send, so the first failure ends the loop, its number is used again by
// the next order, and later members are not sent.
bool SendBatchOrders(std::vector<COrderRecord> &members, const char *logFormat, LPCSTR batchName)
{
    CTradeSession &session = TheTradeSession();
    for (COrderRecord &member : members) {
        char number[16];
        std::snprintf(number, sizeof number, "%04d", LocalOrderNumber);
        PutField(member.localNumber, sizeof member.localNumber, number);
        // dealtVolume held the check's sequence number and is cleared before sending.
        member.dealtVolume = 0;
        PutField(member.source, sizeof member.source, "consign");
        Log(OrderLogLine(logFormat, member));
        const char letter = ContractExchangeLetter(member);
        if (!session.SendOrder(member, letter, batchName))
            return false;
        ++LocalOrderNumber;
    }
    return true;
}
