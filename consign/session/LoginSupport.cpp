/*
 * Supports the login: packs long customer numbers into a 9-character form, turns Winsock error
 * codes into display texts, empties the statement folder and opens the gateway connection on the
 * shared trade session. ConnectGatewayServer replaces any earlier connection, stores the real
 * gateway as the session's target and then connects either straight to it or to the configured
 * proxy, whose negotiation inside the session's Connect asks for that stored target.
 */
#include "consign/session/LoginSupport.h"

#include <cstring>
#include <string>

#include "consign/session/ConsignState.h"
#include "platform/win/File.h"
#include "platform/win/MessageBox.h"

using namespace win;

int PackCustomerNumber(const char *text, char *output)
{
    const size_t length = std::strlen(text);
    // Up to 9 characters are copied unchanged with their NUL; longer numbers must be all digits
    // (else -1) and at most 16 long (else -2).
    if (length <= 9) {
        std::memcpy(output, text, length + 1);
        return 0;
    }
    for (size_t i = 0; i < length; ++i)
        if (text[i] < '0' || text[i] > '9')
            return -1;
    if (length > 16)
        return -2;
    // Two digits go into each byte, each stored as digit + 1 so a zero nibble marks a missing
    // digit; the first byte is the byte count plus 0xC0 for an odd length or 0x80 for an even one.
    // Example: "1234567890" gives n 5, first byte 0x85, then 0x23 0x45 0x67 0x89 0xA1, '+' in
    // bytes 6 to 8 and the NUL at 9, so output needs 10 bytes.
    const int n = static_cast<int>((length + 1) / 2);
    output[0] = static_cast<char>((length % 2 ? 0xC0 : 0x80) + n);
    for (int i = 0; i < n; ++i) {
        const int high = text[2 * i] - '0' + 1;
        const int low = 2 * static_cast<size_t>(i) + 1 < length ? text[2 * i + 1] - '0' + 1 : 0;
        output[1 + i] = static_cast<char>(high << 4 | low);
    }
    for (int i = n + 1; i < 9; ++i)
        output[i] = '+';
    output[9] = 0;
    return 0;
}

const char *SocketErrorText(int code)
{
    struct Entry {
        int code;
        const char *text;
    };
    static const Entry texts[] = {
        {10004, "函数被中断"},   {10013, "无权限"},         {10014, "错误地址"},
        {10022, "非法参数"},     {10024, "打开过多文件"},   {10036, "操作正进行"},
        {10037, "操作正进行"},   {10039, "需要目标地址"},   {10040, "消息过长"},
        {10047, "地址类型不被协议支持"}, {10048, "地址已使用"}, {10049, "不能关联到指定地址"},
        {10050, "网络已关闭"},   {10052, "网络重置时连接丢失"}, {10053, "软件造成连接取消"},
        {10054, "连接被对方重置"}, {10056, "已经连接"},     {10060, "连接超时"},
        {10061, "连接被拒绝"},   {10064, "主机已关闭"},     {10065, "不能到达目标地址"},
    };
    // Any code not in the table gives the generic unknown-error text.
    for (const Entry &e : texts)
        if (e.code == code)
            return e.text;
    return "未知错误";
}

void ClearSettleFolder()
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("settle/*.*", &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        // Entries whose names start with '.' (among them . and ..) and subfolders are skipped;
        // only the folder's own files are deleted, not those below it.
        if (found.cFileName[0] == '.' || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        DeleteFileA((std::string("settle/") + found.cFileName).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

int ConnectGatewayServer(const char *address, UINT port, int errorFlag)
{
    CTradeSession &session = TheTradeSession();
    // Any earlier connection is closed first, so each call starts on a fresh socket.
    session.Close();
    session.m_TargetAddress = address;
    session.m_TargetPort = port;
    // -1 comes only from a socket that cannot be created; the log line is always written, the box
    // only when errorFlag is set.
    if (!session.Create()) {
        const char *text = "Windows 通信端口初始化失败。";
        ConsignLog().WriteLine(text, 1);
        if (errorFlag)
            MessageBoxA(0, text, ProgramName(), MB_OK);
        return -1;
    }
    const ConnectionSettings &c = LoginConnection;
    session.m_ProxyInUse = c.proxyInUse;
    bool connected;
    // Through a proxy the socket connects to the proxy itself, and the negotiation asks it for the
    // m_TargetAddress and m_TargetPort set above; proxy credentials are passed only when a proxy
    // user is configured.
    if (c.proxyInUse) {
        const bool withUser = c.proxyUser[0] != 0;
        connected = session.Connect(c.proxyAddress, c.proxyPort, withUser ? c.proxyUser : nullptr,
                                    withUser ? c.proxyPassword : nullptr);
    } else {
        connected = session.Connect(address, port, nullptr, nullptr);
    }
    if (connected)
        return 1;
    const int error = CAsyncSocket::GetLastError();
    // A connection given up on is closed at once: the order client never holds
    // two, and nothing more goes on this one. The login reports the error of
    // the connect, not of the close.
    session.Close();
    WSASetLastError(error);
    CString text;
    text.Format("连接错误：%s", SocketErrorText(error));
    ConsignLog().WriteLine(text, 1);
    return 0;
}
