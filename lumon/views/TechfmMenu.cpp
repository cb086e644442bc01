// The K-line chart's commands: the period (with the free minute and day
// periods), choosing, overlaying, editing and erasing indicators, the number of
// panes, the ex-rights mode and the chart's switches. The frame's menu and
// tool buttons of the same meaning call the same handlers on the active chart.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lumon/core/DataIO.h"
#include "lumon/core/MarketData.h"
#include "lumon/core/UtilData.h"
#include "lumon/formula/IndexDefs.h"
#include "lumon/formula/IndexFactory.h"
#include "lumon/formula/TIndex.h"
#include "lumon/formula/TScrIndex.h"
#include "lumon/shell/InputNumber.h"
#include "lumon/shell/MFrame.h"
#include "lumon/shell/SelWrap.h"
#include "lumon/views/Selindex.h"
#include "lumon/views/Setpara.h"
#include "lumon/views/Setrefl.h"
#include "lumon/views/Techfm.h"
#include "platform/forms/TButton.h"
#include "platform/forms/TDrawGrid.h"
#include "platform/forms/TEdit.h"
#include "platform/forms/TLabel.h"
#include "platform/forms/TRadioButton.h"
#include "platform/forms/TMenuItem.h"
#include "platform/forms/TToolButton.h"
#include "platform/win/Profile.h"

using namespace win;

namespace {

// A chart object's layer bytes, selection mark and horizontal view.
struct KeptState {
    // The defaults stand for no object: a single layer at position 1, nothing selected, width 5
    // and gap 1. Have stays false, so TakeOver leaves the view alone.
    uint8_t StackCount = 1, StackPos = 1, Selection = 0;
    float Width = 5, Gap = 1;
    int Visible = 0, First = 0;
    bool Have = false;
};

// Reads the state of an object before it is replaced. A null object gives the defaults.
KeptState Keep(const TIndex *p)
{
    KeptState k;
    if (!p)
        return k;
    k.StackCount = p->StackCount;
    k.StackPos = p->StackPos;
    k.Selection = p->Selection;
    p->GetViewState(k.Width, k.Gap, k.Visible, k.First);
    k.Have = true;
    return k;
}

// A new object in the place of one kept: its layers, selection and view, the
// current pane and period, computed at the end of its bars.
void TakeOver(TIndex *p, const KeptState &kept, int pane, uint16_t period)
{
    // The new object takes the old layer count and position, so the pane's stack stays as it was.
    // With a kept view, SetViewState runs after Compute.
    p->StackCount = kept.StackCount;
    p->StackPos = kept.StackPos;
    p->Selection = kept.Selection;
    p->AreaIndex = pane;
    p->Period = period;
    p->ScrollToEnd = 1;
    p->Compute();
    if (kept.Have)
        p->SetViewState(kept.Width, kept.Gap, kept.Visible, kept.First);
}

// Modal dialogs of the chart keep the frame's keys away meanwhile.
struct DialogOpen {
    // Sets DialogBusy for the lifetime of a local and clears it when the scope ends, also on an
    // early return.
    DialogOpen() { DialogBusy = 1; }
    ~DialogOpen() { DialogBusy = 0; }
};

// The indicator chooser, modal.
bool ChooseWithDialog(TTechForm *chart, int &id)
{
    // The chosen id is read before the dialog is deleted. It is handed back even when nothing was
    // chosen, together with false.
    DialogOpen busy;
    auto *dialog = new TSelIdxDlg(chart);
    dialog->ShowModal();
    const bool chosen = dialog->Chosen != 0;
    id = dialog->ChosenId;
    delete dialog;
    return chosen;
}

// The number dialog of the free periods: minutes (code 3) or days; 0 when it is
// cancelled or left empty. The text counts as far as it is a number.
int AskWithDialog(int code)
{
    TInputNumberDlg dialog(MainFrame());
    dialog.Caption = code == 3 ? "任意分钟技术分析" : "任意天技术分析";
    dialog.Label1->Caption = code == 3 ? "请输入分钟数(5的倍数):" : "请输入天数:";
    if (dialog.ShowModal() != mrOk)
        return 0;
    const std::string text = AnsiString(dialog.Edit_Day->Text).c_str();
    if (text.empty())
        return 0;
    // strtol reads the leading digits: "12abc" gives 12 and "abc" gives 0. Values of 100000 or
    // more, and negatives, give 0.
    const long n = std::strtol(text.c_str(), nullptr, 10);
    return n > 0 && n < 100000 ? int(n) : 0;
}

} // namespace

// Hooks for the two dialogs. SetPeriod takes a null AskPeriodNumber as a cancel, while the menu
// handlers call ChooseIndicator without a check.
int (*TTechForm::AskPeriodNumber)(int code) = AskWithDialog;
bool (*TTechForm::ChooseIndicator)(TTechForm *chart, int &id) = ChooseWithDialog;

// Returns the selected object of the current pane, else the pane's first object, else -1. With
// objects 0, 2 and 3 in the pane and only 3 selected, the result is 3; with none selected it is 0.
int TTechForm::TargetObject() const
{
    int first = -1;
    for (int i = 0; i < Attr.ItemCount && i < MaxChartObjects; ++i) {
        const TIndex *p = Panes[i];
        if (!p || p->AreaIndex != CurPane)
            continue;
        if (first < 0)
            first = i;
        if (p->Selection)
            return i;
    }
    return first;
}

// ---- periods ---------------------------------------------------------------------------------------

void TTechForm::SetPeriod(int code)
{
    if (code < 0 || code > 12)
        return;
    // Choosing the period already shown does nothing, except for the free periods, which ask for
    // their number again.
    if (code == Attr.Param && code != 3 && code != 12)
        return;
    if (code == 3 || code == 12) {
        int n = 0;
        {
            DialogOpen busy;
            // A missing hook counts as a cancel.
            n = AskPeriodNumber ? AskPeriodNumber(code) : 0;
        }
        // The chart may be gone once the modal dialog returns.
        if (IsRetired(this))
            return;
        // Minutes are rounded down to a multiple of 5: 17 gives 15, and 3 gives 0, which counts as
        // cancelled.
        if (code == 3)
            n -= n % 5;
        // On cancel, the menu and tool buttons are set back to the period still shown.
        if (n <= 0) {
            SyncPeriodButton();
            return;
        }
        char text[16];
        std::snprintf(text, sizeof text, "%d", n);
        if (code == 3)
            Cycmins = n;
        else
            Cycdays = n;
        // The new size is kept in the settings file under the Parameter section.
        WritePrivateProfileStringA("Parameter", code == 3 ? "Cycmins" : "Cycdays", text, SettingFile);
    }
    Period = code;
    Attr.Param = code;
    ResetObjects(code);
    RepaintChart(this, false);
    SyncPeriodButton();
}

void TTechForm::N12Click(TObject *Sender)
{
    // The menu item's Tag is the period code.
    if (auto *item = dynamic_cast<TMenuItem *>(Sender))
        SetPeriod(int(item->Tag));
}

void TTechForm::SyncPeriodButton()
{
    const int code = Attr.Param;
    // Code 0 and codes out of range leave the buttons alone. Otherwise the period's menu item is
    // checked, and of the frame's cycle buttons only those whose Tag equals the code are down.
    if (code < 1 || code > 12)
        return;
    if (PeriodItems[code])
        PeriodItems[code]->Checked = true;
    if (TMFrame *frame = MainFrame())
        for (TToolButton *button : frame->Cycle)
            if (button)
                button->Down = button->Tag == code;
}

// ---- indicators -------------------------------------------------------------------------------------

void TTechForm::ReplaceIndicator(int id)
{
    int t = TargetObject();
    // Falls back to the object slot numbered CurPane when the pane has no object. With neither,
    // there is nothing to replace.
    if (t < 0)
        t = CurPane >= 0 && CurPane < Attr.ItemCount && CurPane < MaxChartObjects ? CurPane : -1;
    if (t < 0)
        return;
    // The state is read before CreateIndex puts a new object in the slot.
    const KeptState kept = Keep(Panes[t]);
    int32_t resolved = id;
    // The id may be changed to suit the pane the object sits in.
    ResolveIndicatorId(resolved, Panes[t] ? Panes[t]->AreaIndex : CurPane);
    // When creation fails, nothing else is changed.
    if (!CreateIndex(Panes[t], resolved, Attr.Stock, SecondStock))
        return;
    // The drawn lines held the object just deleted.
    LineStore.FreeDrawnLines();
    TIndex *p = Panes[t];
    SetUpObject(p, resolved);
    // Once no object in the chart is the wrap indicator, the low byte of SecondStock is set to all
    // ones.
    if (resolved != IndexIdWrap) {
        bool wrap = false;
        for (int i = 0; i < Attr.ItemCount && i < MaxChartObjects; ++i)
            wrap = wrap || (Panes[i] && Panes[i]->Id == IndexIdWrap);
        if (!wrap)
            SecondStock = (SecondStock & ~0xFFu) | 0xFFu;
    }
    Attr.Items[t] = resolved;
    // The replacement is placed in the current pane.
    TakeOver(p, kept, CurPane, uint16_t(Attr.Param));
    ReloadDrawnLines();
    RepaintChart(this, false);
}

void TTechForm::N11Click(TObject *)
{
    int id = 0;
    // The chart may be gone after the modal chooser closes.
    if (ChooseIndicator(this, id) && !IsRetired(this))
        ReplaceIndicator(id);
}

bool TTechForm::OverlayIndicator(int id)
{
    const int n = Attr.ItemCount;
    // A new object goes into the first free slot, index ItemCount, when one is left.
    if (n >= MaxChartObjects || n < 0)
        return false;
    // The view of slot CurPane is copied to the new object when that slot holds one.
    const KeptState base = CurPane >= 0 && CurPane < MaxChartObjects ? Keep(Panes[CurPane]) : KeptState{};
    if (!CreateIndex(Panes[n], id, Attr.Stock, SecondStock))
        return false;
    TIndex *p = Panes[n];
    SetUpObject(p, id);
    Attr.ItemCount = n + 1;
    p->AreaIndex = CurPane;
    int count = 1;
    // Every object already in the pane gets one more layer, and the new one takes the top
    // position. Two objects with StackCount 2 become 3 and 3, and the new one gets StackCount 3
    // and StackPos 3. In an empty pane it gets 1 and 1.
    for (int i = 0; i < n; ++i) {
        TIndex *o = Panes[i];
        if (!o || o->AreaIndex != CurPane)
            continue;
        o->StackCount = uint8_t(o->StackCount + 1);
        count = o->StackCount;
    }
    p->StackCount = uint8_t(count);
    p->StackPos = uint8_t(count);
    Attr.Items[n] = id;
    p->Period = uint16_t(Attr.Param);
    p->Compute();
    if (base.Have)
        p->SetViewState(base.Width, base.Gap, base.Visible, base.First);
    RepaintChart(this, false);
    return true;
}

void TTechForm::N20Click(TObject *)
{
    // A full chart does not open the chooser.
    if (Attr.ItemCount >= MaxChartObjects)
        return;
    int id = 0;
    if (ChooseIndicator(this, id) && !IsRetired(this))
        OverlayIndicator(id);
}

// Edits the parameters of the target object. When they are accepted, it rebuilds the object under
// the same id in the same slot, keeping its layers and view.
void TTechForm::N3Click(TObject *)
{
    const int t = TargetObject();
    if (t < 0)
        return;
    TIndex *old = Panes[t];
    bool changed = false;
    {
        DialogOpen busy;
        auto *dialog = new TModiPara(this, old, Attr.Param, old->Id);
        dialog->ShowModal();
        changed = dialog->Accepted != 0;
        delete dialog;
    }
    // The chart may have rebuilt its indicators (another stock) or gone while
    // the dialog was open: the object edited is no longer shown.
    if (!changed || IsRetired(this) || IsRetired(old) || Panes[t] != old)
        return;
    const KeptState kept = Keep(old);
    // A formula indicator keeps its parameters in the object: the new object
    // takes the values the dialog set.
    float formulaValues[8] = {};
    // Up to 8 values are carried over. With 3 parameters in the old object, the first 3 of the new
    // one are set, and never more than the new one has.
    int formulaCount = 0;
    if (auto *formula = dynamic_cast<TScrIndex *>(old)) {
        formulaCount = std::clamp(formula->ParamCount, 0, 8);
        for (int i = 0; i < formulaCount; ++i)
            formulaValues[i] = formula->Descriptors[i].Value;
    }
    int32_t id = old->Id;
    ResolveIndicatorId(id, old->AreaIndex);
    if (!CreateIndex(Panes[t], id, Attr.Stock, SecondStock))
        return;
    LineStore.FreeDrawnLines();
    TIndex *p = Panes[t];
    SetUpObject(p, id);
    if (auto *formula = dynamic_cast<TScrIndex *>(p))
        for (int i = 0; i < formulaCount && i < formula->ParamCount; ++i)
            formula->Descriptors[i].Value = formulaValues[i];
    Attr.Items[t] = id;
    TakeOver(p, kept, CurPane, uint16_t(Attr.Param));
    ReloadDrawnLines();
    RepaintChart(this, false);
}

// Edits the reference lines of the object in slot CurPane. The chart is repainted only when
// something changed and the chart still exists.
void TTechForm::N15Click(TObject *)
{
    if (CurPane < 0 || CurPane >= MaxChartObjects || !Panes[CurPane])
        return;
    bool changed = false;
    {
        DialogOpen busy;
        changed = EditRefLines(Panes[CurPane]);
    }
    if (changed && !IsRetired(this))
        RepaintChart(this, false);
}

void TTechForm::EraseIdxClick(TObject *)
{
    int c = -1;
    // Works on the first selected object. Selection bit 2 marks its bars and bit 1 its lines; a
    // part already hidden counts as marked.
    for (int i = 0; i < Attr.ItemCount && i < MaxChartObjects && c < 0; ++i)
        if (Panes[i] && Panes[i]->Selection)
            c = i;
    if (c < 0)
        return;
    TIndex *p = Panes[c];
    const bool a = p->NoBars || (p->Selection & 2);
    const bool b = p->NoLines || (p->Selection & 1);
    // With both parts marked and other objects sharing the pane, the object is removed. The others
    // lose a layer, those above it move down one position, and later slots shift down.
    if (p->StackCount > 1 && a && b) {
        for (int i = 0; i < Attr.ItemCount && i < MaxChartObjects; ++i) {
            TIndex *o = Panes[i];
            if (i == c || !o || o->AreaIndex != p->AreaIndex)
                continue;
            // The layer count never drops below one.
            o->StackCount = uint8_t(std::max(o->StackCount - 1, 1));
            if (o->StackPos > p->StackPos)
                o->StackPos = uint8_t(o->StackPos - 1);
        }
        LineStore.FreeDrawnLines();
        win::Retire(p);
        const int n = std::min<int>(Attr.ItemCount, MaxChartObjects);
        for (int i = c; i + 1 < n; ++i) {
            Panes[i] = Panes[i + 1];
            Attr.Items[i] = Attr.Items[i + 1];
        }
        // The last slot is emptied after the shift, so no object appears in two slots.
        Panes[n - 1] = nullptr;
        Attr.ItemCount = n - 1;
        ReloadDrawnLines();
    } else if (!(a && b)) {
        p->NoBars = a;
        p->NoLines = b;
        p->Selection = 0;
    }
    RepaintChart(this, false);
}

void TTechForm::N24Click(TObject *)
{
    // Only the first object of the current pane is looked at. Its lines are toggled when it has a
    // price scale, at least one line and visible bars. The chart is repainted either way, but not
    // when the pane has no object.
    for (int i = 0; i < Attr.ItemCount && i < MaxChartObjects; ++i) {
        TIndex *p = Panes[i];
        if (!p || p->AreaIndex != CurPane)
            continue;
        if (p->PriceScale && p->LineCount >= 1 && !p->NoBars)
            p->NoLines = !p->NoLines;
        RepaintChart(this, false);
        return;
    }
}

void TTechForm::SetPaneCount(int count)
{
    // Counts outside 1..MaxChartAreas are ignored. Objects past the new count are retired, and
    // ItemCount is set to count even when fewer objects were there. DefaultSplit is set before the
    // reload.
    if (count < 1 || count > MaxChartAreas)
        return;
    if (CountItems[count])
        CountItems[count]->Checked = true;
    PaneCount = count;
    LineStore.FreeDrawnLines();
    for (int i = count; i < Attr.ItemCount && i < MaxChartObjects; ++i) {
        win::Retire(Panes[i]);
        Panes[i] = nullptr;
    }
    Attr.ItemCount = count;
    DefaultSplit = 1;
    ReloadChart(false);
    RepaintChart(this, false);
}

void TTechForm::N7Click(TObject *Sender)
{
    if (auto *item = dynamic_cast<TMenuItem *>(Sender))
        SetPaneCount(int(item->Tag));
}

void TTechForm::N5Click(TObject *Sender)
{
    TDrawView::N5Click(Sender);
    RepaintChart(Sender, true);
}

void TTechForm::N25Click(TObject *Sender)
{
    auto *item = dynamic_cast<TMenuItem *>(Sender);
    // Tag 0 to 3 is the weight mode, set on every object before the data is reloaded.
    if (!item || item->Tag < 0 || item->Tag > 3)
        return;
    for (int i = 0; i < Attr.ItemCount && i < MaxChartObjects; ++i)
        if (Panes[i])
            Panes[i]->WeightMode = int32_t(item->Tag);
    ReloadChart(true);
    RepaintChart(this, false);
}

void TTechForm::N29Click(TObject *)
{
    // The dialog is scoped so it is destroyed before the replacement. Its stock and radio choices
    // go into the wrap fields, then the target is replaced by the wrap indicator, so SecondStock's
    // low byte is left as chosen.
    bool chosen = false;
    {
        // A stock chooser: typed characters open the keyboard wizard, whose
        // choice goes into it.
        TSelStockDlg1 dialog(this, int(Attr.BlockId));
        chosen = dialog.ShowModal() == mrOk && !IsNoStock(dialog.ChosenStock);
        // The wizard over the chooser may have put another view in this
        // pane's place: the chooser was the pane's, and nothing is left to do.
        if (IsRetired(this))
            return;
        if (chosen) {
            SecondStock = dialog.ChosenStock;
            // Price field is 0 or 3. The mode is 0, 1 or 2, depending on which radio button of its
            // group is checked.
            WrapPriceField = dialog.RadioButton8->Checked ? 0 : 3;
            WrapMode = dialog.RadioButton1->Checked ? 0 : dialog.RadioButton3->Checked ? 1 : 2;
            WrapOption = dialog.RadioButton5->Checked ? 1 : 0;
        }
    }
    if (chosen)
        ReplaceIndicator(IndexIdWrap);
}

void TTechForm::NLineClick(TObject *)
{
    TMFrame *frame = MainFrame();
    if (frame && frame->LineBtn)
        frame->LineBtn->Click();
}

void TTechForm::MinfmClick(TObject *) { PostToPage(WM_PANE_TREND); }

void TTechForm::PopupMenu1Popup(TObject *Sender)
{
    // While the info grid is shown, the analysis items are hidden and no period is checked.
    const bool grid = DrawGrid1->Visible;
    Nanaly->Visible = !grid;
    N6->Visible = !grid;
    if (!grid && Attr.Param >= 1 && Attr.Param <= 12 && PeriodItems[Attr.Param])
        PeriodItems[Attr.Param]->Checked = true;
    EraseIdx->Visible = false;
    N24->Visible = false;
    for (int i = 0; i < Attr.ItemCount && i < MaxChartObjects; ++i) {
        const TIndex *p = Panes[i];
        if (!p || p->AreaIndex != CurPane)
            continue;
        // Erase is offered for a selected object that shares its pane or still shows both bars and
        // lines. The lines switch uses the same test as N24Click.
        if (p->Selection && (p->StackCount >= 2 || (p->StackCount == 1 && !p->NoBars && !p->NoLines)))
            EraseIdx->Visible = true;
        if (p->PriceScale && p->LineCount >= 1 && !p->NoBars)
            N24->Visible = true;
    }
    // The weight items appear only for the kind 1 look, with the check taken from the first pane's
    // mode clamped to 0..3.
    NWeight->Visible = Look().Kind == 1;
    if (NWeight->Visible && Panes[0]) {
        const int mode = std::clamp<int>(Panes[0]->WeightMode, 0, 3);
        for (int m = 0; m < 4; ++m)
            WeightItems[m]->Checked = m == mode;
    }
    // The base menu setup runs last.
    TDrawView::PopupMenu1Popup(Sender);
}
