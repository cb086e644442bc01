/*
 * Implements a page: a form whose panes are laid out by a binary tree of MVCS cells under the
 * sentinel Root. Leaves hold one pane each. Inner cells divide their extent by each child's Kind
 * and Ratio, and LayoutNode turns ratios into pixel rectangles from the top down, setting panes 2
 * pixels inside their cells for FormPaint's double frame. Panes post commands that WndProc checks
 * against Panes before it splits, closes, zooms, changes views or goes back. Pages load from and
 * save to page files, and border drags reshape the tree through the shared overlay.
 */
#include "lumon/shell/MVMain.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <vector>

#include "lumon/core/Alarm.h"
#include "lumon/core/FrameServices.h"
#include "lumon/shell/BrowseList.h"
#include "lumon/shell/MFrame.h"
#include "lumon/shell/MVCmdBox.h"
#include "lumon/shell/PageManager.h"
#include "lumon/shell/ViewFactory.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Cursor.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Stdio.h"

using namespace win;

// The silent saves in SavePage (modes 0 and 2) skip this path.
const char DefaultPagePath[] = "..\\CFG\\Default.ppg";
// Holds the last page's path as one fixed 260-byte record, read by ReadLastPagePath.
const char LastPagePath[] = "..\\CFG\\LASTPAGE.DAT";

// One overlay shared by every page. A page makes it when none exists, and only the page that owns
// it deletes it.
TTranspWnd *TMultiViewMain::Overlay = nullptr;

namespace {

constexpr int kMaxHistory = 20;

// Edges 1 and 2 are a cell's left and right, so dragging them moves the border along x; 3 and 4
// are top and bottom.
bool Horizontal(int edge) { return edge == 1 || edge == 2; }

int Extent(const MVCS *node, bool horizontal) { return horizontal ? node->Width : node->Height; }

bool FileExists(const char *path) { return win::access(path, 0) == 0; }

// The number of panes the part holds along the direction.
int PanesAlong(const MVCS *node, bool horizontal)
{
    // A leaf counts 1, and a cell with one child counts that child. With two children, parts laid
    // side by side add up along the direction and count the larger across it. For example, a
    // left|right split whose right part is split top/bottom counts 2 both horizontally and
    // vertically.
    if (!node->First && !node->Second)
        return 1;
    if (!node->First || !node->Second)
        return PanesAlong(node->First ? node->First : node->Second, horizontal);
    int a = PanesAlong(node->First, horizontal);
    int b = PanesAlong(node->Second, horizontal);
    bool sideBySide = node->First->Kind == 1 || node->First->Kind == 2;
    if (sideBySide == horizontal)
        return a + b;
    return a > b ? a : b;
}

void FrameTwice(HDC dc, int left, int top, int width, int height, COLORREF colour)
{
    // The frame is two nested 1-pixel rectangles, 2 pixels in all, the gap LayoutNode leaves
    // between a cell and its pane.
    HBRUSH brush = CreateSolidBrush(colour);
    RECT outer{left, top, left + width, top + height};
    RECT inner{left + 1, top + 1, left + width - 1, top + height - 1};
    FrameRect(dc, &outer, brush);
    FrameRect(dc, &inner, brush);
    DeleteObject(brush);
}

} // namespace

AnsiString ReadLastPagePath()
{
    char buffer[260] = {};
    std::FILE *f = win::fopen(LastPagePath, "rb");
    // A missing file or a read short of the full 260 bytes gives an empty path, and FormCreate
    // then falls back to the default page.
    if (!f)
        return AnsiString();
    size_t n = std::fread(buffer, 1, sizeof buffer, f);
    std::fclose(f);
    if (n < sizeof buffer)
        return AnsiString();
    // The path is NUL-padded; a file without a NUL still ends at byte 259.
    buffer[259] = 0;
    return AnsiString(buffer);
}

TMultiViewMain::TMultiViewMain(TComponent *Owner, int mode, const char *path) : TForm(Owner), Mode(mode)
{
    assert(Owner != nullptr && "Owner != NULL");
    Panes = new EArray<TMultiViewChild *>(20);
    // Root stays a 1x1 sentinel until FormCreate knows the client size. Real content hangs under
    // Root->First.
    Root = new MVCS;
    Root->Width = 1;
    Root->Height = 1;
    Path = mode == PAGE_DEFAULT ? AnsiString("Default") : AnsiString(path ? path : "");
    BorderStyle = bsNone;
    BorderIcons = TBorderIcons();
    Color = static_cast<TColor>(KeyColor(17));
    if (auto *parent = dynamic_cast<TWinControl *>(Owner))
        Parent = parent;
    if (!Overlay)
        Overlay = new TTranspWnd(this);
    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnResize = [this](TObject *s) { FormResize(s); };
    OnPaint = [this](TObject *s) { FormPaint(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
}

TMultiViewMain::~TMultiViewMain()
{
    // Deleting the tree closes every pane it holds. The overlay is deleted only by the page that
    // owns it, since other pages may still use it.
    DeleteTree(Root);
    Root = nullptr;
    if (Overlay && Overlay->GetOwner() == this) {
        delete Overlay;
        Overlay = nullptr;
    }
    delete Panes;
}

void TMultiViewMain::DestroyPane(TMultiViewChild *pane)
{
    // Runs the pane's close handling synchronously, which clears Open and frees its command box
    // before the pane leaves the list.
    pane->Perform(WM_CLOSE, 0, 0);
    // A pane may end under a modal loop run in its own handling (the wizard
    // over its stock chooser, a timer or a server's answer under one of its
    // dialogs): it leaves the page now and is freed once the loop is back.
    pane->LeavePage();
    RetireControl(pane);
}

void TMultiViewMain::DeleteTree(MVCS *node)
{
    // Visits children first, then the cell's pane, then the cell, whose destructor frees the
    // history and view state it still holds.
    if (!node)
        return;
    DeleteTree(node->First);
    DeleteTree(node->Second);
    if (node->Pane)
        DestroyPane(node->Pane);
    delete node;
}

bool TMultiViewMain::HasPane(const TMultiViewChild *pane) const
{
    for (int i = 0; i < Panes->GetCount(); ++i)
        if (Panes->GetAt(i) == pane)
            return true;
    return false;
}

std::vector<TMultiViewChild *> TMultiViewMain::PaneSnapshot() const
{
    // A copy of the list for loops that call into views that may remove panes. Each entry is
    // checked with HasPane before it is used.
    return std::vector<TMultiViewChild *>(Panes->GetData(), Panes->GetData() + Panes->GetCount());
}

// ---- building a page -------------------------------------------------------

void TMultiViewMain::FormCreate(TObject *)
{
    // Root takes the client size, at least 1. A new page gets one empty pane. A default page loads
    // the default file if present, else builds one VIEW_REPORT pane. Any other page tries its path
    // (or the last page's), then the default file, then the built-in single-pane page.
    Root->Width = ClientWidth > 0 ? ClientWidth : 1;
    Root->Height = ClientHeight > 0 ? ClientHeight : 1;
    if (Mode == PAGE_NEW) {
        VIEW_ATTR empty{};
        SplitPane(Root, &empty, 1.0f, 1)->Activate();
    } else if (Mode == PAGE_DEFAULT) {
        bool loaded = false;
        if (FileExists(DefaultPagePath)) {
            Path = DefaultPagePath;
            loaded = LoadPage(DefaultPagePath, true);
        }
        if (!loaded)
            FillDefaultPage(VIEW_REPORT);
    } else {
        if (Path.IsEmpty())
            Path = ReadLastPagePath();
        bool loaded = false;
        if (!Path.IsEmpty()) {
            Path = Path.UpperCase();
            loaded = LoadPage(Path.c_str(), false);
        }
        if (!loaded && FileExists(DefaultPagePath)) {
            Path = DefaultPagePath;
            loaded = LoadPage(DefaultPagePath, true);
        }
        if (!loaded) {
            Path = "Default";
            FillDefaultPage(VIEW_REPORT);
        }
    }
    LayoutPage();
}

void TMultiViewMain::FillDefaultPage(uint16_t viewType)
{
    // Root has no pane, so SplitPane hangs one full-size leaf under Root->First.
    VIEW_ATTR attr;
    InitViewAttr(viewType, &attr);
    SplitPane(Root, &attr, 1.0f, 1)->Activate();
}

bool TMultiViewMain::LoadPage(const char *path, bool version3Only)
{
    // version3Only limits the reader to version 3 files. Other paths also accept versions 1 and 2
    // and are rewritten as version 3 right after loading.
    PageFileData data = LoadPageFile(path, version3Only);
    if (data.Kind == PageFileKind::Unreadable)
        return false;
    Root->First = BuildNode(Root, data, 0);
    // A tree that produced no pane is deleted again, and the page counts as not loaded.
    if (Panes->GetCount() == 0) {
        DeleteTree(Root->First);
        Root->First = nullptr;
        return false;
    }
    // An older page is rewritten at once as a whole version 3 file.
    if (!version3Only && (data.Kind == PageFileKind::Version1 || data.Kind == PageFileKind::Version2)) {
        char name[64];
        UpgradedPageName(path, name);
        WritePageFile(path, SerializePageBody(data.Nodes), name, true);
    }
    SetActivePane(Panes->GetAt(0));
    return true;
}

MVCS *TMultiViewMain::BuildNode(MVCS *parent, const PageFileData &data, int index)
{
    // First and Second are record indexes, negative for none. A leaf gets a copy of its saved view
    // state before its view is made, so the pane constructor finds it and does not reset it.
    const PageNode &rec = data.Nodes[size_t(index)];
    auto *node = new MVCS;
    node->Parent = parent;
    node->Kind = rec.Kind;
    node->Ratio = rec.Ratio;
    if (rec.Leaf) {
        node->State = new VIEW_STATE(rec.State);
        node->Pane = CreateView(this, node, &rec.Attr);
        return node;
    }
    if (rec.First >= 0)
        node->First = BuildNode(node, data, rec.First);
    if (rec.Second >= 0)
        node->Second = BuildNode(node, data, rec.Second);
    return node;
}

// ---- saving ----------------------------------------------------------------

void TMultiViewMain::FillViewState(TMultiViewChild *pane)
{
    // Copies the fields each view type saves into the cell's state, clamping counts to the arrays'
    // capacity (16, 4 or 6; negatives become 0). Other types save only Link and what the view's
    // WriteViewState adds.
    VIEW_STATE &s = *pane->State;
    const VIEW_ATTR &a = pane->Attr;
    auto clamp = [](int32_t n, int32_t max) { return n < 0 ? 0 : (n > max ? max : n); };
    switch (a.ViewType) {
    case VIEW_REPORT:
        s.BlockCount = clamp(a.BlockCount, 16);
        std::memcpy(s.Blocks, a.Blocks, sizeof s.Blocks);
        s.CurrentBlock = a.BlockId;
        s.ColumnCount = clamp(a.ItemCount, 16);
        std::memcpy(s.Columns, a.Items, sizeof s.Columns);
        s.SortField = a.Mode;
        s.FixedColumns = a.Param;
        break;
    case VIEW_TREND:
        s.TrendCount = clamp(a.ItemCount, 4);
        std::memcpy(s.TrendItems, a.Items, sizeof s.TrendItems);
        break;
    case VIEW_KLINE:
        s.KLineCount = clamp(a.ItemCount, 6);
        std::memcpy(s.KLineItems, a.Items, sizeof s.KLineItems);
        break;
    }
    s.Link = pane->Link;
    pane->WriteViewState(s);
}

void TMultiViewMain::CollectNodes(MVCS *node, std::vector<PageNode> &out)
{
    // Writes records in pre-order: a cell's record comes before its children's, and each child's
    // index is the vector size when it is appended, so the top cell is record 0. Records are
    // reached by index rather than by reference because appending may move the vector.
    size_t index = out.size();
    out.emplace_back();
    out[index].Kind = node->Kind;
    out[index].Ratio = node->Ratio;
    if (node->Pane) {
        FillViewState(node->Pane);
        out[index].Leaf = true;
        out[index].Attr = node->Pane->Attr;
        // A browse-list handle means nothing outside this process.
        if (HasRuntimeArea(out[index].Attr.ViewType))
            std::memset(reinterpret_cast<uint8_t *>(&out[index].Attr) + VIEW_RUNTIME_OFFSET, 0, VIEW_RUNTIME_SIZE);
        out[index].State = *node->State;
        return;
    }
    if (node->First) {
        out[index].First = static_cast<int>(out.size());
        CollectNodes(node->First, out);
    }
    if (node->Second) {
        out[index].Second = static_cast<int>(out.size());
        CollectNodes(node->Second, out);
    }
}

void TMultiViewMain::SavePage(int mode)
{
    // A page with no pane is not saved. Modes 0 and 2 write the current path silently, but never
    // the default page. Mode 2 stops there even without a path. Mode 1, or mode 0 without a path,
    // asks through the page manager dialog.
    if (!Root->First)
        return;
    if ((mode == 0 || mode == 2) && !Path.IsEmpty()) {
        if (Path == "Default" || Path.AnsiCompareIC(DefaultPagePath) == 0)
            return;
        Path = Path.UpperCase();
        std::vector<PageNode> nodes;
        CollectNodes(Root->First, nodes);
        WritePageFile(Path.c_str(), SerializePageBody(nodes), nullptr, false);
        return;
    }
    if (mode == 2)
        return;
    auto *dialog = new TPageMngr(this);
    // DialogBusy is set only while the modal loop runs.
    DialogBusy = 1;
    int result = dialog->ShowModal();
    DialogBusy = 0;
    CPageData chosen = dialog->Chosen;
    delete dialog;
    if (result != mrOk)
        return;
    char path[260];
    // The chosen path is copied into a bounded buffer and cut at byte 259, whatever the record
    // holds.
    std::memcpy(path, chosen.Path, sizeof path);
    path[259] = 0;
    if (!path[0]) {
        // Takes the first number whose file does not exist. For example, with lmpage0.ppg and
        // lmpage1.ppg present, the page becomes lmpage2.ppg.
        for (int n = 0; n < MaxPages && !path[0]; ++n) {
            char candidate[260];
            std::snprintf(candidate, sizeof candidate, "..\\Cfg\\lmpage%d.ppg", n);
            if (!FileExists(candidate))
                std::strcpy(path, candidate);
        }
        if (!path[0]) {
            MessageBoxA(0, "页面文件的数目已经达到上限, 无法创建新页面.   ", "提示", MB_ICONERROR | MB_TOPMOST);
            return;
        }
    }
    std::vector<PageNode> nodes;
    CollectNodes(Root->First, nodes);
    chosen.Name[63] = 0;
    WritePageFile(path, SerializePageBody(nodes), chosen.Name, true);
    Path = path;
    LoadPageList();
}

// ---- layout ----------------------------------------------------------------

void TMultiViewMain::PostFirstShow(TMultiViewChild *pane)
{
    // Posted on each placement until the pane has handled it, so several layouts before then may
    // post it more than once; the pane ignores the extra ones through Drawn.
    if (!pane->Drawn)
        PostMessageA(pane->Handle, WM_PANE_FIRST_SHOW, 0, 0);
}

void TMultiViewMain::LayoutNode(MVCS *node, bool place, bool create)
{
    // A cell takes its size from its parent. Kinds 1/2 take the full height and Ratio of the
    // width, aligned left or right; 3/4 take the full width and Ratio of the height, aligned top
    // or bottom. Sizes round to nearest: a 301-wide parent at 0.5 gives each half 151.
    MVCS *p = node->Parent;
    if (!p)
        return;
    switch (node->Kind) {
    case 1:
    case 2:
        node->Top = p->Top;
        node->Height = p->Height;
        node->Width = static_cast<int32_t>(p->Width * node->Ratio + 0.5f);
        node->Left = node->Kind == 1 ? p->Left : p->Left + p->Width - node->Width;
        break;
    default:
        node->Left = p->Left;
        node->Width = p->Width;
        node->Height = static_cast<int32_t>(p->Height * node->Ratio + 0.5f);
        node->Top = node->Kind == 3 ? p->Top : p->Top + p->Height - node->Height;
        break;
    }
    // place sets and shows the pane, but not while a pane is maximised. Panes sit 2 pixels inside
    // the cell, at least 0 by 0.
    if (place && !MaximizedPane && node->Pane) {
        TMultiViewChild *pane = node->Pane;
        int w = node->Width - 4 > 0 ? node->Width - 4 : 0;
        int h = node->Height - 4 > 0 ? node->Height - 4 : 0;
        pane->SetBounds(node->Left + 2, node->Top + 2, w, h);
        pane->Show();
        PostFirstShow(pane);
    }
    // Second is visited before First, so when First is removed and Second moves up, the moved cell
    // has already been laid out and is not skipped.
    for (int side = 1; side >= 0; --side) {
        MVCS *&child = side == 0 ? node->First : node->Second;
        if (!child)
            continue;
        if (create && child->IsEmptyLeaf()) {
            // create fills an empty leaf with a new empty pane, unless Ratio*1000 truncates to
            // zero (a ratio under 0.001); then the leaf is removed.
            if (static_cast<int>(child->Ratio * 1000) != 0) {
                child->Pane = new TMultiViewChild(this, child);
                LayoutNode(child, place, create);
            } else {
                delete child;
                child = nullptr;
                if (side == 0) {
                    node->First = node->Second;
                    node->Second = nullptr;
                }
            }
        } else {
            LayoutNode(child, place, create);
        }
    }
}

void TMultiViewMain::PlaceMaximized()
{
    // The maximised pane fills the client area inside the page's 2-pixel frame. ZoomPane has
    // hidden the others.
    TMultiViewChild *pane = MaximizedPane;
    int w = ClientWidth - 4 > 0 ? ClientWidth - 4 : 0;
    int h = ClientHeight - 4 > 0 ? ClientHeight - 4 : 0;
    pane->SetBounds(2, 2, w, h);
    pane->Show();
    PostFirstShow(pane);
}

void TMultiViewMain::LayoutPage()
{
    Root->Left = 0;
    Root->Top = 0;
    Root->Width = ClientWidth;
    Root->Height = ClientHeight;
    // LayoutNode places nothing while a pane is maximised, so that pane is placed afterwards over
    // the whole page.
    if (Root->First)
        LayoutNode(Root->First, true, true);
    if (Root->Second)
        LayoutNode(Root->Second, true, true);
    if (MaximizedPane)
        PlaceMaximized();
    Invalidate();
}

void TMultiViewMain::FormResize(TObject *) { LayoutPage(); }

void TMultiViewMain::FormPaint(TObject *)
{
    // Only the frames are painted over the background. With a pane maximised, one frame goes round
    // the page in key 41. Otherwise each listed pane's cell gets a frame in key 41 if active, or
    // 40.
    HDC dc = Canvas->Handle;
    RECT client{0, 0, ClientWidth, ClientHeight};
    HBRUSH back = CreateSolidBrush(KeyColor(17));
    FillRect(dc, &client, back);
    DeleteObject(back);
    if (MaximizedPane) {
        FrameTwice(dc, 0, 0, ClientWidth, ClientHeight, KeyColor(41));
        return;
    }
    for (int i = 0; i < Panes->GetCount(); ++i) {
        TMultiViewChild *pane = Panes->GetAt(i);
        const MVCS *n = pane->Node;
        FrameTwice(dc, n->Left, n->Top, n->Width, n->Height, KeyColor(pane->Active ? 41 : 40));
    }
}

void TMultiViewMain::PaintPicture(HDC dc)
{
    // Builds the picture the overlay shows during a drag. It copies the page, each visible pane
    // and its command box from their windows' DCs to their page positions, repeating PlaceCmdBox's
    // arithmetic for the box.
    auto copy = [dc](HWND hwnd, int x, int y, int w, int h) {
        HDC src = win::GetDC(hwnd);
        BitBlt(dc, x, y, w, h, src, 0, 0, SRCCOPY);
        win::ReleaseDC(hwnd, src);
    };
    copy(Handle, 0, 0, ClientWidth, ClientHeight);
    for (int i = 0; i < Panes->GetCount(); ++i) {
        TMultiViewChild *pane = Panes->GetAt(i);
        if (!pane->Visible)
            continue;
        copy(pane->Handle, pane->Left, pane->Top, pane->Width, pane->Height);
        if (TMVCmdBox *box = pane->CmdBox)
            copy(box->m_hWnd, pane->Left + pane->ClientWidth - 3 - 17 * box->Count, pane->Top + 3,
                 box->StripWidth(), 14);
    }
}

// ---- panes -----------------------------------------------------------------

void TMultiViewMain::SetActivePane(TMultiViewChild *pane)
{
    // Choosing the current pane again does nothing. Otherwise the old pane is deactivated before
    // the new one is activated, and the frames are repainted.
    if (pane == ActivePane)
        return;
    if (TMultiViewChild *old = ActivePane) {
        old->Active = 0;
        old->OnDeactivate();
    }
    ActivePane = pane;
    if (pane) {
        pane->Active = 1;
        pane->OnActivate();
    }
    Invalidate();
    // The keyboard goes to the pane, unless a window of the pane has it already:
    // the control a click made active (the quote list's grid) keeps it.
    if (pane && pane->Visible)
        pane->TakeFocus();
}

TMultiViewChild *TMultiViewMain::SplitPane(MVCS *node, const VIEW_ATTR *attr, float ratio, int mode)
{
    // Mode 2 puts the new leaf on the right and the old pane on the left; mode 1 puts the new leaf
    // below. The new leaf gets ratio and the old one 1 - ratio. Splitting is not allowed while a
    // pane is maximised.
    assert((mode == 1 || mode == 2) && "mode == 1 || mode == 2");
    assert(MaximizedPane == nullptr && "m_pCurMaximized == NULL");
    auto *leaf = new MVCS;
    leaf->Parent = node;
    if (node->Pane) {
        auto *oldLeaf = new MVCS;
        oldLeaf->Parent = node;
        oldLeaf->Kind = mode == 2 ? 1 : 3;
        oldLeaf->Ratio = 1.0f - ratio;
        leaf->Kind = mode == 2 ? 2 : 4;
        leaf->Ratio = ratio;
        // The old pane moves into its leaf with its history and view state.
        oldLeaf->Pane = node->Pane;
        oldLeaf->Pane->Node = oldLeaf;
        // The cell becomes an inner cell, so its history and state go with its pane to oldLeaf.
        oldLeaf->History = node->History;
        oldLeaf->State = node->State;
        node->History = nullptr;
        node->State = nullptr;
        node->Pane = nullptr;
        node->First = oldLeaf;
        node->Second = leaf;
        // These calls only compute rectangles; callers place and show the panes afterwards.
        LayoutNode(oldLeaf, false, false);
        LayoutNode(leaf, false, false);
    } else {
        // A cell without a pane, such as Root of an empty page, just gets one full-size first
        // child.
        leaf->Kind = 1;
        leaf->Ratio = 1.0f;
        leaf->Left = node->Left;
        leaf->Top = node->Top;
        leaf->Width = node->Width;
        leaf->Height = node->Height;
        node->First = leaf;
    }
    leaf->Pane = CreateView(this, leaf, attr);
    Invalidate();
    return leaf->Pane;
}

void TMultiViewMain::SplitCommand(TMultiViewChild *pane, int mode)
{
    if (MaximizedPane)
        return;
    MVCS *node = pane->Node;
    // The limits leave halves of at least 100 wide or 50 high, the per-pane minimums that
    // MinimumSize uses when borders are dragged.
    if ((mode == 2 && node->Width < 200) || (mode == 1 && node->Height < 100)) {
        MessageBoxA(0, "已有窗口太小, 无法切分.  ", "提示", MB_ICONERROR | MB_TOPMOST);
        return;
    }
    VIEW_ATTR empty{};
    TMultiViewChild *added = SplitPane(node, &empty, 0.5f, mode);
    added->Activate();
    // Lays out the split cell's subtree with place and create set, which shows both panes.
    LayoutNode(node, true, true);
}

void TMultiViewMain::ClosePane(TMultiViewChild *pane)
{
    // Refused for the last pane, for a maximised pane, and for a cell that hangs directly under
    // Root or has no sibling.
    if (Panes->GetCount() <= 1 || pane->Maximized || pane == MaximizedPane)
        return;
    MVCS *node = pane->Node;
    MVCS *parent = node->Parent;
    if (!parent || parent == Root)
        return;
    MVCS *sibling = parent->First == node ? parent->Second : parent->First;
    if (!sibling)
        return;
    // The sibling takes the parent's place; the parent keeps its kind and ratio.
    parent->Pane = sibling->Pane;
    parent->First = sibling->First;
    parent->Second = sibling->Second;
    if (parent->First)
        parent->First->Parent = parent;
    if (parent->Second)
        parent->Second->Parent = parent;
    if (parent->Pane)
        parent->Pane->Node = parent;
    parent->History = sibling->History;
    parent->State = sibling->State;
    sibling->History = nullptr;
    sibling->State = nullptr;
    delete sibling;
    if (pane == ActivePane) {
        // An active pane that closes passes activity to another listed pane. With two or more
        // panes, Panes[0] or Panes[1] is always another pane.
        TMultiViewChild *next = Panes->GetAt(0) == pane ? Panes->GetAt(1) : Panes->GetAt(0);
        pane->Active = 0;
        next->Active = 1;
        ActivePane = next;
    }
    DestroyPane(pane);
    // The closed cell's destructor frees the history and state it still owns.
    delete node;
    LayoutNode(parent, true, true);
    Invalidate();
}

void TMultiViewMain::SetBoxKind(TMultiViewChild *pane, int from, int to)
{
    // Swaps button kinds, for example 1 (maximise) to 2 (restore), then re-renders the box.
    if (TMVCmdBox *box = pane->CmdBox) {
        for (int i = 0; i < box->Count; ++i)
            if (box->Kinds[i] == from)
                box->Kinds[i] = to;
        box->Refresh();
    }
}

void TMultiViewMain::ZoomPane(TMultiViewChild *pane, int maximize)
{
    // Maximising first un-maximises any other pane, hides the rest and places this one over the
    // page. Restoring lays out the whole page again, which shows the hidden panes.
    if (maximize) {
        if (pane == MaximizedPane)
            return;
        if (TMultiViewChild *old = MaximizedPane) {
            old->Maximized = 0;
            SetBoxKind(old, 2, 1);
        }
        MaximizedPane = pane;
        SetBoxKind(pane, 1, 2);
        pane->Maximized = 1;
        for (int i = 0; i < Panes->GetCount(); ++i)
            if (Panes->GetAt(i) != pane)
                Panes->GetAt(i)->Hide();
        PlaceMaximized();
        if (!pane->Active)
            pane->Activate();
    } else {
        if (!pane || pane != MaximizedPane)
            return;
        SetBoxKind(pane, 2, 1);
        pane->Maximized = 0;
        MaximizedPane = nullptr;
        LayoutPage();
    }
    Invalidate();
}

void TMultiViewMain::PushHistory(EArray<VIEW_ATTR> *history, const VIEW_ATTR &old)
{
    // Keeps one entry per view type, with trend views also split by the trend flag: an older entry
    // of the same kind is dropped and the new one is appended. At 20 entries the 5 oldest are
    // dropped first.
    for (int i = history->GetCount() - 1; i >= 0; --i) {
        VIEW_ATTR e = history->GetAt(i);
        if (e.ViewType == old.ViewType &&
            (old.ViewType != VIEW_TREND || (e.Flags & VIEW_FLAG_TREND) == (old.Flags & VIEW_FLAG_TREND))) {
            history->RemoveAt(i, 1);
            break;
        }
    }
    if (history->GetCount() >= kMaxHistory)
        history->RemoveAt(0, 5);
    history->Add(old);
}

TMultiViewChild *TMultiViewMain::ReplaceView(MVCS *node, const VIEW_ATTR *attr, int saveState)
{
    TMultiViewChild *old = node->Pane;
    VIEW_ATTR a = *attr;
    VIEW_ATTR known;
    // An unknown view type becomes a fresh VIEW_REPORT attribute. A cell with no pane simply gets
    // a new one.
    if (!InitViewAttr(a.ViewType, &known))
        InitViewAttr(VIEW_REPORT, &a);
    if (!old) {
        node->Pane = CreateView(this, node, &a);
        LayoutNode(node, true, true);
        return node->Pane;
    }
    if (saveState)
        FillViewState(old);
    // A view with a browse list takes its own reference to it before the new view is made.
    if (HasRuntimeArea(a.ViewType) && BrowseListHandle(a))
        AddBrowseListRef(BrowseListHandle(a));
    // The new view takes over the old one's serial, link, activity and maximised place. The old
    // view's attributes go into the cell's history, and the old pane is destroyed last, after the
    // new one is laid out.
    TMultiViewChild *pane = CreateView(this, node, &a);
    pane->Serial = old->Serial;
    pane->Link = old->Link;
    node->Pane = pane;
    if (old->Active)
        pane->Activate();
    if (old == MaximizedPane) {
        old->Maximized = 0;
        MaximizedPane = pane;
        pane->Maximized = 1;
        SetBoxKind(pane, 1, 2);
        LayoutPage();
    } else {
        LayoutNode(node, true, true);
    }
    PushHistory(node->History, old->Attr);
    DestroyPane(old);
    // The new view of the active pane takes the keyboard the old one had.
    if (pane == ActivePane)
        pane->TakeFocus();
    return pane;
}

void TMultiViewMain::ChangeView(TMultiViewChild *pane, UINT command)
{
    uint16_t type = 0;
    switch (command) {
    case WM_PANE_REPORT: type = VIEW_REPORT; break;
    case WM_PANE_TICK:
    case WM_PANE_TREND: type = VIEW_TREND; break;
    case WM_PANE_KLINE: type = VIEW_KLINE; break;
    case WM_PANE_TEXT: type = VIEW_TEXT; break;
    case WM_PANE_NEWS: type = VIEW_NEWS; break;
    default: return;
    }
    // For the same view type, only the tick/trend mode switches through the hook; a clear
    // VIEW_FLAG_TREND means tick mode.
    if (pane->Attr.ViewType == type) {
        bool tick = (pane->Attr.Flags & VIEW_FLAG_TREND) == 0;
        if (type == VIEW_TREND && ViewHooks.SwitchTickMode &&
            ((command == WM_PANE_TICK && !tick) || (command == WM_PANE_TREND && tick)))
            ViewHooks.SwitchTickMode(pane);
        return;
    }
    VIEW_ATTR attr;
    InitViewAttr(type, &attr);
    // A non-empty pane passes its stock and block to the new view.
    if (pane->Attr.ViewType != VIEW_EMPTY) {
        attr.Stock = pane->Attr.Stock;
        attr.BlockId = pane->Attr.BlockId;
    }
    TMultiViewChild *added = ReplaceView(pane->Node, &attr, 1);
    // A WM_PANE_TREND request switches the new view to trend mode if it did not start in that
    // mode.
    if (command == WM_PANE_TREND && !(added->Attr.Flags & VIEW_FLAG_TREND) && ViewHooks.SwitchTickMode)
        ViewHooks.SwitchTickMode(added);
}

void TMultiViewMain::GoBack(TMultiViewChild *pane)
{
    MVCS *node = pane->Node;
    EArray<VIEW_ATTR> *history = node->History;
    // With an empty history, a non-report view goes to a fresh report view, and the entry this
    // pushes is removed again, so the history stays empty.
    if (history->GetCount() == 0) {
        if (pane->Attr.ViewType == VIEW_REPORT)
            return;
        VIEW_ATTR attr;
        InitViewAttr(VIEW_REPORT, &attr);
        ReplaceView(node, &attr, 1);
        history->RemoveAt(history->GetCount() - 1, 1);
        return;
    }
    VIEW_ATTR entry = history->GetAt(history->GetCount() - 1);
    const VIEW_ATTR &now = pane->Attr;
    // A report entry whose Stock has the same low byte as the current view's takes the current
    // Stock.
    if (entry.ViewType == VIEW_REPORT && (entry.Stock & 0xFF) == (now.Stock & 0xFF))
        entry.Stock = now.Stock;
    if (HasRuntimeArea(entry.ViewType)) {
        // A history entry holds no reference to a browse list: the view takes
        // the current view's list, or none.
        if (HasRuntimeArea(now.ViewType)) {
            entry.Blocks[14] = now.Blocks[14];
            entry.Blocks[15] = now.Blocks[15];
        } else {
            entry.Blocks[14] = 0;
            SetBrowseListHandle(entry, 0);
        }
    }
    ReplaceView(node, &entry, 1);
    // ReplaceView has pushed the current view, so the last two entries are removed. When the types
    // differ, these are the view just pushed and the one restored.
    for (int i = 0; i < 2 && history->GetCount() > 0; ++i)
        history->RemoveAt(history->GetCount() - 1, 1);
}

TMultiViewChild *TMultiViewMain::FindPaneByType(int viewType, int any)
{
    // The active pane wins if it fits. With any zero, only linked panes qualify.
    auto fits = [viewType, any](TMultiViewChild *p) { return p->Attr.ViewType == viewType && (any || p->Link); };
    if (ActivePane && fits(ActivePane))
        return ActivePane;
    for (int i = 0; i < Panes->GetCount(); ++i)
        if (fits(Panes->GetAt(i)))
            return Panes->GetAt(i);
    return nullptr;
}

bool TMultiViewMain::ShowStockInLinkedPanes(int zoom, VIEW_ATTR *attr)
{
    // Loops over a snapshot because Notify may change the pane list, and rechecks each pane. Each
    // linked pane with a browse-list area gets the stock, and one reference to attr's list is
    // added per pane notified. With zoom set, the first such pane is maximised through a posted
    // message.
    const std::vector<TMultiViewChild *> panes = PaneSnapshot();
    bool any = false;
    uint16_t lastType = 0;
    bool zoomed = false;
    for (TMultiViewChild *p : panes) {
        if (!HasPane(p) || !p->Link || !HasRuntimeArea(p->Attr.ViewType))
            continue;
        if (BrowseListHandle(*attr))
            AddBrowseListRef(BrowseListHandle(*attr));
        any = true;
        lastType = p->Attr.ViewType;
        p->Notify(1, static_cast<int>(attr->Stock), attr->BlockId, reinterpret_cast<intptr_t>(attr));
        if (zoom && !zoomed && HasPane(p) && p != MaximizedPane) {
            PostMessageA(Handle, WM_PANE_MAXIMIZE, 0, reinterpret_cast<LPARAM>(p));
            zoomed = true;
        }
    }
    // True when some pane took the stock and the last one was not a VIEW_TEXT view.
    return any && lastType != VIEW_TEXT;
}

void TMultiViewMain::FormClose(TObject *, TCloseAction &Action)
{
    // Saves silently before the panes are destroyed. Root itself is kept for the destructor.
    SavePage(2);
    DeleteTree(Root->First);
    DeleteTree(Root->Second);
    Root->First = Root->Second = nullptr;
    Action = caFree;
}

// ---- border dragging --------------------------------------------------------

int TMultiViewMain::HitNode(MVCS *node, int x, int y, MVCS *&found)
{
    if (!node)
        return 0;
    // Edge strips are 2 pixels inside the cell. For a cell at Left 0 with Width 100, x 0-1 is its
    // left edge and x 98-99 its right edge; top and bottom work the same way. A cell is tried
    // before its children, so an outer edge wins, and then First before Second.
    int right = node->Left + node->Width - 1;
    int bottom = node->Top + node->Height - 1;
    bool inRows = node->Top <= y && y < node->Top + node->Height;
    bool inColumns = node->Left <= x && x < node->Left + node->Width;
    int edge = 0;
    if (node->Left <= x && x < node->Left + 2 && inRows)
        edge = 1;
    else if (right - 2 < x && x <= right && inRows)
        edge = 2;
    else if (node->Top <= y && y < node->Top + 2 && inColumns)
        edge = 3;
    else if (bottom - 2 < y && y <= bottom && inColumns)
        edge = 4;
    if (edge) {
        found = node;
        return edge;
    }
    if ((edge = HitNode(node->First, x, y, found)) != 0)
        return edge;
    return HitNode(node->Second, x, y, found);
}

int TMultiViewMain::HitTest(int x, int y, MVCS *&node)
{
    node = nullptr;
    // No border can be dragged while a pane is maximised.
    if (MaximizedPane)
        return 0;
    return HitNode(Root, x, y, node);
}

void TMultiViewMain::DrawGuide(int at)
{
    // Draws a 3-pixel-wide XOR guide at position at across the dragged cell. Drawing the same line
    // again erases it, which BorderMouseMove uses to move the guide.
    if (!Overlay || !DragNode)
        return;
    HDC dc = win::GetDC(Overlay->Handle);
    int oldRop = SetROP2(dc, R2_XORPEN);
    HPEN pen = CreatePen(PS_SOLID, 1, 0xFFFFFF);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    for (int d = -1; d <= 1; ++d) {
        if (Horizontal(DragEdge)) {
            MoveToEx(dc, at + d, DragNode->Top, nullptr);
            LineTo(dc, at + d, DragNode->Top + DragNode->Height);
        } else {
            MoveToEx(dc, DragNode->Left, at + d, nullptr);
            LineTo(dc, DragNode->Left + DragNode->Width, at + d);
        }
    }
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SetROP2(dc, oldRop);
    win::ReleaseDC(Overlay->Handle, dc);
}

int TMultiViewMain::MinimumSize(MVCS *node, bool horizontal)
{
    // 100 pixels wide or 50 high per pane along the direction. For example, a part with two panes
    // side by side cannot be narrower than 200.
    return (horizontal ? 100 : 50) * PanesAlong(node, horizontal);
}

void TMultiViewMain::BorderMouseDown(int x, int y)
{
    MVCS *node;
    int edge = HitTest(x, y, node);
    if (!edge)
        return;
    if (!Overlay)
        Overlay = new TTranspWnd(this);
    Overlay->Parent = this;
    Overlay->SetBounds(0, 0, ClientWidth, ClientHeight);
    // What lies under the overlay stays visible: the overlay shows the page's
    // picture under the guide line.
    HDC dc = win::GetDC(Overlay->Handle);
    PaintPicture(dc);
    win::ReleaseDC(Overlay->Handle, dc);
    Overlay->Show();
    Overlay->BringToFront();
    Dragging = 1;
    // x and y are packed as 16-bit words; BorderMouseMove sign-extends them back through short.
    DragPoint = MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y));
    DragEdge = edge;
    DragNode = node;
    DrawGuide(Horizontal(edge) ? x : y);
}

void TMultiViewMain::BorderMouseMove(int x, int y)
{
    if (!Dragging || !DragNode)
        return;
    bool horizontal = Horizontal(DragEdge);
    int last = horizontal ? static_cast<short>(LOWORD(DragPoint)) : static_cast<short>(HIWORD(DragPoint));
    int d = (horizontal ? x : y) - last;
    if (d == 0)
        return;
    // Moving a page edge inward wraps the tree in a new cell with a new empty leaf on that side.
    // The drag then continues on the leaf's inner edge, and the next creating layout fills the
    // leaf with a pane or removes it, depending on its ratio.
    if (DragNode == Root) {
        bool inward = (DragEdge == 1 || DragEdge == 3) ? d > 0 : d < 0;
        MVCS *top = Root->First;
        if (!inward || MaximizedPane || !top)
            return;
        // Maps each edge to the opposite one: 1 and 2 swap, and 3 and 4 swap.
        static const int opposite[5] = {0, 2, 1, 4, 3};
        int extent = Extent(top, horizontal);
        auto *leaf = new MVCS;
        leaf->Kind = DragEdge;
        leaf->Ratio = extent > 0 ? static_cast<float>((d < 0 ? -d : d) / extent) : 0.0f;
        auto *inner = new MVCS;
        inner->Parent = Root;
        inner->Left = top->Left;
        inner->Top = top->Top;
        inner->Width = top->Width;
        inner->Height = top->Height;
        top->Kind = opposite[DragEdge];
        top->Ratio = 1.0f - leaf->Ratio;
        top->Parent = inner;
        leaf->Parent = inner;
        if (DragEdge == 1 || DragEdge == 3) {
            inner->First = leaf;
            inner->Second = top;
        } else {
            inner->First = top;
            inner->Second = leaf;
        }
        Root->First = inner;
        DragNode = leaf;
        DragEdge = opposite[DragEdge];
        LayoutNode(inner, false, false);
        return;
    }
    MVCS *node = DragNode;
    MVCS *parent = node->Parent;
    if (!parent)
        return;
    bool isFirst = parent->First == node;
    // Only an edge that faces the sibling, on a cell split in the drag's direction, moves the
    // border between them.
    bool splitter = isFirst ? (DragEdge == 2 || DragEdge == 4) : (DragEdge == 1 || DragEdge == 3);
    bool alongKind = horizontal ? (node->Kind == 1 || node->Kind == 2) : (node->Kind == 3 || node->Kind == 4);
    MVCS *sibling = isFirst ? parent->Second : parent->First;
    if (!splitter || !alongKind || !sibling)
        return;
    MVCS *before = isFirst ? node : sibling;
    MVCS *after = isFirst ? sibling : node;
    // The part that shrinks stops at its minimum; one already there does not move.
    MVCS *shrinking = d > 0 ? after : before;
    int room = Extent(shrinking, horizontal) - MinimumSize(shrinking, horizontal);
    if (room < 0)
        room = 0;
    // applied is d clamped to the shrinking part's room, keeping d's sign. For example, d=30 with
    // 20 to spare gives 20, and d=-30 gives -20.
    int applied = d > 0 ? (d < room ? d : room) : (-d < room ? d : -room);
    int parentExtent = Extent(parent, horizontal);
    if (applied == 0 || parentExtent <= 0)
        return;
    // The ratios always add to 1. For example, a 400-pixel parent with before at 200 and applied
    // 20 gives 0.55 and 0.45.
    before->Ratio = static_cast<float>(Extent(before, horizontal) + applied) / static_cast<float>(parentExtent);
    after->Ratio = 1.0f - before->Ratio;
    // Erases the guide at its last position and draws it at the new one. The layouts compute
    // rectangles and may create panes for empty leaves, but panes are not placed until the mouse
    // is released.
    DrawGuide(last);
    DrawGuide(last + applied);
    LayoutNode(before, false, true);
    LayoutNode(after, false, true);
    // DragPoint moves only by the applied amount, so a clamped drag keeps measuring from the
    // border's real position.
    int px = static_cast<short>(LOWORD(DragPoint));
    int py = static_cast<short>(HIWORD(DragPoint));
    if (horizontal)
        px += applied;
    else
        py += applied;
    DragPoint = MAKELONG(static_cast<WORD>(px), static_cast<WORD>(py));
}

void TMultiViewMain::BorderMouseUp()
{
    if (!Dragging)
        return;
    if (Overlay)
        Overlay->Hide();
    Dragging = 0;
    DragNode = nullptr;
    DragEdge = 0;
    // Lays out the page again, which places and shows every pane at its new size.
    LayoutPage();
}

// ---- messages ----------------------------------------------------------------

void TMultiViewMain::WndProc(TMessage &Message)
{
    const UINT msg = Message.Msg;
    // Pane commands run from WM_PANE_MAXIMIZE to WM_PANE_SCROLL_FORWARD. WM_PANE_FIRST_SHOW, which
    // goes to panes, and 2547 are left to the ordinary handling.
    if (msg >= WM_PANE_MAXIMIZE && msg <= WM_PANE_SCROLL_FORWARD && msg != WM_PANE_FIRST_SHOW && msg != 2547) {
        auto *pane = reinterpret_cast<TMultiViewChild *>(Message.LParam);
        // A command about a pane that has left the page is dropped.
        if (!pane || !HasPane(pane))
            return;
        HWND frame = MFrame ? MFrame->GetFrameWindow() : 0;
        switch (msg) {
        case WM_PANE_MAXIMIZE:
            ZoomPane(pane, 1);
            if (frame)
                PostMessageA(frame, WM_SUBSCRIBE_VIEWS, 0, 0);
            break;
        case WM_PANE_RESTORE:
            // Restore acts on the maximised pane, whichever pane posted it; ZoomPane ignores a
            // null pane.
            ZoomPane(MaximizedPane, 0);
            if (frame)
                PostMessageA(frame, WM_SUBSCRIBE_VIEWS, 0, 0);
            break;
        case WM_PANE_SPLIT_H:
            SplitCommand(pane, 2);
            break;
        case WM_PANE_SPLIT_V:
            SplitCommand(pane, 1);
            break;
        case WM_PANE_CLOSE:
            ClosePane(pane);
            break;
        case WM_PANE_BACK:
            GoBack(pane);
            break;
        case WM_PANE_SCROLL_BACK:
        case WM_PANE_SCROLL_FORWARD:
            if ((pane->Attr.ViewType == VIEW_TREND || pane->Attr.ViewType == VIEW_KLINE) && ViewHooks.ChartKeyDown)
                ViewHooks.ChartKeyDown(pane, msg == WM_PANE_SCROLL_BACK ? VK_LEFT : VK_RIGHT, true);
            break;
        default:
            ChangeView(pane, msg);
            break;
        }
        return;
    }
    switch (msg) {
    case WM_SYSCOMMAND:
        // Minimise and restore system commands are swallowed and never reach TForm.
        if ((Message.WParam & 0xFFF0) == SC_MINIMIZE || (Message.WParam & 0xFFF0) == SC_RESTORE)
            return;
        break;
    case WM_KEYDOWN:
        // Keys that reach the page are posted to the active pane and still passed on to TForm.
        if (ActivePane)
            PostMessageA(ActivePane->Handle, WM_KEYDOWN, Message.WParam, Message.LParam);
        break;
    case WM_MOUSEMOVE: {
        int x = static_cast<short>(LOWORD(static_cast<DWORD>(Message.LParam)));
        int y = static_cast<short>(HIWORD(static_cast<DWORD>(Message.LParam)));
        // During a drag, only moves with the left button down move the border. Otherwise the
        // cursor shows the kind of border under the mouse.
        if (Dragging && (Message.WParam & MK_LBUTTON))
            BorderMouseMove(x, y);
        else if (!Dragging) {
            MVCS *node;
            int edge = HitTest(x, y, node);
            SetCursor(LoadCursorA(0, edge == 0 ? IDC_ARROW : (Horizontal(edge) ? IDC_SIZEWE : IDC_SIZENS)));
        }
        break;
    }
    case WM_LBUTTONDOWN:
        // Border drags start only while no pane is maximised.
        if (!MaximizedPane)
            BorderMouseDown(static_cast<short>(LOWORD(static_cast<DWORD>(Message.LParam))),
                            static_cast<short>(HIWORD(static_cast<DWORD>(Message.LParam))));
        break;
    case WM_LBUTTONUP:
        BorderMouseUp();
        break;
    }
    TForm::WndProc(Message);
}
