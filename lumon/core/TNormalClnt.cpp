/*
 * The client for the data server. It reads the server's address from server.ini and connects
 * directly or through a proxy. While the login dialog runs, it logs in, checks the program version
 * and loads name tables with blocking reads. After StartAsyncEvents it reads on socket
 * notifications: OnReceive and ParseReceived cut the byte stream into frames and hand each to
 * DispatchFrame. The Request* methods first look at the local data files to decide what is missing
 * (a start or end time, or nothing at all), then queue a DataRequest in the process-wide request
 * ring. Headers and bodies live in the member buffers (m_Head, m_RecvBuf, m_Unpacked), so a body
 * that m_Body points to is overwritten by later reads.
 */
#include "lumon/core/TNormalClnt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lumon/core/DataIO.h"
#include "lumon/core/EMemOp.h"
#include "lumon/core/FlatFile.h"
#include "lumon/core/FrameServices.h"
#include "lumon/core/LSocketPool.h"
#include "lumon/core/NewsIndex.h"
#include "lumon/core/RequestRing.h"
#include "lumon/core/UtilData.h"
#include "platform/win/File.h"
#include "platform/win/Handle.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/Process.h"
#include "platform/win/Profile.h"
#include "platform/win/ReadTurn.h"
#include "platform/win/Stdio.h"
#include "platform/win/Time.h"
#include "platform/win/Window.h"

using namespace win;

namespace {

// A relative path, so the settings file is looked up in the current working directory.
constexpr char kServerIni[] = ".\\server.ini";
constexpr int kBalancePort = 6669;
// How many name-table records the work buffer holds; LoadNameTable never takes more than this,
// whatever the market's capacity.
constexpr int kMaxNameTableRecords = TNormalClnt::kWorkSize / int(sizeof(StockStaticRecord));

HWND FrameWindow()
{
    // Without a main frame the message boxes get no owner window.
    return MFrame ? MFrame->GetFrameWindow() : 0;
}

TMarketData *MarketAt(int market)
{
    // A market index is checked against both the table's count and the fixed MaxMarkets bound; out
    // of range gives null.
    if (market < 0 || market >= MarketTable.Count || market >= MaxMarkets)
        return nullptr;
    return MarketTable.Markets[market];
}

int TodayYmd()
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    // Year, month and day as one integer: month 3, day 7 add 307 to year×10000, so comparing these
    // integers compares the dates.
    return st.wYear * 10000 + st.wMonth * 100 + st.wDay;
}

int Ymd(const SYSTEMTIME &st)
{
    return st.wYear * 10000 + st.wMonth * 100 + st.wDay;
}

// The local last-write time of a file; false when it does not open.
bool LastWriteTime(const char *path, SYSTEMTIME &st, FILETIME *utc = nullptr)
{
    // Shared read and write access lets a file that another handle is writing still be read, and
    // OPEN_EXISTING means a missing file is not created.
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, 0);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    FILETIME written{}, local{};
    bool ok = GetFileTime(h, nullptr, nullptr, &written) && FileTimeToLocalFileTime(&written, &local) &&
              FileTimeToSystemTime(&local, &st);
    CloseHandle(h);
    // The raw UTC time is handed back even when a later conversion failed; only the return value
    // says whether st is good.
    if (utc)
        *utc = written;
    return ok;
}

// Rewrites the file's last record in place, which makes its last-write time now.
void TouchFile(int handle, const void *record, int size, int offset)
{
    // Writing the same bytes back leaves the contents as they were and moves only the write time,
    // so CheckLocalFile's written-today test holds for the rest of the day.
    FileSeek(handle, offset, 0);
    FileWrite(handle, record, size, 1);
}

void FillRequest(DataRequest &r, int type, int market, const char *code)
{
    // Every field not set below, including the list pointers and the rest of Code, stays zero.
    std::memset(&r, 0, sizeof r);
    r.Type = type;
    r.Four = 4;
    r.Market = int16_t(market);
    if (code)
        std::memcpy(r.Code, code, strnlen(code, 11));
}

} // namespace

TNormalClnt::TNormalClnt()
{
    std::memset(m_UserName, 0, sizeof m_UserName);
    std::memset(m_Password, 0, sizeof m_Password);
    std::memset(m_ErrorText, 0, sizeof m_ErrorText);
    std::memset(m_Host, 0, sizeof m_Host);
    // Until SetUser is called, the login goes out as Guest with an empty password.
    std::strcpy(m_UserName, "Guest");
    m_Compress = new LCompress;
    m_WorkBuf = static_cast<uint8_t *>(EMemAlloc(kWorkSize));
    // Without the work buffer the user is told and a quit is posted; LoadNameTable refuses to run
    // with a null buffer.
    if (!m_WorkBuf) {
        MessageBoxA(0, "Can't alloc enough memory!", "Error", MB_OK | MB_ICONERROR | MB_TOPMOST);
        PostQuitMessage(0);
    }
    // Mode 1: the address from the settings file, on the balancing port.
    LoadServerConfig(1);
}

TNormalClnt::~TNormalClnt()
{
    Disconnect();
    DropSortFile();
    EMemFree(m_WorkBuf);
    delete m_Compress;
}

void TNormalClnt::SetUser(const char *user, const char *password)
{
    std::memset(m_UserName, 0, sizeof m_UserName);
    std::memset(m_Password, 0, sizeof m_Password);
    // At most size−1 bytes go into the zeroed field, so longer names are cut and the field stays
    // terminated.
    std::memcpy(m_UserName, user, strnlen(user, sizeof m_UserName - 1));
    std::memcpy(m_Password, password, strnlen(password, sizeof m_Password - 1));
}

void TNormalClnt::LoadServerConfig(int mode)
{
    if (mode == 0) {
        const uint8_t *a = reinterpret_cast<const uint8_t *>(&m_ServerAddr);
        std::snprintf(m_Host, sizeof m_Host, "%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
        m_ServerPort = ProfilePort("Server", "Port", 6666, kServerIni);
    } else {
        GetPrivateProfileStringA("Server", "Address", "127.0.0.1", m_Host, sizeof m_Host, kServerIni);
        m_ServerPort = kBalancePort;
        // With no address and no login value, the next Login takes both from the server's
        // acceptance.
        m_ServerAddr = 0;
        m_LoginValue = 0;
    }
    LoadProxySettings(m_Proxy, kServerIni);
}

int TNormalClnt::Open()
{
    // Notification stays off until StartAsyncEvents. The receive state is reset so that no half
    // frame from an earlier link is carried over.
    m_Notify = 0;
    Attach();
    m_RecvFill = 0;
    m_BodyPending = 0;
    m_SkipBytes = 0;
    if (!Create(kStream, 0)) {
        Close();
        return 0;
    }
    if (!m_Proxy.UseProxy) {
        // A failed connect or read setup closes the socket and gives 0.
        if (!Connect(m_Host, m_ServerPort) || !BoundReads(*this)) {
            Close();
            return 0;
        }
        m_Connected = 1;
        ClearRequestRing();
    } else {
        // Through a proxy the result of the proxy connection is the connected state; the request
        // ring is not cleared on this path.
        m_Connected = ConnectThroughProxy(*this, m_Proxy, m_Host, m_ServerPort);
    }
    return m_Connected;
}

int TNormalClnt::ConnectServer()
{
    // A connected client is on the balancing server, and m_ServerAddr already holds the address
    // its login gave; the link is dropped before the new connection.
    if (m_Connected) {
        Disconnect();
    } else {
        // No balancing server: the address typed in the login dialog, a dotted
        // address or a name to look up.
        in_addr address{};
        // inet_addr gives INADDR_NONE for text that is not a dotted address; then the name is
        // looked up and its first address taken.
        address.s_addr = inet_addr(m_Host);
        if (address.s_addr == INADDR_NONE) {
            hostent *entry = gethostbyname(m_Host);
            if (!entry || !entry->h_addr_list || !entry->h_addr_list[0])
                return 0;
            std::memcpy(&address, entry->h_addr_list[0], sizeof address);
        }
        m_ServerAddr = address.s_addr;
    }
    // News ids belong to one server: another server's index starts afresh. The
    // new server is recorded first: an index emptied while the settings still
    // named the old server would be emptied again at the next connection to this
    // one, losing its news. When the record cannot be written, the user is told
    // and the index is kept until it can.
    char number[16], held[32];
    // The address is compared as decimal text. The default "..." never equals a number, so a first
    // run counts as a new server.
    std::snprintf(number, sizeof number, "%u", m_ServerAddr);
    GetPrivateProfileStringA("Server", "BALADDR", "...", held, sizeof held, kServerIni);
    if (std::strcmp(number, held) != 0) {
        if (!WritePrivateProfileStringA("Server", "BALADDR", number, kServerIni)) {
            MessageBoxA(FrameWindow(), "服务器地址无法保存，请检查 server.ini 是否可写!", "提示",
                        MB_OK | MB_ICONWARNING);
        } else {
            char path[600];
            std::snprintf(path, sizeof path, "%sdata\\info\\news.ntl", DataRoot);
            if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) {
                // The index is emptied to zero bytes, not deleted, and only when the file exists.
                int h = FileOpen(path, "r+b");
                if (h >= 1) {
                    FileTruncate(h, 0);
                    FileClose(h);
                }
            }
        }
    }
    // Mode 0: host and port now name the data server, found by login or by the lookup above.
    LoadServerConfig(0);
    return Open();
}

void TNormalClnt::Disconnect()
{
    // Only a connected client closes, so a second call does nothing.
    if (m_Connected) {
        Close();
        m_Connected = 0;
    }
}

int TNormalClnt::StartAsyncEvents()
{
    // When the notification cannot be set up the link is closed; m_Notify is set either way and
    // the connected state is returned.
    if (m_Connected &&
        WSAAsyncSelect(m_hSocket, LSocketPool::GetWindow(), kSocketMessage, FD_READ | FD_CONNECT | FD_CLOSE) ==
            SOCKET_ERROR) {
        Close();
        m_Connected = 0;
    }
    m_Notify = 1;
    return m_Connected;
}

int TNormalClnt::SendFrame(int length)
{
    if (!m_Connected)
        return -1;
    int sent = Send(m_SendBuf, length, 100);
    // A send that moves no byte counts as a lost link: OnClose disconnects and reports the fault.
    if (sent < 1) {
        OnClose();
        return -1;
    }
    return sent;
}

int TNormalClnt::SendRequest(const DataRequest &request)
{
    if (!m_Connected)
        return -1;
    int n = BuildRequestFrame(request, m_SendBuf);
    // A request that builds to no bytes is not sent and gives 0, apart from the −1 for no
    // connection.
    return n ? SendFrame(n) : 0;
}

void TNormalClnt::SendHeartbeat()
{
    if (m_Connected)
        SendFrame(BuildHeartbeatFrame(m_SendBuf));
}

bool TNormalClnt::SetBody(const uint8_t *body, int length)
{
    m_Body = body;
    m_BodyLength = length;
    // An uncompressed body is used where it lies in the receive buffer.
    if (!m_Head.Compressed)
        return true;
    uint16_t out = 0;
    // The input length is narrowed to 16 bits and the output is limited to kUnpackSize. On failure
    // the length becomes 0 and false tells ParseReceived to drop the frame.
    if (m_Compress->Decompress(body, uint16_t(length), m_Unpacked, kUnpackSize, &out) != LCompress::kOk) {
        m_BodyLength = 0;
        return false;
    }
    m_Body = m_Unpacked;
    m_BodyLength = out;
    return true;
}

bool TNormalClnt::ReadFrameSync()
{
    // A blocking read of the whole header within the link timeout, for use before asynchronous
    // reading starts.
    if (ReceiveExact(*this, &m_Head, sizeof m_Head, kLinkTimeoutMs) != 1) {
        OnClose();
        return false;
    }
    // A body that the receive buffer cannot hold is as broken as one that
    // never comes.
    if (m_Head.wDataSize > kReceiveSize ||
        (m_Head.wDataSize > 0 && ReceiveExact(*this, m_RecvBuf, m_Head.wDataSize, kLinkTimeoutMs) != 1)) {
        MessageBoxA(FrameWindow(), "网络故障，请检查您的网络！", "提示", MB_OK | MB_ICONERROR | MB_TOPMOST);
        Disconnect();
        return false;
    }
    // The result is not checked here; a failed decompression leaves m_BodyLength at 0, so the
    // callers' length checks fail.
    SetBody(m_RecvBuf, m_Head.wDataSize);
    return true;
}

int TNormalClnt::Login()
{
    // Preset so that every early return of 15 leaves a message for the dialog.
    std::strcpy(m_ErrorText, "网络连接发生错误！");
    if (SendFrame(BuildLoginFrame(m_UserName, m_Password, m_LoginValue, m_SendBuf)) < 1 || !ReadFrameSync())
        return 15;
    const uint8_t *b = m_Body;
    const int n = m_BodyLength;
    // A refusal's body holds the code in byte 2 and a message from byte 3, taken up to its first
    // zero or the body's end and cut to fit. A 10-byte body with no zero gives 7 characters.
    if (m_Head.Type == kFrameNothing && n >= 3) {
        size_t length = n > 3 ? strnlen(reinterpret_cast<const char *>(b + 3), size_t(n - 3)) : 0;
        if (length > sizeof m_ErrorText - 1)
            length = sizeof m_ErrorText - 1;
        std::memcpy(m_ErrorText, b + 3, length);
        m_ErrorText[length] = 0;
        // A refusal never reads as an accepted login.
        return b[2] ? b[2] : 15;
    }
    // An acceptance needs 58 bytes: the rights from byte 2, the server address at byte 50, the
    // login value at byte 54.
    if (m_Head.Type == kFrameLogin && n >= 58) {
        m_ErrorText[0] = 0;
        // With a login value kept from an earlier login, the rights, address and value are left as
        // they are.
        if (m_LoginValue)
            return 0;
        // Bits 9–14 hold the year, 5–8 the month and 0–4 the day. (5<<9)|(3<<5)|7 = 2663 gives
        // 50307.
        const uint16_t date = Get16(b);
        // Years since 2000: the frame keeps the date as yymmdd.
        const int ymd = ((date >> 9) & 0x3F) * 10000 + ((date >> 5) & 0xF) * 100 + (date & 0x1F);
        if (MFrame)
            MFrame->SetRights(b + 2, ymd);
        // The address is taken from the answer only when none is known, so one found by
        // ConnectServer is kept.
        if (!m_ServerAddr)
            std::memcpy(&m_ServerAddr, b + 50, 4);
        m_LoginValue = Get32(b + 54);
        return 0;
    }
    std::strcpy(m_ErrorText, "未知错误.");
    return 15;
}

int TNormalClnt::CheckVersion(HWND dialog)
{
    std::strcpy(m_ErrorText, "网络连接发生错误！");
    DataRequest r;
    FillRequest(r, kRequestVersion, 0, nullptr);
    if (SendRequest(r) < 1 || !ReadFrameSync())
        return 15;
    // An answer of another type or shorter than 4 bytes counts as nothing to update.
    if (m_Head.Type != kFrameVersion || m_BodyLength < 4)
        return 0;
    const int32_t serverVersion = int32_t(Get32(m_Body));
    const long long local = ReadLocalVersion();
    // The dialog is told that the version check finished, before the comparison and whatever its
    // result.
    SendMessageA(dialog, WM_LOGIN_VERSION, 1, 1);
    if (local >= serverVersion)
        return 0;
    if (!MFrame || MFrame->ShowUpdateNotice() != 1)
        return 0;
    // ShellExecuteA returns a value above 32 on success; the program then posts a quit and returns
    // 1.
    if (ShellExecuteA(0, "open", ".\\update.exe", nullptr, nullptr, SW_SHOWNORMAL) > 32) {
        PostQuitMessage(0);
        return 1;
    }
    MessageBoxA(FrameWindow(), "无法启动更新程序, 升级失败.", "提示", MB_OK | MB_ICONERROR | MB_TOPMOST);
    return 0;
}

int TNormalClnt::LoadNameTable(int market)
{
    TMarketData *md = MarketAt(market);
    if (!md || !md->Statics || !m_WorkBuf)
        return -1;
    DataRequest r;
    FillRequest(r, kRequestNameTable, market, nullptr);
    if (SendRequest(r) < 1)
        return -1;
    // The smaller of the market's capacity and what the work buffer holds.
    int capacity = int(md->Capacity) < kMaxNameTableRecords ? int(md->Capacity) : kMaxNameTableRecords;
    int held = 0;
    // Every frame names its place in the answer; a count of 0 means one frame,
    // and no answer runs past 65536 frames.
    for (int frames = 0; frames < 65536; ++frames) {
        if (!ReadFrameSync())
            return -1;
        // Records start after the body's first byte, and a partial record at the end is ignored: a
        // body of 1 byte plus 2.5 records gives 2.
        if (m_Head.Type == kFrameNameTable && m_BodyLength > 1) {
            int n = (m_BodyLength - 1) / int(sizeof(StockStaticRecord));
            // Records past capacity are dropped, but the remaining frames are still read so the
            // link stays in step.
            if (n > capacity - held)
                n = capacity - held;
            std::memcpy(m_WorkBuf + held * sizeof(StockStaticRecord), m_Body + 1, size_t(n) * sizeof(StockStaticRecord));
            held += n;
        }
        const int count = m_Head.FrameCount ? m_Head.FrameCount : 1;
        // FrameIndex counts from 0: with a count of 3 the loop ends after frame 2.
        if (m_Head.FrameIndex + 1 >= count)
            break;
    }
    // An empty answer leaves the statics, the file and the stock count as they were.
    if (held == 0)
        return 0;
    StockStaticRecord *records = reinterpret_cast<StockStaticRecord *>(m_WorkBuf);
    const int lastClass = md->Info.ClassCount > 0 ? md->Info.ClassCount - 1 : 0;
    for (int i = 0; i < held; ++i) {
        StockStaticRecord &s = records[i];
        // Each record is stamped with its market and its place in the table, and a class beyond
        // the market's last class is moved to the last.
        s.Byte27 = 0;
        s.Market = uint8_t(market);
        s.Index = uint16_t(i);
        if (s.Class > lastClass)
            s.Class = uint8_t(lastClass);
    }
    // The in-memory table is filled before the file is written, so it holds the answer even when
    // the file does not open.
    std::memcpy(static_cast<void *>(md->Statics), records, size_t(held) * sizeof(StockStaticRecord));
    char path[600];
    std::snprintf(path, sizeof path, "%sdata\\%s\\nametbl.%s", DataRoot, md->Info.Dir, md->Info.Ext);
    int h = FileOpen(path, "wb");
    if (h >= 1) {
        int bytes = FileWrite(h, records, sizeof(StockStaticRecord), held);
        // Cutting the file at the bytes written keeps no records of an older, longer table.
        FileTruncate(h, bytes);
        FileClose(h);
    }
    md->StockCount = held;
    // The stock count is set first; the code index is rebuilt for FindStockByCode over the new
    // table.
    md->RebuildCodeIndex();
    return held;
}

void TNormalClnt::OnError(int)
{
    OnClose();
}

void TNormalClnt::OnClose()
{
    Disconnect();
    ReportLinkFault();
}

void TNormalClnt::OnReceive()
{
    // What has arrived is read and dispatched for a bounded time: the socket
    // tells again while data wait unread, so the rest comes in a later turn.
    const ReadTurn turn;
    for (;;) {
        // A full buffer is parsed first. When that frees no room, the buffered bytes are dropped
        // so that reading can go on.
        int room = kReceiveSize - m_RecvFill;
        if (room == 0) {
            ParseReceived();
            room = kReceiveSize - m_RecvFill;
            if (room == 0)
                m_RecvFill = 0;
        }
        if (!m_Connected)
            return;
        int n = Receive(m_RecvBuf + m_RecvFill, room);
        // No data or an error ends this turn.
        if (n <= 0)
            return;
        m_RecvFill += n;
        ParseReceived();
        // A read shorter than the room offered means the socket had no more for now.
        if (n < room || turn.Over())
            return;
    }
}

int TNormalClnt::FeedReceived(const uint8_t *bytes, int length)
{
    int room = kReceiveSize - m_RecvFill;
    if (room == 0) {
        ParseReceived();
        room = kReceiveSize - m_RecvFill;
        if (room == 0) {
            m_RecvFill = 0;
            room = kReceiveSize;
        }
    }
    const int n = length < room ? length : room;
    if (n <= 0)
        return 0;
    std::memcpy(m_RecvBuf + m_RecvFill, bytes, size_t(n));
    m_RecvFill += n;
    ParseReceived();
    return n;
}

// Frames from the front of the receive buffer. A body larger than the buffer is
// skipped byte for byte as it arrives, so that the next header is read where it
// starts.
void TNormalClnt::ParseReceived()
{
    // m_SkipBytes and m_BodyPending carry state between calls, so a header whose body has not
    // fully come is not read a second time.
    int pos = 0;
    for (;;) {
        if (m_SkipBytes > 0) {
            int take = m_RecvFill - pos < m_SkipBytes ? m_RecvFill - pos : m_SkipBytes;
            pos += take;
            m_SkipBytes -= take;
            if (m_SkipBytes > 0)
                break;
            continue;
        }
        if (!m_BodyPending) {
            if (m_RecvFill - pos < int(sizeof m_Head))
                break;
            std::memcpy(&m_Head, m_RecvBuf + pos, sizeof m_Head);
            pos += int(sizeof m_Head);
            // A header announcing more than the receive buffer holds is not dispatched; its body
            // bytes are counted off as they come.
            if (m_Head.wDataSize > kReceiveSize) {
                m_SkipBytes = m_Head.wDataSize;
                continue;
            }
            m_BodyPending = 1;
        }
        // When the body is incomplete the header stays in m_Head with the pending flag set. pos is
        // already past it, so the move below leaves the body's start at the buffer's front.
        if (m_RecvFill - pos < m_Head.wDataSize)
            break;
        const uint8_t *body = m_RecvBuf + pos;
        pos += m_Head.wDataSize;
        m_BodyPending = 0;
        // A frame whose body fails to decompress is consumed but not dispatched.
        if (SetBody(body, m_Head.wDataSize))
            DispatchFrame(m_Body, m_BodyLength);
    }
    // The unparsed tail goes to the buffer's front.
    if (pos > 0) {
        std::memmove(m_RecvBuf, m_RecvBuf + pos, size_t(m_RecvFill - pos));
        m_RecvFill -= pos;
    }
}

int TNormalClnt::CanRequest(int market, const char *code) const
{
    TMarketData *md = MarketAt(market);
    if (!md || !code)
        return 0;
    int stock = md->FindStockByCode(code);
    if (stock < 0)
        return 0;
    // With no main frame any stock found may be requested; otherwise the right for the market and
    // the stock's class decides.
    return !MFrame || MFrame->HasMarketRight(market, md->GetStockClass(stock));
}

bool TNormalClnt::FileTimeOnMarketClock(const char *path, int market, SYSTEMTIME &out) const
{
    SYSTEMTIME local, written;
    FILETIME utc{};
    if (!LastWriteTime(path, local, &utc) || !FileTimeToReferenceTime(utc, written))
        return false;
    TMarketData *md = MarketAt(market);
    // The file's time on the reference clock, moved by the market's hour offset
    // and by how far the data server's clock (held in the start time) runs from
    // ours; both are taken on the one basis, the local clock.
    SYSTEMTIME now;
    GetReferenceTime(now);
    // The skew is kept within [−720, 720) minutes across midnight: a start at 00:10 and a now of
    // 23:50 give 10 − 1430 = −1420, plus 1440 = 20.
    int skew = (StartTime.wHour * 60 + StartTime.wMinute) - (now.wHour * 60 + now.wMinute);
    if (skew >= 720)
        skew -= 1440;
    if (skew < -720)
        skew += 1440;
    long long minutes = (md ? md->Info.HourOffset : 0) * 60LL + skew;
    FILETIME base{};
    if (!SystemTimeToFileTime(&written, &base))
        return false;
    unsigned long long t = (unsigned long long)base.dwHighDateTime << 32 | base.dwLowDateTime;
    // One minute is 600000000 units of 100 ns.
    t += (unsigned long long)(minutes * 600000000LL);
    FILETIME shifted{DWORD(t), DWORD(t >> 32)};
    return FileTimeToSystemTime(&shifted, &out);
}

int TNormalClnt::CheckLocalFile(int type, const char *path, int32_t &start, int32_t &end, int extend)
{
    start = 0;
    end = 0;
    // Opening for update would create a missing file.
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return 1;
    int h = FileOpen(path, "r+b");
    if (h < 1)
        return 1;
    int result = 0;
    SYSTEMTIME written{};
    LastWriteTime(path, written);
    const int today = TodayYmd();
    const int size = FileGetSize(h);
    if (type == kRequestMinuteHistory || type == kRequestDayHistory) {
        const int records = size / int(sizeof(KLineRecord));
        KLineRecord bar{};
        if (records < 1) {
            result = 1;
        } else if (!extend) {
            FileSeek(h, (records - 1) * int(sizeof bar), 0);
            FileRead(h, &bar, sizeof bar, 1);
            PackedDateTime next = NextDay(bar.Time);
            // Ask only when the day after the last bar is before today and the file was not
            // already written today; the touch marks today as done.
            if (PackedToYmd(next) < today && Ymd(written) != today) {
                TouchFile(h, &bar, sizeof bar, (records - 1) * int(sizeof bar));
                start = int32_t(MakePackedDateTime(PackedYear(next), PackedMonth(next), PackedDay(next), 0, 0));
                result = 1;
            }
        } else if (records < MaxDataRecords) {
            FileRead(h, &bar, sizeof bar, 1);
            PackedDateTime t = bar.Time;
            if (type == kRequestMinuteHistory) {
                int hour = PackedHour(t), minute = PackedMinute(t);
                if (minute > 0)
                    --minute;
                else if (hour > 0) {
                    --hour;
                    minute = 59;
                }
                t = MakePackedDateTime(PackedYear(t), PackedMonth(t), PackedDay(t), hour, minute);
            } else {
                t = PrevDay(t);
            }
            end = int32_t(t);
            result = 1;
        }
    } else if (Ymd(written) < today) {
        start = int32_t(MakePackedDateTime(written.wYear, written.wMonth, written.wDay, 0, 0));
        result = 1;
    }
    FileClose(h);
    return result;
}

int TNormalClnt::RequestHistory(int market, const char *code, int periodKind, int extend, const void *requester)
{
    if (!CanRequest(market, code))
        return 0;
    TMarketData *md = MarketAt(market);
    char path[600];
    // Kinds 0–3 use the one-minute file, 4–7 the minute file, 8 and above the day file; all but
    // the last ask for minute history.
    const char *form = periodKind < 4   ? "%sDATA\\%s\\MIN1\\%s.M1"
                       : periodKind < 8 ? "%sDATA\\%s\\MIN\\%s.MIN"
                                        : "%sDATA\\%s\\DAY\\%s.DAY";
    std::snprintf(path, sizeof path, form, DataRoot, md->Info.Dir, code);
    const int type = periodKind < 8 ? kRequestMinuteHistory : kRequestDayHistory;
    SYSTEMTIME onClock;
    // A minute file of the trading date needs nothing. An older one is deleted, so CheckLocalFile
    // finds it missing and the whole range is asked for.
    if (type == kRequestMinuteHistory && !extend && FileTimeOnMarketClock(path, market, onClock)) {
        if (Ymd(onClock) == PackedToYmd(md->TradingDate))
            return 0;
        DeleteFileA(path);
    }
    int32_t start = 0, end = 0;
    if (!CheckLocalFile(type, path, start, end, extend))
        return 0;
    DataRequest r;
    FillRequest(r, type, market, code);
    r.SubKind = periodKind;
    r.First = start;
    r.Second = end;
    r.Requester = requester;
    return QueueRequest(r);
}

int TNormalClnt::RequestTickData(int market, const char *code, const void *requester)
{
    if (!CanRequest(market, code) || IsTickRequestPending(code, market))
        return 0;
    TMarketData *md = MarketAt(market);
    char path[600];
    std::snprintf(path, sizeof path, "%sDATA\\%s\\TICK\\%s.TIK", DataRoot, md->Info.Dir, code);
    SYSTEMTIME onClock{};
    const bool exists = FileTimeOnMarketClock(path, market, onClock);
    const bool sameDate = exists && Ymd(onClock) == PackedToYmd(md->TradingDate);
    const ClassRecord &c0 = md->Info.Classes[0];
    // A day whose day-of-week number is 0 or 6, or a first class without sessions, counts as not
    // trading.
    const bool tradingDay = DayOfWeekFromYmd(PackedToYmd(md->Now)) % 6 != 0 && c0.SessionCount > 0;
    // Session bounds of the first class, compared with ClockMinute below.
    const int open = tradingDay ? c0.SessionStart[0] : 0;
    const int close = tradingDay ? c0.SessionEnd[c0.SessionCount - 1] : 0;
    int32_t first = 0;
    // The ticks after those the file holds, asked for from the file's last, which
    // the answer must repeat (the dispatcher checks it and otherwise asks for the
    // whole day again). A file whose day has more volume than the server's quote
    // says is not the server's day, and goes at once.
    auto keptFrom = [&path, md, code]() -> int32_t {
        TickRecord last{};
        int n = 0;
        int h = FileOpen(path, "rb");
        if (h >= 1) {
            n = FileGetSize(h) / int(sizeof(TickRecord));
            if (n > 0 && (FileSeek(h, (n - 1) * int(sizeof(TickRecord)), 0) < 0 ||
                          FileRead(h, &last, sizeof last, 1) != int(sizeof last)))
                n = 0;
            FileClose(h);
        }
        const int index = md->FindStockByCode(code);
        const RealQuoteRecord *q = md->Quotes && index >= 0 && index < md->StockCount ? &md->Quotes[index] : nullptr;
        // A last deal whose volume exceeds the quote's volume makes the file count as empty.
        if (n > 0 && q && q->Volume > 0 && !(last.Volume <= q->Volume))
            n = 0;
        if (n == 0)
            DeleteFileA(path);
        // The last record's index, since the answer must repeat it: a file of 40 records gives 39.
        return n > 0 ? n - 1 : 0;
    };
    if (tradingDay && md->ClockMinute >= open && md->ClockMinute < close) {
        // While the market trades the real-time feed brings only the deals from
        // now on: the day so far is asked for, or what came since the file was
        // written. Without it a stock opened at ten would show one deal holding
        // the whole morning.
        if (sameDate)
            first = keptFrom();
        else
            DeleteFileA(path);
    } else if (tradingDay && md->ClockMinute >= close) {
        // After the close the file is kept only when it is of the trading date and was written at
        // or after the close. With a close at minute 900, a file written at 14:58 (minute 898) is
        // deleted.
        if (!sameDate || onClock.wHour * 60 + onClock.wMinute < close)
            DeleteFileA(path);
        else
            first = keptFrom();
    } else {
        // Outside trading hours a file of the trading date is complete; any other is deleted and
        // the day asked for from the start.
        if (sameDate)
            return 0;
        DeleteFileA(path);
    }
    DataRequest r;
    FillRequest(r, kRequestTicks, market, code);
    r.TickMark = 5;
    r.First = first;
    r.Requester = requester;
    return QueueRequest(r);
}

int TNormalClnt::RequestBaseText(int market, const char *code)
{
    TMarketData *md = MarketAt(market);
    if (!md || !code)
        return 0;
    char path[600];
    std::snprintf(path, sizeof path, "%sData\\%s\\base\\%s.Txt", DataRoot, md->Info.Dir, code);
    int32_t start = 0, end = 0;
    if (!CheckLocalFile(kRequestBaseText, path, start, end, 0))
        return 0;
    DataRequest r;
    FillRequest(r, kRequestBaseText, market, code);
    r.First = start;
    return QueueRequest(r);
}

int TNormalClnt::RequestWeightFile(int market, const char *code)
{
    if (!CanRequest(market, code))
        return 0;
    TMarketData *md = MarketAt(market);
    char path[600];
    std::snprintf(path, sizeof path, "%sData\\%s\\weight\\%s.wgt", DataRoot, md->Info.Dir, code);
    int32_t start = 0, end = 0;
    if (!CheckLocalFile(kRequestWeights, path, start, end, 0))
        return 0;
    DataRequest r;
    FillRequest(r, kRequestWeights, market, code);
    r.First = start;
    return QueueRequest(r);
}

int TNormalClnt::RequestStockInfo(int market, const char *code)
{
    DataRequest r;
    FillRequest(r, kRequestStockInfo, market, code);
    return QueueRequest(r);
}

int TNormalClnt::RequestNewsSinceLast(int market)
{
    char path[600];
    MakeNewsIndexPath(path, sizeof path);
    DataRequest r;
    FillRequest(r, kRequestNews, market, nullptr);
    r.SubKind = kNewsIndexSince;
    {
        // The braces end the index's life before the request is queued.
        TNewsIndex index(path, 1);
        NewsRecord last;
        if (index.GetLast(last)) {
            r.First = last.Id + 1;
            // The last record's date-time is sent as its low 20 bits times 10000 plus the bits
            // above them: low 123 and high 456 give 1230456.
            r.Second = int32_t((last.DateTime & 0xFFFFF) * 10000u + (last.DateTime >> 20));
        }
    }
    return QueueRequest(r);
}

int TNormalClnt::RequestInfoText(int newsType, int messageId)
{
    DataRequest r;
    // The news type travels in the market field.
    FillRequest(r, kRequestNews, newsType, nullptr);
    r.SubKind = kNewsText;
    r.First = messageId;
    return QueueRequest(r);
}

int TNormalClnt::RequestNotesList(int market, int32_t first, int32_t second)
{
    DataRequest r;
    FillRequest(r, kRequestNotesList, market, nullptr);
    r.First = first;
    r.Second = second;
    return QueueRequest(r);
}

int TNormalClnt::RequestNote(int market, const char name[16], int value)
{
    DataRequest r;
    FillRequest(r, kRequestNote, market, nullptr);
    std::memcpy(r.Code, name, 16);
    r.SubKind = value;
    return QueueRequest(r);
}

int TNormalClnt::RequestSortData(int32_t counter, int field, int count, STKMS *list, const void *requester,
                                 int mode)
{
    DataRequest r;
    // The ranking mode travels in the market field, the count in First and the change counter in
    // Third, which GetSortRequestInfo hands back.
    FillRequest(r, kRequestSortData, mode, nullptr);
    r.SubKind = field;
    r.First = count;
    r.SortList = list;
    r.Third = counter;
    r.Requester = requester;
    return QueueRequest(r);
}

int TNormalClnt::RequestSystemMessages()
{
    DataRequest r;
    FillRequest(r, kRequestSystemMessages, 0, nullptr);
    return QueueRequest(r);
}

int TNormalClnt::RequestRealtimeMessages(int32_t lastId)
{
    DataRequest r;
    FillRequest(r, kRequestRealtimeMessages, 0, nullptr);
    r.First = lastId;
    return QueueRequest(r);
}

int TNormalClnt::RequestStockStats(EArray<STKMS> *list)
{
    DataRequest r;
    FillRequest(r, kRequestStockStats, 0, nullptr);
    r.StatsList = list;
    return QueueRequest(r);
}

long long ReadLocalVersion()
{
    // At most 11 bytes are read, and the zeroed array keeps the text terminated.
    char text[12] = {};
    if (std::FILE *f = win::fopen(".\\version.txt", "rb")) {
        size_t got = std::fread(text, 1, 11, f);
        text[got] = 0;
        std::fclose(f);
    }
    long long number = 0;
    // Only leading digits count: "1234\r\n" gives 1234. A missing file or non-digit text gives 0,
    // so any positive server version is newer.
    for (const char *p = text; *p >= '0' && *p <= '9'; ++p)
        number = number * 10 + (*p - '0');
    return number;
}
