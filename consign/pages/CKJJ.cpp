/*
 * Keeps ten digit shortcuts, keys 0 to 9, each with a variety code and a variety name. They are
 * shown as rows of a report list and stored in the settings file's "Variety key" and "Variety
 * name" sections under the digit. A double click on a row copies it into the three edits, and
 * because the key edit cannot be typed into, a key reaches it only that way. Confirming writes the
 * edits back into the row and the file and then empties them. The order page reads the same
 * sections when a contract is typed starting with a digit.
 */
#include "consign/pages/CKJJ.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "consign/pages/PageTemplates.h"
#include "consign/pages/SheetStatus.h"
#include "consign/session/ConsignState.h"
#include "platform/appframe/CDataExchange.h"
#include "platform/appframe/CommCtrl.h"
#include "platform/appframe/DialogTemplate.h"
#include "platform/win/Profile.h"

using namespace win;

BEGIN_MESSAGE_MAP(CKJJ, CPropertyPage)
    ON_NOTIFY(NM_DBLCLK, 1293, OnDblClkList)
    ON_BN_CLICKED(1297, OnConfirm)
    ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

constexpr DWORD HotKeyEditStyle = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;

const DialogItemTemplate HotKeyItems[] = {
    // Left of the list, which the page places 160 pixels from its left edge.
    {"Static", IDC_STATIC, 4, 10, 32, 8, SS_LEFT, 0, "快捷键"},
    {"Edit", 1294, 37, 8, 36, 12, HotKeyEditStyle | WS_DISABLED, 0, ""},
    {"Static", IDC_STATIC, 4, 28, 32, 8, SS_LEFT, 0, "品种代码"},
    {"Edit", 1295, 37, 26, 36, 12, HotKeyEditStyle, 0, ""},
    {"Static", IDC_STATIC, 4, 46, 32, 8, SS_LEFT, 0, "品种名称"},
    {"Edit", 1296, 37, 44, 36, 12, HotKeyEditStyle, 0, ""},
    {"Button", 1297, 37, 64, 36, 14, BS_PUSHBUTTON | WS_TABSTOP, 0, "确认"},
    {"SysListView32", 1293, 107, 5, 230, 125, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP,
     0, ""},
};

} // namespace

CKJJ::CKJJ() : CPropertyPage(IDD)
{
    RegisterPageTemplates();
    // The page's dialog is built from HotKeyItems and registered under IDD here, before any window
    // is made from it.
    RegisterDialogResource(IDD, TableTemplate(WS_CHILD | DS_CONTROL | DS_SETFONT, 340, 135, "&D快捷键", HotKeyItems));
}

void CKJJ::DoDataExchange(CDataExchange *pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, 1293, m_List);
    DDX_Control(pDX, 1296, m_NameEdit);
    DDX_Control(pDX, 1295, m_CodeEdit);
    DDX_Control(pDX, 1294, m_KeyEdit);
}

BOOL CKJJ::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    m_List.InsertColumn(0, "快捷键", LVCFMT_LEFT, 56);
    m_List.InsertColumn(1, "品种方式", LVCFMT_LEFT, 80);
    m_List.InsertColumn(2, "品种名称", LVCFMT_RIGHT, 80);
    // Keys missing from the file read as empty, so all ten rows exist, some perhaps with a blank
    // code and name.
    for (int i = 0; i < 10; ++i) {
        char key[4], code[128] = {}, name[128] = {};
        std::snprintf(key, sizeof key, "%d", i);
        GetPrivateProfileStringA("Variety key", key, "", code, sizeof code, SettingsPath);
        GetPrivateProfileStringA("Variety name", key, "", name, sizeof name, SettingsPath);
        m_List.InsertItem(i, key);
        m_List.SetItemText(i, 1, code);
        m_List.SetItemText(i, 2, name);
    }
    UseSheetFont(*this);
    return TRUE;
}

BOOL CKJJ::OnSetActive()
{
    ShowSheetStatus("设置快捷键");
    return CPropertyPage::OnSetActive();
}

// Enter moves to the next control instead of ending the sheet.
void CKJJ::OnOK() { NextDlgCtrl(); }

void CKJJ::OnDblClkList(NMHDR *pNMHDR, LRESULT *pResult)
{
    *pResult = 0;
    const int row = reinterpret_cast<NMITEMACTIVATE *>(pNMHDR)->iItem;
    // A double click below the last row reports item -1, which fills nothing.
    if (row < 0 || row >= m_List.GetItemCount())
        return;
    m_KeyEdit.SetWindowText(m_List.GetItemText(row, 0));
    m_CodeEdit.SetWindowText(m_List.GetItemText(row, 1));
    m_NameEdit.SetWindowText(m_List.GetItemText(row, 2));
    m_CodeEdit.SetFocus();
}

void CKJJ::OnConfirm()
{
    CString key, code, name;
    m_KeyEdit.GetWindowText(key);
    m_CodeEdit.GetWindowText(code);
    m_NameEdit.GetWindowText(name);
    if (!key.IsEmpty()) {
        // The key text is a row's own digit, so it names its row: "3" changes row 3.
        const int row = std::atoi(key);
        // Only the ten rows of the table can be changed.
        if (row >= 0 && row < m_List.GetItemCount()) {
            m_List.SetItemText(row, 0, key);
            m_List.SetItemText(row, 1, code);
            m_List.SetItemText(row, 2, name);
        }
    }
    // The code and name are stored with the key text as the entry name, where OnInitDialog and the
    // order page read them back.
    WritePrivateProfileStringA("Variety key", key, code, SettingsPath);
    WritePrivateProfileStringA("Variety name", key, name, SettingsPath);
    m_KeyEdit.SetWindowText("");
    m_CodeEdit.SetWindowText("");
    m_NameEdit.SetWindowText("");
}

void CKJJ::OnSize(UINT nType, int cx, int cy)
{
    Default();
    // A size message can come before DoDataExchange has attached the list. The list fills the page
    // right of x 160 with a 4-pixel margin: for example, a 500 by 300 page gives it 336 by 288.
    if (m_List.m_hWnd)
        m_List.MoveWindow(160, 8, cx - 4 - 160, cy - 4 - 8);
}
