/*
 * The "other" page of the main sheet: changing the trade, fund or communication password, the help
 * texts, and the options for message popups and keeping the main window on top. Its dialog is
 * built from the item table below, registered in the constructor. DoDataExchange binds the
 * controls to member fields, which LoadOptions fills from the Config section of the settings file
 * and SaveOptions writes back there. The popup-option checkboxes and the stay-time edit pull
 * control values into the fields at once through UpdateData. A password attempt empties the three
 * password fields whatever its outcome.
 */
#include "consign/pages/COtherPage.h"

#include <cstdio>
#include <iterator>

#include "consign/pages/PageTemplates.h"
#include "consign/pages/SheetStatus.h"
#include "consign/session/ConsignState.h"
#include "consign/session/IdentityPlugin.h"
#include "platform/appframe/CDataExchange.h"
#include "platform/appframe/CWinApp.h"
#include "platform/appframe/DialogTemplate.h"
#include "platform/win/Profile.h"

using namespace win;

BEGIN_MESSAGE_MAP(COtherPage, CPropertyPage)
    ON_BN_CLICKED(1010, OnChangePassword)
    ON_BN_CLICKED(1124, OnPopup)
    ON_BN_CLICKED(1125, OnTakeData)
    ON_BN_CLICKED(1126, OnTakeData)
    ON_BN_CLICKED(1059, OnTakeData)
    ON_EN_CHANGE(1128, OnTakeData)
    ON_BN_CLICKED(1226, OnAlwaysOnTop)
END_MESSAGE_MAP()

namespace {

// True for a text of nothing but blanks (ASCII blanks, tabs, the full-width
// blank), or of nothing at all.
bool IsBlankPassword(const char *text)
{
    // The bytes are read as unsigned so that the full-width blank's two 0xA1 bytes compare as
    // written; a lone 0xA1 before the terminator fails the pair test and ends in false.
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    while (*p) {
        if (*p == ' ' || *p == '\t')
            ++p;
        else if (p[0] == 0xA1 && p[1] == 0xA1)
            p += 2;
        else
            return false;
    }
    // Also reached at once for an empty text, so an empty password counts as blank.
    return true;
}
constexpr DWORD EditStyle = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD PasswordStyle = EditStyle | ES_PASSWORD;
constexpr DWORD CheckStyle = BS_AUTOCHECKBOX | WS_TABSTOP;

// Everything lies within the 514 × 214 pixels a page has in the smallest main
// window; the help stands under the password group, the window option under
// the message options.
const DialogItemTemplate OtherItems[] = {
    {"Button", IDC_STATIC, 4, 2, 160, 70, BS_GROUPBOX, 0, " 更改密码 "},
    {"Button", 1222, 10, 12, 46, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 0, "交易密码"},
    {"Button", 1223, 58, 12, 46, 10, BS_AUTORADIOBUTTON, 0, "资金密码"},
    {"Button", 1228, 106, 12, 46, 10, BS_AUTORADIOBUTTON, 0, "通讯密码"},
    {"Static", IDC_STATIC, 10, 27, 36, 8, SS_LEFT, 0, "旧密码"},
    {"Edit", 1001, 50, 25, 66, 12, PasswordStyle | WS_GROUP, 0, ""},
    {"Static", IDC_STATIC, 10, 41, 36, 8, SS_LEFT, 0, "新密码"},
    {"Edit", 1002, 50, 39, 66, 12, PasswordStyle, 0, ""},
    {"Static", IDC_STATIC, 10, 55, 36, 8, SS_LEFT, 0, "确认密码"},
    {"Edit", 1003, 50, 53, 66, 12, PasswordStyle, 0, ""},
    {"Button", 1010, 120, 52, 40, 14, BS_PUSHBUTTON | WS_TABSTOP, 0, "更改密码"},
    {"Button", IDC_STATIC, 4, 74, 160, 38, BS_GROUPBOX, 0, " 帮助 "},
    {"Static", 1051, 10, 84, 150, 8, SS_LEFT, 0, ""},
    {"Static", 1052, 10, 93, 150, 8, SS_LEFT, 0, "ALT + 数字键切换到相应页"},
    {"Static", 1053, 10, 102, 150, 8, SS_LEFT, 0, "上下箭头切换输入框"},
    {"Button", IDC_STATIC, 170, 2, 120, 70, BS_GROUPBOX, 0, " 信息提示 "},
    {"Button", 1124, 176, 12, 60, 10, CheckStyle, 0, "弹出窗口"},
    {"Button", 1125, 186, 25, 48, 10, CheckStyle, 0, "系统信息"},
    {"Button", 1126, 238, 25, 48, 10, CheckStyle, 0, "人工信息"},
    {"Button", 1244, 186, 38, 48, 10, CheckStyle, 0, "错误信息"},
    {"Static", 1129, 186, 55, 50, 8, SS_LEFT, 0, "窗口停留时间"},
    {"Edit", 1128, 238, 53, 30, 12, EditStyle | ES_NUMBER, 0, ""},
    {"Static", 1130, 272, 55, 12, 8, SS_LEFT, 0, "秒"},
    {"Static", IDC_STATIC, 176, 80, 40, 8, SS_LEFT, 0, "窗口样式："},
    {"Button", 1226, 220, 79, 60, 10, CheckStyle, 0, "始终在顶层"},
};

// The options are 0 or 1 in the file; any other value counts as off.
int ReadOption(LPCSTR key)
{
    // A missing key yields the default 0, so an option absent from the file is off.
    const int value = static_cast<int>(GetPrivateProfileIntA("Config", key, 0, SettingsPath));
    return value == 1 ? 1 : 0;
}

void WriteOption(LPCSTR key, int value)
{
    // Sixteen characters hold any int written as decimal, sign included.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    WritePrivateProfileStringA("Config", key, text, SettingsPath);
}

} // namespace

COtherPage::COtherPage() : CPropertyPage(IDD)
{
    RegisterPageTemplates();
    // The page's dialog resource is registered under IDD from the item table, 340 by 135 dialog
    // units, for the page created from IDD to use.
    RegisterDialogResource(IDD, TableTemplate(WS_CHILD | DS_CONTROL | DS_SETFONT, 340, 135, "&C其它", OtherItems));
}

void COtherPage::DoDataExchange(CDataExchange *pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, 1226, m_OnTopButton);
    DDX_Text(pDX, 1001, m_strOldPassword);
    // Each password field is limited to 10 characters when read from the page.
    DDV_MaxChars(pDX, m_strOldPassword, 10);
    DDX_Text(pDX, 1002, m_strNewPassword);
    DDV_MaxChars(pDX, m_strNewPassword, 10);
    DDX_Text(pDX, 1003, m_strConfirm);
    DDV_MaxChars(pDX, m_strConfirm, 10);
    DDX_Check(pDX, 1126, m_bManualInfo);
    DDX_Check(pDX, 1124, m_bPopup);
    DDX_Check(pDX, 1125, m_bSystemInfo);
    // A stay time outside 0 to 999 fails the validation when reading the page.
    DDX_Text(pDX, 1128, m_nStay);
    DDV_MinMaxInt(pDX, m_nStay, 0, 999);
    // The radio group starting at 1222 gives 0 for the trade password, 1 for the fund password
    // (1223) and 2 for the communication password (1228), the cases of OnChangePassword.
    DDX_Radio(pDX, 1222, m_nPasswordKind);
    DDX_Check(pDX, 1226, m_bAlwaysOnTop);
    DDX_Check(pDX, 1244, m_bErrorInfo);
}

void COtherPage::LoadOptions()
{
    m_bAlwaysOnTop = ReadOption("SysModal");
    m_bPopup = ReadOption("InfoPopup");
    m_bSystemInfo = ReadOption("SystemInfo");
    m_bManualInfo = ReadOption("ManualInfo");
    m_bErrorInfo = ReadOption("ErrorInfo");
    // A stay time outside what the field accepts is brought into its range, so
    // that the page can be left and the value written back is a valid one.
    const int stay = static_cast<int>(GetPrivateProfileIntA("Config", "InfoWindowStay", 0, SettingsPath));
    // For example, a stored 1500 becomes 999 and -5 becomes 0.
    m_nStay = stay < 0 ? 0 : stay > 999 ? 999 : stay;
}

void COtherPage::TakeOptions()
{
    // UpdateData needs the window; before the page exists the fields keep the values they already
    // have.
    if (m_hWnd)
        UpdateData(TRUE);
}

BOOL COtherPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    LoadOptions();
    // Each initialization starts with the trade password selected.
    m_nPasswordKind = 0;
    UpdateData(FALSE);
    // Unlike OnPopup, withErrors is false here, so the error-message option stays enabled while
    // the other popup options are disabled.
    if (!m_bPopup)
        EnablePopupOptions(false, false);
    // In client mode 1 the fund-password choice is disabled.
    if (ClientMode == 1)
        if (CWnd *fund = GetDlgItem(1223))
            fund->EnableWindow(FALSE);
    UseSheetFont(*this);
    return TRUE;
}

void COtherPage::EnablePopupOptions(bool enable, bool withErrors)
{
    // The system and manual message checkboxes and the stay-time edit with its two labels follow
    // the popup option.
    for (int id : {1125, 1126, 1128, 1129, 1130})
        if (CWnd *control = GetDlgItem(id))
            control->EnableWindow(enable);
    if (withErrors)
        if (CWnd *errors = GetDlgItem(1244))
            errors->EnableWindow(enable);
}

BOOL COtherPage::OnSetActive()
{
    CString help;
    // Rebuilt on each activation from the current hot-key text.
    help.Format("按 %s 隐藏，再按一次显示", static_cast<LPCSTR>(HotKeyText));
    SetDlgItemText(1051, help);
    ShowSheetStatus("本页可以修改密码");
    return CPropertyPage::OnSetActive();
}

BOOL COtherPage::OnKillActive()
{
    UpdateData(TRUE);
    return CPropertyPage::OnKillActive();
}

void COtherPage::OnPopup()
{
    // The check state is read first so that m_bPopup holds the new state.
    UpdateData(TRUE);
    EnablePopupOptions(m_bPopup != 0, true);
}

void COtherPage::OnTakeData() { UpdateData(TRUE); }

void COtherPage::OnAlwaysOnTop()
{
    CWnd *main = AfxGetMainWnd();
    if (!main || !main->m_hWnd)
        return;
    // Reads the button directly, since a click on 1226 does not refresh m_bAlwaysOnTop until the
    // next UpdateData.
    main->SetWindowPos(m_OnTopButton.GetCheck() ? &wndTopMost : &wndNoTopMost, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE);
}

bool COtherPage::IsAlwaysOnTop() const
{
    // Before the control exists, the value loaded from the settings file answers.
    return m_OnTopButton.m_hWnd ? m_OnTopButton.GetCheck() == BST_CHECKED : m_bAlwaysOnTop != 0;
}

void COtherPage::OnChangePassword()
{
    UpdateData(TRUE);
    // A mismatch is reported before the blank check, so blank but differing texts get the mismatch
    // message.
    if (m_strNewPassword != m_strConfirm) {
        ShowSheetStatus("两次输入的密码不一致");
    } else if (IsBlankPassword(m_strNewPassword)) {
        // An empty password would open the account to anyone, and one of
        // blanks only is as good as none: never sent.
        ShowSheetStatus("新密码不能为空");
    } else {
        CTradeSession &session = TheTradeSession();
        // Trade and fund changes report to the status line; the communication change shows its own
        // message box instead.
        switch (m_nPasswordKind) {
        case 0:
            if (session.ChangeTradePassword(LoginAccount, m_strOldPassword, m_strNewPassword))
                ShowSheetStatus("交易密码修改成功");
            else
                ShowSheetStatus(session.m_szMessage);
            break;
        case 1:
            if (session.ChangeFundPassword(m_strOldPassword, m_strNewPassword))
                ShowSheetStatus("资金密码修改成功");
            else
                ShowSheetStatus(session.m_szMessage);
            break;
        case 2:
            ChangeCommPassword(m_strOldPassword, m_strNewPassword);
            break;
        default:
            break;
        }
    }
    // Cleared on every path, refused ones included, and pushed back to the page.
    m_strOldPassword.Empty();
    m_strNewPassword.Empty();
    m_strConfirm.Empty();
    UpdateData(FALSE);
}

BOOL COtherPage::ChangeCommPassword(LPCSTR oldPassword, LPCSTR newPassword)
{
    const ConnectionSettings &c = LoginConnection;
    // The request comes from the identity and proxy settings of the login connection.
    const IdentityRequest request{c.identityLibrary, c.identityAddress, c.identityPort, c.customer,
                                  c.proxyInUse,      c.proxyAddress,     c.proxyPort};
    CString message;
    const BOOL changed = ChangeIdentityPassword(c.identityInUse, request, oldPassword, newPassword, message);
    // The message is shown whether or not the change succeeded.
    AfxMessageBox(message, MB_ICONINFORMATION);
    return changed;
}

void COtherPage::SaveOptions() const
{
    // Booleans are written as 1 or 0, the only values ReadOption counts as on and off.
    WriteOption("SysModal", m_bAlwaysOnTop ? 1 : 0);
    WriteOption("InfoPopup", m_bPopup ? 1 : 0);
    WriteOption("SystemInfo", m_bSystemInfo ? 1 : 0);
    WriteOption("ManualInfo", m_bManualInfo ? 1 : 0);
    WriteOption("ErrorInfo", m_bErrorInfo ? 1 : 0);
    // Written as held; LoadOptions brings it back into 0 to 999 when read.
    WriteOption("InfoWindowStay", m_nStay);
}
