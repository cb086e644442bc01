// The requests of the trade session: one builder per request code, each body
// laid out field by field, and the waits of the requests that need their answer.
#include "consign/session/TradeSession.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "consign/session/ConsignState.h"
#include "consign/session/Helpers.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Thread.h"
#include "platform/win/Time.h"

using namespace win;

namespace {

// Size of every stored-procedure body. Layout: user id in bytes 0–9, customer in 10–19, the kind
// byte at 20, 20-byte parameter slots from 21, a flag byte at 141, and the procedure name in
// 147–186.
constexpr int PROCEDURE_BODY = 188;
constexpr int QUERY_BODY = 61;

// A stored-procedure body: user id, customer, kind and procedure name.
void StartProcedure(BYTE *body, LPCSTR user, LPCSTR customer, BYTE kind, LPCSTR name)
{
    // Zeroing first means any field or parameter slot left unwritten goes out as zero bytes.
    std::memset(body, 0, PROCEDURE_BODY);
    PutField(body, 10, user);
    PutField(body + 10, 10, customer);
    body[20] = kind;
    PutField(body + 147, 40, name);
}

// Parameters are numbered from 1. Slot n starts at 21 + 20·(n−1): n=1 starts at 21 and n=6 at 121,
// so slot 6 ends right before the flag byte at 141.
void PutParameter(BYTE *body, int n, LPCSTR text)
{
    PutField(body + 21 + 20 * (n - 1), 20, text);
}

// Whether a procedure answer is the one of this kind.
CGatewaySocket::AnswerMatch ProcedureKind(BYTE kind)
{
    // The answer carries the kind byte at the same offset 20 as the request, so a waiting call
    // accepts only the answer of its own procedure.
    return [kind](const GatewayPacket &packet) { return packet.body[20] == kind; };
}

} // namespace

// Returns true when the request must be refused, after a modal box has been shown. It returns
// false, and shows nothing, when a login has succeeded.
bool CTradeSession::RefuseNotLoggedIn()
{
    if (m_bLoggedIn)
        return false;
    MessageBoxA(0, "没有登录，请先登录", ProgramName(), MB_OK);
    return true;
}

// Fills the 99-byte login body used by both Login and SendLogin, so the two send the same layout.
void CTradeSession::BuildLogin(BYTE *body, BYTE loginKind)
{
    std::memset(body, 0, 99);
    PutField(body, 10, "consign");
    PutField(body + 10, 10, m_strUserId);
    // Login kind 7 repeats the user id in the second 10-byte field. Other kinds leave it zero.
    if (loginKind == 7)
        PutField(body + 20, 10, m_strUserId);
    PutField(body + 30, 15, m_strPassword);
    CString local;
    UINT port = 0;
    // The local address is written only when the socket name can be read; otherwise bytes 46–60
    // stay zero.
    if (GetSockName(local, port))
        PutField(body + 46, 15, local);
    body[62] = '*';
    body[63] = loginKind;
    char first[13], second[13];
    GetAdapterAddresses(first, second);
    PutField(body + 65, 12, first);
    PutField(body + 77, 12, second);
}

// Stores the credentials and login kind before building the body, because BuildLogin reads them
// from the members. It then sends code 50 and blocks until answer 178 arrives.
bool CTradeSession::Login(char marker, BYTE loginKind, LPCSTR account, LPCSTR password,
                          CString &rights, CString &number)
{
    m_strUserId = account;
    m_strPassword = password;
    m_LoginKind = loginKind;
    // Cleared before sending, so a failed send or wait leaves the session logged out.
    m_bLoggedIn = 0;
    BYTE body[99];
    BuildLogin(body, loginKind);
    if (!SendRequest(50, body, sizeof body, marker))
        return false;
    if (!WaitForAnswer(178, false))
        return false;
    const BYTE *answer = m_Answer.body.data();
    // Copying into a zeroed 160-byte record keeps the reads at offsets 33, 43–58 and 75 inside the
    // buffer even when the answer is shorter. The missing bytes then read as zero.
    BYTE record[160] = {};
    std::memcpy(record, answer, std::min<size_t>(m_Answer.body.size(), sizeof record));
    rights = CString(reinterpret_cast<const char *>(record + 33),
                     static_cast<int>(strnlen(reinterpret_cast<const char *>(record + 33), 10)));
    number = CString(reinterpret_cast<const char *>(record + 75),
                     static_cast<int>(strnlen(reinterpret_cast<const char *>(record + 75), 20)));
    SetClockFromLogin(record);
    // Success depends only on the header status. The rights, number and clock are taken from the
    // answer either way.
    m_bLoggedIn = m_Answer.header.status == 0;
    ShowMessage(m_bLoggedIn ? "登录成功" : "登录失败");
    return m_bLoggedIn != 0;
}

void CTradeSession::SetClockFromLogin(const BYTE *record)
{
    // "YYYYMMDD" at 43 and "HH:MM:SS" at 51; anything else leaves the clock alone.
    const char *d = reinterpret_cast<const char *>(record + 43);
    const char *t = reinterpret_cast<const char *>(record + 51);
    // Returns the decimal value of n digit characters, or −1 as soon as one is not a digit. For
    // example, "12:34:56" gives 12 at t, 34 at t+3 and 56 at t+6.
    auto digits = [](const char *p, int n) {
        int value = 0;
        for (int i = 0; i < n; ++i) {
            if (p[i] < '0' || p[i] > '9')
                return -1;
            value = value * 10 + (p[i] - '0');
        }
        return value;
    };
    const int year = digits(d, 4), month = digits(d + 4, 2), day = digits(d + 6, 2);
    const int hour = digits(t, 2), minute = digits(t + 3, 2), second = digits(t + 6, 2);
    // Beyond the digits, the separators at t[2] and t[5] must be colons, or the clock is not
    // touched.
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || t[2] != ':' ||
        t[5] != ':')
        return;
    SYSTEMTIME st = {};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    SetLocalTime(&st);
}

// Builds and sends the same login as Login, but neither waits nor changes the stored credentials.
// Only the login kind is updated.
bool CTradeSession::SendLogin(BYTE loginKind)
{
    m_LoginKind = loginKind;
    BYTE body[99];
    BuildLogin(body, loginKind);
    return SendRequest(50, body, sizeof body);
}

// Returns false without sending when not logged in.
bool CTradeSession::SendLogout(BYTE stay)
{
    if (!m_bLoggedIn)
        return false;
    // With stay zero the session counts as logged out before the send, so later requests are
    // refused even if this send fails.
    if (stay == 0)
        m_bLoggedIn = 0;
    BYTE body[22] = {};
    PutField(body, 10, m_strUserId);
    if (m_LoginKind == 7)
        PutField(body + 10, 10, m_strUserId);
    body[20] = m_LoginKind;
    body[21] = stay;
    return SendRequest(51, body, sizeof body);
}

// Works on a copy, so the caller's record keeps its host byte order. Only the four counters are
// rewritten big-endian in place.
bool CTradeSession::SendOrderRecord(BYTE code, const COrderRecord &order, char marker, LPCSTR batchName)
{
    COrderRecord wire = order;
    WriteBig32(reinterpret_cast<BYTE *>(&wire.volume), static_cast<DWORD>(order.volume));
    WriteBig32(reinterpret_cast<BYTE *>(&wire.orderNumber), static_cast<DWORD>(order.orderNumber));
    WriteBig32(reinterpret_cast<BYTE *>(&wire.dealtVolume), static_cast<DWORD>(order.dealtVolume));
    WriteBig32(reinterpret_cast<BYTE *>(&wire.volume2), static_cast<DWORD>(order.volume2));
    // Only code 52 carries a batch name; the other codes send the batch field as it came in the
    // record.
    if (code == 52) {
        std::memset(wire.batchName, 0, sizeof wire.batchName + 2);
        PutField(reinterpret_cast<BYTE *>(wire.batchName), 10, batchName);
    }
    return SendRequest(code, &wire, sizeof wire, marker);
}

// Sends the record as code 39 and waits for answer 167. A nonzero status shows the answer text and
// fails.
bool CTradeSession::SendOrderCheck(const COrderRecord &order, char marker, int number)
{
    if (RefuseNotLoggedIn())
        return false;
    // Reset before sending, so a flag left by an earlier check cannot make this one pass.
    m_bCheckResult = 0;
    if (!SendOrderRecord(39, order, marker, nullptr) || !WaitForAnswer(167, false))
        return false;
    if (m_Answer.header.status != 0) {
        MessageBoxA(0, m_Answer.text, ProgramName(), MB_OK);
        return false;
    }
    // Passes only when the check flag was set and the checked number equals the one the caller
    // expects.
    return m_bCheckResult && m_CheckNumber == number;
}

bool CTradeSession::SendOrder(const COrderRecord &order, char marker, LPCSTR batchName)
{
    if (RefuseNotLoggedIn())
        return false;
    return SendOrderRecord(52, order, marker, batchName);
}

bool CTradeSession::SendCancelOrder(const COrderRecord &order, char marker)
{
    if (RefuseNotLoggedIn())
        return false;
    return SendOrderRecord(53, order, marker, nullptr);
}

bool CTradeSession::ChangeTradePassword(LPCSTR account, LPCSTR oldPassword, LPCSTR newPassword)
{
    if (RefuseNotLoggedIn())
        return false;
    BYTE body[68] = {};
    PutField(body, 10, account);
    if (m_LoginKind == 7)
        PutField(body + 10, 10, account);
    PutField(body + 20, 16, oldPassword);
    PutField(body + 36, 16, newPassword);
    // The new password is written twice, at 36 and at 52.
    PutField(body + 52, 16, newPassword);
    m_bTradePasswordAnswered = 0;
    if (!SendRequest(54, body, sizeof body))
        return false;
    // Only the answer for this session's user ends the wait; a failed wait
    // (time-out, closed connection) ends it too.
    const int at = m_LoginKind == 7 ? 10 : 0;
    const CString user = m_strUserId.Left(10);
    // Compares the 10 bytes at the same offset the request used for the account. The 11-byte
    // zeroed buffer terminates the copy, so a full 10-character id still compares as a string.
    const AnswerMatch mine = [at, user](const GatewayPacket &packet) {
        char name[11] = {};
        std::memcpy(name, packet.body + at, 10);
        return user == name;
    };
    if (!WaitForAnswer(182, false, mine))
        return false;
    return m_Answer.header.status == 0;
}

// Shared layout for the list queries: byte 0 is the caller's character, and the user id sits at 1,
// 21 and 31. The extra text goes at 41, and also at 51 for code 76.
bool CTradeSession::SendQuery(BYTE code, LPCSTR extra, char first, char marker)
{
    BYTE body[QUERY_BODY] = {};
    body[0] = static_cast<BYTE>(first);
    PutField(body + 1, 10, m_strUserId);
    if (m_LoginKind == 7)
        PutField(body + 11, 10, m_strUserId);
    else if (code == 59)
        body[11] = '#';
    PutField(body + 21, 10, m_strUserId);
    PutField(body + 31, 10, m_strUserId);
    PutField(body + 41, 10, extra);
    if (code == 76)
        PutField(body + 51, 10, extra);
    return SendRequest(code, body, sizeof body, marker);
}

// Login is checked directly, with no box. The body fills only byte 0 and the user id at 1.
bool CTradeSession::QueryClients(bool wait)
{
    if (!m_bLoggedIn)
        return false;
    BYTE body[QUERY_BODY] = {};
    body[0] = '*';
    PutField(body + 1, 10, m_strUserId);
    if (!SendRequest(57, body, sizeof body))
        return false;
    // With wait false, success means only that the request was sent.
    return !wait || WaitForAnswer(185, false);
}

bool CTradeSession::QueryContracts()
{
    return m_bLoggedIn && SendQuery(58, nullptr);
}

bool CTradeSession::QueryDeals()
{
    return m_bLoggedIn && SendQuery(59, nullptr);
}

bool CTradeSession::QueryOrders()
{
    return m_bLoggedIn && SendQuery(60, nullptr);
}

bool CTradeSession::QueryFunds()
{
    return m_bLoggedIn && SendQuery(63, nullptr);
}

bool CTradeSession::SendContractRequest(LPCSTR contract)
{
    return m_bLoggedIn && SendQuery(76, contract);
}

// Sends code 80 and returns once sent; no answer is waited for here.
bool CTradeSession::QueryMaxOpen(LPCSTR customer, LPCSTR contract, char direction)
{
    BYTE body[44] = {};
    PutField(body, 10, m_strUserId);
    PutField(body + 10, 10, customer);
    PutField(body + 20, 10, contract);
    PutField(body + 30, 10, m_strUserId);
    body[40] = static_cast<BYTE>(direction);
    return SendRequest(80, body, sizeof body);
}

bool CTradeSession::QuerySettleFlag(LPCSTR customer, BYTE kind, LPCSTR item)
{
    BYTE body[43] = {};
    PutField(body, 10, m_strUserId);
    PutField(body + 10, 10, customer);
    body[20] = kind;
    PutField(body + 21, 21, item);
    // Returns true only after answer 210 has arrived.
    return SendRequest(82, body, sizeof body) && WaitForAnswer(210, false);
}

// For login kind 7, "cltmode" goes in the field at 41 and every answer 213 ends the wait.
bool CTradeSession::QueryClientMode(char marker, LPCSTR traderId)
{
    BYTE body[QUERY_BODY] = {};
    body[0] = static_cast<BYTE>(marker);
    PutField(body + 1, 10, m_strUserId);
    PutField(body + 11, 10, traderId);
    PutField(body + 21, 10, m_strUserId);
    PutField(body + 31, 10, m_strUserId);
    if (m_LoginKind == 7)
        PutField(body + 41, 10, "cltmode");
    // An answer that names another customer is a late one to an earlier
    // question, which gave up waiting: it does not end this one.
    auto trimmed = [](CString text) {
        text.TrimLeft();
        text.TrimRight();
        return text;
    };
    const CString customer = trimmed(traderId);
    // Answers shorter than 31 bytes cannot hold the customer field at 10–19, so they are accepted
    // as they are. Longer answers must name the same customer once spaces are trimmed.
    const AnswerMatch mine = [customer, trimmed, all = m_LoginKind == 7](const GatewayPacket &p) {
        return all || p.BodyLength() < 31 || trimmed(FieldText(p.body + 10, 10)) == customer;
    };
    return SendRequest(85, body, sizeof body, marker) && WaitForAnswer(213, false, mine);
}

// Two round trips. Code 34 waits for answer 162. The serial number from that answer then drives a
// transfer-result query, sent after a fixed pause.
bool CTradeSession::SubmitBankTransfer(LPCSTR customer, char value, LPCSTR text40, LPCSTR text16a,
                                       LPCSTR text16b, LPCSTR text16c, LPCSTR direction)
{
    BYTE body[169] = {};
    body[14] = static_cast<BYTE>(value);
    PutField(body + 15, 10, m_strUserId);
    PutField(body + 25, 10, customer);
    PutField(body + 35, 16, text16c);
    PutField(body + 51, 16, text16a);
    PutField(body + 67, 16, text16b);
    PutField(body + 83, 2, direction);
    PutField(body + 86, 40, text40);
    if (!SendRequest(34, body, sizeof body) || !WaitForAnswer(162, false))
        return false;
    // The bank-info text is cleared as soon as the first answer arrives, whatever its status.
    Listener().ShowBankInfo("");
    // A refused transfer has no result to wait for: its text is in 本地信息.
    if (m_Answer.header.status != 0)
        return false;
    // The serial number the gateway gave the transfer names it in the result query.
    char serial[21] = {};
    // Takes at most 20 bytes. The 21-byte zeroed buffer keeps the serial terminated even when the
    // answer is shorter.
    std::memcpy(serial, m_Answer.body.data(), std::min<size_t>(m_Answer.body.size(), 20));
    Listener().ShowBankInfo("正在等待银行端处理，请稍候...");
    // Blocks the calling thread for the configured delay before the result query is sent. That
    // query is sent without waiting for its answer.
    Sleep(m_TransferWaitMs);
    return QueryTransferResult(serial, customer, "", "");
}

// Sends the lead record and every member of BatchSendList as code 37, with at most 139 records per
// packet. The lead takes the first slot of the first packet only. With 300 members, the packets
// hold 139 (lead plus 138 members), then 139, then 23 records. An empty list sends the lead alone.
bool CTradeSession::SendBatchGroups(int value)
{
    constexpr int PER_PACKET = 139;
    BYTE body[PER_PACKET * sizeof(CBatchMemberRecord)];
    CBatchMemberRecord lead = {};
    PutField(reinterpret_cast<BYTE *>(lead.trader), 10, m_strUserId);
    WriteBig16(reinterpret_cast<BYTE *>(&lead.group), static_cast<WORD>(value));
    std::memcpy(body, &lead, sizeof lead);
    int count = 1;
    for (const CBatchMemberRecord &member : BatchSendList) {
        // A full buffer is flushed before the next member is copied in, so count never goes past
        // PER_PACKET. Any failed send stops the whole batch.
        if (count == PER_PACKET) {
            if (!SendRequest(37, body, count * static_cast<int>(sizeof member)))
                return false;
            count = 0;
        }
        CBatchMemberRecord wire = member;
        WriteBig16(reinterpret_cast<BYTE *>(&wire.priority), member.priority);
        WriteBig16(reinterpret_cast<BYTE *>(&wire.quantity), member.quantity);
        WriteBig16(reinterpret_cast<BYTE *>(&wire.group), member.group);
        std::memcpy(body + count * sizeof wire, &wire, sizeof wire);
        ++count;
    }
    return SendRequest(37, body, count * static_cast<int>(sizeof(CBatchMemberRecord)));
}

bool CTradeSession::SendBatchGroupCommand(BYTE code, LPCSTR first, LPCSTR second)
{
    BYTE body[QUERY_BODY] = {};
    // Byte 0 is 1 only for code 74.
    body[0] = code == 74 ? 1 : 0;
    PutField(body + 1, 10, m_strUserId);
    PutField(body + 21, 10, m_strUserId);
    PutField(body + 31, 10, m_strUserId);
    // A null or empty argument leaves its fields zero rather than writing a blank field.
    if (first && *first)
        PutField(body + 11, 10, first);
    if (second && *second) {
        PutField(body + 41, 10, second);
        PutField(body + 51, 10, second);
    }
    return SendRequest(code, body, sizeof body);
}

// Sends the 188-byte body as code 88. When waiting, the kind byte of the request picks the
// matching 216 answer; needLast is passed through unchanged.
bool CTradeSession::SendProcedure(BYTE *body, bool wait, bool needLast)
{
    if (!SendRequest(88, body, PROCEDURE_BODY))
        return false;
    return !wait || WaitForAnswer(216, needLast, ProcedureKind(body[20]));
}

bool CTradeSession::QueryBankAccounts(LPCSTR customer)
{
    BYTE body[PROCEDURE_BODY];
    StartProcedure(body, m_strUserId, customer, 4, "yq_getyhzhforjy");
    PutParameter(body, 1, customer);
    // The flag byte at 141 is set after the parameters, so no parameter slot covers it.
    body[141] = '6';
    return SendProcedure(body, true, false);
}

bool CTradeSession::QueryTransferResult(LPCSTR p1, LPCSTR p2, LPCSTR p3, LPCSTR p4)
{
    return QueryTransfers(3, p1, p2, p3, p4);
}

bool CTradeSession::QueryTransferRecords(LPCSTR serial, LPCSTR customer, LPCSTR start, LPCSTR end)
{
    return QueryTransfers(5, serial, customer, start, end);
}

// Result and record queries share one procedure and differ only in the kind byte, 3 or 5. The
// caller's own id goes into parameter 5 unless the login kind is 7.
bool CTradeSession::QueryTransfers(int kind, LPCSTR p1, LPCSTR p2, LPCSTR p3, LPCSTR p4)
{
    BYTE body[PROCEDURE_BODY];
    StartProcedure(body, m_strUserId, nullptr, kind, "yq_getkhzzforjy");
    PutParameter(body, 1, p1);
    PutParameter(body, 2, p2);
    PutParameter(body, 3, p3);
    PutParameter(body, 4, p4);
    if (m_LoginKind != 7)
        PutParameter(body, 5, m_strUserId);
    body[141] = 'D';
    return SendProcedure(body, false, false);
}

bool CTradeSession::QueryCommonKtj(LPCSTR customer, LPCSTR p1, LPCSTR p2)
{
    BYTE body[PROCEDURE_BODY];
    // The customer field holds the given customer only for login kind 7; other logins put their
    // own id there.
    StartProcedure(body, m_strUserId, m_LoginKind == 7 ? customer : static_cast<LPCSTR>(m_strUserId),
                   34, "LQueryCommonKtj");
    PutParameter(body, 1, p1);
    PutParameter(body, 2, p2);
    return SendProcedure(body, false, false);
}

bool CTradeSession::QueryClientDetails()
{
    BYTE body[PROCEDURE_BODY];
    StartProcedure(body, m_strUserId, m_strUserId, 6, "LQueryCommonClientMX");
    PutParameter(body, 1, m_strUserId);
    // Set before sending, so the flag is up even when the send fails.
    m_bClientDetailsAsked = 1;
    return SendProcedure(body, true, false);
}

// pageBody must hold at least 188 bytes. Its kind, parameters, flag and name are kept, and only
// the user and customer fields in the first 20 bytes are rewritten.
bool CTradeSession::QueryMaxPosition(const BYTE *pageBody, LPCSTR customer)
{
    BYTE body[PROCEDURE_BODY];
    std::memcpy(body, pageBody, PROCEDURE_BODY);
    std::memset(body, 0, 20);
    PutField(body, 10, m_strUserId);
    PutField(body + 10, 10, m_LoginKind == 7 ? static_cast<LPCSTR>(m_strUserId) : customer);
    return SendProcedure(body, false, false);
}

bool CTradeSession::ChangeFundPassword(LPCSTR oldPassword, LPCSTR newPassword)
{
    BYTE body[PROCEDURE_BODY];
    StartProcedure(body, m_strUserId, m_strUserId, 20, "change_zjmm");
    PutParameter(body, 1, m_strUserId);
    PutParameter(body, 2, oldPassword);
    PutParameter(body, 3, newPassword);
    return SendProcedure(body, true, false);
}

bool CTradeSession::RequestSettlementStatement(LPCSTR customer, LPCSTR date)
{
    BYTE body[PROCEDURE_BODY];
    // No procedure name is given, so the name field stays as StartProcedure leaves it.
    StartProcedure(body, m_strUserId, customer, 22, nullptr);
    char first[13], second[13];
    GetAdapterAddresses(first, second);
    PutParameter(body, 1, customer);
    PutParameter(body, 2, first);
    PutParameter(body, 3, second);
    PutParameter(body, 4, date);
    return SendProcedure(body, true, true);
}

bool CTradeSession::QuerySettleConfirm(LPCSTR customer)
{
    BYTE body[PROCEDURE_BODY];
    StartProcedure(body, m_strUserId, customer, 23, "sp_query_common_settle_confirm");
    char first[13], second[13];
    GetAdapterAddresses(first, second);
    PutParameter(body, 1, customer);
    PutParameter(body, 2, first);
    PutParameter(body, 3, second);
    return SendProcedure(body, true, true);
}

bool CTradeSession::ConfirmSettlement(LPCSTR customer)
{
    BYTE body[PROCEDURE_BODY];
    StartProcedure(body, m_strUserId, customer, 24, "sp_settle_confirm");
    char first[13], second[13];
    GetAdapterAddresses(first, second);
    PutParameter(body, 1, customer);
    PutParameter(body, 2, first);
    PutParameter(body, 3, second);
    return SendProcedure(body, true, true);
}

bool CTradeSession::QueryPositions()
{
    BYTE body[PROCEDURE_BODY];
    StartProcedure(body, m_strUserId, m_LoginKind == 7 ? static_cast<LPCSTR>(m_strUserId) : nullptr,
                   38, "LqueryCommonPosition");
    // Byte 21 is the first byte of parameter slot 1, so this sets that parameter to "*". Login
    // kind 7 then fills slot 6; other kinds fill slots 2 and 3.
    body[21] = '*';
    if (m_LoginKind == 7) {
        PutParameter(body, 6, m_strUserId);
    } else {
        PutParameter(body, 2, m_strUserId);
        PutParameter(body, 3, m_strUserId);
    }
    return SendProcedure(body, false, false);
}
