/*
 * Runs the order entry page: customer, contract, trade code, five input rows whose order comes
 * from the start settings, a quote group and a list of orders. Typing a contract expands a leading
 * shortcut digit, corrects the spelling and asks the session for a quote, which ShowQuote
 * displays. Leaving the contract field loads the customer's trade codes, either directly in
 * ClientMode 7 or through a session query whose answer goes to FillTradeCodes. The send and
 * pre-order buttons check the fields and build m_Order with FillRecord. The order is then sent,
 * split over a batch group for a '*' customer, or appended to PreOrderList, while order, deal and
 * cancel reports update the list.
 */
#include "consign/pages/COrderPage.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <strings.h>

#include "consign/pages/BatchOrder.h"
#include "consign/pages/CPreOrderPage.h"
#include "consign/pages/CPromptDlg.h"
#include "consign/pages/CQOrderPage.h"
#include "consign/pages/ListLayout.h"
#include "consign/pages/OrderListSort.h"
#include "consign/pages/OrderListUpdates.h"
#include "consign/pages/OrderWords.h"
#include "consign/pages/PageTemplates.h"
#include "consign/pages/PreOrderStore.h"
#include "consign/pages/QueryList.h"
#include "consign/pages/SheetStatus.h"
#include "consign/session/ConsignState.h"
#include "consign/session/Helpers.h"
#include "platform/appframe/CColorDialog.h"
#include "platform/appframe/CDC.h"
#include "platform/appframe/CDataExchange.h"
#include "platform/appframe/CEdit.h"
#include "platform/appframe/CWinApp.h"
#include "platform/appframe/CommCtrl.h"
#include "platform/forms/KeyState.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Profile.h"

using namespace win;

BEGIN_MESSAGE_MAP(COrderPage, CPropertyPage)
    ON_BN_CLICKED(1009, OnSendOrder)
    ON_BN_CLICKED(1010, OnPreOrder)
    ON_EN_CHANGE(1012, OnContractChange)
    ON_EN_SETFOCUS(1012, OnContractSetFocus)
    ON_EN_KILLFOCUS(1012, OnContractKillFocus)
    ON_EN_SETFOCUS(1011, OnCustomerSetFocus)
    ON_EN_KILLFOCUS(1011, OnCustomerKillFocus)
    ON_EN_SETFOCUS(1004, QueryMaxPosition)
    ON_EN_KILLFOCUS(1004, OnVolumeKillFocus)
    ON_EN_KILLFOCUS(1005, OnPriceKillFocus)
    ON_EN_SETFOCUS(1005, OnPriceSetFocus)
    ON_CBN_SELCHANGE(1236, UpdateDirectionFlag)
    ON_CBN_SELCHANGE(1237, UpdateOpenCloseFlag)
    ON_CBN_SELCHANGE(1238, UpdateHedgeFlag)
    ON_NOTIFY(NM_DBLCLK, 1107, OnDblClkList)
    ON_NOTIFY(LVN_COLUMNCLICK, 1107, OnColumnClick)
    ON_WM_SIZE()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {

// The six quote edits, in the order of ShowQuote's texts: ask, bid, ask volume, bid volume, upper
// limit and lower limit. QuoteLabelIds gives each edit's label at the same index, and
// UpdateDirectionFlag copies index 0 for a buy and index 1 for a sell.
constexpr int QuoteIds[6] = {1155, 1154, 1008, 1156, 1157, 1158};
constexpr int QuoteLabelIds[6] = {1153, 1152, 1160, 1159, 1161, 1162};
// Both the edits' typing limit and SetQuoteTexts cut a quote to this many characters.
constexpr int QuoteTextLimit = 10;

void Log(const char *text) { ConsignLog().WriteLine(text, 1); }

CString Trimmed(const CString &text)
{
    CString t = text;
    t.TrimLeft();
    t.TrimRight();
    return t;
}

// A price text the gateway can read: digits with at most one point, at most 8
// characters.
bool IsPriceText(const CString &text)
{
    // Examples: "12.5" and "3." pass. "." has no digit, "1.2.3" has two points, "-5" has a sign
    // and "123456789" has nine characters, so all four fail.
    if (text.IsEmpty() || text.GetLength() > 8)
        return false;
    int points = 0, digits = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text[i];
        if (c == '.')
            ++points;
        else if (c >= '0' && c <= '9')
            ++digits;
        else
            return false;
    }
    return points <= 1 && digits > 0;
}

// A failed send: the session has said so when it is not logged in; a write
// that failed says so here.
void ReportSendFailure()
{
    if (TheTradeSession().m_bLoggedIn)
        AfxMessageBox("委托发送失败，请检查网络连接");
}

} // namespace

COrderPage::COrderPage() : CPropertyPage(IDD)
{
    RegisterPageTemplates();
}

void COrderPage::DoDataExchange(CDataExchange *pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, 1055, m_TradeCodeBox);
    DDX_Control(pDX, 1236, m_DirectionBox);
    DDX_Control(pDX, 1237, m_OpenCloseBox);
    DDX_Control(pDX, 1238, m_HedgeBox);
    DDX_Control(pDX, 1107, m_OrderList);
}

BOOL COrderPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // Each item begins with its key letter, so that typing the letter picks it.
    auto add = [](CComboBox &box, char key, const char *word) {
        char item[32];
        // With the key letter 'B' the item reads "B.买入".
        std::snprintf(item, sizeof item, "%c.%s", key, word);
        box.AddString(item);
    };
    // The items' positions carry meaning elsewhere, as the Update*Flag methods and OnCtlColor read
    // them. Direction: 0 buy, 1 sell. Open/close: 0 open, 1 close today, 2 close. Hedge: 0
    // speculation, 1 hedge.
    const ConsignStartSettings &s = StartSettings;
    add(m_DirectionBox, s.keyBuy, "买入");
    add(m_DirectionBox, s.keySell, "卖出");
    add(m_OpenCloseBox, s.keyOpen, "开仓");
    add(m_OpenCloseBox, s.keyCloseToday, "平今");
    add(m_OpenCloseBox, s.keyClose, "平仓");
    add(m_HedgeBox, s.keySpeculation, "投机");
    add(m_HedgeBox, s.keyHedge, "保值");
    m_DirectionBox.SetCurSel(0);
    m_OpenCloseBox.SetCurSel(0);
    m_HedgeBox.SetCurSel(0);
    // A customer number as long as the gateway's field.
    SendDlgItemMessage(1011, EM_LIMITTEXT, 10);
    // Contract and price take 8 characters, the same bound that IsPriceText and FillRecord keep
    // for a price.
    SendDlgItemMessage(1012, EM_LIMITTEXT, 8);
    SendDlgItemMessage(1005, EM_LIMITTEXT, 8);
    for (int id : QuoteIds)
        SendDlgItemMessage(id, EM_LIMITTEXT, QuoteTextLimit);
    m_QuoteColor = s.quoteColor;

    LoadFocusOrder();

    // In ClientMode 7 the login account is the customer: the field is filled and locked, and a
    // client record for it is added so that CheckCustomerCode and SendCommandLineOrder find it in
    // ClientList.
    if (ClientMode == 7) {
        SetDlgItemText(1011, LoginAccount);
        GetDlgItem(1011)->EnableWindow(FALSE);
        CClientRecord own{};
        PutField(own.customer, sizeof own.customer, LoginAccount);
        PutField(own.code, sizeof own.code, LoginAccount);
        PutField(own.code2, sizeof own.code2, LoginAccount);
        ClientList.push_back(own);
    } else {
        // In other modes the client list is asked from the gateway.
        TheTradeSession().QueryClients(false);
    }
    TheTradeSession().QueryContracts();

    // The record starts with no flags and only the hedge bit is read here; direction and
    // open/close are read from their boxes by ReadFlags before each send.
    m_Order.flags = 0;
    m_Order.status = 'n';
    UpdateHedgeFlag();

    m_OrderList.SetExtendedStyle(m_OrderList.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    constexpr int count = static_cast<int>(std::size(OrderColumns));
    int order[count], widths[count];
    // The layout saved under "QOrder" gives the column order and widths; a width of -1 takes the
    // column's default width.
    ReadListLayout(SettingsPath, "QOrder", order, widths, count);
    for (int i = 0; i < count; ++i)
        m_OrderList.InsertColumn(i, OrderColumns[i].title, OrderColumns[i].format,
                                 widths[i] == -1 ? OrderColumns[i].width : widths[i]);
    // The order array can only be applied once every column exists.
    m_OrderList.SetColumnOrderArray(count, order);

    ShowCustomerField();
    UseSheetFont(*this);
    return TRUE;
}

void COrderPage::LoadFocusOrder()
{
    // Only the hedge row may be skipped.
    BuildOrderSequence(StartSettings.sequence, m_Rows);
    // A row is marked as skipped when it is the hedge box and the sixth sequence entry is
    // non-zero; PreTranslateMessage passes over marked rows.
    for (int i = 0; i < 5; ++i)
        m_Skip[i] = m_Rows[i].inputId == 1238 && StartSettings.sequence[5] != 0;
    // OnSize lays the rows out in m_Rows order, so a page that already has a window is laid out
    // again at once.
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    OnSize(SIZE_RESTORED, client.Width(), client.Height());
}

void COrderPage::ShowClientName(LPCSTR name)
{
    // A name reported before the page has a window is dropped.
    if (m_hWnd)
        SetDlgItemText(1014, name);
}

void COrderPage::ShowCustomerField()
{
    if (!m_hWnd)
        return;
    CWnd *customer = GetDlgItem(1011), *name = GetDlgItem(1014);
    // In ClientMode 7 the name label takes the customer edit's place and size, and shows the
    // session's client name instead of an editable number.
    if (ClientMode == 7) {
        CRect r;
        customer->GetWindowRect(&r);
        ScreenToClient(&r);
        name->MoveWindow(&r);
        name->SetWindowText(TheTradeSession().m_strClientName);
        name->ShowWindow(SW_SHOW);
        customer->ShowWindow(SW_HIDE);
    } else {
        name->ShowWindow(SW_HIDE);
        customer->ShowWindow(SW_SHOW);
    }
}

BOOL COrderPage::OnSetActive()
{
    // With autoFlushOrder, each visit empties the list and sends a new order query, and control
    // 137 of the main window is disabled as the query goes out.
    if (StartSettings.autoFlushOrder) {
        m_OrderList.DeleteAllItems();
        if (CWnd *main = AfxGetMainWnd())
            if (CWnd *status = main->GetDlgItem(137))
                status->EnableWindow(FALSE);
        TheTradeSession().QueryOrders();
    }
    ShowSheetStatus("本页可以发出或预埋委托");
    ShowCustomerField();
    return CPropertyPage::OnSetActive();
}

// The texts stay as typed; nothing is checked when the page is left.
BOOL COrderPage::OnKillActive() { return TRUE; }

// Returns the control's position among the five rows, or -1 for the customer, contract, trade
// code, send button or anything else.
int COrderPage::RowOf(int controlId) const
{
    for (int i = 0; i < 5; ++i)
        if (m_Rows[i].inputId == controlId)
            return i;
    return -1;
}

BOOL COrderPage::PreTranslateMessage(MSG *pMsg)
{
    if (pMsg->message == WM_LBUTTONDBLCLK && m_hWnd) {
        // A double click inside the quote group chooses the quote's colour.
        CPoint point(static_cast<short>(LOWORD(pMsg->lParam)), static_cast<short>(HIWORD(pMsg->lParam)));
        ::win::ClientToScreen(pMsg->hwnd, &point);
        // The point is taken relative to the window that received the click, then compared in
        // screen coordinates with the group's rectangle.
        CRect group;
        GetDlgItem(1151)->GetWindowRect(&group);
        if (group.PtInRect(point)) {
            ChooseQuoteColor();
            return TRUE;
        }
        return CPropertyPage::PreTranslateMessage(pMsg);
    }
    if (pMsg->message != WM_KEYDOWN || !m_hWnd)
        return CPropertyPage::PreTranslateMessage(pMsg);
    // Focus moves along the configured rows instead of the dialog's tab order: Enter, Down and Tab
    // go forward, Up and Shift+Tab go back.
    CWnd *focus = CWnd::FromHandle(pMsg->hwnd);
    int id = focus ? focus->GetDlgCtrlID() : 0;
    // An edit inside a combo box stands for the box.
    if (focus && RowOf(id) < 0 && id != 1055 && id != 1009)
        if (CWnd *parent = focus->GetParent(); parent && parent != this)
            id = parent->GetDlgCtrlID();
    const WPARAM key = pMsg->wParam;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    // F1 from any control of the page goes to the contract field.
    if (key == VK_F1) {
        FocusField(1012);
        return TRUE;
    }
    const int row = RowOf(id);
    if (key == VK_RETURN || key == VK_DOWN || (key == VK_TAB && !shift)) {
        // Forward order is the trade code box, then each row not skipped, then the send button,
        // which selects nothing. Example: from the third row with the fourth skipped, focus goes
        // to the fifth.
        if (id == 1055) {
            FocusField(m_Rows[0].inputId);
            return TRUE;
        }
        if (row < 0)
            return CPropertyPage::PreTranslateMessage(pMsg);
        // Leaving the direction box by key reads its choice at once, which can also fill an empty
        // price from the quote.
        if (id == 1236)
            UpdateDirectionFlag();
        for (int next = row + 1; next < 5; ++next)
            if (!m_Skip[next]) {
                FocusField(m_Rows[next].inputId);
                return TRUE;
            }
        FocusField(1009, false);
        return TRUE;
    }
    if (key == VK_UP || (key == VK_TAB && shift)) {
        // Backward order is the reverse: the send button goes to the last row, a row goes to the
        // previous one not skipped, and the first row goes to the trade code box.
        if (id == 1009) {
            FocusField(m_Rows[4].inputId);
            return TRUE;
        }
        if (row < 0)
            return CPropertyPage::PreTranslateMessage(pMsg);
        for (int previous = row - 1; previous >= 0; --previous)
            if (!m_Skip[previous]) {
                FocusField(m_Rows[previous].inputId);
                return TRUE;
            }
        FocusField(1055, false);
        return TRUE;
    }
    return CPropertyPage::PreTranslateMessage(pMsg);
}

void COrderPage::FocusField(int id, bool selectAll)
{
    CWnd *control = GetDlgItem(id);
    if (!control)
        return;
    GotoDlgCtrl(control);
    // Only the four edits have text to select; combo boxes and the button just take the focus.
    if (selectAll && (id == 1011 || id == 1012 || id == 1004 || id == 1005))
        control->SendMessage(EM_SETSEL, 0, -1);
}

void COrderPage::ChooseQuoteColor()
{
    CColorDialog chooser(m_QuoteColor, 0, this);
    if (chooser.DoModal() != IDOK)
        return;
    // The colour is kept both on the page and in StartSettings, and saved under "HQColor" as three
    // decimal components with the keys as they stand.
    m_QuoteColor = chooser.GetColor();
    StartSettings.quoteColor = m_QuoteColor;
    char value[16];
    const int parts[3] = {GetRValue(m_QuoteColor), GetGValue(m_QuoteColor), GetBValue(m_QuoteColor)};
    const char *keys[3] = {"Read", "Green", "Blue"};
    for (int i = 0; i < 3; ++i) {
        std::snprintf(value, sizeof value, "%d", parts[i]);
        WritePrivateProfileStringA("HQColor", keys[i], value, SettingsPath);
    }
    // The chooser's modal loop may have ended the sheet: only controls still
    // there are drawn again.
    for (int id : QuoteIds)
        if (CWnd *control = m_hWnd ? GetDlgItem(id) : nullptr)
            control->Invalidate();
}

void COrderPage::OnSize(UINT nType, int cx, int cy)
{
    Default();
    if (!m_OrderList.m_hWnd)
        return;
    // Sizes are floored at 0. For a 700 by 400 page the list is 525 by 337 and the quote group's
    // top is at 341. The six quote edits then sit in columns at x 48, 156 and 264 and in rows at y
    // 355 and 375.
    m_OrderList.MoveWindow(0, 0, cx - 175 > 0 ? cx - 175 : 0, cy - 63 > 0 ? cy - 63 : 0);
    // The quote group under the list: three columns of two rows.
    const int groupTop = cy - 59;
    GetDlgItem(1151)->MoveWindow(0, groupTop, 330, 57);
    for (int i = 0; i < 6; ++i) {
        const int x = 6 + (i / 2) * 108, y = groupTop + 14 + (i % 2) * 20;
        GetDlgItem(QuoteLabelIds[i])->MoveWindow(x, y + 3, 40, 16);
        GetDlgItem(QuoteIds[i])->MoveWindow(x + 42, y, 60, 18);
    }
    // The input column keeps its distance to the right edge.
    const int labelX = cx - 165, inputX = cx - 99;
    // Labels stand at cx-165 and inputs at cx-99, so the column follows the right edge: for cx 700
    // they are at 535 and 601.
    auto place = [&](int labelId, int inputId, int y, int width, int height) {
        GetDlgItem(labelId)->MoveWindow(labelX, y + 4, 64, 16);
        GetDlgItem(inputId)->MoveWindow(inputX, y, width, height);
    };
    place(1037, 1011, 2, 95, 20);
    GetDlgItem(1014)->MoveWindow(inputX, 2, 95, 20);
    place(1038, 1012, 24, 60, 20);
    GetDlgItem(1025)->MoveWindow(cx - 36, 28, 34, 16);
    place(1046, 1055, 46, 95, 200);
    // Rows follow m_Rows: a combo box is 200 high for its drop-down and advances y by 24, an edit
    // (volume 1004, price 1005) by 22. With direction, open/close, hedge, volume and price, the
    // rows start at 70, 94, 118, 142 and 164, and the buttons at 188.
    int y = 70;
    for (const OrderFocusEntry &row : m_Rows) {
        const bool list = row.inputId != 1004 && row.inputId != 1005;
        place(row.labelId, row.inputId, y, 95, list ? 200 : 20);
        y += 22 + (list ? 2 : 0);
    }
    GetDlgItem(1009)->MoveWindow(cx - 165, y + 2, 78, 24);
    GetDlgItem(1010)->MoveWindow(cx - 80, y + 2, 78, 24);
}

HBRUSH COrderPage::OnCtlColor(CDC *pDC, CWnd *pWnd, UINT nCtlColor)
{
    // The base brush is returned unchanged; only the text colour differs.
    HBRUSH brush = CPropertyPage::OnCtlColor(pDC, pWnd, nCtlColor);
    const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
    for (int quote : QuoteIds)
        if (id == quote) {
            pDC->SetTextColor(m_QuoteColor);
            pDC->SetBkMode(TRANSPARENT);
            return brush;
        }
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 128, 0);
    // First items draw red and last items green: buy red and sell green, speculation red and hedge
    // green, open red, close today black and close green.
    if (id == 1236)
        pDC->SetTextColor(m_DirectionBox.GetCurSel() == 0 ? red : green);
    else if (id == 1238)
        pDC->SetTextColor(m_HedgeBox.GetCurSel() == 0 ? red : green);
    else if (id == 1237) {
        const int item = m_OpenCloseBox.GetCurSel();
        pDC->SetTextColor(item == 0 ? red : item == 1 ? RGB(0, 0, 0) : green);
    }
    return brush;
}

void COrderPage::ReadFlags()
{
    UpdateDirectionFlag();
    UpdateOpenCloseFlag();
    UpdateHedgeFlag();
}

void COrderPage::UpdateDirectionFlag()
{
    // Bit 1 of flags marks a buy.
    const bool buy = m_DirectionBox.GetCurSel() == 0;
    if (buy)
        m_Order.flags |= 1;
    else
        m_Order.flags &= ~1;
    CString price;
    GetDlgItemText(1005, price);
    // With a quote shown and no price typed, the price is taken from the ask for a buy or from the
    // bid for a sell.
    if (m_bQuoteAvailable && price.IsEmpty()) {
        CString quote;
        GetDlgItemText(buy ? 1155 : 1154, quote);
        SetDlgItemText(1005, quote);
    }
}

void COrderPage::UpdateOpenCloseFlag()
{
    // Bit 2 marks an open and bit 8 a close today, and at most one of them is set here; a plain
    // close clears both. A buy that closes today as a hedge gives flags 1 | 8 | 4 = 13.
    switch (m_OpenCloseBox.GetCurSel()) {
    case 0:
        m_Order.flags = static_cast<BYTE>((m_Order.flags | 2) & ~8);
        break;
    case 1:
        m_Order.flags = static_cast<BYTE>((m_Order.flags | 8) & ~2);
        break;
    default:
        m_Order.flags &= ~(2 | 8);
        break;
    }
}

void COrderPage::UpdateHedgeFlag()
{
    // Bit 4 marks a hedge.
    if (m_HedgeBox.GetCurSel() == 1)
        m_Order.flags |= 4;
    else
        m_Order.flags &= ~4;
}

void COrderPage::OnContractChange()
{
    CString text;
    GetDlgItemText(1012, text);
    // The variety's name goes with the contract, however the field was emptied.
    if (text.IsEmpty()) {
        SetDlgItemText(1025, "");
        return;
    }
    // Setting the field from inside this handler raises the handler again; changingContract_ ends
    // those inner calls.
    if (changingContract_)
        return;
    // A leading digit is a shortcut from the "Variety key" section, and the digit is replaced by
    // its code. For example, code "ab" turns a typed "1" into "ab" with the caret at position 2,
    // where typing continues. The digit's variety name is shown beside the field.
    if (text[0] >= '0' && text[0] <= '9') {
        const char key[2] = {text[0], 0};
        char prefix[128] = {}, name[128] = {};
        GetPrivateProfileStringA("Variety key", key, "", prefix, sizeof prefix, SettingsPath);
        if (prefix[0]) {
            text = CString(prefix) + text.Mid(1);
            changingContract_ = true;
            SetDlgItemText(1012, text);
            changingContract_ = false;
            const int caret = static_cast<int>(std::strlen(prefix));
            SendDlgItemMessage(1012, EM_SETSEL, caret, caret);
        }
        GetPrivateProfileStringA("Variety name", key, "", name, sizeof name, SettingsPath);
        if (name[0])
            SetDlgItemText(1025, name);
    }
    // Under five characters no lookup is made; the shortcut hint is shown and the quote is emptied
    // instead.
    if (text.GetLength() < 5) {
        ShowVarietyHint();
        return;
    }
    CString spelling;
    // FindContract gives the list's spelling, which replaces the typed text when they differ, with
    // the caret moved to its end. An unknown text asks for no quote.
    if (!FindContract(text, &spelling))
        return;
    if (spelling != text) {
        changingContract_ = true;
        SetDlgItemText(1012, spelling);
        changingContract_ = false;
        SendDlgItemMessage(1012, EM_SETSEL, spelling.GetLength(), spelling.GetLength());
    }
    TheTradeSession().SendContractRequest(spelling);
    ShowSheetStatus("");
}

void COrderPage::ShowVarietyHint()
{
    // Each digit that has a variety name is listed as name:digit, and digits without a name are
    // left out.
    CString hint = "输入 ";
    for (char digit = '0'; digit <= '9'; ++digit) {
        const char key[2] = {digit, 0};
        char name[128] = {};
        GetPrivateProfileStringA("Variety name", key, "", name, sizeof name, SettingsPath);
        if (!name[0])
            continue;
        hint += name;
        hint += ":";
        hint += key;
        hint += "   ";
    }
    ShowSheetStatus(hint);
    // The quote edits and the group caption are emptied as well, so no quote of an earlier
    // contract stays on show.
    for (int id : QuoteIds)
        SetDlgItemText(id, "");
    SetDlgItemText(1151, " 行情 ");
}

void COrderPage::OnContractSetFocus()
{
    ShowVarietyHint();
    // A contract already in the field (handed over, or typed before the focus
    // left) gets its quote again, as a typed one does: the hint has just
    // cleared the quote.
    CString text, spelling;
    GetDlgItemText(1012, text);
    if (text.GetLength() >= 5 && FindContract(text, &spelling))
        TheTradeSession().SendContractRequest(spelling);
}

void COrderPage::OnContractKillFocus()
{
    // Message boxes and focus moves below make the field lose focus again. inKillFocus_ ignores
    // those nested calls and is cleared on every return.
    if (inKillFocus_)
        return;
    inKillFocus_ = true;
    CString text;
    GetDlgItemText(1012, text);
    CString line;
    line.Format("合约失去焦点:%s", static_cast<LPCSTR>(text));
    Log(line);
    // Only the first 20 characters, trimmed, are looked up.
    text = Trimmed(text.Left(20));
    if (text.IsEmpty()) {
        // Nothing to look up: no trade codes are asked for a contract not given.
        inKillFocus_ = false;
        return;
    }
    CString spelling;
    const CContractRecord *contract = FindContract(text, &spelling);
    if (!contract) {
        AfxMessageBox("合约不存在");
        FocusField(1012);
        inKillFocus_ = false;
        return;
    }
    changingContract_ = true;
    SetDlgItemText(1012, spelling);
    changingContract_ = false;
    // The exchange letter is remembered for the batch verification of a later send.
    m_RememberedLetter = contract->exchange;
    CString customer;
    GetDlgItemText(1011, customer);
    // A false return, which happens in ClientMode 7 with no trade code records, leaves the focus
    // where it is.
    if (!LoadTradeCodes(*contract, customer)) {
        inKillFocus_ = false;
        return;
    }
    // The focus goes on to the trade codes or the first row, unless the user
    // took it to another field of the page himself (a click into 客户 or into a
    // row further down): what he types next goes where he put it.
    const CWnd *now = CWnd::GetFocus();
    const bool chosen = now && now->m_hWnd != GetDlgItem(1012)->m_hWnd && now->m_hWnd != m_TradeCodeBox.m_hWnd &&
                        IsChild(now);
    if (!chosen) {
        if (m_TradeCodeBox.GetCount() >= 2)
            FocusField(1055, false);
        else
            FocusField(m_Rows[0].inputId);
    }
    inKillFocus_ = false;
}

// The text at focus lets the kill-focus handler tell whether the customer changed.
void COrderPage::OnCustomerSetFocus() { GetDlgItemText(1011, customerAtFocus_); }

void COrderPage::OnCustomerKillFocus()
{
    CString customer;
    GetDlgItemText(1011, customer);
    // ClientMode 7 has a fixed customer, and a change in spaces only counts as no change.
    if (ClientMode == 7 || Trimmed(customer) == Trimmed(customerAtFocus_))
        return;
    // The volume and price belong to the customer before; an empty field had
    // none, and keeps what a hand-over from the terminal filled in.
    const bool hadCustomer = !Trimmed(customerAtFocus_).IsEmpty();
    customerAtFocus_ = customer;
    // The trade codes belonged to the old customer and are dropped.
    m_TradeCodeBox.ResetContent();
    if (hadCustomer) {
        SetDlgItemText(1004, "");
        SetDlgItemText(1005, "");
    }
}

bool COrderPage::LoadTradeCodes(const CContractRecord &contract, const CString &customer)
{
    if (ClientMode != 7) {
        // The codes come with the answer; none of another customer's stays
        // meanwhile, nor when no answer comes.
        m_TradeCodeBox.ResetContent();
        // The query is only sent here, and true means it was asked; the box fills when the answer
        // comes.
        TheTradeSession().QueryClientMode(contract.exchange, Trimmed(customer));
        return true;
    }
    // With no records, the box keeps its contents and false tells the caller to move no focus.
    if (ClientModeList.empty())
        return false;
    // The client's own trade codes: the code at 0, the exchange letter at 20.
    m_TradeCodeBox.ResetContent();
    for (const CClientModeRecord &r : ClientModeList)
        if (r.text[20] == contract.exchange)
            m_TradeCodeBox.AddString(TrimmedField(r.text, 10));
    // The first code is selected; with no match the box stays empty.
    m_TradeCodeBox.SetCurSel(0);
    return true;
}

void COrderPage::ShowTradeCodesOfContract()
{
    CString text;
    GetDlgItemText(1012, text);
    text = Trimmed(text.Left(20));
    CString spelling;
    // Unlike the kill-focus handler, this shows no message and moves no focus; an empty or unknown
    // contract does nothing.
    const CContractRecord *contract = text.IsEmpty() ? nullptr : FindContract(text, &spelling);
    if (!contract)
        return;
    m_RememberedLetter = contract->exchange;
    CString customer;
    GetDlgItemText(1011, customer);
    // A trader's codes are asked for a customer only: none is typed yet.
    if (ClientMode != 7 && Trimmed(customer).IsEmpty())
        return;
    LoadTradeCodes(*contract, customer);
}

void COrderPage::FillTradeCodes(const std::vector<CString> &codes, bool first, bool last)
{
    if (!m_hWnd)
        return;
    // Each record names its customer after the code: an answer that came late
    // for a customer no longer in the field fills nothing.
    CString customer;
    GetDlgItemText(1011, customer);
    customer = Trimmed(customer);
    std::vector<CString> own;
    // Each text holds the code in its first 10 characters and the customer in the next 10.
    for (const CString &code : codes)
        if (Trimmed(code.Mid(10, 10)) == customer)
            own.push_back(Trimmed(code.Left(10)));
    // A batch with texts but none for this customer changes nothing, not even a reset. An empty
    // batch still passes and may reset or select.
    if (!codes.empty() && own.empty())
        return;
    // The first part of an answer replaces the box's contents, later parts append to it, and the
    // last part selects the first code.
    if (first)
        m_TradeCodeBox.ResetContent();
    for (const CString &text : own)
        if (!text.IsEmpty())
            m_TradeCodeBox.AddString(text);
    if (last && m_TradeCodeBox.GetCount() > 0)
        m_TradeCodeBox.SetCurSel(0);
}

void COrderPage::QueryMaxPosition()
{
    CString customer, contract, price;
    GetDlgItemText(1011, customer);
    GetDlgItemText(1012, contract);
    GetDlgItemText(1005, price);
    customer = Trimmed(customer);
    contract = Trimmed(contract);
    // The request is a 188-byte record. It holds 20-character fields for the customer at 21, the
    // contract at 41 and the price (its first 8 characters) at 61, the contract's exchange letter
    // at 143 and the query's name at 147.
    BYTE body[188] = {};
    body[20] = 1;
    PutField(reinterpret_cast<char *>(body + 21), 20, customer);
    PutField(reinterpret_cast<char *>(body + 41), 20, contract);
    PutField(reinterpret_cast<char *>(body + 61), 20, price.Left(8));
    body[141] = '0';
    body[142] = '0';
    body[143] = static_cast<BYTE>(LookupContractLetter(contract));
    PutField(reinterpret_cast<char *>(body + 147), 40, "LQueryCommonMaxPos");
    CTradeSession &session = TheTradeSession();
    session.m_strPositionText.Empty();
    session.QueryMaxPosition(body, customer);
    ShowSheetStatus("");
    // m_strPosition is emptied so that SetStatusText starts pairing again with the next answer.
    m_strPosition.Empty();
    // The maximum-open query needs both customer and contract; the direction goes as '0' for a buy
    // and '1' for a sell.
    if (!customer.IsEmpty() && !contract.IsEmpty())
        session.QueryMaxOpen(customer, contract, m_DirectionBox.GetCurSel() == 0 ? '0' : '1');
}

void COrderPage::SetStatusText(LPCSTR text)
{
    ShowSheetStatus(text);
    // The first text after a query is kept. While the kept text begins with "可用", each later text
    // is shown followed by it: kept "可用 5" and a later "X" show "X  可用 5".
    if (m_strPosition.IsEmpty()) {
        m_strPosition = text;
    } else if (m_strPosition.Find("可用") == 0) {
        CString both = text;
        both += "  ";
        both += m_strPosition;
        ShowSheetStatus(both);
    }
}

void COrderPage::OnVolumeKillFocus()
{
    CString text, line;
    GetDlgItemText(1004, text);
    line.Format("手数失去焦点:%s", static_cast<LPCSTR>(text));
    Log(line);
}

void COrderPage::OnPriceKillFocus()
{
    CString text, line;
    GetDlgItemText(1005, text);
    line.Format("价格失去焦点:%s", static_cast<LPCSTR>(text));
    Log(line);
}

void COrderPage::OnPriceSetFocus() { ShowSheetStatus(""); }

void COrderPage::SetQuoteTexts(const char *texts[6])
{
    for (int i = 0; i < 6; ++i)
        SetDlgItemText(QuoteIds[i], CString(texts[i]).Left(QuoteTextLimit));
}

void COrderPage::ShowQuote(const BYTE *record)
{
    if (!m_hWnd)
        return;
    if (record) {
        // Numbers are 32-bit integers at fixed offsets, copied out with memcpy so the record needs
        // no alignment. Ask is at 40, bid at 36, their volumes at 60 and 56, and the limits at 88
        // and 92.
        auto number = [record](int at) {
            int32_t value;
            std::memcpy(&value, record + at, sizeof value);
            return static_cast<long>(value);
        };
        char ask[16], bid[16], askVolume[16], bidVolume[16], upper[16], lower[16];
        std::snprintf(ask, sizeof ask, "%ld", number(40));
        std::snprintf(bid, sizeof bid, "%ld", number(36));
        std::snprintf(askVolume, sizeof askVolume, "%ld", number(60));
        std::snprintf(bidVolume, sizeof bidVolume, "%ld", number(56));
        std::snprintf(upper, sizeof upper, "%ld", number(88));
        std::snprintf(lower, sizeof lower, "%ld", number(92));
        const char *texts[6] = {ask, bid, askVolume, bidVolume, upper, lower};
        SetQuoteTexts(texts);
        CString caption;
        // The group caption shows the 8-character field at offset 2 of the record.
        caption.Format(" 行情：%s ", static_cast<LPCSTR>(FieldText(reinterpret_cast<const char *>(record + 2), 8)));
        SetDlgItemText(1151, caption);
        m_bQuoteAvailable = true;
        // m_bPriceFromQuote asks for one price fill from the next quote: the bid for a sell, the
        // ask for a buy. It is cleared after every call, with or without a quote.
        if (m_bPriceFromQuote)
            SetDlgItemText(1005, m_DirectionBox.GetCurSel() != 0 ? bid : ask);
    } else {
        // A null record marks that no quote is available; the texts already shown stay.
        m_bQuoteAvailable = false;
    }
    m_bPriceFromQuote = false;
}

bool COrderPage::CheckCustomerCode(CString &customer)
{
    GetDlgItemText(1011, customer);
    customer = Trimmed(customer.Left(10));
    // Only the first 10 characters count. A customer beginning with '*' names a batch group and
    // passes whenever any client is known; any other customer must equal a client record's
    // customer after trimming.
    bool known = !customer.IsEmpty() && customer[0] == '*' && !ClientList.empty();
    for (const CClientRecord &r : ClientList)
        if (!known && customer == TrimmedField(r.customer, sizeof r.customer))
            known = true;
    if (known)
        return true;
    AfxMessageBox("客户不存在");
    // In ClientMode 7 the customer field is hidden, so focus goes to the contract.
    FocusField(ClientMode == 7 ? 1012 : 1011);
    return false;
}

bool COrderPage::CheckContractCode(CString &contract)
{
    GetDlgItemText(1012, contract);
    CString spelling;
    const CContractRecord *found = FindContract(contract, &spelling);
    if (!found) {
        // An unknown contract forgets the exchange letter of the previous one.
        m_RememberedLetter = ' ';
        AfxMessageBox("合约不存在");
        FocusField(1012);
        return false;
    }
    // On success the caller receives the list's spelling, which also replaces the field text.
    contract = spelling;
    changingContract_ = true;
    SetDlgItemText(1012, spelling);
    changingContract_ = false;
    m_RememberedLetter = found->exchange;
    return true;
}

bool COrderPage::CheckInputs(CString &customer, CString &contract, CString &tradeCode)
{
    if (!CheckCustomerCode(customer) || !CheckContractCode(contract))
        return false;
    // With no trade code selected the code is empty, and each caller decides whether that is
    // allowed.
    const int item = m_TradeCodeBox.GetCurSel();
    tradeCode.Empty();
    if (item >= 0)
        m_TradeCodeBox.GetLBText(item, tradeCode);
    return true;
}

// Examples: " 15 " gives 15, and "" gives 0 or -1 according to emptyIsZero. "1.5" and "-2" give
// -1, and so does "3000000000", which exceeds 0x7FFFFFFF.
int COrderPage::ReadVolume(bool emptyIsZero)
{
    CString text;
    GetDlgItemText(1004, text);
    text = Trimmed(text);
    if (text.IsEmpty())
        return emptyIsZero ? 0 : -1;
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return -1;
    // errno is cleared so that ERANGE reports only an overflow of this conversion.
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 10);
    if (errno == ERANGE || value > 0x7FFFFFFF)
        return -1;
    return static_cast<int>(value);
}

void COrderPage::FillRecord(const CString &customer, const CString &contract, const CString &tradeCode, int volume)
{
    CString price;
    GetDlgItemText(1005, price);
    // Flags come from ReadFlags before this call, and the other fields listed are overwritten. In
    // ClientMode 7 the login account is written as the customer, whatever the field holds.
    PutField(m_Order.account, sizeof m_Order.account, LoginAccount);
    PutField(m_Order.customer, sizeof m_Order.customer, ClientMode == 7 ? static_cast<LPCSTR>(LoginAccount)
                                                                        : static_cast<LPCSTR>(customer));
    PutField(m_Order.contract, sizeof m_Order.contract, contract);
    std::memset(m_Order.systemNumber, 0, sizeof m_Order.systemNumber);
    m_Order.volume = m_Order.volume2 = volume;
    PutField(m_Order.price, sizeof m_Order.price, Trimmed(price).Left(8));
    m_Order.orderNumber = 0;
    m_Order.dealtVolume = 0;
    char number[16];
    // Local numbers are zero-padded to four digits, so 7 becomes "0007"; the callers advance
    // LocalOrderNumber only after success.
    std::snprintf(number, sizeof number, "%04d", LocalOrderNumber);
    PutField(m_Order.localNumber, sizeof m_Order.localNumber, number);
    m_Order.status = 'n';
    PutField(m_Order.tradeCode, sizeof m_Order.tradeCode, tradeCode);
    PutField(m_Order.source, sizeof m_Order.source, "consign");
    std::memset(m_Order.batchName, 0, sizeof m_Order.batchName);
}

void COrderPage::OnSendOrder()
{
    // The quote stops filling the price once a send starts, and the flags are read fresh from the
    // boxes.
    m_bQuoteAvailable = false;
    ReadFlags();
    Log("点击发出委托按钮");
    CString customer, contract, tradeCode;
    if (!CheckInputs(customer, contract, tradeCode))
        return;
    const int volume = ReadVolume(false);
    if (volume <= 0) {
        AfxMessageBox("委托手数不合法");
        FocusField(1004);
        return;
    }
    CString price;
    GetDlgItemText(1005, price);
    if (!IsPriceText(Trimmed(price))) {
        AfxMessageBox("价格不合法");
        FocusField(1005);
        return;
    }
    CTradeSession &session = TheTradeSession();
    // A '*' customer outside ClientMode 7 makes a batch: SplitBatchOrder builds the member orders
    // from the volume and from m_Order, which is filled with no trade code.
    if (!customer.IsEmpty() && customer[0] == '*' && ClientMode != 7) {
        size_t group = 0;
        CString batchName;
        // Anything but a chosen group ends the send and leaves the fields as they are.
        if (SelectBatchGroup(customer, this, group, batchName) != BatchSelection::chosen)
            return;
        FillRecord(customer, contract, "", volume);
        std::vector<COrderRecord> members;
        if (!SplitBatchOrder(m_Order, group, volume, members)) {
            FocusField(1004);
            return;
        }
        // With batchVerify, the members are first checked against the remembered exchange letter.
        if (StartSettings.batchVerify && !VerifyBatchOrders(members, m_RememberedLetter, false))
            return;
        if (!SendBatchOrders(members, "委托发送--批量 %s,%s,%s,%d,%s,%s", nullptr)) {
            ReportSendFailure();
            return;
        }
    } else {
        // A single order needs a trade code.
        if (tradeCode.IsEmpty()) {
            AfxMessageBox("该客户交易编码不存在");
            return;
        }
        FillRecord(customer, contract, tradeCode, volume);
        Log(OrderLogLine("委托发送/本地 %s,%s,%s,%d,%s,%s", m_Order));
        const char letter = ContractExchangeLetter(m_Order);
        if (!session.SendOrder(m_Order, letter, nullptr)) {
            // The order did not leave: the fields stay for another try.
            ReportSendFailure();
            return;
        }
        // The local number moves on only once the order has left.
        ++LocalOrderNumber;
    }
    // The fields are cleared only after a successful send; every failure above returns first and
    // keeps them.
    ClearAfterOrder(false);
}

void COrderPage::ClearAfterOrder(bool preOrder)
{
    // Volume and price are always cleared.
    SetDlgItemText(1005, "");
    SetDlgItemText(1004, "");
    if (StartSettings.clearAllAfterOrder) {
        if (ClientMode != 7)
            SetDlgItemText(1011, "");
        // A pre-order in ClientMode 7 keeps the record and the contract; in every other case both
        // are reset.
        if (!preOrder || ClientMode != 7) {
            const COrderRecord empty{};
            m_Order = empty;
            m_Order.status = 'n';
        }
        if (!preOrder || ClientMode != 7) {
            changingContract_ = true;
            SetDlgItemText(1012, "");
            changingContract_ = false;
        }
        // The boxes go back to their first items and the flags are read from them again.
        m_TradeCodeBox.ResetContent();
        m_DirectionBox.SetCurSel(0);
        m_OpenCloseBox.SetCurSel(0);
        m_HedgeBox.SetCurSel(0);
        ReadFlags();
    }
    // Focus returns to the customer field, or to the contract in ClientMode 7.
    FocusField(ClientMode == 7 ? 1012 : 1011);
}

void COrderPage::OnPreOrder()
{
    // The local number is written before the checks, and FillRecord writes the same number again.
    char number[16];
    std::snprintf(number, sizeof number, "%04d", LocalOrderNumber);
    PutField(m_Order.localNumber, sizeof m_Order.localNumber, number);
    m_bQuoteAvailable = false;
    ReadFlags();
    Log("点击预埋按钮");
    CString customer, contract, tradeCode;
    if (!CheckInputs(customer, contract, tradeCode))
        return;
    // A pre-order may leave volume and price to be filled in when it is sent.
    const int volume = ReadVolume(true);
    // Only a malformed or overflowing volume is refused; an empty one gives 0.
    if (volume < 0) {
        AfxMessageBox("委托手数不合法");
        FocusField(1004);
        return;
    }
    CString price;
    GetDlgItemText(1005, price);
    price = Trimmed(price);
    if (!price.IsEmpty() && !IsPriceText(price)) {
        AfxMessageBox("价格不合法");
        FocusField(1005);
        return;
    }
    // A batch customer needs no trade code here; any other pre-order does.
    if ((customer.IsEmpty() || customer[0] != '*') && tradeCode.IsEmpty()) {
        AfxMessageBox("客户交易编码不存在");
        return;
    }
    FillRecord(customer, contract, tradeCode, volume);
    Log(OrderLogLine("委托预埋 %s,%s,%s,%d,%s,%s", m_Order));
    PreOrderList.push_back(m_Order);
    // The pre-order page is told about the new entry through a pointer to the back of
    // PreOrderList.
    if (m_pPreOrderPage)
        m_pPreOrderPage->RefreshList(&PreOrderList.back());
    ++LocalOrderNumber;
    ShowSheetStatus("预埋成功");
    ClearAfterOrder(true);
}

bool COrderPage::SendCommandLineOrder(const CCmdLineOrder &record)
{
    auto refuse = [](const char *why) {
        CString line;
        line.Format("直接发送的委托被拒绝:%s", why);
        Log(line);
        return false;
    };
    // Each command-line field is read as up to 19 characters, trimmed.
    auto text = [](const char *field) { return TrimmedField(field, 19); };
    const CString direction = text(record.direction), openClose = text(record.openClose), hedge = text(record.hedge);
    const CString tradeCode = text(record.tradeCode), quantity = text(record.quantity), price = text(record.price);
    bool known = false;
    // The login account is used as the customer, so it has to be among the known clients.
    for (const CClientRecord &r : ClientList)
        known = known || TrimmedField(r.customer, sizeof r.customer) == LoginAccount;
    if (!known)
        return refuse("客户不存在");
    CString contract;
    if (!FindContract(text(record.contract), &contract))
        return refuse("合约不存在");
    if (tradeCode.IsEmpty())
        return refuse("交易编码不存在");
    char *end = nullptr;
    errno = 0;
    // The volume must be a number throughout. "12" passes; "12x" leaves end at "x" and is refused,
    // and so are 0, negatives and values over 0x7FFFFFFF.
    const long long volume = quantity.IsEmpty() ? 0 : std::strtoll(quantity, &end, 10);
    if (quantity.IsEmpty() || *end != 0 || errno == ERANGE || volume <= 0 || volume > 0x7FFFFFFF)
        return refuse("委托手数不合法");
    if (!IsPriceText(price))
        return refuse("价格不合法");
    // Direction and hedge must each be "0" or "1", and open/close must be "0", "1" or "2".
    if ((direction != "0" && direction != "1") || (openClose != "0" && openClose != "1" && openClose != "2") ||
        (hedge != "0" && hedge != "1"))
        return refuse("买卖、开平或投保不合法");

    COrderRecord order{};
    PutField(order.account, sizeof order.account, LoginAccount);
    PutField(order.customer, sizeof order.customer, LoginAccount);
    PutField(order.contract, sizeof order.contract, contract);
    PutField(order.tradeCode, sizeof order.tradeCode, tradeCode);
    PutField(order.price, sizeof order.price, price);
    order.volume = order.volume2 = static_cast<int32_t>(volume);
    // Direction "0" sets the buy bit and a hedge other than "0" sets the hedge bit. Open/close "0"
    // sets the open bit and "2" the close-today bit, while "1" sets neither.
    order.flags = static_cast<BYTE>((direction == "0" ? 1 : 0) | (hedge != "0" ? 4 : 0) |
                                    (openClose == "0" ? 2 : openClose == "2" ? 8 : 0));
    order.status = 'n';
    char number[16];
    std::snprintf(number, sizeof number, "%04d", LocalOrderNumber);
    PutField(order.localNumber, sizeof order.localNumber, number);
    PutField(order.source, sizeof order.source, "consign");
    const CString line = OrderLogLine("委托发送：%s，%s，%s，%d，%s，%s", order);
    Log(line);
    const char letter = ContractExchangeLetter(order);
    if (!TheTradeSession().SendOrder(order, letter, nullptr))
        return refuse("发送失败");
    ++LocalOrderNumber;
    // The prompt belongs to the sheet, the page's top-level window.
    (new CPromptDlg(line, GetParent()))->ShowText();
    return true;
}

void COrderPage::RefreshOrderList()
{
    if (!m_OrderList.m_hWnd)
        return;
    namespace F = OrderQueryField;
    m_OrderList.DeleteAllItems();
    // Without an orders page the filters all read false: dealt and cancelled orders are hidden and
    // no rejected orders are listed.
    const bool dealt = m_pOrdersPage && m_pOrdersPage->m_bShowDealt;
    const bool cancelled = m_pOrdersPage && m_pOrdersPage->m_bShowCancelled;
    // Rejected orders come first, each with its error text from errorText up to byte 444 of the
    // record.
    if (m_pOrdersPage && m_pOrdersPage->m_bShowErrors)
        for (const CRejectedOrderRecord &r : RejectedOrderList)
            AddOrderRow(m_OrderList, r.data, "错误委托", FieldText(reinterpret_cast<const char *>(r.data + F::errorText), 444 - F::errorText),
                        false);
    for (const COrderQueryRecord &r : OrderList) {
        const char status = static_cast<char>(r.data[F::status]);
        // Rows with status 'c' show only with m_bShowDealt; rows with 'd', 'm' or 'q' show only
        // with m_bShowCancelled.
        if (status == 'c' && !dealt)
            continue;
        if ((status == 'd' || status == 'm' || status == 'q') && !cancelled)
            continue;
        AddOrderRow(m_OrderList, r.data,
                    StatusWord(status, static_cast<uint32_t>(RecordNumber(r.data, F::dealt)),
                               static_cast<uint32_t>(RecordNumber(r.data, F::volume))),
                    nullptr, true);
    }
}

void COrderPage::OnDealReport(BYTE *report)
{
    if (!m_OrderList.m_hWnd)
        return;
    namespace F = OrderQueryField;
    // The report's order number, read at offset 68, is looked up in column 0; a report for an
    // order not in the list does nothing.
    const int row = FindNumberRow(m_OrderList, 0, RecordNumber(report, 68));
    if (row < 0)
        return;
    // The row's item data points at the order's record, and that record's status decides the row.
    const auto *order = reinterpret_cast<const BYTE *>(m_OrderList.GetItemData(row));
    if (!order)
        return;
    const char status = static_cast<char>(order[F::status]);
    // An order with status 'c' leaves the list when dealt orders are hidden; otherwise its status
    // and volume columns are rewritten.
    if (status == 'c' && !(m_pOrdersPage && m_pOrdersPage->m_bShowDealt)) {
        m_OrderList.DeleteItem(row);
        return;
    }
    m_OrderList.SetItemText(row, 3, StatusWord(status, 0, 0));
    m_OrderList.SetItemText(row, 6, OrderVolumeText(order));
}

void COrderPage::OnCancelReport(const COrderRecord &report)
{
    if (!m_OrderList.m_hWnd)
        return;
    const int row = FindNumberRow(m_OrderList, 0, report.orderNumber);
    if (row < 0)
        return;
    const char status = report.status;
    // A cancelled status removes the row unless cancelled orders are shown; otherwise the status
    // word and the system number in column 8 are updated.
    if ((status == 'd' || status == 'm' || status == 'q') && !(m_pOrdersPage && m_pOrdersPage->m_bShowCancelled)) {
        m_OrderList.DeleteItem(row);
        return;
    }
    m_OrderList.SetItemText(row, 3,
                            StatusWord(status, static_cast<uint32_t>(report.dealtVolume), static_cast<uint32_t>(report.volume)));
    m_OrderList.SetItemText(row, 8, FieldText(report.systemNumber, sizeof report.systemNumber));
}

void COrderPage::OnDblClkList(NMHDR *, LRESULT *pResult)
{
    *pResult = 0;
    // A double click anywhere on the list asks to cancel the selected row.
    CancelOrder();
}

void COrderPage::OnColumnClick(NMHDR *pNMHDR, LRESULT *pResult)
{
    *pResult = 0;
    // Each click flips the shared sort direction, so two clicks on one column reverse the order;
    // the clicked column goes to the comparer as its parameter.
    OrderSortDirection = -OrderSortDirection;
    m_OrderList.SortItems(CompareOrderListItems, static_cast<DWORD_PTR>(reinterpret_cast<NMLISTVIEW *>(pNMHDR)->iSubItem));
}

void COrderPage::CancelOrder()
{
    namespace F = OrderQueryField;
    POSITION pos = m_OrderList.GetFirstSelectedItemPosition();
    if (!pos)
        return;
    const int row = m_OrderList.GetNextSelectedItem(pos);
    // The order number is read from column 0 of the first selected row.
    const int32_t number = std::atoi(m_OrderList.GetItemText(row, 0));
    const COrderQueryRecord *found = LatestOrder(number);
    if (!found)
        return;
    const char status = static_cast<char>(found->data[F::status]);
    CString question;
    UINT type = MB_YESNO;
    // Status 'n' gets a warning with No as the default, and 'a' or 'p' get a plain question. Any
    // other status asks nothing and sends nothing.
    if (status == 'n') {
        question.Format("%d 号委托单状态不明, 可能已经报入, 请致电交易所场内核实.\n\r如果要强行撤除, "
                        "本撤单命令将只在本系统内执行, 交易所不会接受该操作.\n\r千万慎重!",
                        number);
        type |= MB_DEFBUTTON2;
    } else if (status == 'a' || status == 'p') {
        question.Format("确认撤除单号为%ld的委托?", static_cast<long>(number));
    } else {
        return;
    }
    if (AfxMessageBox(question, type) != IDYES)
        return;
    // The order is fetched again after the question, and nothing is sent when that fetch returns
    // none.
    found = CQOrderPage::CancellableAfterQuestion(number);
    if (!found)
        return;
    const BYTE *r = found->data;
    auto field = [r](int at, size_t width) { return FieldText(reinterpret_cast<const char *>(r + at), width); };
    COrderRecord cancel{};
    PutField(cancel.account, sizeof cancel.account, LoginAccount);
    PutField(cancel.customer, sizeof cancel.customer, field(F::customer, 10));
    PutField(cancel.contract, sizeof cancel.contract, field(F::contract, 10));
    cancel.orderNumber = number;
    cancel.volume = cancel.volume2 = RecordNumber(r, F::volume);
    PutField(cancel.price, sizeof cancel.price, field(F::price, 8));
    PutField(cancel.tradeCode, sizeof cancel.tradeCode, field(F::tradeCode, 10));
    // Flags are rebuilt from the record's characters with the order page's bits: direction '0'
    // gives buy 1, open/close '0' gives open 2, hedge '1' gives 4 and close today '1' gives 8.
    cancel.flags = static_cast<BYTE>((r[F::direction] == '0' ? 1 : 0) | (r[F::openClose] == '0' ? 2 : 0) |
                                     (r[F::hedge] == '1' ? 4 : 0) | (r[F::closeToday] == '1' ? 8 : 0));
    cancel.status = 'f';
    CString line;
    line.Format("撤单发送/本地 %d, %s, %s, %s, %d, %s, %s", number, static_cast<LPCSTR>(FieldText(cancel.customer, 10)),
                static_cast<LPCSTR>(FieldText(cancel.contract, 10)), DirectionWord(cancel.flags), cancel.volume,
                OpenCloseWord(cancel.flags), static_cast<LPCSTR>(FieldText(cancel.price, 8)));
    Log(line);
    const char letter = ContractExchangeLetter(cancel);
    TheTradeSession().SendCancelOrder(cancel, letter);
}
