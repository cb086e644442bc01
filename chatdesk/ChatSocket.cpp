/*
 * Runs the chat client's connection to its server over an asynchronous stream socket, from
 * connecting and sending the login record to receiving and dispatching the server's records.
 * Outgoing records go straight to Send, and any part that would block waits in m_backlog until
 * OnSend drains it in order. Incoming bytes collect in m_receive, where SplitRecords cuts them
 * into records with a two-byte little-endian length (counting itself), a kind byte and a flag
 * byte. Records are passed to handlers that write the transcript and keep the online and recent
 * user lists of m_windows. A user in those lists holds one reference per list, taken and dropped
 * here as he enters and leaves each.
 */
#include "chatdesk/ChatSocket.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "chatdesk/ChatRecords.h"
#include "chatdesk/ChatUser.h"
#include "platform/win/MessageBox.h"
#include "platform/win/ReadTurn.h"
#include "platform/win/Time.h"

using namespace win;

namespace {

// Reads four bytes from a possibly unaligned position through memcpy, in host byte order.
uint32_t RecordU32(const uint8_t *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// "\r\n[hh:mm:ss] text" with the local time.
std::string TimeLine(const char *text)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "\r\n[%02u:%02u:%02u] ", unsigned(now.wHour), unsigned(now.wMinute),
                  unsigned(now.wSecond));
    return stamp + std::string(text);
}

} // namespace

CChatSocket::CChatSocket(CChatWindows &windows) : m_windows(windows) {}

// Each field is copied in full and its last byte forced to NUL, so a name of 64 or more characters
// is cut to 63.
void CChatSocket::SetLogin(const char name[64], const char password[64])
{
    std::memcpy(m_loginName, name, sizeof m_loginName);
    std::memcpy(m_password, password, sizeof m_password);
    m_loginName[63] = 0;
    m_password[63] = 0;
}

void CChatSocket::AppendText(const char *text, size_t length)
{
    m_windows.AppendTranscript(text, length);
}

void CChatSocket::WriteLine(const char *text)
{
    const std::string line = TimeLine(text);
    AppendText(line.data(), line.size());
}

// A socket that is still open counts as a failure here. The result is true both for an immediate
// connection and for one still pending (WSAEWOULDBLOCK), whose outcome arrives in OnConnect.
bool CChatSocket::ConnectServer(LPCSTR address, UINT port)
{
    if (m_hSocket != INVALID_SOCKET || !Create(0, SOCK_STREAM, kEvents)) {
        WriteLine("无法连接服务器。");
        m_windows.PostNetStatus(ChatNetDisconnected);
        return false;
    }
    SOCKADDR_IN target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<u_short>(port));
    target.sin_addr.s_addr = inet_addr(address);
    return Connect(reinterpret_cast<const SOCKADDR *>(&target), sizeof target) ||
           GetLastError() == WSAEWOULDBLOCK;
}

BOOL CChatSocket::Connect(const SOCKADDR *address, int addressLength)
{
    m_connecting = true;
    m_windows.PostNetStatus(ChatNetConnecting);
    // The error is saved before AsyncSelect and Close and restored after them, so that the
    // caller's GetLastError still sees why the connect failed.
    const BOOL result = CAsyncSocket::Connect(address, addressLength);
    if (!result && GetLastError() != WSAEWOULDBLOCK) {
        const int error = GetLastError();
        m_connecting = false;
        AsyncSelect(0);
        Close();
        WriteLine("无法连接服务器。");
        m_windows.PostNetStatus(ChatNetDisconnected);
        WSASetLastError(error);
    }
    return result;
}

// Returns 0 for a length outside 1..kChatMaxRecord or a full backlog, -1 once a send error has
// closed the connection, and otherwise the whole length, even when some or all of it only waits in
// the backlog.
int CChatSocket::SendRecord(const void *record, int length)
{
    if (length <= 0 || static_cast<size_t>(length) > kChatMaxRecord)
        return 0;
    const auto *bytes = static_cast<const uint8_t *>(record);
    const size_t size = static_cast<size_t>(length);
    if (m_backlogFill > 0) {
        // Queued behind what waits, never sent ahead of it.
        if (m_backlogFill + size > kBacklogSize) {
            WriteLine("网络速度慢，请稍等片刻再发言。");
            return 0;
        }
        std::memcpy(m_backlog + m_backlogFill, bytes, size);
        m_backlogFill += size;
        return length;
    }
    const int sent = Send(bytes, length);
    if (sent == SOCKET_ERROR) {
        if (GetLastError() != WSAEWOULDBLOCK) {
            OnClose(0);
            return -1;
        }
        std::memcpy(m_backlog, bytes, size);
        m_backlogFill = size;
        return length;
    }
    // A partial send keeps the unsent tail: for example, 40 of a 100-byte record sent leaves the
    // last 60 bytes at the start of the backlog.
    if (sent < length) {
        std::memcpy(m_backlog, bytes + sent, size - static_cast<size_t>(sent));
        m_backlogFill = size - static_cast<size_t>(sent);
    }
    return length;
}

bool CChatSocket::SendLogin()
{
    ChatLoginRecord login{};
    login.header = {sizeof login, ChatKindLogin, 0};
    login.version = 4;
    login.role = 2;
    std::memcpy(login.name, m_loginName, sizeof login.name);
    std::memcpy(login.password, m_password, sizeof login.password);
    // Anything but the full size counts as failure, including a login that is only queued because
    // the backlog cannot take it.
    return SendRecord(&login, sizeof login) == static_cast<int>(sizeof login);
}

// The counter is cleared by any received data, so a second call with nothing heard since the first
// ends the connection instead of sending: call one sends (count 1), call two closes (count 2).
void CChatSocket::SendKeepAlive()
{
    if (++m_keepAliveCount < 2) {
        const ChatRecordHeader keepAlive{4, ChatKindKeepAlive, 0};
        SendRecord(&keepAlive, sizeof keepAlive);
    } else {
        OnClose(0);
    }
}

void CChatSocket::OnConnect(int errorCode)
{
    // m_connecting is cleared first, so the OnClose below posts nothing and this method posts the
    // single disconnected status itself.
    m_connecting = false;
    if (errorCode != 0) {
        OnClose(0);
        WriteLine("无法连接服务器。");
        m_windows.PostNetStatus(ChatNetDisconnected);
        return;
    }
    // m_connected is set before the login is sent so that a send failure inside it goes through
    // OnClose's connected branch.
    m_connected = true;
    m_keepAliveCount = 0;
    m_receiveFill = 0;
    m_backlogFill = 0;
    SendLogin();
    // A login that could not be sent has closed the connection already.
    if (!m_connected)
        return;
    WriteLine("成功连接至服务器。");
    m_windows.PostNetStatus(ChatNetConnected);
    if (m_windows.IsRecentListShown())
        m_windows.ToggleUserLists();
}

void CChatSocket::OnClose(int errorCode)
{
    // AsyncSelect is skipped for a socket that was never created or is already closed, so OnClose
    // may be called more than once.
    if (m_hSocket != INVALID_SOCKET)
        AsyncSelect(0);
    Close();
    // What was received or queued for this connection goes with it.
    m_receiveFill = 0;
    m_backlogFill = 0;
    const bool wasConnecting = m_connecting;
    m_connecting = false;
    // Only a connection that was up writes the disconnected line and clears the user lists; one
    // still connecting just reports its status.
    if (m_connected) {
        m_connected = false;
        m_keepAliveCount = 0;
        WriteLine("网络已断开。");
        m_windows.ResetUserLists();
        m_windows.PostNetStatus(ChatNetDisconnected);
    } else if (wasConnecting) {
        m_windows.PostNetStatus(ChatNetDisconnected);
    }
}

void CChatSocket::OnSend(int errorCode)
{
    if (errorCode != 0) {
        OnClose(errorCode);
        return;
    }
    if (m_backlogFill == 0)
        return;
    // Drains as much of the backlog as the socket takes and moves the rest to the front; a
    // would-block leaves it for the next OnSend.
    const int sent = Send(m_backlog, static_cast<int>(m_backlogFill));
    if (sent == SOCKET_ERROR) {
        if (GetLastError() != WSAEWOULDBLOCK)
            OnClose(0);
        return;
    }
    const size_t done = static_cast<size_t>(sent);
    std::memmove(m_backlog, m_backlog + done, m_backlogFill - done);
    m_backlogFill -= done;
}

void CChatSocket::OnReceive(int errorCode)
{
    if (errorCode != 0) {
        OnClose(errorCode);
        return;
    }
    // A box shown below lets notifications in; a nested call only asks this one
    // to receive again once the box is gone.
    if (m_receiving) {
        m_receiveAgain = true;
        return;
    }
    // The loop repeats while a nested notification asked for another read during the boxes, and
    // stops once the connection is gone.
    m_receiving = true;
    do {
        m_receiveAgain = false;
        ReceiveAvailable();
        ShowPendingBoxes();
    } while (m_receiveAgain && m_connected);
    m_receiving = false;
}

void CChatSocket::ReceiveAvailable()
{
    // What has arrived is read for a bounded time: each read that leaves data in
    // the socket has it notify again, so the rest comes in a later turn.
    const ReadTurn turn;
    while (m_connected) {
        // A full buffer that SplitRecords could not shorten holds an unfinished record too large
        // for it, and the connection ends.
        if (m_receiveFill >= kReceiveSize) {
            OnClose(0);
            return;
        }
        const int got = Receive(m_receive + m_receiveFill, static_cast<int>(kReceiveSize - m_receiveFill));
        if (got == SOCKET_ERROR && GetLastError() == WSAEWOULDBLOCK)
            return;
        // Zero bytes means the peer closed; any other error also ends the connection.
        if (got <= 0) {
            OnClose(0);
            return;
        }
        m_keepAliveCount = 0;
        m_receiveFill += static_cast<size_t>(got);
        if (!SplitRecords() || turn.Over())
            return;
    }
}

bool CChatSocket::SplitRecords()
{
    size_t pos = 0;
    // At least three bytes must remain before a record's length is read. Example: 07 00 then five
    // more bytes make one record of 7 bytes, dispatched, and pos moves to 7.
    while (m_receiveFill - pos > 2) {
        const size_t length = size_t(m_receive[pos]) | size_t(m_receive[pos + 1]) << 8;
        // A length below 2 could never move pos forward, so it ends the connection.
        if (length < 2) {
            OnClose(0);
            return false;
        }
        if (length <= m_receiveFill - pos) {
            // A record of 2 or 3 bytes has no kind: it is stepped over.
            if (length >= sizeof(ChatRecordHeader))
                DispatchRecord(m_receive + pos, length);
            // A handler may have closed the connection, which has emptied the buffer, so nothing
            // more is read from it.
            if (!m_connected)
                return false;
            pos += length;
            continue;
        }
        // An unfinished record is waited for only if it could fit; a longer one ends the
        // connection.
        if (length > kChatMaxRecord) {
            OnClose(0);
            return false;
        }
        break;
    }
    // The unread tail, at most an unfinished record, moves to the buffer's start for the next
    // Receive to extend.
    std::memmove(m_receive, m_receive + pos, m_receiveFill - pos);
    m_receiveFill -= pos;
    return true;
}

// Shows one error box for each new user whose log file could not be created, counted by
// HandleUsersOnline; the boxes are shown after dispatching, so that no record is handled while one
// is open.
void CChatSocket::ShowPendingBoxes()
{
    while (m_pendingLogBoxes > 0) {
        --m_pendingLogBoxes;
        MessageBoxA(0, "创建临时文件失败，程序将无法正常运行。  ", "错误", MB_OK | MB_ICONERROR);
    }
}

void CChatSocket::DispatchRecord(const uint8_t *record, size_t length)
{
    if (length < sizeof(ChatRecordHeader))
        return;
    // The kind is the third byte, just after the two-byte length.
    switch (record[2]) {
    case ChatKindLoginReply:
        HandleLoginReply(record, length);
        break;
    case ChatKindMessage:
        HandleChatMessage(record, length);
        break;
    case ChatKindNotice:
        HandleSystemNotice(record, length);
        break;
    case ChatKindUsersOnline:
        HandleUsersOnline(record, length);
        m_windows.PostNetStatus(ChatNetListsChanged);
        break;
    case ChatKindUsersOffline:
        HandleUsersOffline(record, length);
        m_windows.PostNetStatus(ChatNetListsChanged);
        break;
    default:
        break;
    }
}

void CChatSocket::HandleLoginReply(const uint8_t *record, size_t length)
{
    if (length < sizeof(ChatLoginReplyRecord))
        return;
    ChatLoginReplyRecord reply;
    std::memcpy(&reply, record, sizeof reply);
    // Result 0 is a success only with a server version above 3; each other result writes its own
    // refusal line, and any unlisted value writes a general one.
    switch (reply.result) {
    case 0:
        if (reply.serverVersion > 3) {
            char text[64];
            std::snprintf(text, sizeof text, "您已成功登录，服务器分配的编号为 %u 。", unsigned(reply.number));
            WriteLine(text);
        } else {
            // The connection ends before the line is written.
            OnClose(0);
            WriteLine("登录失败，服务器软件版本太低。");
        }
        break;
    case 1:
        WriteLine("登录失败，在线服务软件已更新，请使用新版本登录。");
        break;
    case 2:
        WriteLine("登录失败，用户名或密码错误。请注意用户名和密码的大小写。");
        break;
    case 3:
        WriteLine("登录失败，使用此用户名的人数已达到上限。");
        break;
    case 4:
        WriteLine("登录失败，您的用户名已过期。");
        break;
    case 5:
        WriteLine("您的帐户已被终止。");
        break;
    default:
        WriteLine("登录失败，服务器拒绝登录。");
        break;
    }
}

// Finds a record's text from offset on. With a fourth byte of 1 it is passed through
// ExpandChatText into m_expanded, and a negative result from that makes the whole record be
// skipped.
bool CChatSocket::TextPart(const uint8_t *record, size_t length, size_t offset, const char *&text,
                           size_t &textLength)
{
    if (record[3] == 1) {
        const int expanded = ExpandChatText(record + offset, length - offset, m_expanded);
        if (expanded < 0)
            return false;
        text = m_expanded;
        textLength = static_cast<size_t>(expanded);
    } else {
        text = reinterpret_cast<const char *>(record + offset);
        textLength = length - offset;
    }
    // The text shown and logged ends at a NUL inside it, as a text does on screen.
    textLength = static_cast<size_t>(std::find(text, text + textLength, '\0') - text);
    return true;
}

void CChatSocket::HandleSystemNotice(const uint8_t *record, size_t length)
{
    WriteLine("系统通知");
    const char *text;
    size_t textLength;
    if (TextPart(record, length, kChatNoticeTextOffset, text, textLength))
        AppendText(text, textLength);
}

ChatUser *CChatSocket::FindOnlineUser(uint32_t id)
{
    const int count = m_windows.GetOnlineCount();
    for (int i = 0; i < count; ++i) {
        ChatUser *user = m_windows.GetOnlineUser(i);
        if (user && user->id == id)
            return user;
    }
    return nullptr;
}

void CChatSocket::HandleChatMessage(const uint8_t *record, size_t length)
{
    // Messages from a sender not in the online list are dropped, and so are records too short to
    // hold one.
    if (length < kChatMessageTextOffset)
        return;
    ChatUser *sender = FindOnlineUser(RecordU32(record + 4));
    if (!sender)
        return;
    const char *text;
    size_t textLength;
    if (!TextPart(record, length, kChatMessageTextOffset, text, textLength))
        return;
    // The log entry is a blank line, the time and name, a line break, then the text.
    const std::string heading = TimeLine(sender->name);
    std::string entry = "\r\n" + heading + "\r\n";
    entry.append(text, textLength);
    sender->WriteLog(entry.data(), entry.size());

    BringToRecentTop(sender, true);

    const bool notify = m_windows.IsMessageNotifyOn();
    const bool raised = m_windows.RaiseMainWindow(notify);
    if (notify)
        m_windows.PlayNotifySound();

    // Raising the window may have changed the partner: read it again.
    if (sender == CurrentPartner) {
        AppendText(heading.data(), heading.size());
        AppendText(text, textLength);
    } else if (!sender->unread) {
        sender->unread = 1;
        ++UnreadUserCount;
    }
    if (raised || CurrentPartner == nullptr) {
        if (!m_windows.IsRecentListShown())
            m_windows.ToggleUserLists();
        m_windows.PostSelectFirstRecent();
    }
}

// Puts the user at the top of the recent list. An entry already there moves, keeping its selection
// when asked to; a new entry takes a reference for the list and may push older ones out.
void CChatSocket::BringToRecentTop(ChatUser *user, bool keepSelection)
{
    const int count = m_windows.GetRecentCount();
    int index = -1;
    for (int i = 0; i < count; ++i) {
        if (m_windows.GetRecentUser(i) == user) {
            index = i;
            break;
        }
    }
    if (index == 0)
        return;
    if (index > 0) {
        const bool selected = keepSelection && m_windows.IsRecentSelected(index);
        // The moving flag is set only while the entry is deleted and inserted again, so the list's
        // one reference is kept across the move and dropped only if the insertion fails.
        user->moving = 1;
        m_windows.DeleteRecentUser(index);
        const int at = m_windows.InsertRecentUser(0, user);
        user->moving = 0;
        if (at < 0)
            user->DropReference();
        else if (selected)
            m_windows.SelectRecentUser(at);
        return;
    }
    user->AddReference();
    if (m_windows.InsertRecentUser(0, user) < 0) {
        user->DropReference();
        return;
    }
    // A full list lets its last entry go (the partner's stays).
    for (int i = m_windows.GetRecentCount() - 1; i > 0 && m_windows.GetRecentCount() > kMaxRecentUsers; --i) {
        ChatUser *last = m_windows.GetRecentUser(i);
        if (!last || last == CurrentPartner)
            continue;
        m_windows.DeleteRecentUser(i);
        // Out of the list, nothing of his waits to be read any more.
        if (last->unread) {
            last->unread = 0;
            if (UnreadUserCount > 0)
                --UnreadUserCount;
        }
        last->DropReference();
    }
}

void CChatSocket::HandleUsersOnline(const uint8_t *record, size_t length)
{
    if (length < kChatListOffset)
        return;
    // A count beyond the entries present is cut to them.
    const size_t count = std::min<size_t>(RecordU32(record + 4), (length - kChatListOffset) / sizeof(ChatUserRecord));
    bool recentChanged = false, partnerBack = false;
    for (size_t i = 0; i < count; ++i) {
        ChatUserRecord entry;
        std::memcpy(&entry, record + kChatListOffset + i * sizeof entry, sizeof entry);
        if (m_windows.GetOnlineCount() >= kMaxOnlineUsers) {
            // A full list lets its oldest entry go, as though he went offline.
            DropOldestOnline();
            recentChanged = true;
        }
        // A gone user is reused rather than created again, so his conversation and recent-list
        // place stay, and he takes a new reference for the online list.
        ChatUser *user = FindGoneUser(entry.id);
        if (user) {
            // He went offline and the recent list kept him: the same user comes
            // back, with his conversation, and the online list holds him again.
            user->Announce(entry);
            user->AddReference();
            recentChanged = true;
            partnerBack = partnerBack || user == CurrentPartner;
        } else {
            user = ChatUser::Create(entry);
            if (user->log == INVALID_HANDLE_VALUE)
                ++m_pendingLogBoxes;
        }
        // A user the online list does not take gives up the reference meant for it.
        if (m_windows.AddOnlineUser(user) < 0)
            user->DropReference();
    }
    if (partnerBack)
        m_windows.ShowPartnerState();
    if (recentChanged)
        m_windows.RepaintRecentList();
    if (count == 0 && m_windows.GetOnlineCount() == 0)
        WriteLine("当前没有技术支持或专家在线。");
}

// Status bit 2 marks a user as offline; he must also be absent from the online list to count as
// gone.
ChatUser *CChatSocket::FindGoneUser(uint32_t id)
{
    const int count = m_windows.GetRecentCount();
    for (int i = 0; i < count; ++i) {
        ChatUser *user = m_windows.GetRecentUser(i);
        if (user && user->id == id && (user->status & 2) && FindOnlineUser(id) != user)
            return user;
    }
    return nullptr;
}

void CChatSocket::HandleUsersOffline(const uint8_t *record, size_t length)
{
    if (length < kChatListOffset)
        return;
    const size_t count = std::min<size_t>(RecordU32(record + 4), (length - kChatListOffset) / sizeof(ChatOfflineEntry));
    for (size_t i = 0; i < count; ++i) {
        ChatOfflineEntry entry;
        std::memcpy(&entry, record + kChatListOffset + i * sizeof entry, sizeof entry);
        // Only entries whose status is exactly 2 take a user offline; unknown ids are skipped.
        if (entry.status != 2 || m_windows.GetOnlineCount() <= 0)
            continue;
        const int online = m_windows.GetOnlineCount();
        int index = -1;
        for (int k = 0; k < online; ++k) {
            ChatUser *candidate = m_windows.GetOnlineUser(k);
            if (candidate && candidate->id == entry.id) {
                index = k;
                break;
            }
        }
        if (index < 0)
            continue;
        TakeOffline(index);
    }
    m_windows.RepaintRecentList();
}

void CChatSocket::TakeOffline(int index)
{
    ChatUser *user = m_windows.GetOnlineUser(index);
    if (!user)
        return;
    // Bit 1 is cleared and bit 2 set, which is what FindGoneUser later looks for when the user
    // comes back.
    user->status = (user->status & ~1u) | 2u;
    if (user == CurrentPartner) {
        const std::string line = TimeLine(("用户 " + std::string(user->name) + " 已下线。").c_str());
        AppendText(line.data(), line.size());
        const std::string logged = "\r\n" + line;
        user->WriteLog(logged.data(), logged.size());
        m_windows.ShowPartnerState();
    }
    user->moving = 1;
    m_windows.DeleteOnlineUser(index);
    user->moving = 0;
    // Drops the online list's reference; a user still in the recent list stays alive through that
    // list's own.
    user->DropReference();
}

// Chooses the online user with the smallest order value, skipping the current partner, and nothing
// is dropped when he is the only user.
void CChatSocket::DropOldestOnline()
{
    const int count = m_windows.GetOnlineCount();
    int oldest = -1;
    uint64_t order = UINT64_MAX;
    for (int i = 0; i < count; ++i) {
        const ChatUser *user = m_windows.GetOnlineUser(i);
        if (user && user != CurrentPartner && user->order < order) {
            order = user->order;
            oldest = i;
        }
    }
    if (oldest >= 0)
        TakeOffline(oldest);
}
