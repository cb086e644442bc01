// The socket of the trade-gateway connection: writes requests as framed,
// checksummed and (when asked) enciphered packets, reads packets back with every
// length bounded before use, hands each packet to the dispatcher on a copy of its
// own, and lets a request wait for the one answer that belongs to it.
#pragma once

#include <functional>
#include <vector>

#include "consign/session/GatewayHeader.h"
#include "consign/session/PacketCipher.h"
#include "platform/win/CAsyncSocket.h"
#include "platform/win/CString.h"
#include "platform/win/InputHold.h"

// One received packet as the dispatcher sees it: header in host order, the text
// zero-terminated, the body followed by zeros up to the buffer's end, so that a
// field past a short body reads as zero, never as an earlier packet's bytes.
struct GatewayPacket {
    GatewayHeader header;
    char text[GATEWAY_MAX_TEXT + 1];
    win::BYTE body[GATEWAY_MAX_BODY];
    int BodyLength() const { return header.bodyLength; }
    bool Failed() const { return header.status != 0; }
    bool IsFirst() const { return (header.flags & 2) == 0; }
    bool IsLast() const { return (header.flags & 1) != 0; }
};

// Big-endian numbers inside a record.
win::DWORD ReadBig32(const win::BYTE *p);
win::WORD ReadBig16(const win::BYTE *p);
void WriteBig32(win::BYTE *p, win::DWORD value);
void WriteBig16(win::BYTE *p, win::WORD value);

class CGatewaySocket : public win::CAsyncSocket {
public:
    CGatewaySocket();

    // Frames and sends one packet: header with `marker`, `code`, flags 3, `status`
    // and the body length, then `length` body bytes (at most 5072). False when the
    // body is too long or the send fails, and, while the connection has no login,
    // for every code but those GoesBeforeLogin lets through (nothing is sent).
    bool SendRequest(win::BYTE code, const void *body, int length, char marker = '*',
                     win::BYTE status = 0);

    // Writes the send buffer's packet of `length` bytes, enciphering and
    // checksumming it first. Writes that would block are retried for at most 20
    // seconds; false on any other failure or at that deadline.
    bool SendPacket(win::BYTE *buffer, int length);
    // The codes a connection carries before its login: the hellos, the pings
    // and the login.
    static bool GoesBeforeLogin(win::BYTE code);

    // Reads exactly `count` bytes within 20 seconds. The peer's close runs the
    // close handling (OnClose with -1); the deadline leaves "网络数据接收超时" in
    // the message buffer.
    bool ReceiveExact(void *destination, int count);

    // Reads one packet. Without `wait`, only the bytes already waiting are read:
    // false while the packet is not whole, and the next call goes on with it.
    // A text longer than 256 or a body longer than 5120 bytes is refused with
    // "数据包格式错误" and the connection is closed: the bytes that follow could
    // only be misread, and a new connection starts a clean stream. A checksum
    // mismatch gives "数据包校验错" and false (the key chain still advances).
    bool ReadPacket(bool wait);

    // Hands the packet just read to OnPacket on a copy, so that a packet read
    // while this one is handled (a request that waits, started from a message
    // box) cannot change it; then ends the waits it answers. OnPacket's result.
    int DispatchPacket();

    // Which answers end a wait besides their code: null takes any.
    using AnswerMatch = std::function<bool(const GatewayPacket &)>;
    // The answer that ended the last wait, in host order.
    struct Answer {
        GatewayHeader header;
        std::vector<win::BYTE> body;
        win::CString text;
    };

    // Waits for a packet of `code` that `match` accepts, handling every packet
    // that comes first. A packet of that code ends the wait when its flags have
    // bit 0, or when neither `needLast` holds nor the code lies in 132..135 or
    // 205..223; the result is whether it had bit 0. An answer whose handling
    // fails ends its wait with false. A packet of another request never ends it.
    // A failed read shows the message buffer in a message box and gives false.
    bool WaitForAnswer(win::BYTE code, bool needLast, const AnswerMatch &match = nullptr);

    // Ends the hold of the input typed during a wait the gateway left
    // unanswered: it goes on once no box is up (`drop` false), or it is dropped
    // and the user is told that those keys were not taken (`drop` true: the
    // reconnection failed). Nothing when no such input is held.
    void EndStall(bool drop);

    // Reads and dispatches what is waiting, for a bounded time: the rest stays in
    // the socket, which notifies again, for a later turn of the event loop (after
    // input and painting), so that a gateway that never pauses cannot hold the
    // window. At least one packet is read per call. While a packet is being
    // handled or a request waits (a message box's loop delivering the socket or
    // the ping timer), nothing is read here: the reader already running goes on.
    void OnReceive(int errorCode) override;
    // The socket is closed (its own close notice is then dropped); with an error
    // the keys go back to the initial key and enciphering off; the logged-in and
    // hello-complete states end.
    void OnClose(int errorCode) override;

    // Called at the end of the close handling.
    virtual void OnDisconnected() {}
    // Handles a packet: turns the records of its body to host order, answers the
    // gateway's own hellos and pings, and keeps the few values the socket holds.
    // Non-zero lets a waiting request go on.
    virtual int OnPacket(GatewayPacket &packet);
    // Whether the peer and the local address lie in one subnet under the mask
    // [Config] "Net Mask" of the settings file (default 255.255.255.0).
    virtual bool IsSameSubnet();
    // The settlement flag record of answer 210 (its text from record offset 12).
    virtual void OnSettleFlag(const char *text) {}
    // The status line of the main window.
    virtual void ShowMessage(win::LPCSTR text) {}

    char m_szMessage[512];
    int m_nHeaderSize;
    // The account that is logged in; in the trader login (kind 7) it is also the
    // trader id that request bodies carry.
    win::CString m_strUserId;
    win::BYTE m_LoginKind;
    int m_bLoggedIn;
    int m_bHelloComplete;
    win::DWORD m_PingTimeOut;
    int m_PingInterval;
    int m_MissingAnswers;
    win::BYTE m_LastCode;
    GatewayHeader m_OutHeader;
    GatewayHeader m_InHeader;
    win::BYTE m_SendBuffer[GATEWAY_SEND_BUFFER];
    win::BYTE m_ReceivedBody[GATEWAY_MAX_BODY];
    CPacketCipher m_Cipher;
    // An answer 182 for this session's user has arrived.
    int m_bTradePasswordAnswered;
    // The first 16-bit value of answer 253.
    win::WORD m_GatewayValue;
    // [Config] "Net Mask" as the last subnet check read it.
    win::CString m_strNetMask;
    Answer m_Answer;

    // Every wait of a packet read or write.
    static constexpr win::DWORD IO_TIMEOUT_MS = 20000;

protected:
    enum class ReceiveResult { done, closed, failed, timedOut };
    // The bytes of the packet being gathered: header, text and body as they
    // travel, as far as they have come.
    win::BYTE m_Pending[GATEWAY_HEADER_SIZE + GATEWAY_MAX_TEXT + GATEWAY_MAX_BODY];
    int m_PendingFill = 0;
    // The length of that packet as far as it is known: the header's until the
    // header is whole, then the whole packet's.
    int PendingPacketSize() const;
    // The gathered header in host order (once it is whole).
    GatewayHeader PendingHeader() const;
    // Reads `count` bytes, waiting for more while the socket has none, until the
    // tick count reaches `deadline`.
    ReceiveResult ReceiveUntil(void *destination, int count, win::DWORD deadline);
    // Sends every byte, retrying would-block writes until the deadline.
    bool SendAll(const void *data, int count);

private:
    struct PendingWait {
        win::BYTE code;
        bool needLast;
        const AnswerMatch *match;
        bool done;
        bool result;
        Answer answer;
        // The connection closed under the wait: its close handling has told the user.
        bool closed;
    };
    void RefuseMalformedPacket();
    void AnswerHello(const GatewayPacket &packet);
    void HandlePing(GatewayPacket &packet);
    std::vector<PendingWait *> m_Waits;
    int m_DispatchDepth;
    // The input typed during a wait of a logged-in session that failed (the
    // gateway stood still, fell silent or closed): held on after the wait's
    // notice until the session answers again (a late answer, the login of the
    // reconnection), so that it acts on a session that can carry it rather
    // than on a form whose answers never came.
    win::InputHold *m_pStallHold = nullptr;
};
