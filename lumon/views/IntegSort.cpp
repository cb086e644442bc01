/*
 * Ranks a board's member stocks in nine lists laid out three by three. Each list is drawn by an
 * InteSortChild, and all of them share one font and row metrics. RequestRanking asks the client
 * for kind 1. Each WM_SORT_DATA message names a rank file, which ReadRankingFile parses into
 * per-member answers, and the next kind is then asked for until kind 6 has arrived. Each kind
 * fills one or two panes through FillPane, which keys every member with KeyOf and keeps the top
 * rows. FormResize sizes the font and rows and places the panes, the arrow keys move the selection
 * across the grid, and Enter opens the selected stock.
 */
#include "lumon/views/IntegSort.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "lumon/core/BlockGroup.h"
#include "lumon/core/DataIO.h"
#include "lumon/core/EMemOp.h"
#include "lumon/core/MarketData.h"
#include "lumon/core/TNormalClnt.h"
#include "lumon/core/TRealDataClnt.h"
#include "lumon/shell/MFrame.h"
#include "lumon/shell/MVCmdBox.h"
#include "lumon/shell/MVMain.h"
#include "lumon/shell/ViewFactory.h"
#include "lumon/views/RankFile.h"
#include "lumon/views/ViewCommon.h"
#include "platform/forms/TMenuItem.h"
#include "platform/forms/TPopupMenu.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/File.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

using namespace win;

namespace {

// Pane i's caption; FormResize puts pane i at column i % 3 and line i / 3.
const char *const kTitles[TInteSort::kPanes] = {
    "今日涨幅排名▲", "5分钟涨幅排名▲", "今日委比排名▲", "今日跌幅排名▼", "5分钟跌幅排名▼",
    "今日委比排名▼", "今日振幅排名▲",  "今日量比排名▲",  "今日总金额排名▲",
};

// The quote field whose ranking answer carries each kind's records (kind 1..6).
constexpr int kKindField[7] = {0, 11, 20, 12, 13, 8, 21};

// Null without a main frame or block group, or for a negative id.
BlockRecord *FindBoard(int id)
{
    TBlockGroup *blocks = MainFrame() ? MainFrame()->Blocks : nullptr;
    return blocks && id >= 0 ? blocks->FindBlock(id) : nullptr;
}

// Null for a market outside the table or an index past the market's stocks. ReadRankingFile writes
// through the returned record.
RealQuoteRecord *QuoteOf(StockId id)
{
    const int m = StockMarket(id), index = StockIndex(id);
    if (m >= MarketTable.Count || m >= MaxMarkets)
        return nullptr;
    TMarketData *md = MarketTable.Markets[m];
    return md && md->Quotes && index < md->StockCount ? &md->Quotes[index] : nullptr;
}

// A value from an answer as a price word: truncated toward zero, held within
// the word's range, NaN as 0.
uint32_t PriceWord(double v)
{
    // NaN fails v > 0 and gives 0, as do 0 and negatives. For example, 12.7 gives 12 and 5e9 gives
    // 0xFFFFFFFF.
    if (!(v > 0.0))
        return 0;
    if (v >= 4294967295.0)
        return 0xFFFFFFFFu;
    return uint32_t(v);
}

// The board's market and class of an accepted board id (classes 1, 2 and 5 of
// the first two markets, as far as the market has them); false for another id.
bool BoardMarketClass(int id, int &market, int &cls)
{
    // Entries equal to NoClassBlock are skipped, so NoClassBlock itself is never accepted; the
    // first match sets market and class.
    for (int m : {0, 1})
        for (int k : {1, 2, 5})
            if (ClassBlockNumber(m, k) != NoClassBlock && id == ClassBlockNumber(m, k)) {
                market = m;
                cls = k;
                return true;
            }
    return false;
}

TInteSort *AsRanking(TMultiViewChild *pane) { return dynamic_cast<TInteSort *>(pane); }

} // namespace

TInteSort::TInteSort(TMultiViewMain *page, MVCS *node, const VIEW_ATTR *attr) : TChildView(page, node, attr)
{
    // Defaults are filled only without attributes; the type is forced either way.
    if (!attr)
        InitViewAttr(VIEW_RANKING, &Attr);
    Attr.ViewType = VIEW_RANKING;
    // Both work arrays hold kMaxMembers entries; FillPane keys and reorders them together.
    StockIds = static_cast<StockId *>(EMemAlloc(sizeof(StockId) * kMaxMembers));
    Keys = static_cast<double *>(EMemAlloc(sizeof(double) * kMaxMembers));
    PopupMenu1 = new TPopupMenu(this);
    NISS1 = new TMenuItem(this);
    NISS1->Caption = "联动(&S)";
    NISS1->OnClick = [this](TObject *s) { NISS1Click(s); };
    PopupMenu1->Items->Add(NISS1);
    PopupMenu1->OnPopup = [this](TObject *s) { PopupMenu1Popup(s); };
    PopupMenu = PopupMenu1;
    OnResize = [this](TObject *s) { FormResize(s); };
    OnPaint = [this](TObject *s) { FormPaint(s); };
    OnKeyDown = [this](TObject *s, WORD &key, TShiftState shift) { FormKeyDown(s, key, shift); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    // The board of a class the market does not have shows its lists, empty.
    if (!StockIds || !Keys || (!LoadMembers() && Board() != NoClassBlock))
        return;
    // After an early return Panes[0] stays null, and the pane-using methods check it before
    // working.
    for (int i = 0; i < kPanes; ++i)
        Panes[i] = new InteSortChild(this, kTitles[i], i, &Shared);
    CurrentPane = 0;
    Panes[0]->Selected = 0;
    if (CmdBox) {
        CmdBox->Background = KeyColor(17);
        CmdBox->Refresh();
    }
}

TInteSort::~TInteSort()
{
    // FormClose runs these same steps and nulls the pointers, so after a close these calls see
    // null.
    ReleasePanes();
    EMemFree(StockIds);
    EMemFree(Keys);
    StockIds = nullptr;
    Keys = nullptr;
}

void TInteSort::ReleasePanes()
{
    // Panes go before the GDI objects they draw with. Resetting Shared makes the next FormResize
    // build a new font.
    for (InteSortChild *&p : Panes) {
        delete p;
        p = nullptr;
    }
    if (Shared.Font)
        DeleteObject(Shared.Font);
    if (Shared.Bitmap)
        DeleteObject(Shared.Bitmap);
    Shared = InteSortShared();
}

bool TInteSort::AcceptedBoard(int id)
{
    int market, cls;
    return BoardMarketClass(id, market, cls);
}

bool TInteSort::LoadMembers()
{
    // False for an unknown or empty board, which leaves MemberCount as it was.
    const BlockRecord *block = FindBoard(Board());
    if (!block || !block->Members || block->MemberCount == 0 || !StockIds)
        return false;
    // Boards beyond the work arrays rank their first members.
    MemberCount = std::min<int>(block->MemberCount, kMaxMembers);
    // Restores board order. SelectTopRowsByValue reorders StockIds, and answers are matched to
    // members by position, so each fill starts from this fresh copy.
    for (int i = 0; i < MemberCount; ++i)
        StockIds[i] = block->Members[i].Id;
    return true;
}

void TInteSort::SetBoard(int id)
{
    if (id == NoClassBlock) {
        // Asked for a class the market does not have: the lists empty, never
        // the board shown before.
        Attr.Blocks[0] = id;
        if (Attr.BlockCount < 1)
            Attr.BlockCount = 1;
        MemberCount = 0;
        PendingKind = 0;
        // The selection is cleared in every pane; pane 0 row 0 is selected again below.
        for (InteSortChild *p : Panes)
            if (p) {
                p->List.SetCount(0);
                p->Selected = -1;
            }
        if (Panes[0]) {
            CurrentPane = 0;
            Panes[0]->Selected = 0;
            for (InteSortChild *p : Panes)
                p->Redraw();
        }
        return;
    }
    const BlockRecord *block = FindBoard(id);
    // An unknown or empty board is ignored, and the board shown before stays.
    if (!block || !block->Members || block->MemberCount == 0)
        return;
    Attr.Blocks[0] = id;
    if (Attr.BlockCount < 1)
        Attr.BlockCount = 1;
    LoadMembers();
    // The new board's answers come through the same kind-by-kind chain as the first.
    RequestRanking();
}

void TInteSort::RequestRanking()
{
    TNormalClnt *client = ConnectedRequestClient();
    int market, cls;
    // Only boards that BoardMarketClass accepts are asked for, and only with the market right when
    // a frame exists.
    if (!client || !BoardMarketClass(Board(), market, cls))
        return;
    if (MFrame && !MFrame->HasMarketRight(market, cls))
        return;
    // PendingKind tells WndProc which answer continues the chain; kinds 2 to 6 are asked for
    // there.
    PendingKind = 1;
    client->RequestSortData(1, kKindField[1], Board(), nullptr, this, 0);
}

int TInteSort::Notify(int code, int a, int b, intptr_t c)
{
    // Code 8 with b 1 asks again for the same board. Code 1 switches only to a different accepted
    // id or to NoClassBlock.
    if (code == 8 && b == 1)
        RequestRanking();
    else if (code == 1 && b != Board() && (AcceptedBoard(b) || b == NoClassBlock))
        SetBoard(b);
    return 1;
}

void TInteSort::ReloadView()
{
    // FormResize does nothing until shown_ is set here.
    shown_ = 1;
    FormResize(this);
}

void TInteSort::SetColors()
{
    if (CmdBox) {
        CmdBox->Background = KeyColor(17);
        CmdBox->Refresh();
    }
    Invalidate();
    for (InteSortChild *p : Panes)
        if (p)
            p->Redraw();
}

void TInteSort::RedrawCmdBox()
{
    // The box lies over the lists since they were placed (FormResize). Asked
    // while a list paints, it is painted after that paint, not inside it.
    if (CmdBox && CmdBox->m_hWnd)
        InvalidateRect(CmdBox->m_hWnd, nullptr, FALSE);
}

void TInteSort::FormResize(TObject *)
{
    if (!shown_ || !Panes[0])
        return;
    const int width = ClientWidth, height = ClientHeight;
    // A width of 600 gives (200 - 4) / 13 = 15, while 1200 gives 30, which is held to 25.
    const int fontHeight = std::clamp((width / 3 - 4) / 13, 15, 25);
    // The font is rebuilt only when its height changes or none exists. The sample text's extent
    // then sets the row height and the name width.
    if (fontHeight != FontHeight || !Shared.Font) {
        if (Shared.Font)
            DeleteObject(Shared.Font);
        Shared.Font = CreateFontA(fontHeight, 0, 0, 0, 100, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, "Arial");
        FontHeight = fontHeight;
        HDC dc = GetDC(Handle);
        HGDIOBJ old = SelectObject(dc, Shared.Font);
        SIZE extent{};
        GetTextExtentPoint32A(dc, "上证指数", 8, &extent);
        SelectObject(dc, old);
        ReleaseDC(Handle, dc);
        Shared.RowHeight = extent.cy + 1;
        Shared.NameWidth = extent.cx + 4;
    }
    // Each pane's height less one row, counted in rows: a height of 900 with row height 20 gives
    // (900 - 60) / 60 = 14.
    Shared.Rows = Shared.RowHeight > 0 ? (height - 3 * Shared.RowHeight) / (3 * Shared.RowHeight) : 0;
    if (Shared.Rows < 0)
        Shared.Rows = 0;
    // The first layout always asks. Later ones ask again only when more than 20 rows fit, since
    // FillPane keeps at least 20 entries.
    if (Shared.Rows > 20 || !Requested) {
        Requested = 1;
        RequestRanking();
    }
    InteSortChild *current = Panes[CurrentPane];
    // With no room for rows this leaves -1, meaning no selection.
    if (current->Selected >= Shared.Rows)
        current->Selected = Shared.Rows - 1;
    for (int i = 0; i < kPanes; ++i)
        MoveWindow(Panes[i]->m_hWnd, width / 3 * (i % 3), height / 3 * (i / 3), width / 3, height / 3, TRUE);
    // The lists are made after the pane's box: it is put back over them.
    PlaceCmdBox();
    for (int i = 0; i < kPanes; ++i)
        Panes[i]->Redraw();
    Invalidate();
}

void TInteSort::FormPaint(TObject *)
{
    HDC dc = Canvas->Handle;
    RECT client{0, 0, ClientWidth, ClientHeight};
    // The brush is made and deleted within each paint.
    HBRUSH fill = CreateSolidBrush(KeyColor(17));
    FillRect(dc, &client, fill);
    DeleteObject(fill);
}

void TInteSort::ReadRankingFile(int kind, const char *path)
{
    // Kinds outside 1 to 6, a view without panes or a board without members read nothing.
    // LoadMembers also puts StockIds back in board order for the quote write-back below.
    if (kind < 1 || kind > 6 || !Panes[0] || !LoadMembers())
        return;
    std::vector<uint8_t> bytes;
    const int field = kKindField[kind];
    if (!ReadRankFile(path, field, MemberCount, bytes))
        return;
    const int size = RankRecordSize(field);
    std::vector<AnswerValues> answers;
    // Records have the field's fixed size. Value A is read at byte 2, B at 6 and C at 10 when the
    // record is long enough. Reading stops after MemberCount records or at the last whole record.
    for (size_t at = 0; at + size_t(size) <= bytes.size() && answers.size() < size_t(MemberCount); at += size_t(size)) {
        AnswerValues a;
        std::memcpy(&a.A, &bytes[at + 2], 4);
        if (size >= 10)
            std::memcpy(&a.B, &bytes[at + 6], 4);
        if (size >= 14)
            std::memcpy(&a.C, &bytes[at + 10], 4);
        answers.push_back(a);
    }
    const int count = int(answers.size());
    // Kinds 1 and 3 keep their values in the stocks' quote records.
    if (kind == 1 || kind == 3)
        for (int i = 0; i < count; ++i) {
            // Record i is taken as the answer for the board's i-th member.
            RealQuoteRecord *q = QuoteOf(StockIds[i]);
            if (!q)
                continue;
            const AnswerValues &a = answers[size_t(i)];
            if (kind == 1) {
                q->Last = PriceWord(a.A);
                q->PrevClose = PriceWord(a.B);
            } else {
                q->High = PriceWord(a.A);
                q->Low = PriceWord(a.B);
                q->PrevClose = PriceWord(a.C);
            }
        }
    // answers_ holds the records only through the fills below and is cleared after them.
    answers_ = std::move(answers);
    // Kind 1 fills panes 0 and 3, kind 2 fills 2 and 5, and kind 6 fills 1 and 4, each pair in
    // both orders. Kinds 3, 4 and 5 fill panes 6, 7 and 8, descending only.
    switch (kind) {
    case 1:
        FillPane(0, 1, true);
        FillPane(3, 1, false);
        break;
    case 2:
        FillPane(2, 2, true);
        FillPane(5, 2, false);
        break;
    case 6:
        FillPane(1, 6, true);
        FillPane(4, 6, false);
        break;
    case 3:
        FillPane(6, 3, true);
        break;
    case 4:
        FillPane(7, 4, true);
        break;
    case 5:
        FillPane(8, 5, true);
        break;
    }
    answers_.clear();
}

double TInteSort::KeyOf(int kind, int member, bool descending) const
{
    // Members past the answers get zero values, and for most kinds the key 0.
    const bool haveRecord = member < int(answers_.size());
    const AnswerValues a = haveRecord ? answers_[size_t(member)] : AnswerValues();
    const StockId id = StockIds[member];
    double fallback = 0.0, key = 0.0;
    switch (kind) {
    case 1: {
        // From the quote record, where the answer's values now are.
        fallback = descending ? -1e15 : 1e15;
        key = fallback;
        const RealQuoteRecord *q = QuoteOf(id);
        // Percent change: Last 1100 over PrevClose 1000 gives 10. Without a record a descending
        // list sinks the member to -1e15, while an ascending one still uses the quote; a missing
        // quote sinks it in either order.
        if ((haveRecord || !descending) && q && q->Last != 0 && q->PrevClose != 0)
            key = (double(q->Last) - double(q->PrevClose)) / double(q->PrevClose) * 100.0;
        break;
    }
    case 2:
        // With A 300 and B 100 the key is 50; a sum that is not positive gives 0.
        key = haveRecord && double(a.A) + a.B > 0.0 ? (double(a.A) - a.B) * 100.0 / (double(a.A) + a.B) : 0.0;
        break;
    case 3: {
        const RealQuoteRecord *q = QuoteOf(id);
        // With A 11, B 9 and C 10 the key is 20. PrevClose was set from C by ReadRankingFile.
        key = haveRecord && q && q->PrevClose != 0 && a.C != 0.0f ? (double(a.A) - a.B) * 100.0 / a.C : 0.0;
        break;
    }
    case 4: {
        fallback = 1.0;
        key = 1.0;
        const StockStaticRecord *s = TDataIO::GetStock(id);
        const TMarketData *md = s && s->Market < MarketTable.Count && s->Market < MaxMarkets
                                    ? MarketTable.Markets[s->Market]
                                    : nullptr;
        // With A 500, B 2000 and a class of 240 minutes with 59 elapsed, the key is 500 * 241 /
        // 2000 / 60, about 1.0. A B outside (0.01, 1e8) or an unknown class keeps 1.
        if (haveRecord && md && s->Class < md->Info.ClassCount && s->Class < 15 && a.B > 0.01f && a.B < 1e8f) {
            const ClassRecord &cls = md->Info.Classes[s->Class];
            key = double(a.A) * (cls.TotalMinutes + 1.0) / a.B / (cls.ElapsedMinutes + 1.0);
        }
        break;
    }
    case 5:
        key = haveRecord ? double(a.A) * 0.0001 : 0.0;
        break;
    case 6:
        // With A 105 and B 100 the key is 5; a B whose whole part is 0 gives 0.
        key = haveRecord && std::isfinite(a.B) && std::trunc(a.B) != 0.0f ? (double(a.A) - a.B) * 100.0 / a.B : 0.0;
        break;
    }
    // Keys that are not finite take the kind's fallback: ±1e15 for kind 1, 1 for kind 4, and 0 for
    // the other kinds.
    return std::isfinite(key) ? key : fallback;
}

void TInteSort::FillPane(int pane, int kind, bool descending)
{
    // Board order again, so that Keys[i] pairs member i with answer i.
    LoadMembers();
    for (int i = 0; i < MemberCount; ++i)
        Keys[i] = KeyOf(kind, i, descending);
    // At least 20 rows are kept even when fewer show: 14 rows with 300 members give 20, while 5
    // members give 5.
    const int n = std::min(std::max<int>(Shared.Rows, 20), MemberCount);
    SelectTopRowsByValue(StockIds, Keys, MemberCount, n, descending ? 1 : 0);
    InteSortChild *p = Panes[pane];
    p->List.SetCount(0);
    for (int i = 0; i < n; ++i) {
        const StockId id = StockIds[i];
        ISCI row{};
        if (const StockStaticRecord *s = TDataIO::GetStock(id))
            std::memcpy(row.Name, s->Name, strnlen(s->Name, sizeof s->Name));
        row.Stock = id;
        double last = 0.0;
        const bool available = GetQuoteField(id, 6, &last) == 1;
        row.Value1 = available ? last : 0.0;
        const RealQuoteRecord *q = QuoteOf(id);
        uint32_t flags = 0;
        // Without field 6 the bits are 0x40; Last above PrevClose gives 0x20, equal gives 0x80,
        // and otherwise none. Kind 1 adds 0x04, 0x02 or 0x08 to match.
        if (!available)
            flags = kind == 1 ? 0x40 | 0x04 : 0x40;
        else if (q && q->Last > q->PrevClose)
            flags = kind == 1 ? 0x20 | 0x02 : 0x20;
        else if (q && q->Last == q->PrevClose)
            flags = kind == 1 ? 0x80 | 0x08 : 0x80;
        if (kind == 1) {
            double change = 0.0;
            row.Value2 = GetQuoteField(id, 11, &change) == 1 ? change : 0.0;
        } else {
            row.Value2 = Keys[i];
            if (kind == 2 || kind == 6) {
                // 0.7 and -0.5 both truncate to 0 and take 0x08, 1.2 takes 0x02, and -1.5 takes
                // none.
                const double whole = std::trunc(Keys[i]);
                flags |= whole >= 1.0 ? 0x02 : whole == 0.0 ? 0x08 : 0;
            } else if (kind == 3) {
                flags |= 0x02;
            } else {
                flags |= 0x04;
            }
        }
        row.Colours = flags;
        p->List.Add(row);
    }
    p->Redraw();
}

bool TInteSort::SelectedStock(StockId &stock) const
{
    // A non-null Panes[0] means the panes were made.
    const InteSortChild *p = Panes[0] ? Panes[CurrentPane] : nullptr;
    if (!p || p->Selected < 0 || p->Selected >= p->List.GetCount())
        return false;
    stock = p->List.GetAt(p->Selected).Stock;
    return true;
}

void TInteSort::SelectPane(int pane, int row)
{
    if (!Panes[0] || pane < 0 || pane >= kPanes)
        return;
    // Only one pane shows a selection, so the old pane's is cleared when the focus moves.
    if (pane != CurrentPane) {
        Panes[CurrentPane]->Selected = -1;
        Panes[CurrentPane]->Redraw();
        CurrentPane = pane;
    }
    Panes[pane]->Selected = row;
    Panes[pane]->Redraw();
}

void TInteSort::KeyPressed(WORD key)
{
    if (!Panes[0])
        return;
    const int rows = std::max<int>(Shared.Rows, 1);
    // The row is held at 0 or more, so a pane without a selection starts at its top.
    const int pane = CurrentPane, row = std::max(Panes[pane]->Selected, 0);
    const int col = pane % 3, line = pane / 3;
    switch (key) {
    // Left and right wrap within the line of three; for example, right from pane 2 goes to pane 0.
    case VK_RIGHT:
        SelectPane(line * 3 + (col + 1) % 3, row);
        break;
    case VK_LEFT:
        SelectPane(line * 3 + (col + 2) % 3, row);
        break;
    case VK_DOWN:
        // Down past the last row goes to row 0 of the pane below, the bottom line wrapping to the
        // top: pane 7 goes to pane 1.
        if (row + 1 < rows)
            SelectPane(pane, row + 1);
        else
            SelectPane(((line + 1) % 3) * 3 + col, 0);
        break;
    case VK_UP:
        // Up from row 0 goes to the last row of the pane above, wrapping the same way.
        if (row > 0)
            SelectPane(pane, row - 1);
        else
            SelectPane(((line + 2) % 3) * 3 + col, rows - 1);
        break;
    case VK_RETURN: {
        StockId stock = 0;
        if (!SelectedStock(stock))
            break;
        const bool trendFirst = MainFrame() && MainFrame()->MenuItem94 && MainFrame()->MenuItem94->Checked;
        // OpenAttr is a member because only its address is posted, and it is read after this
        // method returns.
        InitViewAttr(trendFirst ? VIEW_TREND : VIEW_KLINE, &OpenAttr);
        OpenAttr.Stock = stock;
        OpenAttr.BlockId = Board();
        if (HWND frame = ViewFrameWindow())
            PostMessageA(frame, WM_DATA_CHANGED, 0, LPARAM(&OpenAttr));
        break;
    }
    }
}

void TInteSort::WndProc(TMessage &Message)
{
    if (Message.Msg == WM_SORT_DATA) {
        // The low word of WParam names the rank file and LParam gives the kind. The file is
        // deleted once read.
        const std::string path = RankFilePath(int(Message.WParam & 0xFFFF));
        const int kind = int(int32_t(Message.LParam));
        if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
            ReadRankingFile(kind, path.c_str());
            DeleteFileA(path.c_str());
        }
        // The next kind is asked for once this one has arrived.
        if (kind == PendingKind) {
            // An answer of any kind but PendingKind advances nothing. After kind 6 PendingKind is
            // 0 and the chain stops.
            PendingKind = kind < 6 ? kind + 1 : 0;
            TNormalClnt *client = ConnectedRequestClient();
            if (PendingKind && client)
                client->RequestSortData(PendingKind, kKindField[PendingKind], Board(), nullptr, this, 0);
        }
        return;
    }
    // Keys reach KeyPressed and still pass on to the base handler.
    if (Message.Msg == WM_KEYDOWN)
        KeyPressed(WORD(Message.WParam));
    TChildView::WndProc(Message);
}

void TInteSort::FormKeyDown(TObject *, WORD &Key, TShiftState)
{
    if (Key == VK_ESCAPE)
        PostToPage(WM_PANE_BACK);
}

void TInteSort::FormClose(TObject *Sender, TCloseAction &Action)
{
    TChildView::FormClose(Sender, Action);
    // The pointers are nulled so the destructor's repeat of these steps finds nothing left.
    ReleasePanes();
    EMemFree(StockIds);
    EMemFree(Keys);
    StockIds = nullptr;
    Keys = nullptr;
    Action = caFree;
}

void TInteSort::PopupMenu1Popup(TObject *) { NISS1->Checked = Link != 0; }

void TInteSort::NISS1Click(TObject *) { ToggleViewLink(this); }

namespace {

TMultiViewChild *MakeRanking(TMultiViewMain *page, MVCS *node, const VIEW_ATTR *attr)
{
    return new TInteSort(page, node, attr);
}

} // namespace

void RegisterIntegratedRanking()
{
    RegisterViewMaker(VIEW_RANKING, MakeRanking);
    // False for a pane that is no ranking view or has no valid selection.
    ViewHooks.RankingSelection = [](TMultiViewChild *pane, StockId &stock) {
        TInteSort *ranking = AsRanking(pane);
        return ranking && ranking->SelectedStock(stock);
    };
}
