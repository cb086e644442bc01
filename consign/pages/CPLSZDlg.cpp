/*
 * Shows and edits the batch groups held in the session's BatchGroupTable, one group at a time, and
 * writes a group back to the gateway. ListMembers copies the current group (m_nGroup) into the
 * member list. The add, modify, delete and move handlers then change only that list, and each sets
 * m_bModified. OnSave turns the rows into records in BatchSendList and sends them through
 * SendGroup. Each row's item data holds its priority, which sorting, lookup and saving all read.
 * Leave and a click on another group offer to save unsaved edits before the list is reloaded from
 * the table.
 */
#include "consign/pages/CPLSZDlg.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "consign/pages/ListLayout.h"
#include "consign/pages/PageTemplates.h"
#include "consign/pages/SheetStatus.h"
#include "consign/session/ConsignState.h"
#include "consign/session/Helpers.h"
#include "platform/appframe/CDC.h"
#include "platform/appframe/CDataExchange.h"
#include "platform/appframe/CWinApp.h"
#include "platform/appframe/CommCtrl.h"
#include "platform/appframe/DialogTemplate.h"
#include "platform/win/MessageBox.h"

using namespace win;

// The member list (1093) reports selection and focus changes, which fill the edit fields and
// switch the modify and move buttons; a click on the group list (1069) switches the current group.
BEGIN_MESSAGE_MAP(CPLSZDlg, cdxCSizingPropPage)
    ON_BN_CLICKED(1043, OnQuery)
    ON_BN_CLICKED(4, OnAddMember)
    ON_BN_CLICKED(3, OnModifyMember)
    ON_BN_CLICKED(6, OnDeleteMember)
    ON_BN_CLICKED(7, OnSave)
    ON_BN_CLICKED(1095, OnMoveUp)
    ON_BN_CLICKED(1097, OnMoveDown)
    ON_BN_CLICKED(1102, OnMoveTop)
    ON_BN_CLICKED(1099, OnMoveBottom)
    ON_BN_CLICKED(1009, OnAddGroup)
    ON_BN_CLICKED(1010, OnDeleteGroup)
    ON_NOTIFY(LVN_ITEMCHANGED, 1093, OnMemberChanged)
    ON_NOTIFY(NM_SETFOCUS, 1093, OnMemberSetFocus)
    ON_NOTIFY(NM_KILLFOCUS, 1093, OnMemberKillFocus)
    ON_NOTIFY(NM_CLICK, 1069, OnGroupClicked)
END_MESSAGE_MAP()

namespace {

constexpr DWORD BatchEditStyle = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD BatchButtonStyle = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD ListStyle = LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP;

// Laid out in dialog units: the group list sits at the left, the member list beside it with the
// four move buttons beneath, and the fields and action buttons to the right. The trader (1103) and
// priority (117) fields are read-only, and modify (3) starts disabled.
const DialogItemTemplate BatchItems[] = {
    {"SysListView32", 1069, 2, 2, 40, 84, ListStyle, 0, ""},
    {"SysListView32", 1093, 46, 2, 140, 84, ListStyle, 0, ""},
    {"Button", 1095, 46, 88, 33, 14, BatchButtonStyle, 0, "向上"},
    {"Button", 1097, 81, 88, 33, 14, BatchButtonStyle, 0, "向下"},
    {"Button", 1102, 116, 88, 33, 14, BatchButtonStyle, 0, "最上"},
    {"Button", 1099, 151, 88, 33, 14, BatchButtonStyle, 0, "最下"},
    {"Static", IDC_STATIC, 190, 4, 28, 8, SS_LEFT, 0, "交易员"},
    {"Edit", 1103, 220, 2, 62, 12, BatchEditStyle | ES_READONLY, 0, ""},
    {"Static", IDC_STATIC, 190, 19, 28, 8, SS_LEFT, 0, "客户号"},
    {"Edit", 114, 220, 17, 62, 12, BatchEditStyle, 0, ""},
    {"Static", IDC_STATIC, 190, 34, 28, 8, SS_LEFT, 0, "数量"},
    {"Edit", 116, 220, 32, 62, 12, BatchEditStyle, 0, ""},
    {"Static", IDC_STATIC, 190, 49, 28, 8, SS_LEFT, 0, "优先级"},
    {"Edit", 117, 220, 47, 62, 12, BatchEditStyle | ES_READONLY, 0, ""},
    {"Button", 1043, 190, 62, 30, 13, BatchButtonStyle, 0, "查询"},
    {"Button", 4, 221, 62, 30, 13, BatchButtonStyle, 0, "增加"},
    {"Button", 3, 252, 62, 30, 13, BatchButtonStyle | WS_DISABLED, 0, "修改"},
    {"Button", 6, 190, 76, 30, 13, BatchButtonStyle, 0, "删除"},
    {"Button", 7, 221, 76, 30, 13, BatchButtonStyle, 0, "保存"},
    {"Button", 1009, 190, 90, 45, 13, BatchButtonStyle, 0, "增加组"},
    {"Button", 1010, 237, 90, 45, 13, BatchButtonStyle, 0, "删除组"},
};

// These four buttons are switched together with the modify button by EnableEditButtons and
// OnMemberSetFocus.
constexpr int MoveIds[4] = {1095, 1097, 1102, 1099};
// Every control of the page; EnableAll turns them all on or off.
constexpr int AllIds[] = {1069, 1093, 1095, 1097, 1102, 1099, 1103, 114, 116, 117, 1043, 4, 3, 6, 7, 1009, 1010};

CString TrimmedInput(CString text)
{
    text.TrimLeft();
    text.TrimRight();
    return text;
}

// A whole number from `min` to `max` in `text`, else false.
bool ReadNumber(const CString &text, long min, long max, int &value)
{
    // Trailing characters make it fail: for "12a" strtol stops at 'a', so *end is not 0.
    // Out-of-range input fails too: " 15 " with 1..1000 gives 15, while "0" fails for min 1. On
    // failure value is left untouched.
    const CString t = TrimmedInput(text);
    if (t.IsEmpty())
        return false;
    char *end = nullptr;
    // strtol sets errno only on overflow, so it is cleared first to tell ERANGE from a stale
    // value.
    errno = 0;
    const long n = std::strtol(t, &end, 10);
    if (*end != 0 || errno == ERANGE || n < min || n > max)
        return false;
    value = static_cast<int>(n);
    return true;
}

// SortItems passes each row's item data, which is its priority, so rows come out in ascending
// priority.
int ComparePriorities(LPARAM a, LPARAM b, LPARAM) { return a < b ? -1 : a > b ? 1 : 0; }

} // namespace

CPLSZDlg::CPLSZDlg() : cdxCSizingPropPage(IDD)
{
    // The templates and the dialog resource are registered before any window is made from IDD, so
    // the page is built from BatchItems.
    RegisterPageTemplates();
    RegisterDialogResource(IDD, TableTemplate(WS_CHILD | DS_CONTROL | DS_SETFONT, 286, 104, "&8批量设置", BatchItems));
}

void CPLSZDlg::DoDataExchange(CDataExchange *pDX)
{
    cdxCSizingPropPage::DoDataExchange(pDX);
    DDX_Control(pDX, 1069, m_GroupList);
    DDX_Control(pDX, 1093, m_MemberList);
}

// Editing needs both a client mode other than 7 and a 'B' in the rights text.
bool CPLSZDlg::MayEdit() const { return ClientMode != 7 && RightsText.Find('B') >= 0; }

BOOL CPLSZDlg::OnInitDialog()
{
    cdxCSizingPropPage::OnInitDialog();
    m_GroupList.SetExtendedStyle(m_GroupList.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    m_GroupList.InsertColumn(0, "组号", LVCFMT_LEFT, 40);
    m_MemberList.SetExtendedStyle(m_MemberList.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES |
                                  LVS_EX_HEADERDRAGDROP);
    static const char *const titles[COLUMNS] = {"优先级", "交易员", "客户号", "数量"};
    constexpr int CustomerColumn = 2;
    int order[COLUMNS], widths[COLUMNS];
    // Column order and widths come from the settings file under "Plsz". A width of -1 means none
    // was stored: such a column gets 60, and the customer column is widened further below.
    ReadListLayout(SettingsPath, "Plsz", order, widths, COLUMNS);
    for (int i = 0; i < COLUMNS; ++i)
        m_MemberList.InsertColumn(i, titles[i], LVCFMT_LEFT, widths[i] == -1 ? 60 : widths[i]);
    m_MemberList.SetColumnOrderArray(COLUMNS, order);
    // Matches the 8-character length check in CheckMemberCustomer.
    SendDlgItemMessage(114, EM_LIMITTEXT, 8);

    // On resize the group list stretches only in height and the member list in both directions.
    // The move buttons keep to the bottom, under the member list, and every other control keeps to
    // the right. The loop below skips the controls already placed here.
    m_Manager.AddControl(&m_GroupList, 0, cdxCSizingManager::MODE_STRETCH);
    m_Manager.AddControl(&m_MemberList, cdxCSizingManager::MODE_STRETCH, cdxCSizingManager::MODE_STRETCH);
    for (int id : MoveIds)
        m_Manager.AddControl(GetDlgItem(id), 0, cdxCSizingManager::MODE_MOVE);
    for (CWnd *child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        const int id = child->GetDlgCtrlID();
        bool placed = id == 1069 || id == 1093;
        for (int move : MoveIds)
            placed = placed || id == move;
        if (!placed)
            m_Manager.AddControl(child, cdxCSizingManager::MODE_MOVE, 0);
    }
    // In client mode 7 the trader field stays empty and no groups are asked for.
    SetDlgItemText(117, "1");
    if (ClientMode != 7) {
        SetDlgItemText(1103, LoginAccount);
        QueryGroups();
    }
    // Modify and move stay off until a member is selected, even when the login may edit.
    EnableAll(MayEdit());
    EnableEditButtons(false);
    // Focus is set here by hand, so FALSE is returned to keep the dialog from moving it.
    GotoDlgCtrl(GetDlgItem(1103));
    UseSheetFont(*this);
    // The customer column's own width shows a whole customer code, the 8
    // characters the customer field takes, in the list's font.
    if (widths[CustomerColumn] == -1) {
        // Eight digits measured in the list's own font plus 12 pixels of padding. The column is
        // only ever widened, never narrowed.
        CClientDC dc(&m_MemberList);
        CFont *old = dc.SelectObject(m_MemberList.GetFont());
        const int widest = dc.GetTextExtent("88888888", 8).cx + 12;
        dc.SelectObject(old);
        if (m_MemberList.GetColumnWidth(CustomerColumn) < widest)
            m_MemberList.SetColumnWidth(CustomerColumn, widest);
    }
    return FALSE;
}

void CPLSZDlg::EnableAll(bool enable)
{
    for (int id : AllIds)
        if (CWnd *control = GetDlgItem(id))
            control->EnableWindow(enable);
}

void CPLSZDlg::EnableEditButtons(bool enable)
{
    // Each button needs both the argument and the right to edit.
    GetDlgItem(3)->EnableWindow(enable && MayEdit());
    for (int id : MoveIds)
        GetDlgItem(id)->EnableWindow(enable && MayEdit());
}

BOOL CPLSZDlg::OnSetActive()
{
    // Changes left over from an earlier visit are not counted.
    m_bModified = false;
    ShowSheetStatus("批量下单设置");
    return cdxCSizingPropPage::OnSetActive();
}

BOOL CPLSZDlg::OnKillActive()
{
    // Always TRUE, so leaving is never blocked; Leave offers to save instead.
    Leave();
    return TRUE;
}

void CPLSZDlg::OnCancel() { Leave(); }

void CPLSZDlg::Leave()
{
    // Called from OnCancel and OnKillActive, which can arrive when the page has no window.
    if (!m_hWnd)
        return;
    // On Yes the edited list is saved and kept. With no changes, or on No, RefreshGroups reloads
    // the group from the table and the edits are dropped.
    if (m_bModified && AfxMessageBox("批量设置修改后没有保存，是否保存？", MB_YESNO) == IDYES) {
        OnSave();
        return;
    }
    RefreshGroups();
    FocusEdit(114);
}

BOOL CPLSZDlg::PreTranslateMessage(MSG *pMsg)
{
    // Up and Down move between controls everywhere except the member list, where they move the
    // selection. Enter runs add when the add button has focus and otherwise moves to the next
    // control. Escape goes through Leave instead of closing anything.
    if (pMsg->message == WM_KEYDOWN && m_hWnd) {
        CWnd *focus = CWnd::FromHandle(pMsg->hwnd);
        const int id = focus ? focus->GetDlgCtrlID() : 0;
        const WPARAM key = pMsg->wParam;
        if ((key == VK_UP || key == VK_DOWN) && id != 1093) {
            if (key == VK_UP)
                PrevDlgCtrl();
            else
                NextDlgCtrl();
            return TRUE;
        }
        if (key == VK_RETURN) {
            if (id == 4)
                OnAddMember();
            else
                NextDlgCtrl();
            return TRUE;
        }
        if (key == VK_ESCAPE) {
            OnCancel();
            return TRUE;
        }
    }
    return cdxCSizingPropPage::PreTranslateMessage(pMsg);
}

void CPLSZDlg::FocusEdit(int id)
{
    CWnd *edit = GetDlgItem(id);
    GotoDlgCtrl(edit);
    edit->SendMessage(EM_SETSEL, 0, -1);
}

// Only sends the request; the lists change when RefreshGroups runs.
void CPLSZDlg::OnQuery() { TheTradeSession().SendBatchGroupCommand(86, "-1", ""); }

void CPLSZDlg::QueryGroups()
{
    if (MayEdit())
        OnQuery();
}

void CPLSZDlg::ShowNextPriority()
{
    // The count plus one, e.g. three members give 4, shown in the priority field.
    m_nNextPriority = m_MemberList.GetItemCount() + 1;
    char text[16];
    std::snprintf(text, sizeof text, "%d", m_nNextPriority);
    SetDlgItemText(117, text);
}

// The row is appended at the end; callers sort afterwards. The priority is also stored as item
// data for sorting, lookup and saving.
int CPLSZDlg::AddMemberRow(int priority, const char *trader, const char *customer, int quantity)
{
    const int row = m_MemberList.GetItemCount();
    char text[16];
    std::snprintf(text, sizeof text, "%d", priority);
    m_MemberList.InsertItem(row, text);
    m_MemberList.SetItemText(row, 1, trader);
    m_MemberList.SetItemText(row, 2, customer);
    std::snprintf(text, sizeof text, "%d", quantity);
    m_MemberList.SetItemText(row, 3, text);
    m_MemberList.SetItemData(row, static_cast<DWORD_PTR>(priority));
    return row;
}

void CPLSZDlg::ListMembers()
{
    m_MemberList.DeleteAllItems();
    // A group index past the table's end leaves the list empty.
    if (m_nGroup < BatchGroupTable.size())
        for (const CBatchMemberRecord &m : BatchGroupTable[m_nGroup])
            AddMemberRow(m.priority, TrimmedField(m.trader, sizeof m.trader), TrimmedField(m.customer, sizeof m.customer),
                         m.quantity);
    SortByPriority();
    ShowNextPriority();
}

void CPLSZDlg::RefreshGroups()
{
    if (!m_hWnd)
        return;
    m_GroupList.DeleteAllItems();
    // The index falls back to 0 when the table has shrunk below it. Group labels count from 1, so
    // index 0 is shown as "1".
    if (m_nGroup >= BatchGroupTable.size())
        m_nGroup = 0;
    for (size_t i = 0; i < BatchGroupTable.size(); ++i) {
        char text[24];
        std::snprintf(text, sizeof text, "%zu", i + 1);
        m_GroupList.InsertItem(static_cast<int>(i), text);
    }
    ListMembers();
    if (m_nGroup < BatchGroupTable.size())
        m_GroupList.SetItemState(static_cast<int>(m_nGroup), LVIS_SELECTED | LVIS_FOCUSED,
                                 LVIS_SELECTED | LVIS_FOCUSED);
    // Nothing is selected, so modify and move go off and nothing counts as changed.
    m_nRememberedRow = -1;
    EnableEditButtons(false);
    m_bModified = false;
}

void CPLSZDlg::Reset()
{
    // With no window only the groups are asked for, so the table stays current for batch orders.
    if (!m_hWnd) {
        QueryGroups();
        return;
    }
    if (ClientMode != 7) {
        SetDlgItemText(1103, LoginAccount);
        SetDlgItemText(114, "");
        SetDlgItemText(116, "");
        SetDlgItemText(117, "1");
        EnableAll(MayEdit());
        QueryGroups();
    } else {
        EnableAll(false);
    }
    EnableEditButtons(false);
}

void CPLSZDlg::SortByPriority() { m_MemberList.SortItems(ComparePriorities, 0); }

void CPLSZDlg::Renumber()
{
    // Priorities become 1..n in screen order, in both the text and the item data. For example,
    // after row 2 of four is deleted, the priorities 1, 3, 4 become 1, 2, 3.
    for (int row = 0; row < m_MemberList.GetItemCount(); ++row) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", row + 1);
        m_MemberList.SetItemText(row, 0, text);
        m_MemberList.SetItemData(row, static_cast<DWORD_PTR>(row + 1));
    }
}

int CPLSZDlg::FindCustomer(const CString &customer) const
{
    // Exact match on the customer column; gives the first such row, or -1.
    for (int row = 0; row < m_MemberList.GetItemCount(); ++row)
        if (m_MemberList.GetItemText(row, 2) == customer)
            return row;
    return -1;
}

bool CPLSZDlg::ReadPriority(int &priority)
{
    CString text;
    GetDlgItemText(117, text);
    if (ReadNumber(text, 1, 1000, priority))
        return true;
    AfxMessageBox("优先级不合法！");
    return false;
}

bool CPLSZDlg::CheckMemberCustomer(CString &customer)
{
    GetDlgItemText(114, customer);
    // The length is checked before trimming, so spaces count toward the 8.
    if (customer.GetLength() > 8) {
        AfxMessageBox("客户代码长度不合法");
        FocusEdit(114);
        return false;
    }
    customer = TrimmedInput(customer.Left(10));
    // A code starting with '*' is accepted whenever the client list is not empty. Otherwise it
    // must equal a trimmed client code, and an empty code is never accepted.
    bool known = !customer.IsEmpty() && customer[0] == '*' && !ClientList.empty();
    for (const CClientRecord &r : ClientList)
        known = known || (!customer.IsEmpty() && customer == TrimmedField(r.customer, sizeof r.customer));
    if (known)
        return true;
    AfxMessageBox("客户不存在");
    FocusEdit(114);
    return false;
}

bool CPLSZDlg::CheckMemberQuantity(int &quantity)
{
    CString text;
    GetDlgItemText(116, text);
    if (ReadNumber(text, 1, 10000, quantity))
        return true;
    AfxMessageBox("数量不合法！");
    FocusEdit(116);
    return false;
}

void CPLSZDlg::OnAddMember()
{
    int priority = 0, quantity = 0;
    CString customer;
    // Checked in this order; the first failure shows its message and stops.
    if (!ReadPriority(priority) || !CheckMemberCustomer(customer) || !CheckMemberQuantity(quantity))
        return;
    CString trader;
    GetDlgItemText(1103, trader);
    // A priority already in use is replaced by the next one. For example, with priorities 1 and 2,
    // entering 2 gives 3.
    for (int row = 0; row < m_MemberList.GetItemCount(); ++row)
        if (static_cast<int>(m_MemberList.GetItemData(row)) == priority)
            priority = m_nNextPriority;
    if (FindCustomer(customer) >= 0) {
        AfxMessageBox("客户已经存在！");
        FocusEdit(114);
        return;
    }
    // A group holds at most MAX_MEMBERS (111) members, so adding stops once 111 rows exist.
    if (m_MemberList.GetItemCount() > MAX_MEMBERS - 1) {
        AfxMessageBox("超过每组可以设定的最大用户数，无法继续添加");
        FocusEdit(114);
        return;
    }
    AddMemberRow(priority, TrimmedInput(trader), customer, quantity);
    // The row added at the end moves to its priority's place.
    SortByPriority();
    ShowNextPriority();
    EnableEditButtons(false);
    FocusEdit(114);
    m_bModified = true;
}

void CPLSZDlg::OnModifyMember()
{
    int priority = 0;
    // Needs a row remembered from the selection or the list's loss of focus.
    if (m_nRememberedRow < 0 || m_nRememberedRow >= m_MemberList.GetItemCount() || !ReadPriority(priority))
        return;
    CString customer, quantity, trader;
    GetDlgItemText(114, customer);
    GetDlgItemText(116, quantity);
    GetDlgItemText(1103, trader);
    customer = TrimmedInput(customer);
    // Uniqueness is checked only when the customer code was changed.
    if (customer != m_MemberList.GetItemText(m_nRememberedRow, 2) && FindCustomer(customer) >= 0) {
        AfxMessageBox("客户已经存在！");
        FocusEdit(114);
        return;
    }
    int amount = 0;
    // Accepts 0..65535; if the text is not such a number, amount stays 0.
    ReadNumber(quantity, 0, 65535, amount);
    const int row = m_nRememberedRow;
    // The row is replaced by a new one at the end, then sorted back into priority order. The
    // selection is then set at the old row index.
    m_MemberList.DeleteItem(row);
    AddMemberRow(priority, TrimmedInput(trader), customer, amount);
    SortByPriority();
    m_MemberList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ShowNextPriority();
    EnableEditButtons(false);
    FocusEdit(114);
    m_bModified = true;
}

void CPLSZDlg::OnDeleteMember()
{
    CString text;
    GetDlgItemText(117, text);
    int priority = 0, row = -1;
    // The member is found by the priority in the field, not by the list selection; the first row
    // whose item data matches is taken.
    if (!ReadNumber(text, 1, 1000, priority))
        return;
    for (int r = 0; r < m_MemberList.GetItemCount() && row < 0; ++r)
        if (static_cast<int>(m_MemberList.GetItemData(r)) == priority)
            row = r;
    if (row < 0)
        return;
    const CString customer = m_MemberList.GetItemText(row, 2);
    if (AfxMessageBox("确定要删除吗?", MB_YESNO) != IDYES)
        return;
    // The gateway's groups answer may have listed the members anew while the
    // question was open: the member goes only if it is still listed.
    row = FindCustomer(customer);
    if (row < 0)
        return;
    m_MemberList.DeleteItem(row);
    // Closes the gap left in the priorities.
    Renumber();
    ShowNextPriority();
    SetDlgItemText(114, "");
    SetDlgItemText(116, "");
    EnableEditButtons(false);
    FocusEdit(114);
    m_bModified = true;
}

void CPLSZDlg::Move(int to)
{
    const int from = m_MemberList.GetNextItem(-1, LVNI_SELECTED);
    const int count = m_MemberList.GetItemCount();
    // No selection, a target outside the list, or the same row does nothing but give the list
    // focus.
    if (from < 0 || to < 0 || to >= count || to == from) {
        m_MemberList.SetFocus();
        return;
    }
    CString texts[COLUMNS];
    for (int c = 0; c < COLUMNS; ++c)
        texts[c] = m_MemberList.GetItemText(from, c);
    m_MemberList.DeleteItem(from);
    // The moved row gets its item data from Renumber, so priorities follow the new order. For
    // example, with four rows, moving index 2 up gives to = 1, and that member's priority becomes
    // 2.
    m_MemberList.InsertItem(to, texts[0]);
    for (int c = 1; c < COLUMNS; ++c)
        m_MemberList.SetItemText(to, c, texts[c]);
    Renumber();
    m_MemberList.SetItemState(to, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_MemberList.SetSelectionMark(to);
    m_MemberList.EnsureVisible(to, FALSE);
    m_bModified = true;
}

// With no selection this gives -2, which Move rejects.
void CPLSZDlg::OnMoveUp() { Move(m_MemberList.GetNextItem(-1, LVNI_SELECTED) - 1); }

void CPLSZDlg::OnMoveDown()
{
    const int from = m_MemberList.GetNextItem(-1, LVNI_SELECTED);
    // With no selection, -1 is passed.
    Move(from < 0 ? -1 : from + 1);
}

void CPLSZDlg::OnMoveTop() { Move(0); }

void CPLSZDlg::OnMoveBottom() { Move(m_MemberList.GetItemCount() - 1); }

bool CPLSZDlg::SendGroup(size_t index)
{
    if (TheTradeSession().SendBatchGroups(static_cast<int>(index)))
        return true;
    AfxMessageBox("批量设置未能发送到网关，请稍后重新保存");
    return false;
}

void CPLSZDlg::OnSave()
{
    // Saving an empty list deletes the group instead.
    if (m_MemberList.GetItemCount() == 0) {
        OnDeleteGroup();
        return;
    }
    BatchSendList.clear();
    for (int row = 0; row < m_MemberList.GetItemCount(); ++row) {
        CBatchMemberRecord member{};
        // The priority comes from the item data and the quantity from the text; the group field is
        // the current index.
        member.priority = static_cast<uint16_t>(m_MemberList.GetItemData(row));
        PutField(member.trader, sizeof member.trader, m_MemberList.GetItemText(row, 1));
        PutField(member.customer, sizeof member.customer, m_MemberList.GetItemText(row, 2));
        member.quantity = static_cast<uint16_t>(std::atoi(m_MemberList.GetItemText(row, 3)));
        member.group = static_cast<uint16_t>(m_nGroup);
        BatchSendList.push_back(member);
    }
    const bool sent = SendGroup(m_nGroup);
    EnableEditButtons(false);
    FocusEdit(114);
    // What could not be written stays marked as unsaved.
    m_bModified = !sent;
}

void CPLSZDlg::OnAddGroup()
{
    // A new group is refused while any group is empty, so at most one empty group exists at a
    // time.
    for (const auto &group : BatchGroupTable)
        if (group.empty()) {
            MessageBoxA(m_hWnd, "存在没有成员的空组，无法新开组", "错误", MB_OK | MB_ICONSTOP);
            return;
        }
    // The new group becomes current and is shown with its 1-based number. It is only in the table
    // until a save sends it.
    BatchGroupTable.emplace_back();
    m_nGroup = BatchGroupTable.size() - 1;
    char text[24];
    std::snprintf(text, sizeof text, "%zu", BatchGroupTable.size());
    const int row = m_GroupList.InsertItem(m_GroupList.GetItemCount(), text);
    m_GroupList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_MemberList.DeleteAllItems();
    ShowNextPriority();
    EnableEditButtons(false);
    m_bModified = false;
}

void CPLSZDlg::OnDeleteGroup()
{
    // The group removed is the one selected in the group list, which need not be m_nGroup.
    const int selected = m_GroupList.GetNextItem(-1, LVNI_SELECTED);
    if (selected < 0 || static_cast<size_t>(selected) >= BatchGroupTable.size())
        return;
    const size_t count = BatchGroupTable.size();
    // Every group on the gateway is emptied, then the others are written again;
    // the first send that fails stops it, and the table keeps the groups for a
    // later save.
    BatchSendList.clear();
    for (size_t i = 0; i < count; ++i)
        if (!SendGroup(i))
            return;
    EnableEditButtons(false);
    FocusEdit(114);
    m_bModified = false;
    // The current group becomes the previous one when the last of several is deleted, and
    // otherwise keeps the index, which now holds the next group. For example, with 3 groups,
    // deleting index 2 gives 1, and deleting index 0 gives 0.
    m_nGroup = static_cast<size_t>(selected) + 1 == count && selected > 0 ? static_cast<size_t>(selected) - 1
                                                                          : static_cast<size_t>(selected);
    BatchGroupTable.erase(BatchGroupTable.begin() + selected);
    // Each remaining group is sent under its new index, with the group field of every member
    // rewritten, so the groups after the deleted one move down by one.
    for (size_t k = 0; k < BatchGroupTable.size(); ++k) {
        BatchSendList.clear();
        for (CBatchMemberRecord member : BatchGroupTable[k]) {
            member.group = static_cast<uint16_t>(k);
            BatchSendList.push_back(member);
        }
        if (!SendGroup(k))
            return;
    }
}

void CPLSZDlg::OnGroupClicked(NMHDR *, LRESULT *pResult)
{
    *pResult = 0;
    OnGroupClick();
}

void CPLSZDlg::OnGroupClick()
{
    const int selected = m_GroupList.GetNextItem(-1, LVNI_SELECTED);
    if (selected < 0)
        return;
    // Only a switch to another group with unsaved edits asks. The selected group is loaded from
    // the table either way, so on No the edits are lost.
    if (static_cast<size_t>(selected) != m_nGroup && m_bModified &&
        AfxMessageBox("组设置修改后没有保存，是否保存？", MB_YESNO) == IDYES)
        OnSave();
    m_nGroup = static_cast<size_t>(selected);
    ListMembers();
    m_bModified = false;
    m_nRememberedRow = -1;
    GetDlgItem(3)->EnableWindow(FALSE);
}

void CPLSZDlg::OnMemberChanged(NMHDR *pNMHDR, LRESULT *pResult)
{
    *pResult = 0;
    const auto *change = reinterpret_cast<NMLISTVIEW *>(pNMHDR);
    // Only a row becoming selected counts; deselection and other changes are ignored.
    if (!(change->uChanged & LVIF_STATE) || !(change->uNewState & LVIS_SELECTED) ||
        (change->uOldState & LVIS_SELECTED) || change->iItem < 0)
        return;
    const int row = change->iItem;
    // The fields take the row's values, so modify and delete act on this member.
    SetDlgItemText(1103, m_MemberList.GetItemText(row, 1));
    SetDlgItemText(117, m_MemberList.GetItemText(row, 0));
    SetDlgItemText(114, m_MemberList.GetItemText(row, 2));
    SetDlgItemText(116, m_MemberList.GetItemText(row, 3));
    m_nRememberedRow = row;
    m_nRememberedPriority = static_cast<int>(m_MemberList.GetItemData(row));
}

void CPLSZDlg::OnMemberSetFocus(NMHDR *, LRESULT *pResult)
{
    *pResult = 0;
    // Only the move buttons; modify waits for the list to lose focus.
    for (int id : MoveIds)
        GetDlgItem(id)->EnableWindow(MayEdit());
}

void CPLSZDlg::OnMemberKillFocus(NMHDR *, LRESULT *pResult)
{
    *pResult = 0;
    // The single selected row is remembered as the list loses focus, so clicking modify afterwards
    // still knows which member to change. With none, or with several, both modify and move go off.
    if (m_MemberList.GetSelectedCount() == 1) {
        m_nRememberedRow = m_MemberList.GetNextItem(-1, LVNI_SELECTED);
        m_nRememberedPriority = static_cast<int>(m_MemberList.GetItemData(m_nRememberedRow));
        EnableEditButtons(true);
    } else {
        EnableEditButtons(false);
    }
}
