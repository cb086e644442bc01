/*
 * Edits one stored server group (site): its name, an optional identity plug-in with its address
 * and port, and up to three servers, each with an enable check, address and port. OnInitDialog
 * fills the plug-in list and, in CHANGE mode, loads the selected site's keys. The click and
 * selection handlers only call EnableFields to grey out what is unused. OnOK validates the fields,
 * writes the site's keys and updates ServerCount and ServerSelect, appending a new site in ADD
 * mode or when none exist.
 */
#include "consign/session/ui/CServerGroupDlg.h"

#include <cstdio>

#include "consign/session/ConsignState.h"
#include "consign/session/ui/SessionDialogs.h"
#include "consign/session/ui/SiteKeys.h"
#include "platform/appframe/CDataExchange.h"

using namespace win;

namespace {

// Index k of these three tables is server k+1: its enable check, address edit and port edit,
// matching the rows of the group layout.
const int CheckIds[3] = {1225, 1237, 1243};
const int GroupAddressIds[3] = {1233, 1231, 1240};
const int GroupPortIds[3] = {1206, 1236, 1242};

} // namespace

BEGIN_MESSAGE_MAP(CServerGroupDlg, CDialog)
    ON_BN_CLICKED(1202, OnIdentityCheck)
    ON_CBN_SELCHANGE(1193, OnPluginChange)
    ON_BN_CLICKED(1225, OnServerCheck)
    ON_BN_CLICKED(1237, OnServerCheck)
    ON_BN_CLICKED(1243, OnServerCheck)
END_MESSAGE_MAP()

CServerGroupDlg::CServerGroupDlg(CWnd *pParent) : CDialog(IDD_SERVER_GROUP, pParent)
{
    RegisterSessionDialogs();
}

void CServerGroupDlg::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 1193, pluginList_);
}

BOOL CServerGroupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    PlaceAtOwnersCorner(*this);
    ListIdentityPlugins(plugins_);
    for (const IdentityPluginInfo &p : plugins_)
        pluginList_.AddString(p.caption);
    if (!plugins_.empty())
        pluginList_.SetCurSel(0);
    // With no stored sites there is nothing to change, so the dialog always adds.
    if (ReadServerCount() == 0)
        m_nMode = ADD;
    if (m_nMode == CHANGE) {
        int site = ReadServerSelect();
        const int count = ReadServerCount();
        // Clamps the stored selection into 1..count: with 3 sites, 5 becomes 3 and 0 becomes 1.
        site = site > count ? count : site < 1 ? 1 : site;
        SetDlgItemText(1222, ReadGroupText(site, "ServerName"));
        for (int k = 0; k < 3; ++k) {
            char key[16];
            std::snprintf(key, sizeof key, "UseServer%d", k + 1);
            CheckDlgButton(CheckIds[k], ReadGroupInt(site, key) != 0);
            std::snprintf(key, sizeof key, "Server%dIP", k + 1);
            SetDlgItemText(GroupAddressIds[k], ReadGroupText(site, key));
            std::snprintf(key, sizeof key, "Server%dPort", k + 1);
            SetDlgItemText(GroupPortIds[k], ReadGroupText(site, key));
        }
        SetDlgItemText(1234, ReadGroupText(site, "ValidateIP"));
        SetDlgItemText(1235, ReadGroupText(site, "ValidatePort"));
        // Identity stays off when no plug-in is installed, even if the site stored it as on.
        const bool identity = ReadGroupInt(site, "UseValidate") != 0 && !plugins_.empty();
        CheckDlgButton(1202, identity);
        if (identity) {
            const CString library = ReadGroupText(site, "ValidateDll");
            // The plug-in whose file name matches ValidateDll, ignoring case, is selected. With no
            // match the first stays selected; with several matches the last one wins.
            for (size_t i = 0; i < plugins_.size(); ++i)
                if (plugins_[i].fileName.CompareNoCase(library) == 0)
                    pluginList_.SetCurSel(static_cast<int>(i));
        }
    }
    EnableFields();
    return TRUE;
}

void CServerGroupDlg::EnableFields()
{
    const BOOL identity = IsDlgButtonChecked(1202) ? TRUE : FALSE;
    const int plugin = pluginList_.GetCurSel();
    // A plug-in that brings its own default address needs none typed, so its address edit and the
    // label 1199 stay greyed.
    const bool defaultAddress =
        plugin >= 0 && plugin < static_cast<int>(plugins_.size()) && plugins_[plugin].defaultAddress != 0;
    GetDlgItem(1193)->EnableWindow(identity);
    GetDlgItem(1234)->EnableWindow(identity && !defaultAddress);
    GetDlgItem(1199)->EnableWindow(identity && !defaultAddress);
    GetDlgItem(1235)->EnableWindow(identity);
    for (int k = 0; k < 3; ++k) {
        const BOOL on = IsDlgButtonChecked(CheckIds[k]) ? TRUE : FALSE;
        GetDlgItem(GroupAddressIds[k])->EnableWindow(on);
        GetDlgItem(GroupPortIds[k])->EnableWindow(on);
    }
}

void CServerGroupDlg::OnIdentityCheck()
{
    // Without any plug-in the box cannot stay checked.
    if (IsDlgButtonChecked(1202) && plugins_.empty()) {
        CheckDlgButton(1202, BST_UNCHECKED);
        MessageBox("没有身份认证动态连接库！", "错误", MB_OK | MB_ICONSTOP);
    }
    EnableFields();
}

void CServerGroupDlg::OnPluginChange() { EnableFields(); }
void CServerGroupDlg::OnServerCheck() { EnableFields(); }

void CServerGroupDlg::OnOK()
{
    CWnd *focus = CWnd::GetFocus();
    // Pressing Enter in a field also reaches OnOK. Unless the OK button itself has focus, focus
    // moves on to the next control and nothing is saved.
    if (!focus || focus->m_hWnd != GetDlgItem(IDOK)->m_hWnd) {
        NextDlgCtrl();
        return;
    }
    // fail shows the error box and leaves the dialog open; each check below returns at the first
    // failing field.
    auto fail = [&](const char *text) { MessageBox(text, "错误", MB_OK | MB_ICONSTOP); };
    CString name, identityAddress, identityPort;
    GetDlgItemText(1222, name);
    GetDlgItemText(1234, identityAddress);
    GetDlgItemText(1235, identityPort);
    const bool identity = IsDlgButtonChecked(1202) != 0;
    const int plugin = pluginList_.GetCurSel();
    const IdentityPluginInfo *chosen =
        identity && plugin >= 0 && plugin < static_cast<int>(plugins_.size()) ? &plugins_[plugin] : nullptr;
    if (name.IsEmpty())
        return fail("服务器名为空");
    // The identity address and port are required only when the chosen plug-in lacks a default
    // address.
    if (chosen && !chosen->defaultAddress) {
        if (identityAddress.IsEmpty())
            return fail("身份认证服务器地址为空");
        if (identityPort.IsEmpty())
            return fail("身份认证服务器端口号为空");
    }
    CString addresses[3], ports[3];
    bool enabled[3];
    int first = 0;
    for (int k = 0; k < 3; ++k) {
        enabled[k] = IsDlgButtonChecked(CheckIds[k]) != 0;
        GetDlgItemText(GroupAddressIds[k], addresses[k]);
        GetDlgItemText(GroupPortIds[k], ports[k]);
        // first is the 1-based number of the lowest enabled server, or 0 when none is enabled.
        if (enabled[k] && first == 0)
            first = k + 1;
    }
    if (first == 0)
        return fail("至少要设置一个服务器");
    for (int k = 0; k < 3; ++k) {
        if (!enabled[k])
            continue;
        char text[32];
        if (addresses[k].IsEmpty()) {
            std::snprintf(text, sizeof text, "服务器%d地址为空", k + 1);
            return fail(text);
        }
        if (ports[k].IsEmpty()) {
            std::snprintf(text, sizeof text, "服务器%d端口为空", k + 1);
            return fail(text);
        }
    }
    int count = ReadServerCount();
    int site;
    // New sites are appended: with 2 sites in ADD mode, site and count both become 3, and count is
    // later stored as ServerCount.
    if (count == 0 || m_nMode == ADD) {
        site = ++count;
    } else {
        site = ReadServerSelect();
        site = site > count ? count : site < 1 ? 1 : site;
    }
    WriteGroupText(site, "ServerName", name);
    if (chosen) {
        WriteGroupText(site, "UseValidate", "1");
        WriteGroupText(site, "ValidateUsePassword", chosen->usePassword ? "1" : "0");
        WriteGroupText(site, "ValidateDefaultIP", chosen->defaultAddress ? "1" : "0");
        // For a default-address plug-in, the address and port are stored empty whatever the edits
        // hold.
        WriteGroupText(site, "ValidateIP", chosen->defaultAddress ? "" : static_cast<const char *>(identityAddress));
        WriteGroupText(site, "ValidatePort", chosen->defaultAddress ? "" : static_cast<const char *>(identityPort));
        WriteGroupText(site, "ValidateDll", chosen->fileName);
    } else {
        // Without identity, all six validation keys are reset, so no setting from an earlier
        // plug-in remains.
        for (const char *key : {"UseValidate", "ValidateUsePassword", "ValidateDefaultIP"})
            WriteGroupText(site, key, "0");
        for (const char *key : {"ValidateIP", "ValidatePort", "ValidateDll"})
            WriteGroupText(site, key, "");
    }
    char value[16];
    std::snprintf(value, sizeof value, "%d", first);
    WriteGroupText(site, "FirstServer", value);
    // Addresses and ports of disabled servers are stored too, so OnInitDialog still shows them the
    // next time the site is changed.
    for (int k = 0; k < 3; ++k) {
        char key[16];
        std::snprintf(key, sizeof key, "UseServer%d", k + 1);
        WriteGroupText(site, key, enabled[k] ? "1" : "0");
        std::snprintf(key, sizeof key, "Server%dIP", k + 1);
        WriteGroupText(site, key, addresses[k]);
        std::snprintf(key, sizeof key, "Server%dPort", k + 1);
        WriteGroupText(site, key, ports[k]);
    }
    WriteLoginInt("ServerCount", count);
    // The saved site becomes the selected one.
    WriteLoginInt("ServerSelect", site);
    EndDialog(IDOK);
}
