#include "consign/pages/StatementConfirmation.h"

#include <string>

#include "consign/pages/CSettleConfirmDlg.h"
#include "consign/pages/StatementFiles.h"
#include "consign/session/ConsignState.h"
#include "platform/appframe/CWinApp.h"
#include "platform/win/File.h"

using namespace win;

StatementOwed OwedStatement = StatementOwed::nothing;

namespace {

void Log(const char *text) { ConsignLog().WriteLine(text, 1); }

// A step that failed because the connection went (its close has told the
// user) leaves the step owed; any other failure skips the confirmation.
StatementOutcome FailedStep(StatementOwed owed)
{
    if (TheTradeSession().m_bLoggedIn)
        return StatementOutcome::settled;
    OwedStatement = owed;
    Log("结帐单确认因网络连接中断推迟到重新登录后");
    return StatementOutcome::owed;
}

StatementOutcome SendConfirmation(const CString &customer)
{
    if (TheTradeSession().ConfirmSettlement(customer)) {
        Log("确认结帐单成功");
        return StatementOutcome::settled;
    }
    if (!TheTradeSession().m_bLoggedIn)
        return FailedStep(StatementOwed::confirmation);
    Log("确认结帐单失败");
    return StatementOutcome::settled;
}

} // namespace

StatementOutcome ConfirmTodaysStatement(CWnd *parent)
{
    CTradeSession &session = TheTradeSession();
    const CString customer = LoginAccount;
    OwedStatement = StatementOwed::nothing;
    session.m_SettleFlag = 0;
    if (!session.QuerySettleFlag(customer, 0, "T_SETTLE"))
        return FailedStep(StatementOwed::question);
    if (session.m_SettleFlag == 0 || session.m_SettleFlag == '0')
        return StatementOutcome::settled;
    session.m_strSettleConfirm.Empty();
    if (!session.QuerySettleConfirm(customer))
        return FailedStep(StatementOwed::question);
    // "<date>:0" while today's statement waits for its confirmation.
    if (session.m_strSettleConfirm.GetLength() < 10 || session.m_strSettleConfirm[9] != '0')
        return StatementOutcome::settled;
    if (!IsStatementCustomer(customer))
        return StatementOutcome::settled;
    if (!session.RequestSettlementStatement(customer, ""))
        return FailedStep(StatementOwed::question);
    UnpackStatement(customer);
    std::string text;
    const bool read = ReadStatementFile(StatementTextPath(customer), text);
    DeleteFileA(StatementArchivePath(customer));
    DeleteFileA(StatementTextPath(customer));
    if (!read) {
        AfxMessageBox("结帐单文件打开失败");
        return StatementOutcome::refused;
    }
    Log("登录过程中取结帐单成功");
    CSettleConfirmDlg dialog(parent);
    dialog.m_strStatement = JoinStatementLines(text.data(), text.size());
    if (dialog.DoModal() == IDOK)
        return SendConfirmation(customer);
    if (session.m_SettleFlag == '2') {
        Log("没有确认结帐单");
        return StatementOutcome::refused;
    }
    return StatementOutcome::settled;
}

StatementOutcome SettleOwedStatement(CWnd *parent)
{
    // A step under way (its dialog's loop runs the login of a reconnection)
    // finishes itself.
    static bool running = false;
    if (running)
        return StatementOutcome::owed;
    running = true;
    StatementOutcome outcome = StatementOutcome::settled;
    const StatementOwed owed = OwedStatement;
    OwedStatement = StatementOwed::nothing;
    if (owed == StatementOwed::question)
        outcome = ConfirmTodaysStatement(parent);
    else if (owed == StatementOwed::confirmation)
        outcome = SendConfirmation(LoginAccount);
    running = false;
    return outcome;
}
