/*
 * Keeps a file-backed list of price, volume and amount alarms and checks incoming quotes against
 * them on a background thread. PushQuote scales each quote of a watched stock and queues it in a
 * fixed ring. The check thread drains the ring through CheckOne, which moves fired alarms from the
 * pending list to the triggered one, then beeps and posts messages to the frame window. m_ListLock
 * guards both lists and m_RingLock guards the ring, and no method holds both at once. Indexes
 * given to DeleteAlarm and ModifyAlarm count pending alarms first, then triggered ones.
 */
#include "lumon/core/Alarm.h"

#include <cstring>

#include "lumon/core/DataIO.h"
#include "lumon/core/FlatFile.h"
#include "lumon/core/FrameServices.h"
#include "platform/win/Messages.h"
#include "platform/win/Sound.h"
#include "platform/win/Thread.h"
#include "platform/win/Time.h"

using namespace win;

namespace {

// The file holds the six marker bytes, four bytes of flags and then the alarm records, pending
// ones first.
constexpr const char *AlarmFile = "..\\CFG\\ALARM.SET";
constexpr char Magic[6] = {'L', 'M', 'A', 'S', '0', '1'};
constexpr int HeaderSize = 10;
constexpr int RingSize = 100;
constexpr DWORD PauseMs = 500;

// Compares bits rather than using ==, so the off value still matches itself even if it is one,
// such as a NaN, that == never finds equal.
bool IsLive(float limit)
{
    float off = AlarmLimitOff;
    return std::memcmp(&limit, &off, sizeof limit) != 0;
}

// The reason of the last test that holds, or 0.
int32_t TestAlarm(const AlarmData &a, const AlarmQuote &q)
{
    // Later tests overwrite earlier ones, so a quote above the upper limit whose volume also
    // exceeds its limit reports AlarmVolume. A price under 0.001 skips both price tests.
    int32_t reason = 0;
    if (q.Price >= 0.001f) {
        if (IsLive(a.Upper) && q.Price >= a.Upper)
            reason = AlarmAbove;
        if (IsLive(a.Lower) && q.Price <= a.Lower)
            reason = AlarmBelow;
    }
    if (IsLive(a.DealLimit) && q.LastVolume >= a.DealLimit)
        reason = AlarmDeal;
    if (IsLive(a.VolumeLimit) && q.Volume >= a.VolumeLimit)
        reason = AlarmVolume;
    if (IsLive(a.AmountLimit) && q.Amount >= a.AmountLimit)
        reason = AlarmAmount;
    return reason;
}

} // namespace

TAlarm::TAlarm()
{
    m_Frame = MFrame ? MFrame->GetFrameWindow() : 0;
    Load();
}

TAlarm::~TAlarm()
{
    // The thread is stopped before saving, so no alarm moves between the lists after they are
    // written.
    StopCheckThread();
    Save();
}

int TAlarm::Load()
{
    // Both flags default to on and stay on if the file is missing or lacks the marker. The lists
    // are emptied either way, and then 0 is returned.
    BeepFlag = WindowFlag = 1;
    m_ListLock.Enter();
    m_Pending.SetCount(0);
    m_Triggered.SetCount(0);
    int loaded = 0;
    int h = FileOpen(AlarmFile, "rb");
    if (h >= 1) {
        char head[HeaderSize];
        int size = FileGetSize(h);
        if (FileRead(h, head, HeaderSize, 1) == HeaderSize && std::memcmp(head, Magic, sizeof Magic) == 0) {
            // The flags are the user's settings whether or not alarms are stored.
            uint32_t flags;
            std::memcpy(&flags, head + 6, 4);
            BeepFlag = flags & 1 ? 1 : 0;
            WindowFlag = flags & 0x10 ? 1 : 0;
            // Counts whole records after the header, capped at MaxAlarms; the division drops a
            // trailing partial record.
            int count = (size - HeaderSize) / int(sizeof(AlarmData));
            if (count > MaxAlarms)
                count = MaxAlarms;
            if (count > 0) {
                // SetCount may grant fewer records and the read may return fewer bytes. Each
                // result narrows count, so the list ends up with only fully read records.
                count = m_Pending.SetCount(count);
                count = FileRead(h, m_Pending.GetData(), sizeof(AlarmData), count) / int(sizeof(AlarmData));
                m_Pending.SetCount(count);
                // Alarms that fired in the last run are armed again.
                for (int i = 0; i < count; ++i)
                    std::memset(static_cast<void *>(&m_Pending.GetData()[i]), 0, 20);
            }
            loaded = 1;
        }
        FileClose(h);
    }
    m_ListLock.Leave();
    return loaded;
}

int TAlarm::Save()
{
    m_ListLock.Enter();
    int ok = 0;
    int h = FileOpen(AlarmFile, "wb");
    if (h >= 1) {
        char head[HeaderSize];
        std::memcpy(head, Magic, sizeof Magic);
        // Bit 0 holds BeepFlag and bit 4 holds WindowFlag, just as Load reads them.
        uint32_t flags = (BeepFlag ? 1u : 0u) | (WindowFlag ? 0x10u : 0u);
        std::memcpy(head + 6, &flags, 4);
        int pending = m_Pending.GetCount();
        int triggered = m_Triggered.GetCount();
        int bytes = HeaderSize + (pending + triggered) * int(sizeof(AlarmData));
        ok = FileWrite(h, head, HeaderSize, 1) == HeaderSize &&
             (!pending || FileWrite(h, m_Pending.GetData(), sizeof(AlarmData), pending) ==
                              pending * int(sizeof(AlarmData))) &&
             (!triggered || FileWrite(h, m_Triggered.GetData(), sizeof(AlarmData), triggered) ==
                                triggered * int(sizeof(AlarmData)));
        // A shorter list must not leave the old alarms behind it.
        ok = ok && FileTruncate(h, bytes) == bytes;
        FileClose(h);
    }
    m_ListLock.Leave();
    return ok ? 1 : 0;
}

int TAlarm::AddAlarm(const AlarmData &alarm)
{
    m_ListLock.Enter();
    int i = -1;
    // The cap counts both lists, matching the limit Load applies to the file; -1 means the alarm
    // was not added.
    if (m_Pending.GetCount() + m_Triggered.GetCount() < MaxAlarms)
        i = m_Pending.Add(alarm);
    m_ListLock.Leave();
    return i;
}

int TAlarm::DeleteAlarm(int i)
{
    m_ListLock.Enter();
    int pending = m_Pending.GetCount();
    int ok = 0;
    if (i >= 0 && i < pending) {
        m_Pending.RemoveAt(i, 1);
        ok = 1;
    } else if (i >= pending && i - pending < m_Triggered.GetCount()) {
        m_Triggered.RemoveAt(i - pending, 1);
        ok = 1;
    }
    m_ListLock.Leave();
    return ok;
}

int TAlarm::ModifyAlarm(int i, const AlarmData &alarm)
{
    AlarmData armed = alarm;
    // Clearing TriggerTime arms the alarm again.
    std::memset(&armed.TriggerTime, 0, sizeof armed.TriggerTime);
    m_ListLock.Enter();
    int pending = m_Pending.GetCount();
    int ok = 0;
    if (i >= 0 && i < pending) {
        m_Pending.GetData()[i] = armed;
        ok = 1;
    } else if (i >= pending && i - pending < m_Triggered.GetCount()) {
        m_Triggered.RemoveAt(i - pending, 1);
        ok = m_Pending.Add(armed) >= 0 ? 1 : 0;
    }
    m_ListLock.Leave();
    return ok;
}

// The unnamed fourth argument is ignored. The result is 1 when the quote was queued and 0 when it
// was dropped.
int TAlarm::PushQuote(int market, int stock, uint32_t last, uint32_t, float lastVolume, float volume,
                      float amount, int32_t passed)
{
    bool watched = false;
    m_ListLock.Enter();
    // Quotes for stocks that no pending alarm watches are dropped before any scaling work.
    for (int i = m_Pending.GetCount() - 1; i >= 0 && !watched; --i) {
        const AlarmData &a = m_Pending.GetData()[i];
        watched = a.Market == market && a.Stock == stock;
    }
    m_ListLock.Leave();
    if (!watched)
        return 0;
    // Stock numbers must fit the 16-bit fields of AlarmQuote.
    if (market < 0 || market >= MarketTable.Count || market >= MaxMarkets || stock < 0 || stock > 0xFFFF)
        return 0;
    const StockStaticRecord *s = TDataIO::GetStock(MakeStockId(market, 0, stock));
    if (!s)
        return 0;
    // A name table may carry a zero divisor or unit: such a stock is taken as
    // counting in whole units.
    float divisor = PriceScaleOf(*s);
    float unit = s->VolumeUnit ? float(s->VolumeUnit) : 1.0f;
    bool turnover = MarketTable.Markets[market]->Info.Type == 1;

    m_RingLock.Enter();
    AlarmQuote &q = m_Ring[m_Write];
    q.Market = uint16_t(market);
    q.Stock = uint16_t(stock);
    q.Price = float(last) / divisor;
    q.LastVolume = lastVolume / unit;
    q.Volume = volume / unit;
    // For a market of type 1, the amount is multiplied by 0.0001 before it is compared with
    // AmountLimit.
    q.Amount = turnover ? amount * 0.0001f : amount;
    q.Passed = passed;
    // When the write index catches up with the read index, the oldest quote is dropped, so the
    // ring holds at most 99. With m_Read 0 and m_Write 99, the next push writes slot 99, wraps
    // m_Write to 0 and moves m_Read to 1.
    m_Write = (m_Write + 1) % RingSize;
    if (m_Write == m_Read)
        m_Read = (m_Read + 1) % RingSize;
    m_RingLock.Leave();
    return 1;
}

int TAlarm::QueuedQuotes()
{
    m_RingLock.Enter();
    // Adding RingSize keeps the difference positive after wrapping: read 95 and write 3 give 8.
    int n = (m_Write - m_Read + RingSize) % RingSize;
    m_RingLock.Leave();
    return n;
}

int TAlarm::CheckOne()
{
    m_RingLock.Enter();
    if (m_Read == m_Write) {
        m_RingLock.Leave();
        return -1;
    }
    // The quote is copied and the ring lock released before the list scan, so PushQuote is not
    // held up by it.
    AlarmQuote q = m_Ring[m_Read];
    m_Read = (m_Read + 1) % RingSize;
    m_RingLock.Leave();

    int fired = 0;
    m_ListLock.Enter();
    // Walking from the end lets RemoveAt take out entry i without shifting entries not yet
    // visited. One quote can fire several alarms on the same stock.
    for (int i = m_Pending.GetCount() - 1; i >= 0; --i) {
        AlarmData a = m_Pending.GetAt(i);
        if (a.Market != q.Market || a.Stock != q.Stock)
            continue;
        a.Price = q.Price;
        int32_t reason = TestAlarm(a, q);
        if (!reason)
            continue;
        a.Reason = reason;
        GetLocalTime(&a.TriggerTime);
        m_Triggered.Add(a);
        m_Pending.RemoveAt(i, 1);
        // The frame is told once for each fired alarm.
        if (m_Frame)
            PostMessage(m_Frame, WM_SUBSCRIBE_VIEWS, 0, 0);
        fired = 1;
    }
    m_ListLock.Leave();
    return fired;
}

void TAlarm::Notify()
{
    if (BeepFlag)
        Beep(597, 500);
    if (WindowFlag && m_Frame)
        PostMessage(m_Frame, WM_SHOW_ALARMS, 0, 0);
}

DWORD TAlarm::CheckThreadProc(LPVOID store)
{
    auto *alarm = static_cast<TAlarm *>(store);
    while (alarm->m_Running) {
        bool fired = false;
        int result;
        // Every queued quote is checked before any notice goes out.
        while (alarm->m_Running && (result = alarm->CheckOne()) != -1)
            fired = fired || result == 1;
        // One firing asks for the window three times, a pause apart.
        if (fired)
            alarm->m_Countdown = 3;
        // A firing during the countdown restarts it at 3, and each pass of the loop uses up one
        // notice.
        if (alarm->m_Countdown > 0) {
            alarm->Notify();
            --alarm->m_Countdown;
        }
        if (alarm->m_Running)
            Sleep(PauseMs);
    }
    return 0;
}

int TAlarm::StartCheckThread()
{
    // Calling it again while a thread exists does nothing.
    if (m_Thread)
        return 1;
    if (MFrame)
        m_Frame = MFrame->GetFrameWindow();
    // m_Running is set before the thread starts; otherwise its loop would end at once.
    m_Running = 1;
    m_Thread = CreateThread(nullptr, 0, CheckThreadProc, this, 0, &m_ThreadId);
    if (!m_Thread) {
        m_Running = 0;
        return 0;
    }
    SetThreadPriority(m_Thread, THREAD_PRIORITY_IDLE);
    return 1;
}

int TAlarm::StopCheckThread()
{
    // Clearing the flag first lets the thread leave both loops; with no thread the call just
    // returns 1.
    m_Running = 0;
    if (m_Thread) {
        // The thread looks at the flag after each quote and each pause. It runs at
        // idle priority, which a busy machine may leave without a turn for seconds:
        // it is given a normal one to see the flag, so the close does not wait on it.
        SetThreadPriority(m_Thread, THREAD_PRIORITY_NORMAL);
        WaitForSingleObject(m_Thread, INFINITE);
        CloseHandle(m_Thread);
        m_Thread = 0;
        m_ThreadId = 0;
    }
    return 1;
}
