/*
 * Builds the fund transfer page from dialog templates that are registered in memory, not from
 * resources: a tab control and two transfer dialogs that share one control layout and differ only
 * in their ids, kind lists and rights letter. CTransferDialog holds all the behaviour and is
 * steered by a TransferDialogIds table. CZZ shows one dialog at a time and passes every session
 * notice to both. A transfer runs in this order: a customer is fixed by mode 7 or typed and
 * confirmed with Enter, which queries bank accounts; FillBankAccounts lists them; choosing a row
 * queries withdrawable funds; OnSend checks the form and submits.
 */
#include "consign/pages/CZZ.h"

#include "consign/pages/ChildDialogKeys.h"
#include "consign/pages/PageTemplates.h"
#include "consign/pages/SheetStatus.h"
#include "consign/pages/TwoTabs.h"
#include "consign/session/ConsignState.h"
#include "consign/session/Helpers.h"
#include "consign/session/RecordLists.h"
#include "platform/appframe/AfxMessages.h"
#include "platform/appframe/CDataExchange.h"
#include "platform/appframe/CWinApp.h"
#include "platform/appframe/CommCtrl.h"
#include "platform/appframe/DialogTemplate.h"
#include "platform/win/Messages.h"

using namespace win;

namespace {

// DS_CONTROL lets the dialog sit inside the page or tab as a child control, and DS_SETFONT makes
// it use the template's font.
constexpr DWORD ChildStyle = WS_CHILD | DS_CONTROL | DS_SETFONT;
constexpr DWORD EditStyle = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD PasswordStyle = EditStyle | ES_PASSWORD;
// These fields are filled from the chosen account row and the session, so they are disabled rather
// than typed into.
constexpr DWORD InfoStyle = WS_BORDER | WS_DISABLED | ES_AUTOHSCROLL;
// The information fields take the gateway's and the bank's texts, which may be
// longer than the field: they can be scrolled and selected (read-only, not
// disabled), and they reach the dialog's right edge as it grows.
constexpr DWORD AnswerStyle = WS_BORDER | ES_READONLY | ES_AUTOHSCROLL;
// A drop-down list lets the user pick only a listed kind, so the selection index can always serve
// to index Directions; the height of 60 covers the opened list.
constexpr DWORD KindStyle = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
// With single selection, OnAccountChanged sees at most one row become selected per click.
constexpr DWORD ListStyle = LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP;
// The tab control's header above the dialogs, and the room the inputs take
// above a dialog's account list, in pixels.
constexpr int InputsHeight = 120;

// The page's only control is the tab control, which covers the whole 286x104 page; twotabs places
// the two dialogs inside it.
const DialogItemTemplate PageItems[] = {
    {"SysTabControl32", CZZ::TAB_ID, 0, 0, 286, 104, WS_TABSTOP, 0, ""},
};

// Both dialogs use this one layout in dialog units. Only the ids and the information label differ,
// so a change here moves both dialogs' controls alike.
#define TRANSFER_ITEMS(customer, kind, passwordLabel, password, bankPassword, amount, list, send, local, infoLabel,     \
                       info, withdrawable, bankCode, bankAccount)                                                      \
    {"Static", IDC_STATIC, 2, 4, 34, 8, SS_LEFT, 0, "客户号"},                                                              \
    {"Edit", customer, 38, 2, 62, 11, EditStyle, 0, ""},                                                               \
    {"Static", IDC_STATIC, 2, 17, 34, 8, SS_LEFT, 0, "转帐类别"},                                                           \
    {"ComboBox", kind, 38, 15, 62, 60, KindStyle, 0, ""},                                                              \
    {"Static", passwordLabel, 2, 30, 34, 8, SS_LEFT, 0, "期货密码"},                                                   \
    {"Edit", password, 38, 28, 62, 11, PasswordStyle, 0, ""},                                                          \
    {"Static", IDC_STATIC, 2, 43, 34, 8, SS_LEFT, 0, "银行密码"},                                                           \
    {"Edit", bankPassword, 38, 41, 62, 11, PasswordStyle, 0, ""},                                                      \
    {"Static", IDC_STATIC, 2, 56, 34, 8, SS_LEFT, 0, "转帐金额"},                                                           \
    {"Edit", amount, 38, 54, 62, 11, EditStyle, 0, ""},                                                                \
    {"SysListView32", list, 2, 70, 296, 36, ListStyle, 0, ""},                                                         \
    {"Button", send, 140, 53, 50, 13, BS_PUSHBUTTON | WS_TABSTOP, 0, "发送"},                                          \
    {"Static", IDC_STATIC, 106, 4, 32, 8, SS_LEFT, 0, "本地信息"},                                                          \
    {"Edit", local, 140, 2, 158, 11, AnswerStyle, 0, ""},                                                              \
    {"Static", IDC_STATIC, 106, 17, 32, 8, SS_LEFT, 0, infoLabel},                                                          \
    {"Edit", info, 140, 15, 158, 11, AnswerStyle, 0, ""},                                                              \
    {"Static", IDC_STATIC, 106, 30, 32, 8, SS_LEFT, 0, "银行代码"},                                                         \
    {"Edit", bankCode, 140, 28, 36, 11, InfoStyle, 0, ""},                                                             \
    {"Static", IDC_STATIC, 182, 30, 32, 8, SS_LEFT, 0, "可提资金"},                                                         \
    {"Edit", withdrawable, 216, 28, 82, 11, InfoStyle, 0, ""},                                                         \
    {"Static", IDC_STATIC, 106, 43, 32, 8, SS_LEFT, 0, "银行帐号"},                                                         \
    {"Edit", bankAccount, 140, 41, 158, 11, InfoStyle, 0, ""}

// The password label here is IDC_STATIC, which matches passwordLabel 0 in BankIds: this dialog's
// label is never retitled.
const DialogItemTemplate BankItems[] = {
    TRANSFER_ITEMS(1272, 1273, IDC_STATIC, 1279, 1275, 1004, 1277, 1278, 1005, "银行信息", 1006, 1007, 1008, 1276),
};
// The password label gets id 1292, which SecuritiesIds names as passwordLabel so that OnKindChange
// can retitle it.
const DialogItemTemplate SecuritiesItems[] = {
    TRANSFER_ITEMS(1281, 1282, 1292, 1283, 1280, 1284, 1290, 1291, 1285, "证券信息", 1286, 1287, 1288, 1289),
};

// The null entry ends the loop in OnInitDialog. The list order matters because the selection index
// also indexes Directions and is compared with BalanceKind.
const char *const BankKinds[] = {"银行->期货", "期货->银行", "查银行余额", nullptr};
const char *const SecuritiesKinds[] = {"证券->期货", "期货->证券", nullptr};
// The direction codes of the kinds, in list order.
const char *const Directions[] = {"01", "02", "05"};
// The bank list's third kind. The securities list has only two kinds, and OnSend and OnKindChange
// test the index only where passwordLabel is 0.
constexpr int BalanceKind = 2;

// The values follow the field order of TransferDialogIds, which is not the argument order of
// TRANSFER_ITEMS. Each id must match BankItems and the message map below, and 'C' is the letter
// that Allowed looks for in RightsText.
const TransferDialogIds BankIds = {1272, 1273, 1279, 1275, 1004, 1277, 1278, 1005, 1006, 1007, 1008, 1276,
                                   0,    BankKinds, BankTransferKinds, 'C', "银期转帐"};
const TransferDialogIds SecuritiesIds = {1281, 1282, 1283, 1280, 1284, 1290, 1291, 1285, 1286, 1287, 1288, 1289,
                                         1292, SecuritiesKinds, SecuritiesTransferKinds, 'Q', "证期转帐"};

// One list column's header text and its width in pixels.
struct Column {
    const char *title;
    int width;
};
// ChooseAccount reads column 0 as the customer, 1 as the bank code and 3 as the account, so this
// order must match what BankAccountRow fills.
const Column Columns[BANK_ACCOUNT_COLUMNS] = {{"客户号", 80}, {"银行代码", 80}, {"银行简称", 120}, {"银行账号", 200}};

// Every constructor calls this so that the templates exist before any dialog is created; the flag
// makes the registration happen once per process.
void RegisterTemplates()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterPageTemplates();
    RegisterDialogResource(CZZ::IDD, TableTemplate(ChildStyle, 286, 104, "转帐", PageItems));
    RegisterDialogResource(CYQZZDlg::IDD, TableTemplate(ChildStyle, 300, 108, "", BankItems));
    RegisterDialogResource(CZQZZDlg::IDD, TableTemplate(ChildStyle, 300, 108, "", SecuritiesItems));
}

// An amount of digits and points, with at most two decimals: a sum of money in
// yuan and fen. The gateway keeps two decimals and rounds the rest away, so that
// 0.005 would move 0.01 and be reported done; such an amount is refused here
// with the format message, as the gateway refuses a second point.
bool AmountCharacters(const CString &amount)
{
    // -1 means no point has been seen yet. After the first point it counts the digits that follow:
    // "12.345" reaches 3 on the 5 and is refused, while "12.34" passes.
    int decimals = -1;
    for (int i = 0; i < amount.GetLength(); ++i) {
        const char c = amount[i];
        if (c == '.') {
            if (decimals < 0)
                decimals = 0;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        if (decimals >= 0 && ++decimals > 2)
            return false;
    }
    return true;
}

} // namespace

// Each derived map routes its own control ids to the shared handlers, so these ids must match the
// templates and the TransferDialogIds tables.
BEGIN_MESSAGE_MAP(CTransferDialog, CDialog)
    ON_WM_SIZE()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CYQZZDlg, CTransferDialog)
    ON_CBN_SELCHANGE(1273, OnKindChange)
    ON_BN_CLICKED(1278, OnSend)
    ON_NOTIFY(NM_DBLCLK, 1277, OnAccountDoubleClick)
    ON_NOTIFY(LVN_ITEMCHANGED, 1277, OnAccountChanged)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CZQZZDlg, CTransferDialog)
    ON_CBN_SELCHANGE(1282, OnKindChange)
    ON_BN_CLICKED(1291, OnSend)
    ON_NOTIFY(NM_DBLCLK, 1290, OnAccountDoubleClick)
    ON_NOTIFY(LVN_ITEMCHANGED, 1290, OnAccountChanged)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CZZ, CPropertyPage)
    ON_NOTIFY(TCN_SELCHANGE, CZZ::TAB_ID, OnSelChange)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CTransferDialog::CTransferDialog(UINT idd, const TransferDialogIds &ids) : CDialog(idd), m_Ids(ids)
{
    // This runs before CDialog creates anything from IDD.
    RegisterTemplates();
}

CYQZZDlg::CYQZZDlg() : CTransferDialog(IDD, BankIds) {}

CZQZZDlg::CZQZZDlg() : CTransferDialog(IDD, SecuritiesIds) {}

// EM_SETSEL 0,0 puts the caret at the start, so an edit control that autoscrolls shows the first
// characters of the text rather than the last.
void CTransferDialog::SetText(UINT id, LPCSTR text)
{
    SetDlgItemText(static_cast<int>(id), text);
    // A text wider than its field shows its beginning.
    if (CWnd *field = GetDlgItem(static_cast<int>(id)))
        field->SendMessage(EM_SETSEL, 0, 0);
}

CString CTransferDialog::Text(UINT id) const
{
    CString text;
    GetDlgItemText(static_cast<int>(id), text);
    return text;
}

// Example: the bank dialog is allowed only while RightsText contains 'C'.
bool CTransferDialog::Allowed() const { return RightsText.Find(m_Ids.right) >= 0; }

BOOL CTransferDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The list and the combo box already exist from the template; subclassing attaches them to the
    // members that the other methods use.
    m_List.SubclassDlgItem(m_Ids.list, this);
    m_KindBox.SubclassDlgItem(m_Ids.kind, this);
    for (int i = 0; i < COLUMNS; ++i)
        m_List.InsertColumn(i, Columns[i].title, LVCFMT_LEFT, Columns[i].width);
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    for (const char *const *kind = m_Ids.kinds; *kind; ++kind)
        m_KindBox.AddString(*kind);
    // Selecting the first kind here means GetCurSel returns a valid index from now on.
    m_KindBox.SetCurSel(0);
    // The transfer body's fields: the customer 10 characters, the passwords and
    // the amount 16; longer texts are never cut on the way.
    GetDlgItem(static_cast<int>(m_Ids.customer))->SendMessage(EM_LIMITTEXT, 10);
    for (UINT id : {m_Ids.password, m_Ids.bankPassword, m_Ids.amount})
        GetDlgItem(static_cast<int>(id))->SendMessage(EM_LIMITTEXT, 16);
    // EnableByRights returns early when rights are missing, so the call after it is still needed
    // to set the securities password label in that case.
    EnableByRights();
    OnKindChange();
    return TRUE;
}

// Escape is swallowed so the default cancel handling never runs on this embedded dialog. Enter
// goes to OnOK directly, because the page around the dialog ignores Enter.
BOOL CTransferDialog::PreTranslateMessage(MSG *pMsg)
{
    if (pMsg->message == WM_KEYDOWN) {
        if (pMsg->wParam == VK_ESCAPE)
            return TRUE;
        if (pMsg->wParam == VK_RETURN) {
            OnOK();
            return TRUE;
        }
        if (TabThroughChildDialog(*this, pMsg))
            return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CTransferDialog::OnSize(UINT nType, int cx, int cy)
{
    // The list is positioned in pixels: with cx=600 and cy=300 it lands at (2,120) with a size of
    // 596x178. The m_hWnd test covers WM_SIZE messages that arrive before OnInitDialog subclasses
    // the list.
    Default();
    if (m_List.m_hWnd)
        m_List.MoveWindow(2, InputsHeight, cx - 4, cy - InputsHeight - 2);
    for (UINT id : {m_Ids.localInfo, m_Ids.bankInfo}) {
        CWnd *field = GetDlgItem(static_cast<int>(id));
        if (!field)
            continue;
        CRect r;
        field->GetWindowRect(&r);
        ScreenToClient(&r);
        // An information field is widened only when its left edge lies left of cx-2, so its width
        // never becomes zero or negative.
        if (cx - 2 > r.left)
            field->MoveWindow(r.left, r.top, cx - 2 - r.left, r.Height());
    }
}

void CTransferDialog::SetLocalInfoText(LPCSTR text)
{
    // The session may call this before the dialog window exists; the call is then ignored.
    if (m_hWnd)
        SetInfoField(m_Ids.localInfo, text);
}

void CTransferDialog::SetInfoText(LPCSTR text)
{
    if (m_hWnd)
        SetInfoField(m_Ids.bankInfo, text);
}

void CTransferDialog::SetInfoField(UINT id, LPCSTR text)
{
    SetText(id, text);
    // The session puts these texts while it blocks the thread (waiting for the
    // gateway or the bank): they are painted now, not after the wait.
    if (CWnd *field = GetDlgItem(static_cast<int>(id)))
        field->UpdateWindow();
}

void CTransferDialog::SetWithdrawableText(LPCSTR text)
{
    if (m_hWnd)
        SetText(m_Ids.withdrawable, text);
}

// All seven inputs follow the rights. Only when the rights allow them do the mode-7 customer lock
// and the kind's amount rule apply on top.
void CTransferDialog::EnableByRights()
{
    if (!m_hWnd)
        return;
    const bool allowed = Allowed();
    for (UINT id : {m_Ids.customer, m_Ids.amount, m_Ids.password, m_Ids.bankPassword, m_Ids.kind, m_Ids.list,
                    m_Ids.send})
        GetDlgItem(static_cast<int>(id))->EnableWindow(allowed);
    if (!allowed)
        return;
    if (ClientMode == 7)
        GetDlgItem(static_cast<int>(m_Ids.customer))->EnableWindow(FALSE);
    // The balance query takes no amount.
    OnKindChange();
}

void CTransferDialog::OnKindChange()
{
    const int kind = m_KindBox.GetCurSel();
    // In the securities dialog the kind only changes the password label, and the amount stays
    // enabled.
    if (m_Ids.passwordLabel != 0) {
        SetText(m_Ids.passwordLabel, kind == 0 ? "证券密码" : "期货密码");
        return;
    }
    // The rights test keeps a field that EnableByRights disabled from being switched on again by a
    // kind change.
    if (Allowed())
        GetDlgItem(static_cast<int>(m_Ids.amount))->EnableWindow(kind != BalanceKind);
}

// The information fields are cleared each time the dialog is shown. In mode 7 the customer is the
// login account and its accounts are queried at once; otherwise the form starts empty and waits
// for a customer to be typed.
void CTransferDialog::Activate()
{
    if (!m_hWnd)
        return;
    ShowSheetStatus(m_Ids.title);
    SetText(m_Ids.localInfo, "");
    SetText(m_Ids.bankInfo, "");
    if (!Allowed()) {
        EnableByRights();
        return;
    }
    if (ClientMode == 7) {
        SetText(m_Ids.customer, LoginAccount);
        GetDlgItem(static_cast<int>(m_Ids.customer))->EnableWindow(FALSE);
        TheTradeSession().QueryBankAccounts(LoginAccount);
    } else {
        SetText(m_Ids.customer, "");
        SetText(m_Ids.bankCode, "");
        SetText(m_Ids.bankAccount, "");
        m_List.DeleteAllItems();
        CWnd *customer = GetDlgItem(static_cast<int>(m_Ids.customer));
        customer->EnableWindow(TRUE);
        // Focus moves only when this dialog is the one shown, so activating the hidden dialog
        // takes no focus.
        if (IsWindowVisible())
            GotoDlgCtrl(customer);
    }
    OnKindChange();
}

// Every row comes from the shared BankAccountList, filtered by this dialog's account kinds.
// choosing_ keeps the selection notices raised during insertion from querying funds.
void CTransferDialog::FillBankAccounts()
{
    if (!m_hWnd)
        return;
    choosing_ = true;
    m_List.DeleteAllItems();
    CString columns[COLUMNS];
    for (const CString &record : BankAccountList) {
        if (!BankAccountRow(record, m_Ids.accountKinds, columns))
            continue;
        const int row = m_List.InsertItem(m_List.GetItemCount(), columns[0]);
        for (int column = 1; column < COLUMNS; ++column)
            m_List.SetItemText(row, column, columns[column]);
    }
    choosing_ = false;
    // The customer's only account is taken at once; one of several is chosen by
    // the user. A single record of the other dialog's kind leaves no row here.
    if (BankAccountList.size() == 1 && m_List.GetItemCount() == 1) {
        ChooseAccount(0);
        return;
    }
    SetText(m_Ids.bankCode, "");
    SetText(m_Ids.bankAccount, "");
    SetText(m_Ids.withdrawable, "");
}

void CTransferDialog::ChooseAccount(int row)
{
    // Rows outside the list, including -1 from notices about no item, are ignored.
    if (row < 0 || row >= m_List.GetItemCount())
        return;
    const CString customer = m_List.GetItemText(row, 0);
    const CString bankCode = m_List.GetItemText(row, 1);
    SetText(m_Ids.bankCode, bankCode);
    SetText(m_Ids.bankAccount, m_List.GetItemText(row, 3));
    SetText(m_Ids.withdrawable, "");
    // The withdrawable field stays empty until the session answers through SetWithdrawableText.
    TheTradeSession().QueryCommonKtj(customer, customer, bankCode);
}

void CTransferDialog::MarkFirstRow()
{
    // Callers call this only when the list has rows. It clears rows 1 and up, then selects row 0,
    // with choosing_ set so the caller's own ChooseAccount(0) is the only query made.
    choosing_ = true;
    for (int row = m_List.GetItemCount() - 1; row > 0; --row)
        m_List.SetItemState(row, 0, LVIS_SELECTED | LVIS_FOCUSED);
    m_List.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    choosing_ = false;
}

void CTransferDialog::OnAccountChanged(NMHDR *pNMHDR, LRESULT *pResult)
{
    *pResult = 0;
    const auto *change = reinterpret_cast<const NMLISTVIEW *>(pNMHDR);
    // Only a change into the selected state counts. Example: clicking row 2 while row 1 is
    // selected ignores row 1 losing its selection and chooses row 2; changes to focus alone are
    // ignored too.
    if (choosing_ || !(change->uNewState & LVIS_SELECTED) || (change->uOldState & LVIS_SELECTED))
        return;
    ChooseAccount(change->iItem);
}

void CTransferDialog::OnAccountDoubleClick(NMHDR *pNMHDR, LRESULT *pResult)
{
    *pResult = 0;
    const int row = reinterpret_cast<const NMITEMACTIVATE *>(pNMHDR)->iItem;
    if (row < 0 || row >= m_List.GetItemCount())
        return;
    // A double click takes a row only when its customer matches the one typed in the customer
    // field.
    if (m_List.GetItemText(row, 0) == Text(m_Ids.customer))
        ChooseAccount(row);
}

void CTransferDialog::OnOK()
{
    CWnd *focus = CWnd::GetFocus();
    // Focus outside this dialog gives 0. No control id listed here is 0, so only the final
    // NextDlgCtrl runs.
    const UINT focusId = focus && IsChild(focus) ? static_cast<UINT>(focus->GetDlgCtrlID()) : 0;
    const int rows = m_List.GetItemCount();
    if (focusId == m_Ids.customer) {
        const CString customer = Text(m_Ids.customer);
        // A rejected customer keeps the focus in the field. An accepted but empty one queries
        // nothing and moves on.
        if (!CheckClientExists(customer)) {
            GotoDlgCtrl(GetDlgItem(static_cast<int>(m_Ids.customer)));
            return;
        }
        if (!customer.IsEmpty()) {
            SetText(m_Ids.bankCode, "");
            SetText(m_Ids.bankAccount, "");
            SetText(m_Ids.withdrawable, "");
            TheTradeSession().QueryBankAccounts(customer);
        }
    } else if (focusId == m_Ids.bankPassword && m_Ids.passwordLabel == 0 && m_KindBox.GetCurSel() == BalanceKind) {
        // For a balance query there is no amount to enter. One row is assumed to be chosen
        // already, so the focus moves two controls on; with several rows the first one is taken.
        if (rows == 1) {
            NextDlgCtrl();
        } else if (rows > 1) {
            MarkFirstRow();
            ChooseAccount(0);
        }
    } else if (focusId == m_Ids.amount && rows > 0) {
        MarkFirstRow();
        ChooseAccount(0);
        // With one row the focus moves two controls on: this step and the final one.
        if (rows == 1)
            NextDlgCtrl();
    }
    NextDlgCtrl();
}

void CTransferDialog::OnSend()
{
    const int kind = m_KindBox.GetCurSel();
    if (kind < 0)
        return;
    const char *direction = Directions[kind];
    // Only the bank dialog has a balance kind. Its fixed "0.00" passes both checks below without
    // reading the disabled amount field.
    const bool balance = m_Ids.passwordLabel == 0 && kind == BalanceKind;
    const CString amount = balance ? CString("0.00") : Text(m_Ids.amount);
    CWnd *amountField = GetDlgItem(static_cast<int>(m_Ids.amount));
    if (amount.IsEmpty()) {
        AfxMessageBox("转账金额不能为空！", MB_OK);
        GotoDlgCtrl(amountField);
        return;
    }
    if (!AmountCharacters(amount)) {
        AfxMessageBox("转账金额不能为0或者格式不对！", MB_OK);
        GotoDlgCtrl(amountField);
        return;
    }
    const CString bankCode = Text(m_Ids.bankCode);
    if (bankCode.IsEmpty()) {
        AfxMessageBox("银行代码不能为空！", MB_OK);
        GotoDlgCtrl(&m_List);
        return;
    }
    const CString bankAccount = Text(m_Ids.bankAccount);
    if (bankAccount.IsEmpty()) {
        AfxMessageBox("银行帐号不能为空！", MB_OK);
        GotoDlgCtrl(&m_List);
        return;
    }
    // Only the first character of the bank code is passed on. The bank code and account fields are
    // left filled, so the next transfer can reuse them.
    TheTradeSession().SubmitBankTransfer(Text(m_Ids.customer), bankCode[0], bankAccount, Text(m_Ids.password),
                                         Text(m_Ids.bankPassword), amount, direction);
    // Keys and clicks given while the send blocked were aimed at the form as it
    // was; they would act on it emptied (a second send without an amount).
    DiscardQueuedInput();
    SetText(m_Ids.amount, "");
    SetText(m_Ids.password, "");
    SetText(m_Ids.bankPassword, "");
    // In mode 7 the customer field is disabled, so the focus goes to the kind box instead.
    GotoDlgCtrl(GetDlgItem(static_cast<int>(ClientMode == 7 ? m_Ids.kind : m_Ids.customer)));
}

CZZ::CZZ() : CPropertyPage(IDD) { RegisterTemplates(); }

BOOL CZZ::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // The tab control gets its two labels and the two dialogs to place inside it.
    twotabs::Open(*this, m_Tab, TAB_ID, "银期转帐", "证期转帐", m_BankDlg, m_SecuritiesDlg);
    UseSheetFont(*this);
    return TRUE;
}

void CZZ::OnSize(UINT nType, int cx, int cy)
{
    Default();
    twotabs::Resize(m_Tab, m_BankDlg, m_SecuritiesDlg, cx, cy);
}

CTransferDialog &CZZ::Current()
{
    // The second tab is the securities dialog; any other selection gives the bank dialog.
    if (twotabs::SecondSelected(m_Tab))
        return m_SecuritiesDlg;
    return m_BankDlg;
}

void CZZ::OnSelChange(NMHDR *, LRESULT *pResult)
{
    *pResult = 0;
    // The newly shown dialog is activated after ShowSelected, so it is visible and Activate can
    // give focus to its customer field.
    twotabs::ShowSelected(m_Tab, m_BankDlg, m_SecuritiesDlg);
    Current().Activate();
}

BOOL CZZ::OnSetActive()
{
    Current().Activate();
    return CPropertyPage::OnSetActive();
}

// Each dialog filters the same records by its own account kinds.
void CZZ::FillBankAccounts()
{
    m_BankDlg.FillBankAccounts();
    m_SecuritiesDlg.FillBankAccounts();
}

void CZZ::SetLocalInfoText(LPCSTR text)
{
    // The hidden dialog gets the text too; each dialog ignores it while its window does not exist.
    m_BankDlg.SetLocalInfoText(text);
    m_SecuritiesDlg.SetLocalInfoText(text);
}

void CZZ::SetInfoText(LPCSTR text)
{
    m_BankDlg.SetInfoText(text);
    m_SecuritiesDlg.SetInfoText(text);
}

void CZZ::SetWithdrawableText(LPCSTR text)
{
    m_BankDlg.SetWithdrawableText(text);
    m_SecuritiesDlg.SetWithdrawableText(text);
}

void CZZ::Reset()
{
    if (!m_hWnd)
        return;
    m_BankDlg.EnableByRights();
    m_SecuritiesDlg.EnableByRights();
    // Activate empties the list outside mode 7, so the list is refilled after it; filling first
    // would lose the rows.
    Current().Activate();
    FillBankAccounts();
}
