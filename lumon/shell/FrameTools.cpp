// The frame's tool bar: its buttons, the tool groups that follow the active pane,
// the view buttons (intraday, K-line, news, zoom in and out), full-screen mode,
// the tool bar's hints, and two services of the frame: a text in a status box
// and the help program.
#include <cstdio>

#include "lumon/core/EToolTip.h"
#include "lumon/shell/MFrame.h"
#include "lumon/shell/MVMain.h"
#include "lumon/shell/ViewFactory.h"
#include "platform/forms/TApplication.h"
#include "platform/forms/TMenuItem.h"
#include "platform/forms/TToolBar.h"
#include "platform/forms/TToolButton.h"
#include "platform/gdi/TCanvas.h"
#include "platform/win/Cursor.h"
#include "platform/win/KeyInput.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/Process.h"
#include "platform/win/SystemInfo.h"
#include "platform/win/Window.h"

using namespace win;

void TMFrame::BuildToolBar()
{
    ToolBar1 = new TToolBar(this);
    ToolBar1->Parent = this;
    ToolBar1->Align = alTop;
    ToolBar1->ShowCaptions = true;
    ToolBar1->ButtonWidth = 52;
    ToolBar1->ButtonHeight = 22;
    ToolBar1->Height = 24;
    // On a narrow screen the buttons that do not fit take another row.
    ToolBar1->Wrapable = true;
    ToolBar1->AutoSize = true;
    ToolBar1->ShowHint = true;
    // A button's hint defaults to its caption; a separator gets neither caption nor hint.
    auto add = [this](const char *caption, const char *hint = nullptr, TToolButtonStyle style = tbsButton) {
        auto *button = new TToolButton(this);
        button->Parent = ToolBar1;
        button->Style = style;
        if (style != tbsSeparator) {
            button->Caption = caption;
            button->Hint = hint ? hint : caption;
        }
        return button;
    };
    auto separator = [&] { return add("", nullptr, tbsSeparator); };
    ToolButton1 = add("后退");
    ToolButton2 = add("闪电图");
    ToolButton3 = add("K线图");
    ToolButton4 = add("起始页");
    ToolButton5 = add("新闻");
    ToolButton14 = add("背景资料");
    separator();
    ToolButton12 = add("技术分析");
    LineBtn = add("画线", "画线工具", tbsCheck);
    ToolButton22 = add("信息窗", "开/关信息窗口");
    ToolButton9 = add("刷新", "数据刷新");
    ToolButton6 = add("放大");
    ToolButton7 = add("缩小");
    separator();
    ToolButton19 = add("预警", "预警设置");
    ToolButton15 = add("风格", "显示风格");
    ToolButton13 = add("连接");
    ToolButton18 = add("支持", "在线技术支持");
    ToolButton11 = add("帮助");
    // The help and full-screen buttons are built but start hidden.
    ToolButton11->Visible = false;
    ToolButton8 = add("全屏", nullptr, tbsCheck);
    ToolButton8->Visible = false;
    // This separator is kept so that it can be hidden with the buy and sell buttons (group 4).
    ToolButton25 = separator();
    ToolButton23 = add("买进");
    // Tags 0 and 1 tell buy from sell; both buttons share ToolButton23Click.
    ToolButton23->Tag = 0;
    ToolButton24 = add("卖出");
    ToolButton24->Tag = 1;
    // Nineteen numbered drawing buttons with tags 0 to 18; Grouped with AllowAllUp lets at most
    // one be down and also lets all be up; B[19] is not in the group.
    for (int i = 0; i < 19; ++i) {
        char caption[4];
        // Four bytes hold the longest caption, "19", with its NUL.
        std::snprintf(caption, sizeof caption, "%d", i + 1);
        B[i] = add(caption, "画线工具", tbsCheck);
        B[i]->Grouped = true;
        B[i]->AllowAllUp = true;
        B[i]->Tag = i;
    }
    B[19] = add("螺历", nullptr, tbsCheck);
    ToolButton17 = separator();
    static const struct {
        const char *Caption;
        int Tag;
    } periods[12] = {{"日线", 8},  {"周线", 9},  {"月线", 10},  {"季线", 11},  {"任意天", 12},  {"1分钟", 1},
                     {"3分钟", 2}, {"5分钟", 4}, {"15分钟", 5}, {"30分钟", 6}, {"60分钟", 7}, {"任意分", 3}};
    for (int i = 0; i < 12; ++i) {
        Cycle[i] = add(periods[i].Caption, i == 11 ? "任意分钟" : nullptr);
        // A period button sets the period of the active K-line chart (CycleClick).
        Cycle[i]->Tag = periods[i].Tag;
    }
    // Only these buttons get their click handler here; the connect button runs C1Click, and both
    // trade buttons run one handler.
    ToolButton2->OnClick = [this](TObject *s) { ToolButton2Click(s); };
    ToolButton3->OnClick = [this](TObject *s) { ToolButton3Click(s); };
    ToolButton4->OnClick = [this](TObject *s) { ToolButton4Click(s); };
    ToolButton5->OnClick = [this](TObject *s) { ToolButton5Click(s); };
    ToolButton6->OnClick = [this](TObject *s) { ToolButton6Click(s); };
    ToolButton7->OnClick = [this](TObject *s) { ToolButton7Click(s); };
    ToolButton8->OnClick = [this](TObject *s) { ToolButton8Click(s); };
    ToolButton13->OnClick = [this](TObject *s) { C1Click(s); };
    ToolButton23->OnClick = [this](TObject *s) { ToolButton23Click(s); };
    ToolButton24->OnClick = [this](TObject *s) { ToolButton23Click(s); };
}

void TMFrame::ShowToolGroup(bool visible, int group)
{
    // Groups 0 to 4 are known; any other number does nothing.
    switch (group) {
    case 0:
        ToolButton12->Visible = visible;
        LineBtn->Visible = visible;
        MenuItem117->Visible = visible;
        break;
    case 1:
        for (TToolButton *button : B)
            button->Visible = visible;
        break;
    case 2:
        ToolButton17->Visible = visible;
        for (TToolButton *button : Cycle)
            button->Visible = visible;
        break;
    case 3:
        N2->Visible = visible;
        break;
    case 4:
        ToolButton23->Visible = visible;
        ToolButton24->Visible = visible;
        ToolButton25->Visible = visible;
        break;
    default:
        break;
    }
}

void TMFrame::FollowActivePane(TMultiViewChild *pane)
{
    // pane must not be null; the drawing and period groups depend on the active pane being a
    // K-line chart.
    const bool kline = pane->Attr.ViewType == VIEW_KLINE;
    ShowToolGroup(kline, 0);
    ShowToolGroup(pane->Attr.ViewType == VIEW_REPORT, 3);
    // With the drawing button up on a K-line chart, the drawing group and tool box keep their
    // current state.
    if (LineToolBox) {
        if (!kline) {
            ShowToolGroup(false, 1);
            LineToolBox->Hide();
        } else if (LineBtn->Down) {
            // A docked tool box is the tool bar's drawing group.
            if (N36->Checked)
                LineToolBox->Hide();
            else
                LineToolBox->Show();
            ShowToolGroup(N36->Checked, 1);
        }
    }
    // Period buttons appear only for a K-line chart, and only while N37 is checked.
    ShowToolGroup(kline && N37->Checked, 2);
}

void TMFrame::ToolButton2Click(TObject *)
{
    TMultiViewChild *active = CurrentPage ? CurrentPage->ActivePane : nullptr;
    if (!active)
        return;
    const uint16_t type = active->Attr.ViewType;
    // Switches to the intraday chart only from a K-line, report or text view; other views ignore
    // the button.
    if (type == VIEW_KLINE || type == VIEW_REPORT || type == VIEW_TEXT)
        ShowStockInView(VIEW_TREND, true);
}

void TMFrame::ToolButton3Click(TObject *)
{
    TMultiViewChild *active = CurrentPage ? CurrentPage->ActivePane : nullptr;
    if (!active)
        return;
    const uint16_t type = active->Attr.ViewType;
    if (type == VIEW_TREND || type == VIEW_REPORT || type == VIEW_TEXT)
        ShowStockInView(VIEW_KLINE, true);
}

// Posts F9 to the frame, so the news button takes the same path as the key.
void TMFrame::ToolButton5Click(TObject *) { PostMessageA(Handle, WM_KEYDOWN, VK_F9, 0); }

namespace {

// 放大 and 缩小: the intraday chart takes the Up and Down keys (where the focus
// is, as a typed key would go); other views a zoom step.
void ZoomActivePane(TMultiViewMain *page, BYTE key, int step)
{
    TMultiViewChild *active = page ? page->ActivePane : nullptr;
    if (!active)
        return;
    if (active->Attr.ViewType == VIEW_TREND) {
        // A key-down and key-up pair, so the focused window receives one whole keystroke.
        keybd_event(key, 0, KEYEVENTF_EXTENDEDKEY, 0);
        keybd_event(key, 0, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
    } else {
        // The step is +1 for zooming in and -1 for zooming out.
        active->Notify(15, 0, step, 0);
    }
}

} // namespace

void TMFrame::ToolButton6Click(TObject *) { ZoomActivePane(CurrentPage, BYTE(VK_UP), 1); }

void TMFrame::ToolButton7Click(TObject *) { ZoomActivePane(CurrentPage, BYTE(VK_DOWN), -1); }

void TMFrame::ToolButton8Click(TObject *Sender) { MenuItem95Click(Sender); }

void TMFrame::MenuItem95Click(TObject *)
{
    const bool on = !MenuItem95->Checked;
    MenuItem95->Checked = on;
    ToolButton8->Down = on;
    if (on) {
        // Bounds and window state are saved before anything changes, so switching off restores
        // them.
        FullScreenSaved = {Left, Top, Width, Height, WindowState};
        const int c = GetSystemMetrics(SM_CYCAPTION), f = GetSystemMetrics(SM_CXFRAME);
        WindowState = wsNormal;
        // The window reaches past the screen by the frame width on each side and by the caption at
        // the top: with f = 4 and c = 23 it starts at (-4, -27) and is the screen width plus 8
        // wide.
        SetBounds(-f, -c - f, GetSystemMetrics(SM_CXSCREEN) + 2 * f,
                  GetSystemMetrics(SM_CYSCREEN) + 2 * f + c + 30);
        // The task bar goes while the frame fills the screen.
        ShowTaskBarFor(Handle, SW_HIDE);
    } else {
        ShowTaskBarFor(Handle, SW_SHOW);
        SetBounds(FullScreenSaved.Left, FullScreenSaved.Top, FullScreenSaved.Width, FullScreenSaved.Height);
        WindowState = FullScreenSaved.State;
        // N4 and the button are kept in step with the menu item in both directions.
        PostMessageA(Handle, WM_ACTIVATE, 1, 0);
    }
    N4->Checked = on;
}

EToolTip *TMFrame::HintTooltip()
{
    // Created on first use and kept in HintTip for later hints.
    if (!HintTip)
        HintTip = new EToolTip(Handle);
    return HintTip;
}

void TMFrame::AppHint(TObject *)
{
    EToolTip *tip = HintTooltip();
    POINT at{0, 0};
    GetCursorPos(&at);
    // The hint goes 21 pixels below the cursor, in the frame's client coordinates; with no
    // Application an empty hint is shown.
    at.y += 21;
    win::ScreenToClient(Handle, &at);
    const AnsiString hint = Application ? Application->Hint : AnsiString();
    tip->Show(at, hint.c_str());
}

void TMFrame::SetStatusText(int box, const char *text)
{
    // Only boxes 0, 3 and 5 map to a status box; other numbers do nothing, and a null text draws
    // as empty.
    TPaintBox *target = box == 0 ? StatusBox1 : box == 3 ? StatusBox4 : box == 5 ? StatusBox6 : nullptr;
    if (!target)
        return;
    TCanvas *canvas = target->Canvas;
    canvas->FillRect(TRect(0, 0, target->Width, target->Height));
    canvas->TextOut(1, -2, text ? text : "");
}

void TMFrame::RunHelpProgram()
{
    // ShellExecuteA reports success with a value above 32; anything else shows the error box.
    if (ShellExecuteA(0, "open", "..\\CFG\\LMHELP.EXE", nullptr, nullptr, SW_SHOWDEFAULT) <= 32)
        MessageBoxA(HandleAllocated() ? Handle : HWND(0), "无法启动帮助文件.  ", "提示", MB_ICONERROR | MB_TOPMOST);
}
