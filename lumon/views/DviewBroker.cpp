// The broker queue of the chart views: the broker numbers waiting on each side
// of a stock of market 2, with the broker's name from Brokerlist.dbf shown
// when the mouse rests on a number.
#include <cstdio>
#include <cstring>
#include <string>

#include "lumon/core/DbfTable.h"
#include "lumon/core/EToolTip.h"
#include "lumon/core/TNormalClnt.h"
#include "lumon/core/UtilData.h"
#include "lumon/shell/MFrame.h"
#include "lumon/views/Dview.h"
#include "platform/forms/TMenuItem.h"
#include "platform/forms/TPaintBox.h"
#include "platform/forms/TPanel.h"
#include "platform/forms/TStringGrid.h"
#include "platform/gdi/TCanvas.h"
#include "platform/gdi/TFont.h"
#include "platform/win/Cursor.h"
#include "platform/win/File.h"
#include "platform/win/MessageBox.h"
#include "platform/win/TIniFile.h"
#include "platform/win/Window.h"

using namespace win;

// Read from SETTING.INI by SetBrokerCaption and written back by showbrokerClick, so every chart
// view shares the last choice made.
int32_t BrokerMode = 0;
// Set only once LoadBrokerTable has opened the file and found both the IDS and BROKERNAME fields;
// a failed load leaves it null, so the next call tries again.
TDbfTable *BrokerTable = nullptr;

namespace {

// A path relative to the process's current directory, unlike the broker list, which is looked up
// under DataRoot.
const char kBrokerSettings[] = "..\\CFG\\SETTING.INI";
// Each side holds up to 40 entries of 3 bytes: a flag, then the broker number's low and high byte.
// Bids take the first 120 bytes of Entries and asks the next 120.
constexpr int kMaxEntries = 40;

// Entry `row` (1-based) of a side: its flag and number; false past the side's
// count (a count above 40 reads as 40).
bool BrokerEntry(const StockInfoRecord &info, int col, int row, uint8_t &flag, uint16_t &number)
{
    int count = col == 0 ? info.Count1 : info.Count2;
    // The clamp keeps a count from the record inside the 40 slots each side has.
    if (count > kMaxEntries)
        count = kMaxEntries;
    if (col < 0 || col > 1 || row < 1 || row > count)
        return false;
    // Example: col 1, row 2 gives offset 1*40*3 + 1*3 = 123. The number is e[1] | e[2] << 8, so
    // the bytes 0x39, 0x30 give 0x3039.
    const uint8_t *e = info.Entries + col * kMaxEntries * 3 + (row - 1) * 3;
    flag = e[0];
    number = uint16_t(e[1] | e[2] << 8);
    return true;
}

// The box has no owner window and stays on top, so it is seen even when no chart has the focus.
void BrokerBox(const char *text) { MessageBoxA(0, text, "提示", MB_ICONQUESTION | MB_TOPMOST); }

} // namespace

bool TDrawView::LoadBrokerTable()
{
    // A table loaded earlier is kept for the process, so later calls return at once.
    if (BrokerTable)
        return true;
    char path[600];
    std::snprintf(path, sizeof path, "%scfg\\Brokerlist.dbf", DataRoot);
    // Opening leaves a missing file behind empty: look for it first.
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
        BrokerBox("没有经纪商序号文件！");
        return false;
    }
    // The table is owned here until it passes both checks; on failure it is deleted, so
    // BrokerTable stays null.
    auto *table = new TDbfTable(path);
    // BrokerName reads both fields by name, so a table lacking either one is refused here with its
    // own message.
    if (!table->Open() || table->FindField("IDS") < 0 || table->FindField("BROKERNAME") < 0) {
        delete table;
        BrokerBox("经纪商序号文件存在错误！");
        return false;
    }
    BrokerTable = table;
    return true;
}

void TDrawView::SetBrokerCaption()
{
    // Any value other than 1 reads as 0, so an unexpected entry falls back to the tick list. The
    // caption names the mode a click switches to.
    BrokerMode = TIniFile(kBrokerSettings).ReadInteger("TableDef", "BrokerMode", 0) == 1 ? 1 : 0;
    showbroker->Caption = BrokerMode == 1 ? "显示成交明细" : "显示经纪队列";
}

void TDrawView::showbrokerClick(TObject *)
{
    // Only market 2 has a broker queue; for any other stock the menu item does nothing.
    if (StockMarket(Attr.Stock) != 2)
        return;
    if (BrokerMode == 1) {
        showbroker->Caption = "显示经纪队列";
        BrokerMode = 0;
        TIniFile(kBrokerSettings).WriteString("TableDef", "BrokerMode", "0");
    } else {
        // Switching on needs the name table. When it cannot load, its box has already been shown
        // and the mode stays on the tick list.
        if (!LoadBrokerTable())
            return;
        const StockView v = Look();
        // Asks the server for the stock's info record, whose Entries hold the queue. Code is fixed
        // width and may lack a terminator, hence strnlen. Without a client or a static record, no
        // request is sent.
        if (TNormalClnt *client = ViewRequestClient(); client && v.Static)
            client->RequestStockInfo(
                v.Static->Market, std::string(v.Static->Code, strnlen(v.Static->Code, sizeof v.Static->Code)).c_str());
        showbroker->Caption = "显示成交明细";
        BrokerMode = 1;
        TIniFile(kBrokerSettings).WriteString("TableDef", "BrokerMode", "1");
    }
    // The repaint lets MsgPagePaint choose the grid or the tick list under the new mode.
    MsgPage->Invalidate();
}

void TDrawView::PlaceBrokerGrid()
{
    // When the quote panel already fills Panel1 there is no room below it, and the grid is left as
    // it was.
    if (Panel1->Height == PanelHeight)
        return;
    StringGrid1->SetBounds(0, PanelHeight, Panel1->Width, Panel1->Height - PanelHeight);
    StringGrid1->Color = TColor(KeyColor(17));
    StringGrid1->FixedColor = TColor(KeyColor(17));
    StringGrid1->Font->Color = TColor(KeyColor(22));
    StringGrid1->Canvas->Font->Assign(*Fonts[3]);
    StringGrid1->Canvas->Font->Color = TColor(KeyColor(22));
    // The bid and ask columns split the width less 18 pixels; for example, 200 pixels gives 91
    // each.
    StringGrid1->DefaultColWidth = (StringGrid1->Width - 18) / 2;
    // The row step is measured in the panel's number font (Fonts[4]) plus 3, the same step
    // PaintTickList uses, although the cells are drawn in Fonts[3].
    MsgPage->Canvas->Font->Assign(*Fonts[4]);
    StringGrid1->DefaultRowHeight = MsgPage->Canvas->TextHeight("0") + 3;
    StringGrid1->Visible = true;
}

AnsiString TDrawView::BrokerCellText(int col, int row)
{
    // Row 0 is the fixed header row; any column past 1 gets no text.
    if (row == 0)
        return col == 0 ? "买队列" : col == 1 ? "卖队列" : "";
    const StockView v = Look();
    uint8_t flag;
    uint16_t number;
    if (!v.Info || !BrokerEntry(*v.Info, col, row, flag, number))
        return "";
    char text[16];
    // A flag of 0 shows the broker number zero-padded to four digits (7 gives "0007"). Any other
    // flag shows the number indented, with '-' on bids and '+' on asks; BrokerName gives such
    // entries no name.
    if (flag == 0)
        std::snprintf(text, sizeof text, "%04d", number);
    else
        std::snprintf(text, sizeof text, "  %c%d", col == 0 ? '-' : '+', number);
    return text;
}

void TDrawView::StringGrid1DrawCell(TObject *, int ACol, int ARow, TRect Rect, TGridDrawState)
{
    TCanvas *c = StringGrid1->Canvas;
    // With a clear brush the text goes over the background the grid has already filled.
    c->Brush->Style = bsClear;
    c->Font->Assign(*Fonts[3]);
    c->Font->Color = TColor(KeyColor(22));
    c->TextOut(Rect.Left, Rect.Top, BrokerCellText(ACol, ARow));
}

AnsiString TDrawView::BrokerName(int col, int row)
{
    const StockView v = Look();
    uint8_t flag;
    uint16_t number;
    // Only flag-0 entries with a non-zero number get a name. The header row, a missing table or a
    // missing info record all give empty text.
    if (row <= 0 || !BrokerTable || !v.Info || !BrokerEntry(*v.Info, col, row, flag, number) || flag != 0 ||
        number == 0)
        return "";
    const int record = BrokerTable->FindLastRecordNotAbove("IDS", number);
    // A negative record or a failed move to it leaves the name empty.
    if (record < 0 || !BrokerTable->GoToRecord(record))
        return "";
    const char *name = BrokerTable->GetFieldText("BROKERNAME");
    if (!name)
        return "";
    std::string text = name;
    // DBF character fields are padded with blanks, so trailing spaces and NULs are cut off before
    // display.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text.c_str();
}

void TDrawView::StringGrid1MouseMove(TObject *, TShiftState, int X, int Y)
{
    TMFrame *frame = MainFrame();
    // A 6-pixel margin along the grid's edges counts as outside, so the tip hides as the mouse
    // leaves the grid.
    const bool inside = X >= 6 && Y >= 6 && X <= StringGrid1->Width - 6 && Y <= StringGrid1->Height - 6;
    if (!BrokerTable || !inside) {
        if (frame && frame->HintTip)
            frame->HintTip->Hide();
        return;
    }
    int col = -1, row = -1;
    StringGrid1->MouseToCell(X, Y, col, row);
    // Off the two columns, or on the header row, the tip is left as it is.
    if ((col != 0 && col != 1) || row <= 0 || !frame)
        return;
    const AnsiString name = BrokerName(col, row);
    EToolTip *tip = frame->HintTooltip();
    POINT p{};
    GetCursorPos(&p);
    // Moves the tip 5 pixels per character to the left and 18 up; an 8-character name moves it 40
    // pixels left. The point is then made relative to the frame's client area.
    p.x -= 5 * name.Length();
    p.y -= 18;
    win::ScreenToClient(frame->Handle, &p);
    // An empty name (a flagged entry) hides the tip.
    tip->Show(p, name.c_str());
}
