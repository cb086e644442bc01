/*
 * Drives the login: asks for credentials and a site, connects to the first reachable server of
 * that site, then logs in to the trade session and stores the account, rights and order reference.
 * LoginLoop repeats until the login succeeds, the user cancels, a connect reports a negative
 * result, or too many logins are refused. With dialogFlag 0, no dialog is shown: the loop uses
 * LoginConnection as already loaded and gives up at the first failure to connect.
 */
#include "consign/session/ui/LoginLoop.h"

#include <cstdlib>
#include <cstring>

#include "consign/session/ConsignState.h"
#include "consign/session/IdentityPlugin.h"
#include "consign/session/LoginSupport.h"
#include "consign/session/ui/CServerTestDlg.h"
#include "consign/session/ui/CTradeLoginDlg.h"
#include "consign/session/ui/SiteKeys.h"
#include "platform/appframe/CWinApp.h"
#include "platform/win/Profile.h"

using namespace win;

namespace {

void Log(const char *text) { ConsignLog().WriteLine(text, 1); }

int ConfigInt(const char *key, int defaultValue)
{
    // A missing key gives the default.
    return static_cast<int>(GetPrivateProfileIntA("Config", key, defaultValue, SettingsPath));
}

// Runs the dialog and prepares the record of the chosen site: 1 go on and
// connect, 0 show the dialog again, -1 cancelled.
int AskUser()
{
    CTradeLoginDlg dialog(AfxGetMainWnd());
    if (dialog.DoModal() != IDOK)
        return -1;
    // Fills LoginConnection for the selected site with the typed user and passwords; the servers,
    // customer and identity fields read below come from there.
    LoadConnectionSettings(SettingsPath, ReadServerSelect(), dialog.m_strUser, dialog.m_strPassword,
                           dialog.m_strIdentityPassword, LoginConnection);
    CurrentServer.Empty();
    const ConnectionSettings &c = LoginConnection;
    // A port of 0 marks an unset server, so three zeros mean there is nothing to try.
    if (c.servers[0].port == 0 && c.servers[1].port == 0 && c.servers[2].port == 0) {
        AfxMessageBox("至少要指定一个服务器");
        return 0;
    }
    CString line;
    line.Format("%s 正在登录", c.customer);
    Log(line);
    if (!c.identityInUse) {
        OrderMethod = "consign";
        return 1;
    }
    const IdentityRequest request{c.identityLibrary, c.identityAddress, c.identityPort, c.customer,
                                  c.proxyInUse,      c.proxyAddress,    c.proxyPort};
    CString text;
    // On failure the plug-in's text is shown as the error; on success that text becomes
    // OrderMethod in place of "consign".
    if (!RunIdentityPlugin(request, c.identityPassword, text)) {
        AfxMessageBox(text);
        return 0;
    }
    OrderMethod = text;
    return 1;
}

} // namespace

int LoginLoop(int dialogFlag)
{
    CTradeSession &session = TheTradeSession();
    session.m_PingInterval = ConfigInt("Ping Interval", 20);
    session.m_PingTimeOut = static_cast<DWORD>(ConfigInt("Ping TimeOut", 2500));
    int refusals = 0;
    bool connected = false;
    bool ask = dialogFlag != 0;
    for (;;) {
        if (ask) {
            const int asked = AskUser();
            if (asked < 0)
                return 0;
            if (asked == 0)
                continue;
        }
        ask = dialogFlag != 0;

        // Servers are tried in order, skipping unset ones. A negative result ends the whole login,
        // 1 stops at that server, and anything else moves on to the next.
        for (const ServerSlot &slot : LoginConnection.servers) {
            if (slot.port == 0)
                continue;
            const int result = ConnectGatewayServer(slot.address, slot.port, dialogFlag);
            if (result < 0)
                return 0;
            if (result == 1) {
                CurrentServer = slot.address;
                connected = true;
                break;
            }
            CurrentServer.Empty();
        }
        // After a failed connect the user sees the error and the server test dialog, then the loop
        // asks again.
        if (!connected) {
            if (!dialogFlag)
                return 0;
            CString text;
            text.Format("连接错误：%s", SocketErrorText(CAsyncSocket::GetLastError()));
            AfxMessageBox(text);
            Log(text);
            CServerTestDlg test(AfxGetMainWnd());
            test.DoModal();
            continue;
        }

        ClientMode = ReadClientMode(SettingsPath, HandOverStart, false);
        char packed[17] = {};
        // A result of -1 and the other negative results get different messages.
        const int packResult = PackCustomerNumber(LoginConnection.customer, packed);
        if (packResult < 0) {
            if (dialogFlag)
                AfxMessageBox(packResult == -1 ? "客户号中含有非数字！" : "客户号长度非法！");
            return 0;
        }
        CString customer = LoginConnection.customer;
        CString rights, number;
        // When packing changed the number, a first login with the packed number returns in rights
        // the account used for the real login below; an empty answer ends the login.
        if (std::strcmp(packed, LoginConnection.customer) != 0) {
            session.Login('*', ClientMode, packed, LoginConnection.password, rights, number);
            if (rights.IsEmpty()) {
                if (dialogFlag)
                    AfxMessageBox("客户属性编码不存在！");
                return 0;
            }
            customer = rights;
        }
        if (session.Login('*', ClientMode, customer, LoginConnection.password, rights, number)) {
            // Rights without 'A' refuse the program even after a successful login.
            if (rights.Find('A') < 0) {
                Log("无权运行此程序!");
                if (dialogFlag)
                    AfxMessageBox("无权运行此程序!");
                return 0;
            }
            LoginAccount = customer;
            RightsText = rights;
            if (ClientMode == 7)
                session.QueryClientMode('*', customer);
            ClearSettleFolder();
            // The number returned by the login seeds OrderReference; atoi gives 0 for text that is
            // not a number.
            OrderReference = std::atoi(number);
            return 1;
        }

        Log(session.m_szMessage);
        // A login ended by the connection closing has no text: the close's own box told it.
        if (dialogFlag && session.m_szMessage[0])
            AfxMessageBox(session.m_szMessage);
        // refusals reaches 3 after three refused logins, so the fourth refusal returns 0.
        if (refusals > 2)
            return 0;
        ++refusals;
        // The connection is closed so the next round connects afresh, after asking the user again
        // when dialogs are on.
        if (connected) {
            session.Close();
            connected = false;
        }
    }
}
