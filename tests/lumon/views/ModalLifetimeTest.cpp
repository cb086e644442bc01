// A chart's dialogs against whatever ends the chart, its indicators or its drawn
// lines while they are open: the wizard putting another view in the pane's
// place or opening another page, and another stock (the cycle tick, a linked
// pane, a server's answer) reloading the chart. The handler that opened the
// dialog goes on with nothing freed under it, does nothing to what has gone,
// and what went is freed once the loop is back.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "lumon/shell/Cview.h"
#include "lumon/shell/MVMain.h"
#include "lumon/views/DrawnLines.h"
#include "lumon/views/LineTool.h"
#include "lumon/views/TLine.h"
#include "platform/forms/TButton.h"
#include "platform/forms/TCommonDialog.h"
#include "platform/forms/TEdit.h"
#include "platform/forms/TForm.h"
#include "platform/forms/TMenuItem.h"
#include "platform/forms/TSpeedButton.h"
#include "platform/forms/TToolButton.h"
#include "platform/forms/WindowHost.h"
#include "platform/win/MessageBox.h"
#include "platform/win/ModalLoop.h"
#include "tests/lumon/views/KLineFixture.h"
#include "tests/support/FormOfWindow.h"
#include "tests/support/ModalScript.h"
#include "tests/support/Patience.h"

using namespace win;
using namespace klinefixture;

namespace {

// The running modal form on top, or 0.
HWND TopModalForm()
{
    const std::vector<TForm *> &forms = TForm::ModalForms();
    return forms.empty() || !forms.back()->HandleAllocated() ? HWND(0) : forms.back()->Handle;
}

class ModalLifetimeTest : public KLineTest {
protected:
    TTechForm *OpenChart()
    {
        TradingMorningClock();
        StartQuiet();
        std::filesystem::remove(root / "CFG" / "linerec.dat");
        TTechForm *chart = AddChart(Stock(0, "600000"));
        if (chart)
            page->SetActivePane(chart);
        return chart;
    }
    // Waits until the objects retired under the loops are freed.
    static void LetRetiredGo(const void *object)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::kPatienceMs);
        while (IsRetired(object) && std::chrono::steady_clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_FALSE(IsRetired(object)) << "freed once the loops are back";
    }
};

// What ends under the dialog.
enum class Ending { PaneReplaced, PageReplaced, OtherStock };

struct Loop {
    const char *name;
    // Opens the dialog from the chart's own handler, as the user does; returns
    // once the handler has.
    std::function<void(TMFrame *, TTechForm *)> open;
};

TEST_F(ModalLifetimeTest, WhatEndsUnderAChartsDialogIsFreedOnlyOnceTheDialogIsGone)
{
    const std::vector<Loop> loops = {
        {"变更商品", [](TMFrame *, TTechForm *chart) { chart->N2Click(nullptr); }},
        {"跨品种分析", [](TMFrame *, TTechForm *chart) { chart->N29Click(nullptr); }},
        {"大单提取",
         [](TMFrame *, TTechForm *chart) {
             chart->Panel1->Visible = true;
             chart->dadantiquClick(nullptr);
         }},
        {"指标参数", [](TMFrame *, TTechForm *chart) { chart->N3Click(nullptr); }},
        {"文字",
         [](TMFrame *frame, TTechForm *chart) {
             frame->N36->Checked = false;
             frame->LineBtn->Click();
             auto *box = dynamic_cast<TLineToolBox *>(frame->LineToolBox);
             ASSERT_NE(box, nullptr);
             box->Buttons[14]->Click();
             const RECT &r = chart->Panes[0]->PlotRect;
             const int x = r.left + 40, y = r.top + 30;
             chart->FormMouseMove(chart, TShiftState(), x, y);
             chart->FormMouseDown(chart, mbLeft, TShiftState() << ssLeft, x, y);
             chart->FormMouseUp(chart, mbLeft, TShiftState(), x, y);
         }},
    };
    const Ending endings[] = {Ending::PaneReplaced, Ending::PageReplaced, Ending::OtherStock};
    for (const Loop &loop : loops)
        for (Ending ending : endings) {
            SCOPED_TRACE(std::string(loop.name) + " / ending " + std::to_string(int(ending)));
            TTechForm *chart = OpenChart();
            ASSERT_NE(chart, nullptr);
            MVCS *node = chart->Node;
            TMultiViewMain *shownPage = page;
            const StockId other = Stock(0, "600004");
            bool ended = false, retiredMeanwhile = false;
            testsupport::ModalScript script(TopModalForm, [&](HWND h) {
                if (ended)
                    return;
                ended = true;
                switch (ending) {
                case Ending::PaneReplaced: {
                    // As the wizard's choice of a quote list does.
                    VIEW_ATTR report;
                    InitViewAttr(VIEW_REPORT, &report);
                    page->ReplaceView(node, &report, 1);
                    retiredMeanwhile = IsRetired(chart);
                    break;
                }
                case Ending::PageReplaced: {
                    // As a page chosen in the wizard.
                    auto *next = new TMultiViewMain(frame, PAGE_NEW, "");
                    frame->ReplacePage(next);
                    page = next;
                    retiredMeanwhile = IsRetired(chart) && IsRetired(shownPage);
                    break;
                }
                case Ending::OtherStock:
                    chart->Notify(1, int32_t(other), StockMarket(other), 0);
                    retiredMeanwhile = !IsRetired(chart);
                    break;
                }
                // The dialog is still there unless its pane went; the user
                // answers it with its first button (确定), text typed where
                // it asks for one.
                if (!IsWindow(h) || !IsWindowVisible(h))
                    return;
                auto *form = dynamic_cast<TForm *>(testsupport::FormOfWindow(h, {chart}));
                if (!form)
                    form = dynamic_cast<TForm *>(ControlOfWindow(h));
                ASSERT_NE(form, nullptr);
                TButton *ok = nullptr;
                for (int i = 0; i < form->ComponentCount(); ++i) {
                    if (auto *edit = dynamic_cast<TEdit *>(form->Components(i)))
                        edit->Text = "note";
                    if (auto *button = dynamic_cast<TButton *>(form->Components(i));
                        button && AnsiString(button->Caption) == "确定")
                        ok = button;
                }
                if (ok)
                    ok->Click();
                if (form->GetModalResult() == mrNone)
                    form->ModalResult = mrOk;
            });
            loop.open(frame, chart);
            EXPECT_TRUE(ended);
            EXPECT_TRUE(retiredMeanwhile);
            if (ending == Ending::OtherStock) {
                // The chart stays, with no line of the old stock and none
                // half made.
                EXPECT_TRUE(page->HasPane(chart));
                EXPECT_EQ(chart->LineStore.LineCount, 0);
            } else {
                EXPECT_FALSE(page->HasPane(chart));
                LetRetiredGo(chart);
            }
            frame->DrawingTool = -1;
            if (frame->LineToolBox)
                frame->LineToolBox->Close();
            QCoreApplication::processEvents();
            TearDown();
            SetUp();
        }
}

// 画线 > 文字, a click on the chart, and while the text dialog is up the quote
// cycle moves the chart on to another stock: the text typed and confirmed goes
// to the drawn lines of the stock where the user clicked (it was dropped without
// a word). The chart, back on that stock, shows it; a chart that came back to
// the same stock while the dialog was up shows it at once.
TEST_F(ModalLifetimeTest, ATextTypedWhileTheChartMovedOnGoesToTheStockClicked)
{
    struct Case {
        const char *what;
        bool backMeanwhile; // the chart shows the clicked stock again before the dialog ends
    } cases[] = {{"moved on", false}, {"moved on and back", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TTechForm *chart = OpenChart();
        ASSERT_NE(chart, nullptr);
        const StockId clicked = Stock(0, "600000"), other = Stock(0, "600004");
        bool ended = false;
        testsupport::ModalScript script(TopModalForm, [&](HWND h) {
            if (ended)
                return;
            ended = true;
            chart->Notify(1, int32_t(other), StockMarket(other), 0);
            if (c.backMeanwhile)
                chart->Notify(1, int32_t(clicked), StockMarket(clicked), 0);
            auto *form = dynamic_cast<TForm *>(testsupport::FormOfWindow(h, {chart}));
            if (!form)
                form = dynamic_cast<TForm *>(ControlOfWindow(h));
            ASSERT_NE(form, nullptr);
            for (int i = 0; i < form->ComponentCount(); ++i)
                if (auto *edit = dynamic_cast<TEdit *>(form->Components(i)))
                    edit->Text = "上证50";
            for (int i = 0; i < form->ComponentCount(); ++i)
                if (auto *button = dynamic_cast<TButton *>(form->Components(i));
                    button && AnsiString(button->Caption) == "确定")
                    button->Click();
            if (form->GetModalResult() == mrNone)
                form->ModalResult = mrCancel;
        });
        frame->N36->Checked = false;
        frame->LineBtn->Click();
        auto *box = dynamic_cast<TLineToolBox *>(frame->LineToolBox);
        ASSERT_NE(box, nullptr);
        box->Buttons[14]->Click();
        const RECT &r = chart->Panes[0]->PlotRect;
        const int x = r.left + 40, y = r.top + 30;
        chart->FormMouseMove(chart, TShiftState(), x, y);
        chart->FormMouseDown(chart, mbLeft, TShiftState() << ssLeft, x, y);
        chart->FormMouseUp(chart, mbLeft, TShiftState(), x, y);
        ASSERT_TRUE(ended);
        auto textLines = [&] {
            std::vector<std::string> texts;
            for (int i = 0; i < chart->LineStore.LineCount; ++i)
                if (TLine *line = chart->LineStore.Lines[i]; line && line->Kind == LK_TEXT && line->Text)
                    texts.push_back(line->Text);
            return texts;
        };
        if (c.backMeanwhile) {
            EXPECT_EQ(textLines(), std::vector<std::string>{"上证50"});
        } else {
            EXPECT_TRUE(textLines().empty()) << "not on the stock the chart shows now";
            chart->Notify(1, int32_t(clicked), StockMarket(clicked), 0);
            EXPECT_EQ(textLines(), std::vector<std::string>{"上证50"});
        }
        // Kept in the file once, and kept through the chart's next save.
        chart->SaveDrawnLines();
        chart->Notify(1, int32_t(other), StockMarket(other), 0);
        chart->Notify(1, int32_t(clicked), StockMarket(clicked), 0);
        EXPECT_EQ(textLines(), std::vector<std::string>{"上证50"});
        frame->DrawingTool = -1;
        if (frame->LineToolBox)
            frame->LineToolBox->Close();
        QCoreApplication::processEvents();
        TearDown();
        SetUp();
    }
}

// A message box asked by the chart (the print question) while the chart goes:
// nothing is printed and nothing freed is used.
TEST_F(ModalLifetimeTest, ThePrintQuestionOfAChartThatWentPrintsNothing)
{
    TTechForm *chart = OpenChart();
    ASSERT_NE(chart, nullptr);
    MVCS *node = chart->Node;
    RecordMessageBoxes(true);
    ScriptMessageBoxAnswers({IDYES});
    WhileMessageBoxShown([&](const ShownMessageBox &) {
        VIEW_ATTR report;
        InitViewAttr(VIEW_REPORT, &report);
        page->ReplaceView(node, &report, 1);
    });
    RecordDialogs(true);
    chart->PrintView();
    EXPECT_TRUE(IsRetired(chart));
    EXPECT_TRUE(ShownDialogs().empty()) << "no print dialog for a chart that went";
    WhileMessageBoxShown(nullptr);
    RecordMessageBoxes(false);
    RecordDialogs(false);
    LetRetiredGo(chart);
}

// A close asked of the frame while a chart's dialog is open waits for the
// dialog: the page and the chart are there when its handler goes on, and the
// frame closes once the loop is back.
TEST_F(ModalLifetimeTest, TheFrameClosesOnlyOnceTheDialogIsGone)
{
    TTechForm *chart = OpenChart();
    ASSERT_NE(chart, nullptr);
    bool closedMeanwhile = true;
    testsupport::ModalScript script(TopModalForm, [&](HWND h) {
        SendMessageA(frame->Handle, WM_CLOSE, 0, 0);
        closedMeanwhile = frame->TornDown != 0;
        if (auto *form = dynamic_cast<TForm *>(testsupport::FormOfWindow(h, {chart})))
            form->ModalResult = mrCancel;
    });
    chart->N2Click(nullptr);
    EXPECT_FALSE(closedMeanwhile);
    EXPECT_EQ(frame->CloseWhenLoopsEnd, 1);
}

} // namespace
