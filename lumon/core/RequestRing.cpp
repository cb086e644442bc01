/*
 * Queues data requests to the server with at most two out at a time, in a fixed ring of kSlots
 * slots holding, in order, requests that ended (kept so repeats can be recognised), requests in
 * flight and requests waiting. Queueing first expires in-flight requests older than kExpiryMs,
 * then may drop the new request as a duplicate or fold it into a waiting request of the same
 * requester, else appends it, and then sends what the in-flight limit allows. CompleteRequest ends
 * only the oldest in-flight request, so answers are taken to come in send order. Waiting requests
 * own their sort and stats lists until sent. The free functions all forward to one process-wide
 * ring.
 */
#include "lumon/core/RequestRing.h"

#include <cstring>

#include "lumon/core/EMemOp.h"
#include "lumon/core/FrameServices.h"
#include "platform/win/Time.h"

namespace {

// Every kind comparison here uses only the low byte of Type.
int TypeOf(const DataRequest &r)
{
    return r.Type & 0xFF;
}

bool IsHistory(const DataRequest &r)
{
    return TypeOf(r) == kRequestMinuteHistory || TypeOf(r) == kRequestDayHistory;
}

bool SameStock(const DataRequest &a, const DataRequest &b)
{
    // Two requests name the same stock when the market and the first 12 bytes of the code match.
    return a.Market == b.Market && std::strncmp(a.Code, b.Code, 12) == 0;
}

// The history file a request fills: 0 the 1-minute bars, 1 the 5-minute bars, 2
// the day bars.
int HistoryFile(const DataRequest &r)
{
    // SubKind 0..3 gives 0, 4..7 gives 1 and 8 or more gives 2; for example SubKind 5 fills the
    // 5-minute file.
    return r.SubKind < 4 ? 0 : r.SubKind < 8 ? 1 : 2;
}

bool SameHistoryFile(const DataRequest &a, const DataRequest &b)
{
    return SameStock(a, b) && HistoryFile(a) == HistoryFile(b);
}

bool SameWeights(const DataRequest &a, const DataRequest &b)
{
    return TypeOf(a) == kRequestWeights && SameStock(a, b);
}

bool IsNewsIndex(const DataRequest &r)
{
    // Any two news-index requests count as the same, whatever their other fields.
    return TypeOf(r) == kRequestNews && r.SubKind == kNewsIndexSince;
}

bool BothNewsIndex(const DataRequest &a, const DataRequest &b)
{
    return IsNewsIndex(a) && IsNewsIndex(b);
}

// Queue refuses, with 0, any kind not listed here.
bool CarriedByRing(int type)
{
    switch (type) {
    case kRequestMinuteHistory:
    case kRequestDayHistory:
    case kRequestBaseText:
    case kRequestNews:
    case kRequestWeights:
    case kRequestTicks:
    case kRequestStockInfo:
    case kRequestSystemMessages:
    case kRequestRealtimeMessages:
    case kRequestSortData:
    case kRequestNotesList:
    case kRequestNote:
    case kRequestStockStats:
        return true;
    default:
        return false;
    }
}

} // namespace

RequestRing::RequestRing()
{
    std::memset(static_cast<void *>(m_Slots), 0, sizeof m_Slots);
}

RequestRing::~RequestRing()
{
    // Only waiting requests still own lists; what went out was freed then.
    for (int i = FirstWaiting(); i < End(); ++i)
        RequestRing::ReleaseOwned(At(i));
}

// Nulls the pointers after freeing, so a second release of the same request does nothing.
void RequestRing::ReleaseOwned(DataRequest &request)
{
    if (request.SortList)
        EMemFree(request.SortList);
    delete request.StatsList;
    request.SortList = nullptr;
    request.StatsList = nullptr;
}

int RequestRing::QueueRequest(const DataRequest &queued)
{
    return Queue(queued, true);
}

int RequestRing::QueueRefetch(const DataRequest &queued)
{
    return Queue(queued, false);
}

int RequestRing::Queue(const DataRequest &queued, bool merge)
{
    // Works on a copy: when the request is refused, the copy's lists are freed here.
    DataRequest request = queued;
    if (!CarriedByRing(TypeOf(request)) || RequestBodySize(request) < 0) {
        ReleaseOwned(request);
        return 0;
    }
    ExpireRequests();
    // Ended entries may be overwritten, but in-flight and waiting ones may not, so the ring is
    // full only when those two fill every slot.
    if (m_InFlight + m_Waiting == kSlots) {
        ReleaseOwned(request);
        return 0;
    }
    // A refetch skips merging and is always appended.
    if (!merge || !MergeRepeated(request)) {
        if (End() == kSlots) {
            // Forget the oldest ended request to make room.
            m_HistoryStart = (m_HistoryStart + 1) % kSlots;
            --m_History;
        }
        // A waiting request's Time is 0 until it is sent.
        request.Time = 0;
        At(End()) = request;
        ++m_Waiting;
    }
    SendQueuedRequests();
    return 1;
}

void RequestRing::ExpireRequests()
{
    const uint32_t now = win::GetTickCount();
    // The unsigned difference stays right across a tick-count wrap; only the oldest in-flight
    // requests expire, stopping at the first younger one.
    while (m_InFlight > 0 && now - At(FirstInFlight()).Time >= kExpiryMs) {
        ++m_History;
        --m_InFlight;
    }
}

bool RequestRing::MergeRepeated(DataRequest &request)
{
    switch (TypeOf(request)) {
    case kRequestMinuteHistory:
    case kRequestDayHistory:
        return DropOrMergeHistory(request);
    case kRequestTicks:
        return DropOrMergeTicks(request);
    case kRequestSortData:
        return MergeSortData(request);
    case kRequestWeights:
        return AnywhereInRing(request, SameWeights);
    case kRequestNews:
        return IsNewsIndex(request) && AnywhereInRing(request, BothNewsIndex);
    default:
        return false;
    }
}

// Minute and day requests alike: one already waiting or in flight for the same
// file of the stock makes the new one a duplicate (a 5-minute request behind the
// day request of the stock is not one); otherwise the requester's waiting
// request gives way to its newer wish.
bool RequestRing::DropOrMergeHistory(DataRequest &request)
{
    // Ended requests are not checked here, so history already answered can be asked for again.
    for (int i = FirstInFlight(); i < End(); ++i)
        if (IsHistory(At(i)) && SameHistoryFile(At(i), request))
            return true;
    // The newest waiting request of the requester takes the new wish.
    for (int i = End() - 1; i >= FirstWaiting(); --i) {
        if (IsHistory(At(i)) && At(i).Requester == request.Requester) {
            Overwrite(At(i), request);
            return true;
        }
    }
    return false;
}

bool RequestRing::DropOrMergeTicks(DataRequest &request)
{
    // This counts in-flight and waiting tick requests of the stock, and ended ones within
    // kTickRepeatMs.
    if (IsTickRequestPending(request.Code, request.Market))
        return true;
    for (int i = End() - 1; i >= FirstWaiting(); --i) {
        if (TypeOf(At(i)) == kRequestTicks && At(i).Requester == request.Requester) {
            Overwrite(At(i), request);
            return true;
        }
    }
    return false;
}

bool RequestRing::MergeSortData(DataRequest &request)
{
    // A view's ranking and its fast-change refresh (the mode in the market
    // field) are answered in different ways: each replaces only its own kind, so
    // that a refresh never takes the place of the ranking the user asked for.
    for (int i = End() - 1; i >= FirstWaiting(); --i) {
        if (TypeOf(At(i)) == kRequestSortData && At(i).Requester == request.Requester &&
            At(i).Market == request.Market) {
            Overwrite(At(i), request);
            return true;
        }
    }
    return false;
}

bool RequestRing::AnywhereInRing(const DataRequest &request,
                                 bool (*same)(const DataRequest &, const DataRequest &)) const
{
    // Ended requests are scanned too, so a weights or news-index request still in the ring's
    // history is dropped.
    for (int i = 0; i < End(); ++i)
        if (same(At(i), request))
            return true;
    return false;
}

// The slot's old lists are freed and the new ones move into it; nulling them in the request keeps
// Queue from freeing them too.
void RequestRing::Overwrite(DataRequest &slot, DataRequest &request)
{
    ReleaseOwned(slot);
    slot = request;
    slot.Time = 0;
    // The slot owns the lists now.
    request.SortList = nullptr;
    request.StatsList = nullptr;
}

int RequestRing::SendQueuedRequests()
{
    // At most two requests are in flight at once.
    if (m_InFlight >= 2)
        return 0;
    while (m_Waiting > 0 && m_InFlight < 2) {
        DataRequest &r = At(FirstWaiting());
        r.Time = win::GetTickCount();
        if (MFrame)
            MFrame->SendDataRequest(r);
        // Lists are released once the request is sent, so only waiting entries own any.
        ReleaseOwned(r);
        ++m_InFlight;
        --m_Waiting;
    }
    return 1;
}

void RequestRing::CompleteRequest(const FRAME_HEAD &head)
{
    if (m_InFlight > 0) {
        DataRequest &oldest = At(FirstInFlight());
        // An answer of another type leaves the ring unchanged. The completion time is stored so
        // that IsTickRequestPending can hold back repeats.
        if (head.Type == AnswerFrameType(oldest.Type) || head.Type == kFrameNothing) {
            oldest.Time = win::GetTickCount();
            ++m_History;
            --m_InFlight;
        }
    }
    SendQueuedRequests();
}

void RequestRing::ClearRequestRing()
{
    for (int i = FirstWaiting(); i < End(); ++i)
        ReleaseOwned(At(i));
    // Every request is forgotten, in flight ones included, and the ring starts over.
    m_HistoryStart = 0;
    m_History = 0;
    m_InFlight = 0;
    m_Waiting = 0;
}

int RequestRing::IsTickRequestPending(const char *code, int market) const
{
    DataRequest probe{};
    probe.Market = int16_t(market);
    std::strncpy(probe.Code, code, 12);
    const uint32_t now = win::GetTickCount();
    for (int i = 0; i < End(); ++i) {
        const DataRequest &r = At(i);
        if (TypeOf(r) != kRequestTicks || !SameStock(r, probe))
            continue;
        // An ended request's Time is its completion time, or its send time when it expired.
        if (i >= FirstInFlight() || now - r.Time < kTickRepeatMs)
            return 1;
    }
    return 0;
}

int RequestRing::GetSortRequestInfo(const void **requester, int32_t *counter) const
{
    for (int i = FirstInFlight(); i < FirstWaiting(); ++i) {
        const DataRequest &r = At(i);
        if (TypeOf(r) == kRequestSortData) {
            *requester = r.Requester;
            *counter = r.Third;
            // The market field carries the sort mode; -1 means no sort request is in flight.
            return r.Market;
        }
    }
    return -1;
}

bool RequestRing::GetTickRequestInFlight(DataRequest &request) const
{
    if (m_InFlight <= 0 || TypeOf(At(FirstInFlight())) != kRequestTicks)
        return false;
    request = At(FirstInFlight());
    // The copy carries no lists, so the caller frees nothing.
    request.SortList = nullptr;
    request.StatsList = nullptr;
    return true;
}

int RequestRing::GetInfoTextRequestId() const
{
    for (int i = FirstInFlight(); i < FirstWaiting(); ++i) {
        const DataRequest &r = At(i);
        // The text's message id travels in First.
        if (TypeOf(r) == kRequestNews && r.SubKind == kNewsText)
            return r.First;
    }
    return -1;
}

int RequestRing::GetNoteRequestName(char name[16]) const
{
    for (int i = FirstInFlight(); i < FirstWaiting(); ++i) {
        const DataRequest &r = At(i);
        if (TypeOf(r) == kRequestNote) {
            std::memcpy(name, r.Code, 16);
            return 1;
        }
    }
    return 0;
}

RequestRing &TheRequestRing()
{
    // Lives to the end of the process, past the heap it frees into.
    static RequestRing *ring = new RequestRing;
    return *ring;
}

int QueueRequest(const DataRequest &request)
{
    return TheRequestRing().QueueRequest(request);
}

int SendQueuedRequests()
{
    return TheRequestRing().SendQueuedRequests();
}

void CompleteRequest(const FRAME_HEAD &head)
{
    TheRequestRing().CompleteRequest(head);
}

void ClearRequestRing()
{
    TheRequestRing().ClearRequestRing();
}

int IsTickRequestPending(const char *code, int market)
{
    return TheRequestRing().IsTickRequestPending(code, market);
}

int GetSortRequestInfo(const void **requester, int32_t *counter)
{
    return TheRequestRing().GetSortRequestInfo(requester, counter);
}

int GetInfoTextRequestId()
{
    return TheRequestRing().GetInfoTextRequestId();
}

int GetNoteRequestName(char name[16])
{
    return TheRequestRing().GetNoteRequestName(name);
}

int QueueRefetch(const DataRequest &request)
{
    return TheRequestRing().QueueRefetch(request);
}

bool GetTickRequestInFlight(DataRequest &request)
{
    return TheRequestRing().GetTickRequestInFlight(request);
}
