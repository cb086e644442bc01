/*
 * Shows a stock's company text in a read-only rich edit inside a pane. The text is read from a
 * file under the data root, found by the stock's market directory and code. Reload follows each
 * local load with a request to the connected client for the same text. Notify switches the stock,
 * reloads on a matching data change, pages down or steps the font. A browse-list reference taken
 * from the view attributes is held until ReleaseBrowse, which both closing and destruction call.
 */
#include "lumon/views/F10form.h"

#include <cstdio>
#include <cstring>

#include "lumon/core/DataIO.h"
#include "lumon/core/MarketData.h"
#include "lumon/core/TNormalClnt.h"
#include "lumon/core/UtilData.h"
#include "lumon/shell/BrowseList.h"
#include "lumon/shell/MFrame.h"
#include "lumon/shell/MVCmdBox.h"
#include "lumon/shell/ViewFactory.h"
#include "lumon/views/ViewCommon.h"
#include "platform/forms/TMenuItem.h"
#include "platform/forms/TPanel.h"
#include "platform/forms/TPopupMenu.h"
#include "platform/forms/TPrintDialog.h"
#include "platform/forms/ShownText.h"
#include "platform/forms/TRichEdit.h"
#include "platform/forms/TSaveDialog.h"
#include "platform/win/File.h"
#include "platform/win/Messages.h"
#include "platform/win/Stdio.h"
#include "platform/win/Window.h"

using namespace win;

namespace {

// Null for a pane of any other view type, so the reload hook below skips such panes.
TTextForm *AsText(TMultiViewChild *pane) { return dynamic_cast<TTextForm *>(pane); }

TMultiViewChild *MakeText(TMultiViewMain *page, MVCS *node, const VIEW_ATTR *attr)
{
    return new TTextForm(page, node, attr);
}

} // namespace

TTextForm::TTextForm(TMultiViewMain *page, MVCS *node, const VIEW_ATTR *attr) : TChildView(page, node, attr)
{
    // Defaults are filled in only without attributes; the type is forced either way, so attributes
    // of another view still yield a text view.
    if (!attr)
        InitViewAttr(VIEW_TEXT, &Attr);
    Attr.ViewType = VIEW_TEXT;
    // The page gave this view a reference to the attributes' browse list.
    BrowseList = FindBrowseList(BrowseListHandle(Attr)) ? BrowseListHandle(Attr) : 0;
    // The index is read only when the list was found; otherwise both stay 0.
    BrowseIndex = BrowseList ? ::BrowseIndex(Attr) : 0;

    Panel1 = new TPanel(this);
    Panel1->Parent = this;
    Panel1->Align = alClient;
    Panel1->BevelOuter = bvNone;
    RichEdit1 = new TRichEdit(this);
    RichEdit1->Parent = Panel1;
    RichEdit1->Align = alClient;
    RichEdit1->ReadOnly = true;
    RichEdit1->ScrollBars = ssVertical;
    RichEdit1->Font->Name = "Tahoma";
    RichEdit1->OnKeyDown = [this](TObject *s, WORD &k, TShiftState sh) { RichEdit1KeyDown(s, k, sh); };
    RichEdit1->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        RichEdit1MouseDown(s, b, sh, x, y);
    };

    PopupMenu1 = new TPopupMenu(this);
    auto item = [this](const char *caption, std::function<void(TObject *)> click) {
        auto *mi = new TMenuItem(this);
        mi->Caption = caption;
        mi->OnClick = std::move(click);
        PopupMenu1->Items->Add(mi);
        return mi;
    };
    NTXTS1 = item("联动(&S)", [this](TObject *s) { NTXTS1Click(s); });
    // The link item stays hidden, though its check mark is still refreshed on each popup.
    NTXTS1->Visible = false;
    B1 = item("后退(&B)", [this](TObject *s) { B1Click(s); });
    N1 = item("复制(&C)", [this](TObject *s) { N1Click(s); });
    N2 = item("另存为(&A)...", [this](TObject *s) { N2Click(s); });
    N5 = item("打印(&P)...", [this](TObject *s) { N5Click(s); });
    PopupMenu1->OnPopup = [this](TObject *s) { PopupMenu1Popup(s); };
    RichEdit1->PopupMenu = PopupMenu1;
    SaveDialog1 = new TSaveDialog(this);
    PrintDialog1 = new TPrintDialog(this);
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    SetColors();
}

// ReleaseBrowse zeroes what it releases, so this call after FormClose releases nothing a second
// time.
TTextForm::~TTextForm() { ReleaseBrowse(); }

// Drops the held list and clears both the members and the copies in the attributes, so the
// attributes no longer name the list.
void TTextForm::ReleaseBrowse()
{
    if (BrowseList)
        ::ReleaseBrowseList(BrowseList);
    BrowseList = 0;
    BrowseIndex = 0;
    SetBrowseListHandle(Attr, 0);
    ::BrowseIndex(Attr) = 0;
}

void TTextForm::SetColors()
{
    // Background and text colour come from the key colour table, while face and size come from
    // font slot 1. FontChanged applies the font before the panel takes the same background.
    const COLORREF back = KeyColor(27);
    RichEdit1->Color = TColor(back);
    RichEdit1->Font->Charset = DEFAULT_CHARSET;
    RichEdit1->Font->Name = FontTable[1].Face;
    RichEdit1->Font->Size = FontTable[1].Size;
    RichEdit1->Font->Color = TColor(KeyColor(46));
    RichEdit1->FontChanged();
    Panel1->Color = RichEdit1->Color;
    if (CmdBox) {
        // The command box takes the background with its top byte cleared.
        CmdBox->Background = back & 0xFFFFFF;
        CmdBox->Refresh();
    }
}

std::string TTextForm::TextPath() const
{
    const StockStaticRecord *s = TDataIO::GetStock(Attr.Stock);
    const int m = StockMarket(Attr.Stock);
    if (!s || m >= MarketTable.Count || m >= MaxMarkets || !MarketTable.Markets[m])
        return std::string();
    // The code field need not be terminated: copying at most its size into a buffer one byte
    // larger gives a terminated string.
    char code[sizeof s->Code + 1] = {};
    std::memcpy(code, s->Code, strnlen(s->Code, sizeof s->Code));
    const char *dir = MarketTable.Markets[m]->Info.Dir;
    // The directory field is bounded the same way by strnlen.
    return std::string(DataRoot) + "Data\\" + std::string(dir, strnlen(dir, sizeof MarketTable.Markets[m]->Info.Dir)) +
           "\\base\\" + code + ".Txt";
}

void TTextForm::LoadText()
{
    // Clearing first leaves the pane empty when the path is empty or no file exists.
    RichEdit1->Clear();
    const std::string path = TextPath();
    if (path.empty() || GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return;
    // The rich edit shows the first kShownTextBytes of a text and marks the cut
    // after them: a longer file is read no further than a line past them, and
    // shown as plain text, so that a file of any size costs what the pane shows.
    std::string head(kShownTextBytes + kShownLineBytes, '\0');
    size_t got = 0;
    if (std::FILE *f = win::fopen(path.c_str(), "rb")) {
        // A file that cannot be opened reads 0 bytes and so takes the whole-file path below.
        got = std::fread(head.data(), 1, head.size(), f);
        std::fclose(f);
    }
    // Fewer bytes than the buffer means the whole file fits, and it is loaded directly. A file at
    // least as long as the buffer shows only the buffer's bytes.
    if (got < head.size()) {
        RichEdit1->Lines->LoadFromFile(path.c_str());
        return;
    }
    // The length is passed explicitly, so the buffer's bytes are shown exactly as read.
    RichEdit1->Lines->SetText(AnsiString(head.data(), static_cast<int>(head.size())));
}

void TTextForm::Reload()
{
    // The local file is shown first. The request follows only with a connected client and, when a
    // frame exists, the right to the stock's market and class.
    LoadText();
    const StockStaticRecord *s = TDataIO::GetStock(Attr.Stock);
    TNormalClnt *client = ConnectedRequestClient();
    if (!s || !client || (MFrame && !MFrame->HasMarketRight(s->Market, s->Class)))
        return;
    char code[sizeof s->Code + 1] = {};
    std::memcpy(code, s->Code, strnlen(s->Code, sizeof s->Code));
    client->RequestBaseText(s->Market, code);
}

void TTextForm::ReloadView()
{
    Reload();
    SetColors();
}

int TTextForm::Notify(int code, int a, int b, intptr_t c)
{
    switch (code) {
    // A new stock: the old browse reference is dropped before another is taken from the sender's
    // attributes passed in c. With c zero the view keeps none.
    case 1:
        ReleaseBrowse();
        if (c) {
            const VIEW_ATTR &source = *reinterpret_cast<const VIEW_ATTR *>(c);
            BrowseList = FindBrowseList(BrowseListHandle(source)) ? BrowseListHandle(source) : 0;
            BrowseIndex = BrowseList ? ::BrowseIndex(const_cast<VIEW_ATTR &>(source)) : 0;
            SetBrowseListHandle(Attr, BrowseList);
            ::BrowseIndex(Attr) = BrowseIndex;
        }
        Attr.Stock = uint32_t(a);
        Reload();
        Repaint();
        break;
    case 14: {
        const StockId id = uint32_t(a);
        // Only the low byte and the top 16 bits are compared, bits 8 to 15 being ignored:
        // 0x00030105 and 0x00030205 match.
        if ((id & 0xFF) == (Attr.Stock & 0xFF) && (id >> 16) == (Attr.Stock >> 16)) {
            Reload();
            Repaint();
        }
        break;
    }
    case 8:
        // Paging is forwarded as a Page Down key to the rich edit only when b is 0.
        if (b == 0)
            PostMessageA(RichEdit1->Handle, WM_KEYDOWN, VK_NEXT, 0);
        break;
    case 15: {
        int step = TextStep;
        TFont *fonts[1] = {RichEdit1->Font};
        // The step is worked on a copy, so TextStep changes only when StepTextFont accepts the
        // move.
        if (StepTextFont(step, b, fonts, 1)) {
            TextStep = step;
            RichEdit1->FontChanged();
        }
        break;
    }
    }
    return 1;
}

void TTextForm::RichEdit1KeyDown(TObject *, WORD &Key, TShiftState Shift)
{
    // Key is zeroed so the rich edit does not handle the copy key itself as well.
    if (IsCopyKey(Key, Shift)) {
        N1->Click();
        Key = 0;
    } else if (Key == VK_ESCAPE)
        PostToPage(WM_PANE_BACK);
}

void TTextForm::RichEdit1MouseDown(TObject *, TMouseButton, TShiftState, int, int) { Activate(); }

void TTextForm::PopupMenu1Popup(TObject *) { NTXTS1->Checked = Link != 0; }

void TTextForm::NTXTS1Click(TObject *) { ToggleViewLink(this); }

void TTextForm::B1Click(TObject *) { PostToPage(WM_PANE_BACK); }

void TTextForm::N1Click(TObject *) { CopyRichText(RichEdit1, false); }

void TTextForm::N2Click(TObject *) { SaveRichTextAs(RichEdit1, SaveDialog1, false); }

void TTextForm::N5Click(TObject *) { PrintView(); }

void TTextForm::PrintView()
{
    // The question and the print dialog run modal loops: the view may go meanwhile.
    if (ConfirmPrint(PrintDialog1) && !IsRetired(this))
        RichEdit1->Print("打印");
}

void TTextForm::FormClose(TObject *Sender, TCloseAction &Action)
{
    // The browse reference goes here already, and the destructor's later call then finds nothing
    // to release.
    TChildView::FormClose(Sender, Action);
    ReleaseBrowse();
    Action = caFree;
}

void RegisterCompanyText()
{
    // The hook reloads only the local file, with no new request to the client.
    RegisterViewMaker(VIEW_TEXT, MakeText);
    ViewHooks.ReloadCompanyText = [](TMultiViewChild *pane) {
        if (TTextForm *t = AsText(pane)) {
            t->LoadText();
            t->Repaint();
        }
    };
}
