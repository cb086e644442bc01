// The frame's side of the keyboard wizard: a typed character opens it at the
// frame's lower right, and the frame carries out the choice (a stock shown in a
// chart, an indicator for the active pane, a key, a view opened); and the
// user-information box of the menu.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "lumon/core/DataIO.h"
#include "lumon/shell/AboutBox.h"
#include "lumon/shell/MFrame.h"
#include "lumon/shell/MVMain.h"
#include "lumon/shell/SelStockDlg.h"
#include "lumon/shell/SmartKB.h"
#include "lumon/shell/ViewFactory.h"
#include "platform/forms/TEdit.h"
#include "platform/forms/TMenuItem.h"
#include "platform/win/Messages.h"
#include "platform/win/SystemInfo.h"
#include "platform/win/Text.h"

using namespace win;

namespace {

bool IsChartOrText(uint16_t type)
{
    return type == VIEW_TREND || type == VIEW_KLINE || type == VIEW_TEXT || type == VIEW_NOTES;
}

} // namespace

void TMFrame::CreateSmartKB()
{
    if (!SmartKB) {
        SmartKB = new TSmartKB(this);
        SmartKB->AfterConstruction();
    }
}

void TMFrame::DeleteSmartKB()
{
    delete SmartKB;
    SmartKB = nullptr;
}

void TMFrame::PlaceSmartKB(TSmartKB *kb)
{
    // At the frame's lower right, where the frame is now (moved or maximised by
    // the window manager); a frame reaching beyond the screen would put the
    // modal wizard out of sight, so it is kept on the screen's work area.
    int left = Left + Width - kb->Width - 3;
    int top = Top + Height - kb->Height - 19;
    RECT area{};
    if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0) && area.right > area.left && area.bottom > area.top) {
        left = std::max<int>(area.left, std::min<int>(left, area.right - kb->Width));
        top = std::max<int>(area.top, std::min<int>(top, area.bottom - kb->Height));
    }
    kb->Left = left;
    kb->Top = top;
}

bool TMFrame::WizardKeyChar(MSG &msg)
{
    auto c = static_cast<char>(msg.wParam & 0xFF);
    const auto u = static_cast<unsigned char>(c);
    // A double-byte character comes as two characters, its lead byte and its
    // trail byte, one after the other to the same window: the wizard comes up
    // with both, on the trail byte. Called up on the lead byte alone, its loop
    // would run before the trail byte is handled, and the trail byte would
    // reach the box after what was typed next. A lead byte not followed by
    // its trail is no character: it is dropped.
    std::string typed(1, c);
    if (WizardLead.first) {
        const auto [lead, from] = std::exchange(WizardLead, {'\0', HWND(0)});
        if (from == msg.hwnd && IsGbkTrailByte(u))
            typed.insert(typed.begin(), lead);
    }
    // A text box with the keyboard (the news pane's search box, a dialog's
    // edit) takes every character typed into it.
    if (TypedIntoTextBox(msg.hwnd))
        return false;
    const bool printable = u > ' ' && u != 0x7F;
    // A character typed while the wizard closes (a space or a choice ended it,
    // its loop has not returned yet) would go into the box that is going: it
    // calls the wizard up again, after the characters typed before it.
    if (SmartKB && SmartKB->Modal() && SmartKB->ModalResult != mrNone) {
        if (!printable)
            return false;
        WizardTypedAhead += typed;
        return true;
    }
    if (c == '?' || c == '*' || c == '/')
        return false;
    // In a modal dialog the characters are its boxes' (the stock choosers take
    // the wizard's choice instead).
    const bool dialog = ModalDialogOpen(true);
    // Keys that make control characters (Tab, Backspace, the Ctrl+letter chords,
    // Delete) are not typing: they open no wizard.
    if (dialog || !SmartKB || !printable || SmartKB->Visible)
        return !dialog && (c == '\r' || c == 0x1B);
    if (typed.size() == 1 && IsGbkLeadByte(u)) {
        WizardLead = {c, msg.hwnd};
        return true;
    }

    const bool handled = RunWizard(typed);
    // What was typed while it closed opens it again, for as long as the user
    // goes on typing so.
    while (!WizardTypedAhead.empty() && SmartKB && !SmartKB->Visible && !ModalDialogOpen(true))
        RunWizard(std::exchange(WizardTypedAhead, std::string()));
    WizardTypedAhead.clear();
    return handled;
}

bool TMFrame::RunWizard(const std::string &typed)
{
    TMultiViewChild *active = CurrentPage ? CurrentPage->ActivePane : nullptr;
    TSmartKB *kb = SmartKB;
    PlaceSmartKB(kb);
    kb->OK = 0;
    kb->Edit1->Text = "";
    for (char c : typed)
        PostMessageA(kb->Edit1->Handle, WM_CHAR, static_cast<unsigned char>(c), 0);
    // Without an active pane nothing of a pane's type is left from before.
    kb->Attr.ViewType = active ? active->Attr.ViewType : VIEW_EMPTY;
    kb->ShowModal();
    if (!kb->OK)
        return true;

    // The page may have changed while the wizard was open.
    active = CurrentPage ? CurrentPage->ActivePane : nullptr;
    if (kb->Kind == SMART_STOCK) {
        StockId stock = kb->Attr.Stock;
        int market = StockMarket(stock);
        if (SelStockDlg) {
            SelStockDlg->ChosenStock = stock;
            SelStockDlg->Button1Click(SelStockDlg);
            return true;
        }
        if (IsChartOrText(kb->Attr.ViewType) && active) {
            active->Attr.BlockId = market;
            active->Notify(1, static_cast<int>(stock), market, 0);
            return false;
        }
        uint16_t type = MenuItem94->Checked ? VIEW_TREND : VIEW_KLINE;
        if (!InitViewAttr(type, &kb->Attr))
            return false;
        kb->Attr.Stock = stock;
        kb->Attr.BlockId = market;
        if (!CurrentPage)
            return true;
        CurrentPage->ShowStockInLinkedPanes(CurrentPage->MaximizedPane != nullptr, &kb->Attr);
        if (TMultiViewChild *pane = CurrentPage->FindPaneByType(type, 0)) {
            BringForward(pane);
            AgreeTickMode(pane, false);
        } else if (active) {
            AgreeTickMode(CurrentPage->ReplaceView(active->Node, &kb->Attr, 1), true);
        }
        return true;
    }
    if (kb->Kind == SMART_INDICATOR) {
        if (active)
            active->Notify(3, 0, kb->Attr.Mode, 0);
        return true;
    }
    if (kb->Action == SMART_KEY) {
        auto key = static_cast<WORD>(kb->KeyCode);
        if (key >= VK_F3 && key <= VK_F7)
            PostMessageA(Handle, WM_KEYDOWN, key, 0);
        else if (key == VK_F10)
            PostMessageA(Handle, WM_SYSKEYDOWN, VK_F10, 0);
        else if (active)
            PostMessageA(active->Handle, WM_KEYDOWN, key, 0);
        return true;
    }
    if (kb->Action == SMART_OPEN_PAGE) {
        // As the page menu opens it.
        ChosenPage = kb->PageIndex;
        OpenPageClick(this);
        return true;
    }
    if (kb->Action != SMART_OPEN_VIEW || !CurrentPage)
        return true;
    const VIEW_ATTR &a = kb->Attr;
    switch (a.ViewType) {
    case VIEW_REPORT: {
        int32_t blocks = 0x10000 + (a.Blocks[0] & 0xFFFF);
        TMultiViewChild *pane = CurrentPage->FindPaneByType(VIEW_REPORT, 1);
        if (pane) {
            BringForward(pane);
        } else if (active) {
            VIEW_ATTR defaults;
            InitViewAttr(VIEW_REPORT, &defaults);
            CurrentPage->ReplaceView(active->Node, &defaults, 1);
            pane = CurrentPage->ActivePane;
        }
        if (pane)
            pane->Notify(1, static_cast<int>(a.Stock), blocks, a.Mode);
        break;
    }
    case VIEW_RANKING:
    case VIEW_NOTES: {
        bool ranking = a.ViewType == VIEW_RANKING;
        TMultiViewChild *pane = CurrentPage->FindPaneByType(a.ViewType, ranking ? 0 : 1);
        if (pane) {
            pane->Activate();
            pane->Notify(1, static_cast<int>(a.Stock), ranking ? a.Blocks[0] : a.BlockId, 0);
            if (CurrentPage && CurrentPage->HasPane(pane))
                BringForward(pane);
        } else if (active) {
            CurrentPage->ReplaceView(active->Node, &kb->Attr, 1);
        }
        break;
    }
    default:
        break;
    }
    return true;
}

void TMFrame::MenuItem170Click(TObject *)
{
    auto *box = new TAboutBox(this);
    box->AfterConstruction();
    box->SetUser(GetConnectionState(), UserName, RightsDate);
    box->ShowModal();
    delete box;
}
