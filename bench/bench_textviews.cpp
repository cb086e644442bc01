// The integrated ranking and the news view at their largest: the six ranking
// answers of a 4,096-member board read into the nine lists, a refill of a
// news list of 3,000 titles through a branch's keywords, and the window's
// worst answer while an article that only the server holds is asked for,
// arrives and is shown: an ordinary one of a few lines and one of a single
// line of 3 MB (goal: both within 100 ms in Release). On the large
// installation (16 markets of 4,096 stocks), logged in to the simulated data
// server as the demo user.
// bench-deps: lumon_views lumon_shell Qt6::Widgets
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <QEventLoop>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "bench/AnswerTimes.h"
#include "tests/support/MiniJson.h"

#include "bench/FrameSession.h"
#include "lumon/core/BlockGroup.h"
#include "lumon/core/FrameServices.h"
#include "lumon/core/NewsIndex.h"
#include "lumon/shell/MVMain.h"
#include "lumon/shell/ViewFactory.h"
#include "lumon/views/IntegSort.h"
#include "lumon/views/Msgeform.h"
#include "lumon/views/RankFile.h"
#include "platform/forms/TListBox.h"
#include "platform/forms/TRichEdit.h"
#include "platform/win/Messages.h"
#include "platform/win/Stdio.h"
#include "tests/lumon/shell/FrameViews.h"

namespace {

benchfix::FrameSession &TheSession()
{
    static benchfix::FrameSession session("bench_textviews", "--large");
    // The block table, which the frame's start makes after the login.
    if (session.ready && !session.frame->Blocks)
        session.frame->Blocks = new TBlockGroup();
    return session;
}

// The first market's block, of 4,096 members.
int LargeBoard(TMFrame *frame)
{
    for (int id = 0; id < frame->Blocks->BlockCount; ++id)
        if (BlockRecord *b = frame->Blocks->FindBlock(id); b && b->MemberCount == TInteSort::kMaxMembers)
            return id;
    return -1;
}

void BM_RankingSixAnswersNineLists(benchmark::State &state)
{
    benchfix::FrameSession &s = TheSession();
    if (!s.ready) {
        state.SkipWithError(s.problem.c_str());
        return;
    }
    const int board = LargeBoard(s.frame);
    if (board < 0) {
        state.SkipWithError("no board of 4096 members");
        return;
    }
    RegisterIntegratedRanking();
    TMultiViewMain *page = framefixture::NewTestPage(s.frame);
    VIEW_ATTR attr;
    InitViewAttr(VIEW_RANKING, &attr);
    attr.Blocks[0] = board;
    auto *ranking = static_cast<TInteSort *>(page->ReplaceView(page->Panes->GetAt(0)->Node, &attr, 0));
    // One answer file per kind: varied values for every member.
    const int fields[7] = {0, 11, 20, 12, 13, 8, 21};
    std::vector<std::string> paths(7);
    for (int kind = 1; kind <= 6; ++kind) {
        const int size = RankRecordSize(fields[kind]);
        std::vector<uint8_t> bytes(size_t(size) * TInteSort::kMaxMembers);
        for (int i = 0; i < TInteSort::kMaxMembers; ++i) {
            const float a = float(1000 + (i * 7919) % 997), b = float(1000 + (i * 104729) % 991), c = 1000.0f;
            std::memcpy(&bytes[size_t(i * size) + 2], &a, 4);
            if (size >= 10)
                std::memcpy(&bytes[size_t(i * size) + 6], &b, 4);
            if (size >= 14)
                std::memcpy(&bytes[size_t(i * size) + 10], &c, 4);
        }
        paths[size_t(kind)] = RankFilePath(900 + kind);
        std::ofstream(paths[size_t(kind)], std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }
    for (auto _ : state)
        for (int kind = 1; kind <= 6; ++kind)
            ranking->ReadRankingFile(kind, paths[size_t(kind)].c_str());
    if (ranking->Panes[0] && ranking->Panes[0]->List.GetCount() < 20)
        state.SkipWithError("the lists were not filled");
    delete s.frame->CurrentPage;
    s.frame->CurrentPage = nullptr;
    ClearViewMakers();
    state.SetItemsProcessed(state.iterations() * 6 * TInteSort::kMaxMembers);
}
BENCHMARK(BM_RankingSixAnswersNineLists)->Unit(benchmark::kMillisecond);

void BM_NewsRefillThroughABranch(benchmark::State &state)
{
    benchfix::FrameSession &s = TheSession();
    if (!s.ready) {
        state.SkipWithError(s.problem.c_str());
        return;
    }
    // 3,000 titles of type 1 over 30 days, one in three naming a keyword.
    char path[600];
    MakeNewsIndexPath(path, sizeof path);
    {
        std::vector<NewsRecord> records(NewsCapacity);
        for (int i = 0; i < NewsCapacity; ++i) {
            NewsRecord &r = records[size_t(i)];
            r.TypeRead = 2u | uint32_t(i % 5 == 0);
            r.DateTime = uint32_t(61101 + i / 100) | uint32_t(900 + i % 60) << 20;
            r.Id = i + 1;
            std::snprintf(r.Title, sizeof r.Title, i % 3 ? "市场消息 第%d条" : "上证指数收涨 第%d条", i);
            std::snprintf(r.FileName, sizeof r.FileName, "%08d.txt", r.Id);
        }
        if (std::FILE *f = win::fopen(path, "wb")) {
            std::fwrite(records.data(), sizeof(NewsRecord), records.size(), f);
            std::fclose(f);
        }
    }
    RegisterNewsView();
    TMultiViewMain *page = framefixture::NewTestPage(s.frame);
    VIEW_ATTR attr;
    InitViewAttr(VIEW_NEWS, &attr);
    auto *news = static_cast<TMsgForm *>(page->ReplaceView(page->Panes->GetAt(0)->Node, &attr, 0));
    news->ReloadView();
    static const NewsBranchTab branch{" 大盘 ", {"上证指数", "两市"}};
    TMsgForm::TypeFilter = 1;
    TMsgForm::SelectedBranch = &branch;
    for (auto _ : state)
        news->RefreshList();
    if (news->NewsList->Items->Count() < 1000)
        state.SkipWithError("the branch's titles were not listed");
    TMsgForm::SelectedBranch = nullptr;
    delete s.frame->CurrentPage;
    s.frame->CurrentPage = nullptr;
    ClearViewMakers();
    ViewHooks = TViewHooks();
    state.SetItemsProcessed(state.iterations() * NewsCapacity);
}
BENCHMARK(BM_NewsRefillThroughABranch)->Unit(benchmark::kMillisecond);

using Clock = std::chrono::steady_clock;

// Runs the event loop as the program does until `done`, at most `seconds`.
bool RunUntil(const std::function<bool()> &done, int seconds)
{
    const Clock::time_point start = Clock::now();
    while (!done()) {
        if (Clock::now() - start > std::chrono::seconds(seconds))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

int LineWith(TMsgForm *news, const std::string &text)
{
    for (int i = 0; i < news->NewsList->Items->Count(); ++i)
        if (std::string((*news->NewsList->Items)[i].c_str()).find(text) != std::string::npos)
            return i;
    return -1;
}

// Argument 0: an ordinary article of a few lines; 1: one line of 3 MB. Each
// round the server gets a new item whose article only it holds; the frame
// hears of it as a flash, and the article is opened from the news list while
// a second thread times the frame's answers, until the view has shown it.
void BM_AnswerWhileAnArticleOpens(benchmark::State &state)
{
    benchfix::FrameSession &s = TheSession();
    if (!s.ready) {
        state.SkipWithError(s.problem.c_str());
        return;
    }
    const bool huge = state.range(0) == 1;
    // "超长一行" and 3,000,000 "A", or three short paragraphs.
    const std::string text = huge ? "\\u8d85\\u957f\\u4e00\\u884c" + std::string(3000000, 'A') + "\\r\\nEND"
                                  : std::string("First paragraph of the article.\\r\\nSecond one.\\r\\nEND");
    RegisterNewsView();
    TMultiViewMain *page = framefixture::NewTestPage(s.frame);
    VIEW_ATTR attr;
    InitViewAttr(VIEW_NEWS, &attr);
    auto *news = static_cast<TMsgForm *>(page->ReplaceView(page->Panes->GetAt(0)->Node, &attr, 0));
    s.frame->Show();
    news->ReloadView();
    static int round = 0;
    benchfix::AnswerTimes answered;
    for (auto _ : state) {
        const std::string title = "article " + std::to_string(++round);
        const Json added = s.server.Command(R"({"cmd": "news", "type": 1, "title": ")" + title + R"(", "text": ")" +
                                            text + R"(", "push": true})");
        if (added["id"].Int() <= 0) {
            state.SkipWithError("the server took no news item");
            break;
        }
        if (!RunUntil([&] { return LineWith(news, title) >= 0; }, 60)) {
            state.SkipWithError("the flash did not reach the news list");
            break;
        }
        const int line = LineWith(news, title);
        benchfix::AnswerProbe probe(s.frame->Handle);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        news->NewsList->ItemIndex = line;
        news->OpenLine(line);
        const bool shown = RunUntil([&] { return news->RichEdit1->Lines->Count() > 0; }, 300);
        // The shown text painted, then a few more answers.
        news->Repaint();
        const Clock::time_point after = Clock::now();
        RunUntil([&] { return Clock::now() - after > std::chrono::milliseconds(100); }, 1);
        probe.Stop();
        if (!shown) {
            state.SkipWithError("the article was not shown");
            break;
        }
        answered.Add(probe.times);
    }
    answered.Report(state);
    // The windows shown are hidden again while the application is there: the
    // session ends after it, and a window hidden then would move the focus.
    for (QWidget *w : QApplication::topLevelWidgets())
        w->hide();
    QCoreApplication::processEvents();
    delete s.frame->CurrentPage;
    s.frame->CurrentPage = nullptr;
    ClearViewMakers();
    ViewHooks = TViewHooks();
}
BENCHMARK(BM_AnswerWhileAnArticleOpens)
    ->ArgName("huge")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
