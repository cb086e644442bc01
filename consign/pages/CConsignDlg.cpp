/*
 * Runs the trading program's main window: a property sheet that holds thirteen pages, relays the
 * global trade session's answers and reports to them, and keeps the session's connection alive.
 * The constructor adds the pages and links them to each other; OnInitDialog swaps the OK and
 * Cancel buttons for a status button, loads settings and starts timer 1, which every 500 ms polls
 * the session and pings it. Timer 2, started through StartReconnectTimer, retries the login while
 * a reconnection runs, and TakeNewSession then settles any owed statement and queries every list
 * again. The sheet hides into the tray instead of minimising, takes orders and quit requests from
 * other processes through WM_COPYDATA, and CloseSheet writes pre-orders, list layouts, window
 * place and page options to the settings file before destroying the window.
 */
#include "consign/pages/CConsignDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "consign/pages/BatchOrder.h"
#include "consign/pages/CAboutDlg.h"
#include "consign/pages/InfoPopups.h"
#include "consign/pages/ListLayout.h"
#include "consign/pages/OrderListUpdates.h"
#include "consign/pages/PreOrderStore.h"
#include "consign/pages/SheetStatus.h"
#include "consign/pages/StatementConfirmation.h"
#include "consign/pages/VarietyName.h"
#include "consign/session/ConsignSettings.h"
#include "consign/session/ConsignState.h"
#include "consign/session/Helpers.h"
#include "consign/session/ui/LoginLoop.h"
#include "platform/appframe/AfxMessages.h"
#include "platform/appframe/CDC.h"
#include "platform/appframe/CMenu.h"
#include "platform/appframe/CView.h"
#include "platform/appframe/CWinApp.h"
#include "platform/appframe/Tray.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Cursor.h"
#include "platform/win/Process.h"
#include "platform/win/Profile.h"
#include "platform/win/Sound.h"
#include "platform/win/Text.h"

using namespace win;

namespace {

// Id of the status button; RefreshCurrentPage sends a fake BN_CLICKED with it, and OnCommand turns
// that id into a refresh of the page in front.
constexpr UINT StatusButtonId = 137;
// The status button's own text, shown at its creation and whenever no hint
// stands in it, so that the button never stands blank.
constexpr const char StatusButtonText[] = "状态:";
// Callback message the tray icon posts to this window, mapped to OnTrayNotify; its wParam carries
// the icon id and its lParam the mouse message.
constexpr UINT TrayMessage = WM_USER + 1;
// The same id is used when the icon is added and when it is deleted, so NIM_DELETE finds the icon
// that NIM_ADD made.
constexpr UINT TrayIconId = 201;
// Sent to every descendant of the main window on each pass of the modal loop, in ContinueModal.
constexpr UINT IdleUpdateMessage = 0x0363;
// OnSysCommand masks nID with 0xFFF0, so these system-menu ids keep their low four bits zero (32,
// 48 and 16 are 0x20, 0x30 and 0x10) and come through the mask unchanged.
constexpr UINT ReconnectCommand = 32;
constexpr UINT DefaultSizeCommand = 48;
constexpr UINT AboutCommand = 16; // shown by the About dialog
// Used only when the settings file has no LogoURL key.
constexpr const char DefaultLinkAddress[] = "https://www.lumo-trade.cn/";

// Reads an integer from the Config section of the settings file; a missing key yields
// defaultValue, and the unsigned result is cast back to int.
int ConfigInt(const char *key, int defaultValue)
{
    return static_cast<int>(GetPrivateProfileIntA("Config", key, defaultValue, SettingsPath));
}

// Sixteen bytes hold any 32-bit int as decimal text, including its sign and terminator
// ("-2147483648" takes 12).
void WriteConfigInt(const char *key, int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    WritePrivateProfileStringA("Config", key, text, SettingsPath);
}

void LogDialogEvent(const char *text) { ConsignLog().WriteLine(text, 1); }

// The refresh empties a page's list first; a page not yet shown has none.
void EmptyList(CListCtrl &list)
{
    if (list.m_hWnd)
        list.DeleteAllItems();
}

} // namespace

// WM_COMMAND does not appear here because OnCommand is overridden directly; the tray callback is
// the only custom message.
BEGIN_MESSAGE_MAP(CConsignDlg, CPropertySheet)
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_SYSCOMMAND()
    ON_WM_SHOWWINDOW()
    ON_WM_CLOSE()
    ON_WM_HOTKEY()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_MESSAGE(TrayMessage, OnTrayNotify)
END_MESSAGE_MAP()

CConsignDlg::CConsignDlg(LPCSTR caption, CWnd *pParent, UINT selectPage)
    : CPropertySheet(caption, pParent, selectPage)
{
    // With no application object the icon stays 0, and OnInitDialog then sets no icon on the
    // window.
    icon_ = AfxGetApp() ? AfxGetApp()->LoadIcon(128) : 0;
    // No Apply button and no Help button on the sheet.
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    m_psh.dwFlags &= ~PSH_HASHELP;
    // The order of pages fixes the indexes used throughout: 0 order entry, 1 orders, 2 deals, 3
    // positions, 4 funds, 5 contracts, 6 pre-orders, 7 batch, 8 transfer, 9 transfer query, 10
    // settle, 11 options, 12 hot keys.
    CPropertyPage *pages[] = {&m_OrderPage,    &m_QOrderPage,  &m_QDealPage,       &m_QPositionPage, &m_QFundPage,
                              &m_QContractPage, &m_PreOrderPage, &m_BatchPage,      &m_TransferPage,  &m_TransferQueryPage,
                              &m_SettlePage,    &m_OtherPage,   &m_HotKeyPage};
    for (CPropertyPage *page : pages)
        AddPage(page);
    // The pages reach each other through these pointers; they point at members of this sheet, so
    // they stay valid for its whole life.
    m_OrderPage.m_pPreOrderPage = &m_PreOrderPage;
    m_OrderPage.m_pOrdersPage = &m_QOrderPage;
    m_QOrderPage.m_pOrderPage = &m_OrderPage;
    m_QContractPage.m_pOrderPage = &m_OrderPage;
    m_QPositionPage.m_pOrderPage = &m_OrderPage;
}

// The session's listener is cleared only when it is this sheet, so that another listener
// registered later is left in place.
CConsignDlg::~CConsignDlg()
{
    if (TheTradeSession().m_pListener == this)
        TheTradeSession().m_pListener = nullptr;
}

BOOL CConsignDlg::OnInitDialog()
{
    // The base keeps the strip of OK and Cancel only for a sheet that is not
    // modeless: the status button takes its place.
    m_bModeless = FALSE;
    CPropertySheet::OnInitDialog();
    m_bModeless = TRUE;
    m_OtherPage.LoadOptions();
    m_QOrderPage.LoadFilters();
    if (icon_) {
        SetIcon(icon_, TRUE);
        SetIcon(icon_, FALSE);
    }

    // The stock system font is copied with only its height changed to 14, and this one font is
    // shared by the sheet, the tab strip, the status button and the pages' controls.
    LOGFONTA description{};
    CFont::FromHandle(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)))->GetLogFont(&description);
    description.lfHeight = 14;
    statusFont_.CreateFontIndirect(&description);
    SetFont(&statusFont_);
    GetTabControl()->SetFont(&statusFont_);
    // The controls of the pages made so far; the others take it as they are made.
    for (int index = 0; index < GetPageCount(); ++index)
        UseSheetFont(*GetPage(index));

    // okRect stays empty if there is no OK button. Enter and Escape still reach OnCommand as IDOK
    // and IDCANCEL after both buttons are destroyed.
    CRect okRect(0, 0, 0, 0);
    if (CWnd *ok = GetDlgItem(IDOK)) {
        ok->GetWindowRect(&okRect);
        ScreenToClient(&okRect);
        ok->DestroyWindow();
    }
    if (CWnd *cancel = GetDlgItem(IDCANCEL))
        cancel->DestroyWindow();
    CRect tabRect;
    GetTabControl()->GetWindowRect(&tabRect);
    ScreenToClient(&tabRect);
    // The first rectangle runs from 140 pixels left of the old OK button to the tab strip's right
    // edge, two pixels taller on each side; LayOut moves the button again anyway.
    m_StatusButton.Create(StatusButtonText, WS_CHILD | WS_VISIBLE | BS_LEFT | BS_PUSHBUTTON,
                          CRect(okRect.left - 140, okRect.top - 2, tabRect.right, okRect.bottom + 2), this,
                          StatusButtonId);
    m_StatusButton.SetFont(&statusFont_);

    // An address longer than the 79 characters the buffer holds comes back cut short.
    char address[80] = {};
    GetPrivateProfileStringA("Config", "LogoURL", DefaultLinkAddress, address, sizeof address, SettingsPath);
    m_strLinkAddress = address;
    // The hand cursor that OnMouseMove shows over the link area.
    handCursor_ = LoadCursorA(0, IDC_HAND);
    m_ToolTip.Create(this);

    // The three appended items send their ids to OnSysCommand.
    if (CMenu *menu = GetSystemMenu(FALSE)) {
        menu->AppendMenu(MF_STRING, ReconnectCommand, "重新连接");
        menu->AppendMenu(MF_STRING, DefaultSizeCommand, "恢复默认大小");
        menu->AppendMenu(MF_STRING, AboutCommand, "关于...");
    }
    SetActivePage(0);
    // The link font: height 20, weight 700, with italic and underline switched on.
    linkFont_.CreateFont(20, 0, 0, 0, 700, TRUE, TRUE, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体");
    // LayOut runs before AddTool so that m_LinkRect already holds the link's real place when the
    // tooltip is registered.
    LayOut();
    m_ToolTip.AddTool(this, m_strLinkAddress, &m_LinkRect, 1);
    UpdateTitle();

    // The batch groups are there for the first batch order, before (or
    // without) a visit to the batch settings page, whose making asks itself.
    if (!m_BatchPage.m_hWnd)
        m_BatchPage.QueryGroups();

    // Timer 1 fires every 500 ms, and OnTimer counts each tick as 500 ms toward the quote refresh.
    pingTimer_ = SetTimer(1, 500, nullptr);
    // Both looks start false, so the first paint that draws the link writes the title for
    // whichever state the connection is in.
    m_bConnectedLook = m_bBrokenLook = false;
    // The connection went during the login's steps, before this window could
    // take the reconnection: it starts it now, and its login brings the rest.
    CTradeSession &session = TheTradeSession();
    if (!session.m_bLoggedIn) {
        // m_bSessionOwed makes the next successful login in OnTimer call TakeNewSession, which
        // queries the lists this sheet never received.
        m_bSessionOwed = true;
        if (session.m_bReconnecting && !session.m_bDisconnectedByServer)
            session.StartReconnect();
    }
    // Fills the order page with what the command line carried; it does nothing while the order
    // page has no window.
    FillOrderFromCommandLine(CmdLineRecord);

    // The window handle goes into the registry as a DWORD, where other processes can look up the
    // running window.
    DWORD handle = static_cast<DWORD>(m_hWnd);
    WriteRegistryValue(HKEY_CURRENT_USER, MAIN_WINDOW_KEY, MAIN_WINDOW_VALUE, &handle, REG_DWORD, sizeof handle);
    AnnounceToCaller();
    // The sheet is made visible: its place is the one it was closed at.
    if (firstShow_)
        PlaceFromSettings();
    // shown_ is set so that a later SheetShown(true) sees no change and adds or removes no tray
    // icon.
    shown_ = true;
    return TRUE;
}

// Does nothing unless the command line named a caller window. Otherwise it sends that window the
// announce message with this window's handle and, when ClientModeList has records, a WM_COPYDATA
// block built from them.
void CConsignDlg::AnnounceToCaller()
{
    const HWND caller = static_cast<HWND>(static_cast<uint32_t>(CmdLineRecord.callerWnd));
    if (caller == 0)
        return;
    const UINT announce = static_cast<UINT>(CmdLineRecord.announceMsg);
    ::win::SendMessageA(caller, announce, static_cast<WPARAM>(m_hWnd), 0);
    if (ClientModeList.empty())
        return;
    // A count, then per trade code: the exchange letter, a zero byte and the code.
    std::vector<BYTE> block(4 + 12 * ClientModeList.size(), 0);
    const uint32_t count = static_cast<uint32_t>(ClientModeList.size());
    std::memcpy(block.data(), &count, 4);
    // Each code takes a 12-byte slot after the 4-byte count: with two records the block is 28
    // bytes, the first slot at offset 4 and the second at 16. Byte 0 of a slot is text[20], byte 1
    // stays zero, and up to nine code characters follow from byte 2, always leaving a zero after
    // them.
    size_t at = 4;
    for (const CClientModeRecord &r : ClientModeList) {
        block[at] = static_cast<BYTE>(r.text[20]);
        std::memcpy(&block[at + 2], r.text, strnlen(r.text, 9));
        at += 12;
    }
    // dwData repeats the announce message value, so the caller can tell this block apart.
    COPYDATASTRUCT data{announce, static_cast<DWORD>(block.size()), block.data()};
    ::win::SendMessageA(caller, WM_COPYDATA, static_cast<WPARAM>(m_hWnd), reinterpret_cast<LPARAM>(&data));
}

// Returns while the sheet or its tab control has no window. Otherwise it enforces the least size,
// then places the status button, the tab strip, every page that exists and the link area from the
// window's client rectangle.
void CConsignDlg::LayOut()
{
    if (!m_hWnd || !GetTabControl()->m_hWnd)
        return;
    CRect window;
    GetWindowRect(&window);
    // MoveWindow raises WM_SIZE, whose handler calls LayOut again at the new size.
    if (window.Width() < MIN_WIDTH || window.Height() < MIN_HEIGHT) {
        // The move lays the sheet out again at its least size.
        MoveWindow(window.left, window.top, MIN_WIDTH, MIN_HEIGHT);
        GetWindowRect(&window);
        // If the window still stays under the least size, this stops instead of moving it again,
        // so OnSize and LayOut cannot call each other without end.
        if (window.Width() < MIN_WIDTH || window.Height() < MIN_HEIGHT)
            return;
    }
    CRect r = window;
    ScreenToClient(&r);
    if (m_StatusButton.m_hWnd)
        m_StatusButton.MoveWindow(r.left + 150, r.bottom - 34, r.Width() - 154, 30);
    GetTabControl()->MoveWindow(r.left + 4, r.top + 28, r.Width() - 8, r.Height() - 64);
    const int rows = GetTabControl()->GetRowCount();
    // Pages start below the tab rows: with two rows of tabs, top is 20 * 2 + 26 = 66 pixels below
    // the client top.
    const int top = r.top + 20 * rows + 26;
    for (int i = 0; i < GetPageCount(); ++i)
        if (GetPage(i)->m_hWnd)
            GetPage(i)->MoveWindow(r.left + 8, top, r.Width() - 16, r.bottom - 40 - top);
    // The link area follows the status button's new place, so it is worked out after the moves and
    // handed to the tooltip.
    ComputeLinkRect();
    if (m_ToolTip.m_hWnd)
        m_ToolTip.SetToolRect(this, 1, &m_LinkRect);
    Invalidate();
}

// The link area starts at the tab strip's left edge, has the status button's height, and is 11
// pixels wide per character of m_strCustom: eight characters give 88 pixels. Empty text gives zero
// width, so nothing can be hovered or clicked.
void CConsignDlg::ComputeLinkRect()
{
    CRect tab, button;
    GetTabControl()->GetWindowRect(&tab);
    ScreenToClient(&tab);
    if (m_StatusButton.m_hWnd) {
        m_StatusButton.GetWindowRect(&button);
        ScreenToClient(&button);
    }
    m_LinkRect = CRect(tab.left, button.top, tab.left + 11 * m_strCustom.GetLength(), button.bottom);
}

// LayOut is skipped while the window is minimised, when its rectangle does not show its restored
// size.
void CConsignDlg::OnSize(UINT nType, int cx, int cy)
{
    CPropertySheet::OnSize(nType, cx, cy);
    if (nType != SIZE_MINIMIZED)
        LayOut();
}

// Fills the client area, then, when there is custom text, draws it between the tab strip's left
// edge and the status button. The same paint rewrites the window title when the connection state
// has changed since the last time it did so.
void CConsignDlg::OnPaint()
{
    CPaintDC dc(this);
    // The sheet's own face around its tab control and status button.
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    if (m_strCustom.IsEmpty() || !GetTabControl()->m_hWnd || !m_StatusButton.m_hWnd)
        return;
    CRect tab, button;
    GetTabControl()->GetWindowRect(&tab);
    ScreenToClient(&tab);
    m_StatusButton.GetWindowRect(&button);
    ScreenToClient(&button);
    CRect text(tab.left, button.top, button.left, button.bottom);
    dc.SetBkMode(TRANSPARENT);
    CFont *oldFont = dc.SelectObject(&linkFont_);

    const CTradeSession &session = TheTradeSession();
    // The link blinks while the reconnection runs; the title tells the
    // session as it is, and claims the gateway only once logged in.
    const bool connected = session.m_bLoggedIn != 0;
    const bool lit = session.m_bReconnecting ? !m_bBlink : connected;
    // Toggled on each paint, and timer 2 invalidates the sheet on every tick, so during a
    // reconnection the link changes colour each tick.
    m_bBlink = !m_bBlink;
    // A lit link uses the system highlight colour; an unlit one is red.
    const COLORREF color = lit ? GetSysColor(COLOR_BTNHIGHLIGHT) : RGB(255, 0, 0);
    if (connected) {
        // m_bConnectedLook and m_bBrokenLook make the title be written once per change of state
        // rather than on every paint; SetTitleText clears both flags.
        if (!m_bConnectedLook) {
            CString title = m_strTitle;
            if (!CurrentServer.IsEmpty()) {
                title += "[网关IP：";
                title += CurrentServer;
                title += "]";
            }
            SetWindowText(title);
            m_bConnectedLook = true;
            m_bBrokenLook = false;
        }
    } else {
        if (!m_bBrokenLook) {
            CString title = m_strTitle;
            title += "--网络连接中断!!!";
            SetWindowText(title);
            m_bBrokenLook = true;
            m_bConnectedLook = false;
        }
    }
    // The coloured copy is drawn one pixel down and right, then the shadow-coloured copy at the
    // text's own place over it, so the colour shows only as an edge.
    CRect moved = text;
    moved.OffsetRect(1, 1);
    dc.SetTextColor(color);
    dc.DrawText(m_strCustom, &moved, DT_SINGLELINE | DT_VCENTER);
    dc.SetTextColor(GetSysColor(COLOR_BTNSHADOW));
    dc.DrawText(m_strCustom, &text, DT_SINGLELINE | DT_VCENTER);
    dc.SelectObject(oldFont);
}

// Builds the title from the program name, then either the customer's name in client mode or the
// login account. The result is kept both here and in the session, and goes onto the window only
// once the window exists.
void CConsignDlg::UpdateTitle()
{
    CTradeSession &session = TheTradeSession();
    CString title = ProgramName();
    title += "--";
    if (ClientMode == 7) {
        session.QueryClientDetails();
        title += session.m_strClientName;
        title += "客户";
    } else {
        title += LoginAccount;
        title += "交易员";
    }
    m_strTitle = title;
    session.m_strTitle = title;
    if (m_hWnd)
        SetTitleText(title);
}

// Copies each non-empty field of the record into the order page; an empty field leaves the page's
// value as it was. Direction "0" selects entry 0 and any other value entry 1; open/close "0"
// selects 0, "1" selects 2 and others 1; hedge "0" selects 0, others 1.
void CConsignDlg::FillOrderFromCommandLine(const CCmdLineOrder &record)
{
    COrderPage &page = m_OrderPage;
    if (!page.m_hWnd)
        return;
    if (record.contract[0]) {
        page.SetDlgItemText(1012, record.contract);
        // The variety's name is shown next to the contract.
        page.SetDlgItemText(1025, LookupVarietyName(record.contract));
    }
    if (record.price[0])
        page.SetDlgItemText(1005, record.price);
    if (record.quantity[0])
        page.SetDlgItemText(1004, record.quantity);
    if (record.direction[0])
        page.m_DirectionBox.SetCurSel(std::strcmp(record.direction, "0") == 0 ? 0 : 1);
    if (record.openClose[0])
        page.m_OpenCloseBox.SetCurSel(std::strcmp(record.openClose, "0") == 0   ? 0
                                      : std::strcmp(record.openClose, "1") == 0 ? 2
                                                                                 : 1);
    if (record.hedge[0])
        page.m_HedgeBox.SetCurSel(std::strcmp(record.hedge, "0") == 0 ? 0 : 1);
    if (record.tradeCode[0]) {
        // A code handed over replaces the whole list, leaving that single code selected.
        page.m_TradeCodeBox.ResetContent();
        page.m_TradeCodeBox.SetCurSel(page.m_TradeCodeBox.AddString(record.tradeCode));
    } else if (record.contract[0]) {
        // No code handed over (the terminal does not know them): the contract's.
        page.ShowTradeCodesOfContract();
    }
}

// refreshCounter_ gains 500 on every call. With quoteRefreshMs at 2000, the fourth call reaches
// 2000, resets it and refreshes the quote; an interval of 0 turns the refresh off. The quote is
// asked for only while the order page is in front and its contract text has at least five
// characters that FindContract knows.
void CConsignDlg::OnTimer(UINT_PTR nIDEvent)
{
    refreshCounter_ += 500;
    const int interval = StartSettings.quoteRefreshMs;
    if (interval != 0 && refreshCounter_ >= interval) {
        refreshCounter_ = 0;
        CString contract;
        if (m_OrderPage.m_hWnd)
            m_OrderPage.GetDlgItemText(1012, contract);
        CString code;
        if (GetTabControl()->GetCurSel() == 0 && contract.GetLength() >= 5 && FindContract(contract, &code)) {
            // The list's spelling; a changed text asks for the quote itself.
            if (code != contract)
                m_OrderPage.SetDlgItemText(1012, code);
            else
                TheTradeSession().SendContractRequest(code);
        }
    }
    CTradeSession &session = TheTradeSession();
    // Timer 1: reads whatever the session has received, then pings it.
    if (nIDEvent == 1) {
        session.OnReceive(0);
        session.SendPing();
    } else if (nIDEvent == 2) {
        Invalidate();
        // A failed attempt sets the skip count to one, so the next tick only counts it down:
        // attempts come at most every second tick.
        if (m_nReconnectSkip != 0) {
            --m_nReconnectSkip;
            return;
        }
        // m_bLoggingIn stops a tick delivered while LoginLoop runs from starting a second login; a
        // server-side disconnect or an already completed hello prevents an attempt.
        if (!session.m_bLoggedIn && session.m_bReconnecting && !session.m_bHelloComplete &&
            !session.m_bDisconnectedByServer && !m_bLoggingIn) {
            m_bLoggingIn = true;
            const int loggedIn = LoginLoop(0);
            m_bLoggingIn = false;
            if (loggedIn) {
                // SetTitleText clears the look flags, so the next paint writes the title again for
                // the connected state.
                CString title = m_strTitle;
                if (!CurrentServer.IsEmpty()) {
                    title += "[网关IP：";
                    title += CurrentServer;
                    title += "]";
                }
                SetTitleText(title);
                m_nReconnectSkip = 0;
                // Groups that never came (the connection went before their
                // answer) are asked for again.
                if (BatchGroupTable.empty())
                    m_BatchPage.QueryGroups();
                // The trade codes the page asked for on the connection that
                // went, before the keys typed meanwhile go on to use them.
                if (m_OrderPage.m_hWnd && m_OrderPage.m_TradeCodeBox.GetCount() == 0)
                    m_OrderPage.ShowTradeCodesOfContract();
                // A session owed since OnInitDialog, or from a statement still open, is taken on
                // this login.
                if (m_bSessionOwed)
                    TakeNewSession();
            } else {
                ++m_nReconnectSkip;
                // The keys typed for the session that went cannot wait for
                // ever: they are dropped, and the user is told.
                session.EndStall(true);
            }
        }
    } else {
        // Timer ids other than 1 and 2 go to the base class.
        CPropertySheet::OnTimer(nIDEvent);
    }
}

// Switches only when the page differs; unlike ChoosePage, it leaves the focus where it is.
void CConsignDlg::ActivatePage(int index)
{
    if (GetActiveIndex() != index)
        SetActivePage(index);
}

void CConsignDlg::ChoosePage(int index)
{
    if (GetActiveIndex() == index)
        return;
    SetActivePage(index);
    // A page chosen by its Alt key takes the focus, so that the next keys go to
    // it and not to the tab strip: the order page's customer field (its contract
    // field in client mode, where the customer is fixed), another page's first
    // control unless the page has put the focus into itself.
    CPropertyPage *page = GetActivePage();
    if (!page || !page->m_hWnd)
        return;
    if (page == &m_OrderPage) {
        if (CWnd *field = m_OrderPage.GetDlgItem(ClientMode == 7 ? 1012 : 1011))
            m_OrderPage.GotoDlgCtrl(field);
        return;
    }
    CWnd *focus = GetFocus();
    if (focus && page->IsChild(focus))
        return;
    if (CWnd *first = page->GetNextDlgTabItem(nullptr))
        first->SetFocus();
}

// Alt+F11 resizes to 500 by 250, and LayOut then raises this to the least size if needed. Alt with
// 1-9 or numpad 1-9 chooses pages 0 to 8, and Alt+A to Alt+D choose pages 9 to 12: Alt+C gives 'C'
// - 'A' + 9 = 11, the options page.
BOOL CConsignDlg::PreTranslateMessage(MSG *pMsg)
{
    const UINT key = static_cast<UINT>(pMsg->wParam);
    if (pMsg->message == WM_SYSKEYDOWN) {
        if (key == VK_F11) {
            CRect r;
            GetWindowRect(&r);
            MoveWindow(r.left, r.top, 500, 250);
            return TRUE;
        }
        if (key >= VK_NUMPAD1 && key <= VK_NUMPAD9) {
            ChoosePage(static_cast<int>(key - VK_NUMPAD1));
            return TRUE;
        }
        if (key >= 'A' && key <= 'D') {
            ChoosePage(static_cast<int>(key - 'A') + 9);
            return TRUE;
        }
        if (key >= '1' && key <= '9') {
            ChoosePage(static_cast<int>(key - '1'));
            return TRUE;
        }
    } else if (pMsg->message == WM_KEYDOWN) {
        // Keys without Alt: Up and Down move between controls on the order page and the options
        // page; '/' on either keyboard refreshes; numpad minus on the orders page cancels by
        // number; F1 to F9 show pages 0 to 8.
        const int active = GetActiveIndex();
        if ((key == VK_DOWN || key == VK_UP) && (active == 0 || active == 11)) {
            CPropertyPage *page = GetActivePage();
            if (key == VK_DOWN)
                page->NextDlgCtrl();
            else
                page->PrevDlgCtrl();
            return TRUE;
        }
        if (key == VK_DIVIDE || key == VK_OEM_2) {
            RefreshCurrentPage();
            return TRUE;
        }
        if (key == VK_SUBTRACT && active == 1) {
            m_QOrderPage.CancelByNumber();
            return TRUE;
        }
        if (key >= VK_F1 && key <= VK_F9) {
            ActivatePage(static_cast<int>(key - VK_F1));
            return TRUE;
        }
    }
    // The tooltip sees mouse messages only when they are relayed to it here.
    if (m_ToolTip.m_hWnd)
        m_ToolTip.RelayEvent(pMsg);
    return CPropertySheet::PreTranslateMessage(pMsg);
}

// Takes the same path as a click on the status button.
void CConsignDlg::RefreshCurrentPage()
{
    OnCommand(static_cast<WPARAM>(MAKELONG(StatusButtonId, BN_CLICKED)), static_cast<LPARAM>(m_StatusButton.m_hWnd));
}

BOOL CConsignDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    CTradeSession &session = TheTradeSession();
    // Enter arrives as IDOK. On the order page it presses button 1009 when that button has the
    // focus, and otherwise checks the customer field before moving the focus on like Tab.
    if (id == IDOK) {
        CWnd *focus = CWnd::GetFocus();
        const int focusId = focus ? focus->GetDlgCtrlID() : 0;
        if (focusId == 1009 && GetActiveIndex() == 0) {
            m_OrderPage.SendMessage(WM_COMMAND, static_cast<WPARAM>(MAKELONG(1009, BN_CLICKED)),
                                    static_cast<LPARAM>(m_OrderPage.GetDlgItem(1009)->m_hWnd));
            return TRUE;
        }
        // The customer number is looked up only on the order page with Client Mode set to 0 in the
        // settings; text starting with '*' is left unchecked.
        if (GetActiveIndex() == 0 && focusId == 1011 && ConfigInt("Client Mode", 0) == 0) {
            CString text;
            m_OrderPage.GetDlgItemText(1011, text);
            if (!text.IsEmpty() && text[0] != '*') {
                bool exact = false;
                int matches = 0;
                CString found;
                for (CClientRecord &r : ClientList) {
                    // TrimField changes the stored record itself before it is compared.
                    TrimField(r.customer, sizeof r.customer);
                    const CString number = FieldText(r.customer, sizeof r.customer);
                    if (text == number) {
                        exact = true;
                        break;
                    }
                    // Numbers are also compared by value: with "00123" in the list, typing "123"
                    // finds one match, and the field is rewritten to "00123". No match or several
                    // matches show a message and keep the focus in the field.
                    if (std::atol(number) == std::atol(text)) {
                        ++matches;
                        found = number;
                    }
                }
                if (!exact) {
                    if (matches == 1) {
                        m_OrderPage.SetDlgItemText(1011, found);
                    } else {
                        AfxMessageBox(matches == 0 ? "客户不存在" : "存在多个匹配的客户");
                        m_OrderPage.GotoDlgCtrl(m_OrderPage.GetDlgItem(1011));
                        return TRUE;
                    }
                }
            }
        }
        if (CPropertyPage *page = GetActivePage())
            page->NextDlgCtrl();
        return TRUE;
    }
    // Escape arrives as IDCANCEL and goes through the same close question as the window's close
    // button.
    if (id == IDCANCEL) {
        CloseSheet();
        return TRUE;
    }
    if (id == StatusButtonId) {
        const int index = GetActiveIndex();
        // The batch page, index 7, gets no refresh hint.
        if (index != 7)
            ShowStatusText("刷新当前页");
        switch (index) {
        // Orders show both on the order page and on the orders page, so both lists are emptied and
        // reloaded by one query. The button stays disabled until RefreshList reports the answer
        // complete.
        case 0:
        case 1:
            EmptyList(m_OrderPage.m_OrderList);
            EmptyList(m_QOrderPage.m_List);
            m_StatusButton.EnableWindow(FALSE);
            session.QueryOrders();
            break;
        case 2:
            EmptyList(m_QDealPage.m_List);
            m_StatusButton.EnableWindow(FALSE);
            session.QueryDeals();
            break;
        case 3:
            EmptyList(m_QPositionPage.m_List);
            m_StatusButton.EnableWindow(FALSE);
            session.QueryPositions();
            break;
        case 4:
            EmptyList(m_QFundPage.m_List);
            m_StatusButton.EnableWindow(FALSE);
            session.QueryFunds();
            break;
        // Pages with nothing to refresh leave the button enabled.
        default:
            m_StatusButton.EnableWindow(TRUE);
            break;
        }
        return TRUE;
    }
    // The same default-size command can also arrive as WM_COMMAND, not only through the system
    // menu.
    if (id == DefaultSizeCommand) {
        SetDefaultSize();
        return TRUE;
    }
    // The framework's print command (the print preview's print button) goes to
    // the page in front.
    if (id == ID_FILE_PRINT && lParam == 0) {
        if (CPropertyPage *page = GetActivePage())
            page->SendMessage(WM_COMMAND, ID_FILE_PRINT);
        return TRUE;
    }
    return CPropertySheet::OnCommand(wParam, lParam);
}

// Shrinks the window to the least size at its current place.
void CConsignDlg::SetDefaultSize()
{
    CRect r;
    GetWindowRect(&r);
    MoveWindow(r.left, r.top, MIN_WIDTH, MIN_HEIGHT);
}

void CConsignDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    // The low four bits of a system command are used by the system, so they are masked off before
    // the comparisons.
    switch (nID & 0xFFF0) {
    // Minimising hides the sheet into the tray instead of leaving it iconic.
    case SC_MINIMIZE:
        ShowSheet(false);
        return;
    case SC_RESTORE:
        // Restoring a sheet that lives in the tray brings it back from there.
        if (!shown_) {
            BringSheetForward();
            return;
        }
        CPropertySheet::OnSysCommand(nID, lParam);
        return;
    case DefaultSizeCommand:
        SetDefaultSize();
        return;
    case ReconnectCommand:
        Reconnect();
        return;
    case AboutCommand: {
        CAboutDlg about(ProgramName(), this);
        about.DoModal();
        return;
    }
    default:
        CPropertySheet::OnSysCommand(nID, lParam);
    }
}

// Logs out, clears the rights and order-method texts and runs the login again. A failure drops the
// keys waiting on the old session and repaints the link; success goes on to TakeNewSession.
void CConsignDlg::Reconnect()
{
    CTradeSession &session = TheTradeSession();
    LogDialogEvent("正在进行重连");
    session.SendLogout(ClientMode);
    RightsText.Empty();
    OrderMethod.Empty();
    m_bLoggingIn = true;
    const int loggedIn = LoginLoop(0);
    m_bLoggingIn = false;
    if (!loggedIn) {
        LogDialogEvent("重连失败");
        session.EndStall(true);
        Invalidate();
        return;
    }
    LogDialogEvent("重连成功");
    TakeNewSession();
}

// Settles any owed statement before anything is queried. When the statement is still owed,
// m_bSessionOwed stays set and the method returns, so the next successful login tries again.
void CConsignDlg::TakeNewSession()
{
    CTradeSession &session = TheTradeSession();
    m_bSessionOwed = false;
    // What the customer owes for today's statement comes first: no order of
    // his goes out on the new session before it.
    switch (SettleOwedStatement(this)) {
    case StatementOutcome::refused:
        // As at the start: a required confirmation refused ends the program.
        PostMessage(WM_QUIT);
        return;
    case StatementOutcome::owed:
        m_bSessionOwed = true;
        return;
    case StatementOutcome::settled:
        break;
    }
    // The trade codes belong to the old login; they are filled again as the new session's answers
    // arrive.
    m_OrderPage.m_TradeCodeBox.ResetContent();
    session.QueryContracts();
    if (ClientMode != 7) {
        session.QueryClients(false);
    } else {
        // A customer trades for himself only: the customer list is his own
        // account, and so is the order page's customer.
        ClientList.clear();
        CClientRecord own{};
        PutField(own.customer, sizeof own.customer, LoginAccount);
        PutField(own.code, sizeof own.code, LoginAccount);
        PutField(own.code2, sizeof own.code2, LoginAccount);
        ClientList.push_back(own);
        if (m_OrderPage.m_hWnd) {
            m_OrderPage.SetDlgItemText(1011, LoginAccount);
            PutField(m_OrderPage.m_Order.customer, sizeof m_OrderPage.m_Order.customer, LoginAccount);
            m_OrderPage.UpdateData(FALSE);
            // His trade codes of the new login, for the contract in the page.
            m_OrderPage.ShowTradeCodesOfContract();
        }
    }
    // Every list is queried again; each answer comes back through RefreshList.
    session.QueryOrders();
    session.QueryDeals();
    session.QueryFunds();
    session.QueryPositions();
    m_BatchPage.Reset();
    // The rights may have changed with the new login.
    m_TransferPage.Reset();
    m_TransferQueryPage.Reset();
    UpdateTitle();
    ShowStatusText("重连成功");
    Invalidate();
}

// The first time the sheet is shown it takes its place from the settings instead of the base
// handling. The tray icon follows every show and hide.
void CConsignDlg::OnShowWindow(BOOL bShow, UINT nStatus)
{
    if (bShow && firstShow_)
        PlaceFromSettings();
    else
        CPropertySheet::OnShowWindow(bShow, nStatus);
    SheetShown(bShow != FALSE);
}

// firstShow_ is cleared first, so the stored place is applied once. The defaults give a 522 by 228
// window at 114, 136, the same rectangle CloseSheet writes when the window has no size.
void CConsignDlg::PlaceFromSettings()
{
    firstShow_ = false;
    const int left = ConfigInt("Left", 114), top = ConfigInt("Top", 136);
    const int right = ConfigInt("Right", 636), bottom = ConfigInt("Bottom", 364);
    MoveWindow(left, top, right - left, bottom - top);
}

void CConsignDlg::ShowSheet(bool show)
{
    ShowWindow(show ? SW_SHOW : SW_HIDE);
    SheetShown(show);
}

// Acts only on a change of state. Hiding adds a tray icon whose tip is the program name, cut to
// fit szTip; showing deletes the icon, which needs only the window and the icon id.
void CConsignDlg::SheetShown(bool show)
{
    if (show == shown_)
        return;
    shown_ = show;
    // Hidden, the sheet lives in the tray.
    NOTIFYICONDATAA tray{};
    tray.cbSize = sizeof tray;
    tray.hWnd = m_hWnd;
    tray.uID = TrayIconId;
    if (show) {
        Shell_NotifyIconA(NIM_DELETE, &tray);
    } else {
        tray.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        tray.uCallbackMessage = TrayMessage;
        tray.hIcon = icon_;
        ::win::lstrcpynA(tray.szTip, ProgramName(), sizeof tray.szTip);
        Shell_NotifyIconA(NIM_ADD, &tray);
    }
}

LRESULT CConsignDlg::OnTrayNotify(WPARAM wParam, LPARAM lParam)
{
    // Only a double-click on this icon brings the sheet back; other tray mouse messages are
    // ignored.
    if (wParam == TrayIconId && lParam == WM_LBUTTONDBLCLK) {
        ShowWindow(SW_RESTORE);
        SheetShown(true);
        SetForegroundWindow();
    }
    return 0;
}

void CConsignDlg::OnHotKey(UINT nHotKeyId, UINT, UINT)
{
    // The key hides the sheet the user is working in; a sheet out of sight
    // (hidden, minimised, or under another program's windows) comes forward.
    if (shown_ && !IsIconic() && ::win::GetActiveWindow() != 0)
        ShowSheet(false);
    else
        BringSheetForward();
}

// A hidden sheet is shown, which also removes its tray icon; a minimised one is restored; either
// way it is brought to the foreground.
void CConsignDlg::BringSheetForward()
{
    if (!shown_)
        ShowSheet(true);
    else if (IsIconic())
        ShowWindow(SW_RESTORE);
    SetForegroundWindow();
}

// Inside the link area the hand cursor is set, and the cursor it replaced is remembered so that
// moving out of the area puts that cursor back.
void CConsignDlg::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_LinkRect.PtInRect(point)) {
        if (handCursor_) {
            HCURSOR previous = SetCursor(handCursor_);
            if (previous != handCursor_)
                previousCursor_ = previous;
        }
    } else if (previousCursor_) {
        SetCursor(previousCursor_);
    }
    CPropertySheet::OnMouseMove(nFlags, point);
}

void CConsignDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    // A click opens the link only when text is painted there to click.
    if (m_LinkRect.PtInRect(point) && !m_strCustom.IsEmpty())
        OpenLink();
    CPropertySheet::OnLButtonDown(nFlags, point);
}

// ShellExecute returns a value above 32 on success. Any other value is looked up in the table
// below, and a code not in the table is shown as unknown together with its number.
void CConsignDlg::OpenLink()
{
    // The address goes to the desktop's opener as it is; no command line is
    // ever built from it.
    const HINSTANCE result = ShellExecuteA(m_hWnd, "open", m_strLinkAddress, nullptr, nullptr, SW_SHOWNORMAL);
    const int code = static_cast<int>(result);
    if (code > 32)
        return;
    struct Entry {
        int code;
        const char *text;
    };
    static const Entry texts[] = {
        {0, "The operating system is out\nof memory or resources."},
        {2, "The specified file was not found."},
        {3, "The specified path was not found."},
        {5, "The operating system denied\naccess to the specified file."},
        {8, "There was not enough memory to complete the operation."},
        {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
        {26, "A sharing violation occurred. "},
        {27, "The filename association is\nincomplete or invalid."},
        {28, "The DDE transaction could not\nbe completed because the request timed out."},
        {29, "The DDE transaction failed."},
        {30, "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed."},
        {31, "There is no application associated\nwith the given filename extension."},
        {32, "The specified dynamic-link library was not found."},
    };
    CString reason;
    reason.Format("Unknown Error (%d) occurred.", code);
    for (const Entry &e : texts)
        if (e.code == code)
            reason = e.text;
    MessageBeep(MB_ICONEXCLAMATION);
    CString text = "Unable to open hyperlink:\n\n";
    text += reason;
    AfxMessageBox(text, MB_ICONEXCLAMATION);
}

// WM_COPYDATA is taken before the base class sees it, and 1 goes back to the sender.
LRESULT CConsignDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COPYDATA)
        return CPropertySheet::WindowProc(message, wParam, lParam);
    TakeCopyData(reinterpret_cast<const COPYDATASTRUCT *>(lParam));
    return 1;
}

// A quit request posts WM_QUIT. An order request is parsed by TakeCopyDataOrder; a failed parse
// and any other dwData are ignored. A request not sent directly fills the order page, puts the
// focus in the contract field and raises the sheet.
void CConsignDlg::TakeCopyData(const COPYDATASTRUCT *data)
{
    if (!data)
        return;
    if (data->dwData == CMDLINE_QUIT_REQUEST) {
        PostMessage(WM_QUIT);
        return;
    }
    CCmdLineOrder record;
    if (data->dwData != CMDLINE_ORDER_REQUEST || !TakeCopyDataOrder(data, record))
        return;
    if (record.sendDirectly) {
        // The order page sends such a request itself, with its own checks.
        m_OrderPage.SendCommandLineOrder(record);
        return;
    }
    ActivatePage(0);
    FillOrderFromCommandLine(record);
    m_OrderPage.GotoDlgCtrl(m_OrderPage.GetDlgItem(1012));
    // Top-most for a moment raises the sheet; a sheet pinned on the options
    // page stays top-most.
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (!m_OtherPage.IsAlwaysOnTop())
        SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    BringSheetForward();
}

// Before each pass of the modal loop, the message is sent to all descendants of the main window,
// deep and to permanent windows only.
BOOL CConsignDlg::ContinueModal()
{
    if (CWnd *main = AfxGetMainWnd())
        main->SendMessageToDescendants(IdleUpdateMessage, TRUE, 0, TRUE, TRUE);
    return CPropertySheet::ContinueModal();
}

void CConsignDlg::OnClose() { CloseSheet(); }

// The settings are written only after a Yes to the question. The window place is written after the
// batched write has been committed, and MirrorSettingsFile runs after every write above so that
// its copy has them all.
void CConsignDlg::CloseSheet()
{
    if (MessageBox("确定要关闭吗?", "确认", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Another close, delivered by the question's modal loop, may have ended the
    // sheet and saved what it had; nothing is saved again from a sheet gone.
    if (!m_hWnd || !IsWindow(m_hWnd))
        return;
    // The pre-orders and the lists' layouts go into the settings file with one
    // write: each write reads and rewrites the whole file, which a thousand
    // pre-orders make large.
    ProfileWriter settings(SettingsPath);
    SavePreOrders(settings);
    SaveListLayouts(settings);
    settings.Commit();
    TheTradeSession().SendLogout(ClientMode);
    CRect r;
    GetWindowRect(&r);
    if (r.Width() <= 0 || r.Height() <= 0)
        r = CRect(114, 136, 636, 364);
    WriteConfigInt("Top", r.top);
    WriteConfigInt("Left", r.left);
    WriteConfigInt("Right", r.right);
    WriteConfigInt("Bottom", r.bottom);
    m_OtherPage.TakeOptions();
    m_OtherPage.SaveOptions();
    m_QOrderPage.SaveFilters();
    m_QDealPage.SaveMerge();
    MirrorSettingsFile(SettingsPath);
    DestroyWindow();
}

// Loads the login account's pre-orders together with the next local order number, then redraws the
// pre-order page.
void CConsignDlg::LoadPreOrders()
{
    LoadPreOrderList(SettingsPath, LoginAccount, PreOrderList, LocalOrderNumber);
    m_PreOrderPage.RefreshList(nullptr);
}

// Only lists whose window exists are saved; order is a scratch buffer shared by every call.
void CConsignDlg::SaveListLayouts(ProfileWriter &writer)
{
    int order[MAX_LAYOUT_COLUMNS];
    if (m_PreOrderPage.m_List.m_hWnd)
        SaveListLayout(writer, "PreOrder", m_PreOrderPage.m_List, order, CPreOrderPage::COLUMNS);
    if (m_BatchPage.m_MemberList.m_hWnd)
        SaveListLayout(writer, "Plsz", m_BatchPage.m_MemberList, order, CPLSZDlg::COLUMNS);
    const struct {
        const char *name;
        CListCtrl &list;
        int columns;
    } queries[] = {
        {"QOrder", m_QOrderPage.m_List, CQOrderPage::COLUMNS},
        {"QDeal", m_QDealPage.m_List, CQDealPage::COLUMNS},
        {"QFund", m_QFundPage.m_List, CQFundPage::COLUMNS},
        {"QPosition", m_QPositionPage.m_List, CQPositionPage::COLUMNS},
        {"QContract", m_QContractPage.m_List, CQContractPage::COLUMNS},
    };
    for (const auto &q : queries)
        if (q.list.m_hWnd)
            SaveListLayout(writer, q.name, q.list, order, q.columns);
}

// Called when the session has a complete list. It is routed to the pages that show it, and the
// status button is enabled again whichever list it was.
void CConsignDlg::RefreshList(SessionList list)
{
    switch (list) {
    case SessionList::orders:
        m_QOrderPage.RefreshList();
        m_OrderPage.RefreshOrderList();
        break;
    case SessionList::deals:
        m_QDealPage.RefreshList();
        break;
    case SessionList::funds:
        m_QFundPage.RefreshList();
        break;
    case SessionList::contracts:
        m_QContractPage.RefreshList();
        // A contract handed over before the contracts were known gets its trade codes now.
        if (m_OrderPage.m_hWnd && m_OrderPage.m_TradeCodeBox.GetCount() == 0)
            m_OrderPage.ShowTradeCodesOfContract();
        break;
    case SessionList::positions:
        m_QPositionPage.RefreshList();
        break;
    case SessionList::batchGroups:
        m_BatchPage.RefreshGroups();
        break;
    case SessionList::bankAccounts:
        m_TransferPage.FillBankAccounts();
        break;
    case SessionList::transferRecords:
        m_TransferQueryPage.FillList();
        break;
    }
    // The answer is complete: the status button may ask again.
    if (m_StatusButton.m_hWnd)
        m_StatusButton.EnableWindow(TRUE);
}

void CConsignDlg::OnOrderAnswer(const COrderRecord &order)
{
    m_QOrderPage.OnOrderAnswer(order);
    m_OrderPage.RefreshOrderList();
}

void CConsignDlg::OnOrderRejected(const COrderRecord &order, LPCSTR text)
{
    m_QOrderPage.OnOrderRejected(order, text);
    m_OrderPage.RefreshOrderList();
}

// The order page hears of the cancel only when the orders page reports that it took it.
void CConsignDlg::OnCancelReport(const COrderRecord &order)
{
    if (m_QOrderPage.OnCancelReport(order))
        m_OrderPage.OnCancelReport(order);
}

void CConsignDlg::OnDealReport(BYTE *record)
{
    // The orders page first: it writes the order's new status into the report,
    // which the deals page reads.
    if (m_QOrderPage.OnDealReport(record))
        m_OrderPage.OnDealReport(record);
    m_QDealPage.OnDealReport(record);
}

// The failed order is kept as a pre-order under the next local number, written as four digits with
// leading zeros: 7 becomes "0007", and the counter moves on to 8. The page is redrawn with the new
// entry.
void CConsignDlg::AddFailedBatchOrder(const COrderRecord &order)
{
    COrderRecord entry = order;
    char number[16];
    std::snprintf(number, sizeof number, "%04d", LocalOrderNumber++);
    std::memset(entry.localNumber, 0, sizeof entry.localNumber);
    std::memcpy(entry.localNumber, number, strnlen(number, sizeof entry.localNumber));
    entry.status = 'n';
    PreOrderList.push_back(entry);
    m_PreOrderPage.RefreshList(&PreOrderList.back());
}

void CConsignDlg::OnQuote(const BYTE *record) { m_OrderPage.ShowQuote(record); }

void CConsignDlg::SetPositionText(LPCSTR text) { m_OrderPage.SetStatusText(text); }

// Forwards the texts to the order page's trade code box; first and last mark the start and end of
// a series of calls.
void CConsignDlg::FillCustomerBox(const std::vector<CString> &texts, bool first, bool last)
{
    m_OrderPage.FillTradeCodes(texts, first, last);
}

void CConsignDlg::SavePreOrders(ProfileWriter &writer) { SavePreOrderList(writer, LoginAccount, PreOrderList); }

void CConsignDlg::ShowInformation(const BYTE *body, int length, bool manual)
{
    PopUpInformation(m_OtherPage, body, length, manual, this);
}

void CConsignDlg::ShowErrorInformation(LPCSTR text) { PopUpError(m_OtherPage, text, this); }

void CConsignDlg::ShowExchangeState(LPCSTR text) { PopUpExchangeState(m_OtherPage, text, this); }

void CConsignDlg::ShowStatusText(LPCSTR text)
{
    // A cleared hint (a contract confirmed, the price field entered) gives the
    // button its own text back.
    if (m_StatusButton.m_hWnd)
        m_StatusButton.SetWindowText(text && text[0] ? text : StatusButtonText);
}

// The message line and the status hint share the status button.
void CConsignDlg::ShowMessageLine(LPCSTR text) { ShowStatusText(text); }

void CConsignDlg::SetMainTitle(LPCSTR text)
{
    if (m_hWnd)
        SetTitleText(text);
}

// Clearing both look flags lets the next paint that draws the link write the title again for the
// connection state.
void CConsignDlg::SetTitleText(LPCSTR text)
{
    SetWindowText(text);
    m_bConnectedLook = m_bBrokenLook = false;
}

void CConsignDlg::ShowClientName(LPCSTR text) { m_OrderPage.ShowClientName(text); }

void CConsignDlg::ShowTransferResult(LPCSTR text) { m_TransferPage.SetLocalInfoText(text); }

void CConsignDlg::ShowBankInfo(LPCSTR text) { m_TransferPage.SetInfoText(text); }

void CConsignDlg::SetWithdrawableFunds(LPCSTR text) { m_TransferPage.SetWithdrawableText(text); }

// Does nothing before the window exists; the Reconnect item is grayed or enabled by its command
// id.
void CConsignDlg::EnableReconnectItem(bool enable)
{
    if (!m_hWnd)
        return;
    if (CMenu *menu = GetSystemMenu(FALSE))
        menu->EnableMenuItem(ReconnectCommand, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

// Timer 2 drives the reconnection branch of OnTimer; calling this again with a new period replaces
// the running timer.
void CConsignDlg::StartReconnectTimer(UINT elapseMs)
{
    if (m_hWnd)
        reconnectTimer_ = SetTimer(2, elapseMs, nullptr);
}

// The stored timer id is cleared even when there is no window to kill the timer on.
void CConsignDlg::StopReconnectTimer()
{
    if (m_hWnd)
        KillTimer(2);
    reconnectTimer_ = 0;
}
