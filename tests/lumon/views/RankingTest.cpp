// The integrated ranking: its six answers asked of the data server one after
// the other and read into the nine lists; keys, defaults and the order of equal
// keys from answer files; the keys that move the selection and open a chart;
// the lists' painting.
#include <QApplication>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "lumon/core/BlockGroup.h"
#include "lumon/core/DataIO.h"
#include "lumon/core/FrameServices.h"
#include "lumon/core/MarketData.h"
#include "lumon/core/TNormalClnt.h"
#include "lumon/views/RankFile.h"
#include "platform/forms/TMenuItem.h"
#include "platform/forms/TPopupMenu.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/File.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "tests/lumon/views/TextViewFixture.h"

using namespace win;

namespace {

struct Rec {
    float a, b, c;
};

// The answer files written by the case running, removed after it: a file read
// by the view directly (not through the answer message) stays behind otherwise,
// and another suite that counts the answer folder's files would find it.
std::vector<std::string> &WrittenAnswers()
{
    static std::vector<std::string> paths;
    return paths;
}

// An answer file of `size`-byte records in the answer folder; its path.
std::string WriteAnswer(int number, int size, const std::vector<Rec> &records, size_t cut = 0)
{
    std::vector<uint8_t> bytes;
    for (const Rec &r : records) {
        uint8_t rec[14] = {};
        std::memcpy(rec + 2, &r.a, 4);
        if (size >= 10)
            std::memcpy(rec + 6, &r.b, 4);
        if (size >= 14)
            std::memcpy(rec + 10, &r.c, 4);
        bytes.insert(bytes.end(), rec, rec + size);
    }
    bytes.resize(bytes.size() - cut);
    const std::string path = RankFilePath(number);
    std::ofstream(AnswerFileFolder() + std::to_string(number) + ".tmp", std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    WrittenAnswers().push_back(path);
    return path;
}

int WidthOf(const InteSortChild *pane)
{
    RECT area{};
    GetClientRect(pane->m_hWnd, &area);
    return area.right;
}

std::vector<StockId> RowsOf(const InteSortChild *pane)
{
    std::vector<StockId> ids;
    for (int i = 0; i < pane->List.GetCount(); ++i)
        ids.push_back(pane->List.GetAt(i).Stock);
    return ids;
}

class RankingTest : public textviews::ViewTest {
protected:
    void TearDown() override
    {
        for (const std::string &path : WrittenAnswers())
            DeleteFileA(path.c_str());
        WrittenAnswers().clear();
        textviews::ViewTest::TearDown();
    }
    // The board of the first market's class 1.
    int ClassBoard() const { return MarketTable.Count + 1; }
    // A user block made to hold stocks 1..n of the first market, as the board.
    int SmallBoard(int n)
    {
        for (int id = 0; id < frame->Blocks->BlockCount; ++id) {
            BlockRecord *b = frame->Blocks->FindBlock(id);
            if (!b || b->Kind < 3 || !b->Members)
                continue;
            for (int i = 0; i < n; ++i) {
                const StockStaticRecord *s = &MarketTable.Markets[0]->Statics[i + 1];
                b->Members[i] = BlockMember{MakeStockId(0, s->Class, i + 1), uint16_t(i), 0, 0};
                members.push_back(b->Members[i].Id);
            }
            b->MemberCount = uint16_t(n);
            return id;
        }
        return -1;
    }
    TInteSort *OpenOn(int board)
    {
        VIEW_ATTR attr;
        InitViewAttr(VIEW_RANKING, &attr);
        attr.Blocks[0] = board;
        return Open<TInteSort>(attr);
    }
    RealQuoteRecord &Quote(StockId id) { return MarketTable.Markets[0]->Quotes[StockIndex(id)]; }
    std::vector<StockId> members;
};

TEST_F(RankingTest, SixRequestsOfTheBoardOneAfterTheOtherFillTheNineLists)
{
    Connect();
    TInteSort *r = OpenOn(ClassBoard());
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->Panes[0], nullptr);
    Pump([&] { return r->PendingKind == 0 && r->Panes[1]->List.GetCount() > 0; });
    const std::vector<textviews::LoggedRequest> asked = Logged(101);
    // Fields 11, 20, 12, 13, 8 and 21 as the server's sort codes, all for the board.
    const int codes[6] = {15, 18, 13, 16, 6, 24};
    ASSERT_EQ(asked.size(), 6u);
    for (int k = 0; k < 6; ++k) {
        const std::vector<uint8_t> &body = asked[size_t(k)].body;
        ASSERT_GE(body.size(), 7u);
        EXPECT_EQ(body[0], codes[k]) << k;
        EXPECT_EQ(body[1], 1);
        EXPECT_EQ(body[5] | body[6] << 8, ClassBoard());
    }
    const BlockRecord *board = frame->Blocks->FindBlock(ClassBoard());
    ASSERT_NE(board, nullptr);
    const int expected = std::min(std::max<int>(r->Shared.Rows, 20), int(board->MemberCount));
    const char *titles[9] = {"今日涨幅排名▲", "5分钟涨幅排名▲", "今日委比排名▲", "今日跌幅排名▼", "5分钟跌幅排名▼",
                             "今日委比排名▼", "今日振幅排名▲",  "今日量比排名▲",  "今日总金额排名▲"};
    for (int p = 0; p < 9; ++p) {
        EXPECT_STREQ(r->Panes[p]->Title, titles[p]);
        EXPECT_EQ(r->Panes[p]->List.GetCount(), expected) << p;
    }
    // The rise list runs from the largest change down, the fall list upwards.
    auto change = [](const ISCI &row) { return row.Value2; };
    for (int i = 1; i < r->Panes[0]->List.GetCount(); ++i) {
        EXPECT_GE(change(r->Panes[0]->List.GetAt(i - 1)), change(r->Panes[0]->List.GetAt(i)) - 0.01) << i;
        EXPECT_LE(change(r->Panes[3]->List.GetAt(i - 1)), change(r->Panes[3]->List.GetAt(i)) + 0.01) << i;
    }
    // The rows as painted: the first value of row 0 of pane 0 in its colour.
    r->Panes[0]->Redraw();
    const ISCI first = r->Panes[0]->List.GetAt(0);
    const COLORREF colour = first.Colours & 0x80   ? KeyColor(20)
                            : first.Colours & 0x40 ? KeyColor(48)
                            : first.Colours & 0x20 ? KeyColor(21)
                                                   : KeyColor(19);
    HDC dc = GetDC(r->Panes[0]->m_hWnd);
    const int top = r->Shared.RowHeight + 2, bottom = top + r->Shared.RowHeight;
    bool inked = false;
    for (int x = r->Shared.NameWidth; x < WidthOf(r->Panes[0]) && !inked; ++x)
        for (int y = top; y < bottom && !inked; ++y)
            inked = GetPixel(dc, x, y) == colour;
    ReleaseDC(r->Panes[0]->m_hWnd, dc);
    EXPECT_TRUE(inked);
    SavePicture(r, "ranking.png");
}

TEST_F(RankingTest, AnswersGiveKeysDefaultsAndMemberOrderForEqualKeys)
{
    Offline();
    const int board = SmallBoard(5);
    ASSERT_GE(board, 0);
    TInteSort *r = OpenOn(board);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->Panes[0], nullptr);
    for (StockId id : members)
        Quote(id) = RealQuoteRecord{};
    // Member 0 has no quote; members 3 and 4 rise alike.
    const std::string path = WriteAnswer(901, 10, {{0, 0, 0}, {110, 100, 0}, {90, 100, 0}, {105, 100, 0}, {105, 100, 0}});
    r->ReadRankingFile(1, path.c_str());
    const std::vector<StockId> &m = members;
    EXPECT_EQ(RowsOf(r->Panes[0]), (std::vector<StockId>{m[1], m[3], m[4], m[2], m[0]}));
    EXPECT_EQ(RowsOf(r->Panes[3]), (std::vector<StockId>{m[2], m[3], m[4], m[1], m[0]}));
    // Kind 1 keeps its values in the quote records.
    EXPECT_EQ(Quote(m[1]).Last, 110u);
    EXPECT_EQ(Quote(m[1]).PrevClose, 100u);
    // A stock without a quote (no deal: last price 0) shows no price, not a price
    // of 0 level with its previous close.
    EXPECT_EQ(r->Panes[0]->List.GetAt(4).Colours, 0x40u | 0x04u);
    EXPECT_EQ(r->Panes[0]->List.GetAt(0).Colours, 0x20u | 0x02u);

    // Kind 3: out-of-range values saturate, NaN is 0; a zero previous close keys 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::string range = WriteAnswer(902, 14, {{1e20f, nan, -5}, {120, 100, 100}});
    r->ReadRankingFile(3, range.c_str());
    EXPECT_EQ(Quote(m[0]).High, 0xFFFFFFFFu);
    EXPECT_EQ(Quote(m[0]).Low, 0u);
    EXPECT_EQ(Quote(m[0]).PrevClose, 0u);
    EXPECT_EQ(r->Panes[6]->List.GetAt(0).Stock, m[1]);
    EXPECT_NEAR(r->Panes[6]->List.GetAt(0).Value2, 20.0, 1e-9);

    // Kind 2: infinite volumes key the default 0, a cut record too (member order kept).
    const float inf = std::numeric_limits<float>::infinity();
    const std::string ratio = WriteAnswer(903, 10, {{inf, 1, 0}, {30, 10, 0}, {10, 30, 0}, {5, 5, 0}}, 3);
    r->ReadRankingFile(2, ratio.c_str());
    EXPECT_EQ(RowsOf(r->Panes[2]), (std::vector<StockId>{m[1], m[0], m[3], m[4], m[2]}));
    EXPECT_NEAR(r->Panes[2]->List.GetAt(0).Value2, 50.0, 1e-9);
    EXPECT_EQ(r->Panes[2]->List.GetAt(0).Colours & 0x0E, 0x02u);
    EXPECT_EQ(r->Panes[2]->List.GetAt(1).Colours & 0x0E, 0x08u);

    // Kinds outside 1..6 and missing files change nothing.
    const std::vector<StockId> before = RowsOf(r->Panes[0]);
    for (int kind : {0, 7, -1})
        r->ReadRankingFile(kind, path.c_str());
    r->ReadRankingFile(1, (AnswerFileFolder() + "missing.tmp").c_str());
    EXPECT_EQ(RowsOf(r->Panes[0]), before);

    // The answer message: the file is read by the kind in lParam and deleted.
    const std::string amount = WriteAnswer(904, 7, {{1, 0, 0}, {90000, 0, 0}});
    SendMessageA(r->Handle, WM_SORT_DATA, 904, 5);
    EXPECT_EQ(GetFileAttributesA(amount.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(r->Panes[8]->List.GetAt(0).Stock, m[1]);
    EXPECT_NEAR(r->Panes[8]->List.GetAt(0).Value2, 9.0, 1e-6);
    SendMessageA(r->Handle, WM_SORT_DATA, 905, 0);
}

TEST_F(RankingTest, ArrowKeysWrapThroughTheListsAndEnterOpensAChart)
{
    Offline();
    const int board = SmallBoard(30);
    TInteSort *r = OpenOn(board);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->Panes[0], nullptr);
    const int rows = r->Shared.Rows;
    ASSERT_GT(rows, 1);
    r->SelectPane(7, rows - 1);
    SendMessageA(r->Handle, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(r->CurrentPane, 1);
    EXPECT_EQ(r->Panes[1]->Selected, 0);
    EXPECT_EQ(r->Panes[7]->Selected, -1);
    SendMessageA(r->Handle, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(r->CurrentPane, 7);
    EXPECT_EQ(r->Panes[7]->Selected, rows - 1);
    SendMessageA(r->Handle, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(r->CurrentPane, 8);
    SendMessageA(r->Handle, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(r->CurrentPane, 6);
    SendMessageA(r->Handle, WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(r->CurrentPane, 8);

    // An empty list opens nothing; a row of a list opens a K-line chart on it.
    StockId stock = 0;
    EXPECT_FALSE(r->SelectedStock(stock));
    std::vector<Rec> records;
    for (int i = 0; i < 30; ++i)
        records.push_back({float(100 + i), 100, 0});
    r->ReadRankingFile(1, WriteAnswer(906, 10, records).c_str());
    r->SelectPane(0, 0);
    ASSERT_TRUE(r->SelectedStock(stock));
    EXPECT_EQ(stock, members[29]);
    StockId hooked = 0;
    ASSERT_TRUE(ViewHooks.RankingSelection(r, hooked));
    EXPECT_EQ(hooked, stock);
    page->SetActivePane(r);
    SendMessageA(r->Handle, WM_KEYDOWN, VK_RETURN, 0);
    // "动态优先" chooses the intraday chart over the K-line chart.
    const uint16_t chart = frame->MenuItem94->Checked ? VIEW_TREND : VIEW_KLINE;
    EXPECT_EQ(r->OpenAttr.ViewType, chart);
    EXPECT_EQ(StockId(r->OpenAttr.Stock), stock);
    EXPECT_EQ(r->OpenAttr.BlockId, board);
    Pump([&] { return page->Panes->GetAt(0)->Attr.ViewType == chart; });
    EXPECT_EQ(StockId(page->Panes->GetAt(0)->Attr.Stock), stock);
}

// A right click on any of the lists shows the view's menu, its 联动 checked
// while the pane is linked.
TEST_F(RankingTest, ARightClickOnAListShowsTheLinkMenu)
{
    Offline();
    TInteSort *r = OpenOn(SmallBoard(3));
    ASSERT_NE(r, nullptr);
    int shown = 0;
    const auto popup = r->PopupMenu1->OnPopup;
    r->PopupMenu1->OnPopup = [&](TObject *s) {
        ++shown;
        popup(s);
    };
    for (const int link : {0, 1}) {
        r->Link = link;
        for (const int i : {0, 4, 8}) {
            ASSERT_NE(r->Panes[i], nullptr);
            const int before = shown;
            SendMessageA(r->Panes[i]->m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELONG(10, 30));
            SendMessageA(r->Panes[i]->m_hWnd, WM_RBUTTONUP, 0, MAKELONG(10, 30));
            EXPECT_EQ(shown, before + 1) << "pane " << i;
            EXPECT_EQ(r->NISS1->Checked, link != 0);
            if (QWidget *menu = QApplication::activePopupWidget())
                menu->close();
        }
    }
}

TEST_F(RankingTest, PaneRowsTooWideValuesAndTheBitmapThatOnlyGrows)
{
    Offline();
    const int board = SmallBoard(3);
    TInteSort *r = OpenOn(board);
    ASSERT_NE(r, nullptr);
    InteSortChild *pane = r->Panes[8];
    ASSERT_NE(pane, nullptr);
    const int h = r->Shared.RowHeight, rows = r->Shared.Rows;
    struct {
        int y, row;
    } at[] = {{0, 0}, {h - 1, 0}, {h, 0}, {2 * h - 1, 0}, {2 * h, 1}, {h * (rows + 5), rows - 1}};
    for (const auto &c : at)
        EXPECT_EQ(pane->RowAt(c.y), c.row) << c.y;

    // Kind 5's amount 3e38 gives a value far too wide for its column: "*".
    r->ReadRankingFile(5, WriteAnswer(907, 7, {{3e38f, 0, 0}, {10000, 0, 0}}).c_str());
    ASSERT_EQ(pane->List.GetCount(), 3);
    pane->Redraw();
    const COLORREF colour = KeyColor(48);
    auto inkSpan = [&](int row) {
        HDC dc = GetDC(pane->m_hWnd);
        const int top = h * (row + 1) + 2;
        int left = WidthOf(pane), right = -1;
        for (int x = r->Shared.NameWidth; x < WidthOf(pane); ++x)
            for (int y = top; y < top + h; ++y)
                if (GetPixel(dc, x, y) == colour) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ReleaseDC(pane->m_hWnd, dc);
        return right - left;
    };
    EXPECT_LT(inkSpan(0), 10) << "a lone \"*\"";
    EXPECT_GT(inkSpan(1), 12) << "\"1.00\"";

    const uint32_t size = r->Shared.BitmapSize;
    MoveWindow(pane->m_hWnd, 0, 0, 20, 20, TRUE);
    EXPECT_EQ(r->Shared.BitmapSize, size);
    MoveWindow(pane->m_hWnd, 0, 0, int(size & 0xFFFF) + 30, 20, TRUE);
    EXPECT_EQ(r->Shared.BitmapSize & 0xFFFF, (size & 0xFFFF) + 30);
    EXPECT_EQ(r->Shared.BitmapSize >> 16, size >> 16);
}

// A price is measured in the font it is drawn in: in a pane of any width a
// five-digit price shows its five whole digits (with fewer decimals where the
// column is narrow) or, in a pane too narrow even for them, "*"; never cut to
// its last digits beside the name. The name shows whole beside it.
TEST_F(RankingTest, AFiveDigitPriceNeverRunsIntoTheName)
{
    Offline();
    TInteSort *r = OpenOn(SmallBoard(3));
    ASSERT_NE(r, nullptr);
    InteSortChild *pane = r->Panes[0];
    ASSERT_NE(pane, nullptr);
    const COLORREF price = KeyColor(20);
    ASSERT_NE(price, KeyColor(21));
    ASSERT_NE(price, KeyColor(47));
    ASSERT_NE(price, KeyColor(17));
    ISCI row{};
    std::snprintf(row.Name, sizeof row.Name, "%s", "橡胶0709");
    row.Value1 = 15800.0;
    row.Value2 = 1.5;
    row.Colours = 0x80 | 0x02;
    const int h = r->Shared.RowHeight, name = r->Shared.NameWidth;
    // The widths of the price's whole digits and of the name in the font of
    // the lists.
    SIZE whole{}, named{};
    {
        HDC dc = GetDC(pane->m_hWnd);
        HGDIOBJ old = SelectObject(dc, r->Shared.Font);
        GetTextExtentPoint32A(dc, "15800", 5, &whole);
        GetTextExtentPoint32A(dc, row.Name, int(std::strlen(row.Name)), &named);
        SelectObject(dc, old);
        ReleaseDC(pane->m_hWnd, dc);
    }
    const COLORREF nameColour = KeyColor(47);
    for (int width = name + 40; width <= name + 400; width += 8) {
        SCOPED_TRACE(width);
        pane->List.SetCount(0);
        pane->List.Add(row);
        MoveWindow(pane->m_hWnd, 0, 0, width, h * 4, TRUE);
        pane->Redraw();
        HDC dc = GetDC(pane->m_hWnd);
        int left = width, right = -1, nameLeft = width, nameRight = -1;
        for (int x = 0; x < width; ++x)
            for (int y = h + 2; y < 2 * h + 2; ++y) {
                const COLORREF ink = GetPixel(dc, x, y);
                if (ink == price) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                } else if (ink == nameColour) {
                    nameLeft = std::min(nameLeft, x);
                    nameRight = std::max(nameRight, x);
                }
            }
        ReleaseDC(pane->m_hWnd, dc);
        ASSERT_GE(right, 0) << "the price or its \"*\" is drawn";
        ASSERT_GE(nameRight, 0);
        EXPECT_GT(left, nameRight) << "the price runs into the name";
        // The name takes up to half the pane.
        if (width / 2 >= named.cx + 4) {
            EXPECT_GE(nameLeft, 2) << "the name is cut at the pane's edge";
            EXPECT_GE(nameRight - nameLeft + 1, named.cx - 4) << "the name is cut";
        }
        const int span = right - left + 1;
        EXPECT_TRUE(span < h / 2 || span >= whole.cx - 4) << "a price cut to " << span << " of " << whole.cx;
        // A name column of at most half the pane leaves the price that much.
        if ((width - std::max(name, width / 2)) * 19 / 48 >= whole.cx) {
            EXPECT_GE(span, whole.cx - 4) << "a column of room shows the price's whole digits";
        }
    }
}

// The boards of classes 1, 2 and 5 of the first two markets are known by the
// market's own class blocks: where the first market has fewer classes, the
// numbers past them belong to the next market and are not taken for its boards.
TEST_F(RankingTest, OnlyTheClassBlocksOfTheFirstTwoMarketsAreBoards)
{
    Offline();
    const int markets = MarketTable.Count;
    const int classes[2] = {MarketTable.Markets[0]->Info.ClassCount, MarketTable.Markets[1]->Info.ClassCount};
    ASSERT_LT(classes[0], 6) << "the installation has every class: the numbers cannot collide";
    int id = markets;
    for (int m = 0; m < 2; ++m)
        for (int c = 0; c < classes[m]; ++c, ++id) {
            const BlockRecord *block = frame->Blocks->FindBlock(id);
            ASSERT_NE(block, nullptr);
            ASSERT_EQ(block->Market, m);
            EXPECT_EQ(TInteSort::AcceptedBoard(id), c == 1 || c == 2 || c == 5) << "market " << m << " class " << c;
        }
    // The numbers the formula gives for the classes the first market lacks.
    for (int k : {2, 5})
        EXPECT_FALSE(TInteSort::AcceptedBoard(markets + k)) << k;
    for (int k : {2, 5})
        EXPECT_FALSE(TInteSort::AcceptedBoard(markets + classes[0] + k)) << k;
    EXPECT_FALSE(TInteSort::AcceptedBoard(NoClassBlock));
}

// Asked for a class its market does not have, the ranking shows its nine lists
// under their own titles, empty: never the board it showed before.
TEST_F(RankingTest, AClassTheMarketLacksShowsEmptyListsUnderTheirTitles)
{
    Connect();
    TInteSort *r = OpenOn(ClassBoard());
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->Panes[0], nullptr);
    Pump([&] { return r->PendingKind == 0 && r->Panes[1]->List.GetCount() > 0; });
    ASSERT_GT(r->Panes[0]->List.GetCount(), 0);
    const size_t asked = Logged(101).size();
    EXPECT_EQ(r->Notify(1, 0, NoClassBlock, 0), 1);
    EXPECT_EQ(r->Board(), NoClassBlock);
    for (int p = 0; p < 9; ++p)
        EXPECT_EQ(r->Panes[p]->List.GetCount(), 0) << p;
    // An answer for the board shown before fills nothing.
    r->ReadRankingFile(1, WriteAnswer(907, 10, {{1200, 1000, 0}, {900, 1000, 0}}).c_str());
    EXPECT_EQ(r->Panes[0]->List.GetCount(), 0);
    StockId stock;
    EXPECT_FALSE(r->SelectedStock(stock));
    EXPECT_EQ(Logged(101).size(), asked) << "nothing is asked for a board that is not there";
    // Back to a board of its own.
    EXPECT_EQ(r->Notify(1, 0, ClassBoard(), 0), 1);
    EXPECT_EQ(r->Board(), ClassBoard());
    EXPECT_GT(r->MemberCount, 0);

    // Opened on it (in the ranking's place): the lists are there, titled and empty.
    TInteSort *empty = OpenOn(NoClassBlock);
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(empty->Panes[0], nullptr);
    EXPECT_STREQ(empty->Panes[0]->Title, "今日涨幅排名▲");
    EXPECT_STREQ(empty->Panes[8]->Title, "今日总金额排名▲");
    for (int p = 0; p < 9; ++p)
        EXPECT_EQ(empty->Panes[p]->List.GetCount(), 0) << p;
    SendMessageA(empty->Handle, WM_KEYDOWN, VK_DOWN, 0);
    SendMessageA(empty->Handle, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_FALSE(empty->SelectedStock(stock));
}

TEST_F(RankingTest, AMissingBoardLeavesTheViewWithoutListsAndItIgnoresEverything)
{
    Offline();
    TInteSort *r = OpenOn(9999);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Panes[0], nullptr);
    SendMessageA(r->Handle, WM_KEYDOWN, VK_DOWN, 0);
    SendMessageA(r->Handle, WM_SORT_DATA, 908, 1);
    r->ReadRankingFile(1, WriteAnswer(908, 10, {{1, 1, 1}}).c_str());
    r->SetBounds(0, 0, 300, 200);
    StockId stock;
    EXPECT_FALSE(r->SelectedStock(stock));
    EXPECT_EQ(r->Notify(1, 0, 9998, 0), 1);
}

} // namespace
