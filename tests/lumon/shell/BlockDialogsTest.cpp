// The block editor, the block and stock choosers and the user-information box
// on the maker's installation, with a blocks.ini of the test's own.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "lumon/core/BlockGroup.h"
#include "lumon/core/DataIO.h"
#include "lumon/shell/AboutBox.h"
#include "lumon/shell/Cview.h"
#include "lumon/shell/EditBlock.h"
#include "lumon/shell/MFrame.h"
#include "lumon/shell/ModiBk.h"
#include "lumon/shell/SelBk.h"
#include "lumon/shell/SelStockDlg.h"
#include "lumon/shell/SelWrap.h"
#include "platform/forms/TButton.h"
#include "platform/forms/TComboBox.h"
#include "platform/forms/TEdit.h"
#include "platform/forms/TLabel.h"
#include "platform/forms/TListBox.h"
#include "platform/forms/TMenuItem.h"
#include "platform/win/Sound.h"
#include "tests/lumon/shell/FrameFixture.h"
#include "tests/lumon/shell/FrameViews.h"
#include "tests/support/ModalSteps.h"

using namespace framefixture;
using namespace win;
using testsupport::ModalSteps;

namespace {

// Copies the AnsiString's characters into a std::string, so the expectations compare text rather
// than two pointers.
std::string Text(const AnsiString &s) { return s.c_str(); }

// Collects the list box's rows in display order, so a whole list can be checked in one expectation
// against a vector literal.
std::vector<std::string> Lines(TListBox *list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list->Items->Count(); ++i)
        out.push_back(Text(list->Items->Strings(i)));
    return out;
}

// Each test starts a frame offline on an installation whose CFG/blocks.ini is the text UserBlocks
// returns; FullBlockTableTest overrides UserBlocks to start from another file.
class BlockDialogsTest : public FrameTest {
protected:
    // The user's blocks.ini the frame starts with.
    virtual std::string UserBlocks() { return "[甲]\r\n01600000\r\n01600004\r\n[乙]\r\n01600001\r\n"; }
    // The order matters: FrameTest::SetUp prepares root, and the file has to be written before
    // StartOffline so the frame's blocks come from it. The two ASSERTs stop the test at once when
    // the frame aborted or has no block group, since every helper below dereferences
    // frame->Blocks.
    void SetUp() override
    {
        FrameTest::SetUp();
        // Binary mode keeps the \r\n separators exactly as written, matching the byte-exact
        // comparisons the tests make with Blocks().
        std::ofstream(root / "CFG" / "blocks.ini", std::ios::binary) << UserBlocks();
        StartOffline();
        ASSERT_EQ(frame->StartAborted, 0);
        ASSERT_NE(frame->Blocks, nullptr);
    }
    // Returns the block file as it now is on disk; tests compare it whole, so both section order
    // and member order within a section are checked.
    std::string Blocks() { return ReadFile(root / "CFG" / "blocks.ini"); }
    // Scans every slot in table order, counting only in-use blocks of kind BLOCK_USER whose name
    // matches exactly. A freed slot or a non-user block of the same name is skipped. It returns
    // the block's Id, not the slot index, or -1 when no such block exists.
    int FindUser(const char *name)
    {
        for (int i = 0; i < frame->Blocks->BlockCount; ++i) {
            const BlockRecord &b = frame->Blocks->Blocks[i];
            if (b.InUse && b.Kind == BLOCK_USER && std::string(b.Name) == name)
                return b.Id;
        }
        return -1;
    }
    // Looks the code up starting from market 0 with the last argument false. A failed lookup is
    // reported with the code but does not stop the test. The returned member packs market, class
    // and index into its Id and leaves the other three fields 0.
    BlockMember Member(const char *code)
    {
        int market = 0;
        uint8_t m, c;
        uint16_t index;
        EXPECT_TRUE(TDataIO::FindStockPos(code, market, m, c, index, false)) << code;
        return BlockMember{MakeStockId(m, c, index), 0, 0, 0};
    }
    // Only sets the search box's text; the tests then read CandidateCount at once, relying on the
    // dialog being shown (see Editor) so the change is reported and the candidates refilled.
    void Type(TModiBk *d, const char *text) { d->Edit2->Text = text; }
    // AfterConstruction runs before SetBlock; a block of -1 opens the editor on a new, empty
    // block. The caller owns the returned dialog and deletes it, in these tests through a
    // unique_ptr.
    TModiBk *Editor(int block)
    {
        auto *d = new TModiBk(frame);
        d->AfterConstruction();
        d->SetBlock(block);
        // Shown, so that its boxes report their changes.
        d->Show();
        return d;
    }
};

TEST_F(BlockDialogsTest, TheEditorKeepsOneMemberPerStockAndAddsATypedCode)
{
    // 乙 starts with the one member 600001 from UserBlocks, so adding that stock again is refused,
    // 600005 is taken once, and the count ends at 2.
    std::unique_ptr<TModiBk> d(Editor(FindUser("乙")));
    EXPECT_EQ(d->MemberCount, 1);
    EXPECT_EQ(Text(d->ListBox2->Items->Strings(0)), "邯郸钢铁(600001)");
    EXPECT_FALSE(d->AddMember(Member("600001")));
    EXPECT_TRUE(d->AddMember(Member("600005")));
    EXPECT_FALSE(d->AddMember(Member("600005")));
    EXPECT_EQ(d->MemberCount, 2);
    // The market blocks are offered; a full code leaves one candidate that
    // Enter adds, and the box is emptied.
    EXPECT_EQ(d->ComboBox1->Items->Count(), MarketTable.Count);
    // With an empty search box the candidates are every stock of the market chosen first in
    // ComboBox1, which is market 0.
    EXPECT_EQ(d->CandidateCount, MarketTable.Markets[0]->StockCount);
    Type(d.get(), "600009");
    ASSERT_EQ(d->CandidateCount, 1);
    // Edit2KeyDown takes the key by reference, so it needs a named variable rather than a literal.
    WORD key = VK_RETURN;
    d->Edit2KeyDown(d->Edit2, key, TShiftState());
    EXPECT_EQ(d->MemberCount, 3);
    EXPECT_EQ(Text(d->ListBox2->Items->Strings(2)), "上海机场(600009)");
    EXPECT_EQ(Text(d->Edit2->Text), "");
    // After Enter adds the single candidate as row 2, the box is emptied and the candidates go
    // back to the whole of market 0.
    EXPECT_EQ(d->CandidateCount, MarketTable.Markets[0]->StockCount);
    // Initials find names too; the members move up and down.
    Type(d.get(), "SHJC");
    EXPECT_GE(d->CandidateCount, 1);
    // Button5Click moves the selected row up one place and the selection follows it: row 2 becomes
    // row 1. At row 0 (line below) nothing moves and 邯郸钢铁 stays first.
    d->ListBox2->ItemIndex = 2;
    d->Button5Click(d.get());
    EXPECT_EQ(Text(d->ListBox2->Items->Strings(1)), "上海机场(600009)");
    EXPECT_EQ(d->ListBox2->ItemIndex, 1);
    d->ListBox2->ItemIndex = 0;
    d->Button5Click(d.get());
    EXPECT_EQ(Text(d->ListBox2->Items->Strings(0)), "邯郸钢铁(600001)");
    App().ProcessMessages();
    // ProcessMessages lets pending paints finish before the window is grabbed. The image is only
    // saved to the test binary directory; nothing is asserted on it.
    d->Widget()->window()->grab().toImage().save(QString::fromUtf8(LUMO_TEST_BINARY_DIR "/modibk.png"));
}

// The text in the search box picks among the stocks of each market chosen.
TEST_F(BlockDialogsTest, TheEditorsSearchTextHoldsAcrossAChangeOfMarket)
{
    // A second market is needed to switch to; with one market the test stops here.
    ASSERT_GE(MarketTable.Count, 2);
    std::unique_ptr<TModiBk> d(Editor(-1));
    Type(d.get(), "600009");
    ASSERT_EQ(d->CandidateCount, 1);
    // Setting ItemIndex is followed by an explicit call of the change handler. 600009 exists only
    // in market 0, so market 1 yields 0 candidates. Switching back finds it again, which shows
    // that the typed text was kept.
    d->ComboBox1->ItemIndex = 1;
    d->ComboBox1Change(d->ComboBox1);
    EXPECT_EQ(d->CandidateCount, 0);
    EXPECT_EQ(d->ListBox1->Items->Count(), 0);
    d->ComboBox1->ItemIndex = 0;
    d->ComboBox1Change(d->ComboBox1);
    // The candidate list shows names only, with no code in brackets.
    ASSERT_EQ(Lines(d->ListBox1), std::vector<std::string>{"上海机场"});
    Type(d.get(), "");
    EXPECT_EQ(d->CandidateCount, MarketTable.Markets[0]->StockCount);
}

TEST_F(BlockDialogsTest, SavingRefusesAnEmptyBlockAndAsksBeforeReplacingAnother)
{
    std::unique_ptr<TModiBk> d(Editor(FindUser("甲")));
    // After Button4Click the save is refused with the empty-block warning and Saved stays 0, so
    // the editor's block is left with no members to save.
    d->Button4Click(d.get());
    d->Button7Click(d.get());
    auto boxes = ShownMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "请选择商品!  ");
    EXPECT_EQ(boxes.back().caption, "警告");
    EXPECT_EQ(d->Saved, 0);

    // Renamed onto 乙: No keeps the dialog open, Yes gives 乙 the members.
    d->AddMember(Member("600010"));
    d->AddMember(Member("600004"));
    d->Edit1->Text = "乙";
    // The scripted answer goes to the next message box: the replace question for an existing name.
    // No leaves Saved at 0 and ModalResult unset, so the dialog stays open.
    ScriptMessageBoxAnswers({IDNO});
    d->Button7Click(d.get());
    EXPECT_EQ(d->Saved, 0);
    EXPECT_EQ(ShownMessageBoxes().back().text, "板块 乙 已存在, 覆盖?  ");
    // With Yes the editor's two members replace 乙's in the order they were added, and BlockNo
    // becomes 乙's id. 甲, whose editor this was, keeps its own two members both in memory and in
    // the file.
    ScriptMessageBoxAnswers({IDYES});
    d->Button7Click(d.get());
    EXPECT_EQ(d->Saved, 1);
    EXPECT_EQ(int(d->ModalResult), mrOk);
    EXPECT_EQ(d->BlockNo, FindUser("乙"));
    EXPECT_EQ(frame->Blocks->FindBlock(FindUser("乙"))->MemberCount, 2);
    EXPECT_EQ(frame->Blocks->FindBlock(FindUser("甲"))->MemberCount, 2);
    EXPECT_EQ(Blocks(), "[甲]\r\n01600000\r\n01600004\r\n[乙]\r\n01600010\r\n01600004\r\n");

    // A plain rename moves the block to its new section.
    std::unique_ptr<TModiBk> r(Editor(FindUser("甲")));
    r->Edit1->Text = "丙";
    r->Button7Click(r.get());
    EXPECT_EQ(r->Saved, 1);
    EXPECT_EQ(FindUser("甲"), -1);
    EXPECT_EQ(Blocks(), "[乙]\r\n01600010\r\n01600004\r\n[丙]\r\n01600000\r\n01600004\r\n");
}

TEST_F(BlockDialogsTest, ANewBlockTakesTheSlotOfADeletedOne)
{
    int gone = FindUser("甲");
    // Clearing InUse and saving frees 甲's slot and drops its section from the file, as the final
    // expectation shows; 乙's section is untouched.
    BlockRecord *b = frame->Blocks->FindBlock(gone);
    b->InUse = 0;
    frame->Blocks->SaveBlockToIni(b);
    std::unique_ptr<TModiBk> d(Editor(-1));
    // A new block's editor proposes the name 新板块 and has no members.
    EXPECT_EQ(Text(d->Edit1->Text), "新板块");
    EXPECT_EQ(d->MemberCount, 0);
    d->AddMember(Member("600009"));
    d->Edit1->Text = "新的";
    d->Button7Click(d.get());
    ASSERT_EQ(d->Saved, 1);
    // The new block is given the Id of the slot just freed, is a user block, and its section is
    // written after 乙's.
    EXPECT_EQ(d->BlockNo, gone);
    const BlockRecord *made = frame->Blocks->FindBlock(gone);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Kind, BLOCK_USER);
    EXPECT_STREQ(made->Name, "新的");
    EXPECT_EQ(Blocks(), "[乙]\r\n01600001\r\n[新的]\r\n01600009\r\n");
}

TEST_F(BlockDialogsTest, TheCandidatesStopAt3072)
{
    // Slot 0 holds a market block. Padding it to MaxBlockMembers by repeating its own members (i %
    // MemberCount) gives more candidates than the list takes. The modulo needs at least one member
    // to start with.
    BlockRecord &market = frame->Blocks->Blocks[0];
    ASSERT_EQ(market.Kind, BLOCK_MARKET);
    for (int i = market.MemberCount; i < MaxBlockMembers; ++i)
        market.Members[i] = market.Members[i % market.MemberCount];
    market.MemberCount = MaxBlockMembers;
    std::unique_ptr<TModiBk> d(Editor(-1));
    // Both the candidate count and the rows actually listed stop at MaxBlockCandidates. Typing 6
    // matches every padded member, so the cap holds after a search too.
    EXPECT_EQ(d->CandidateCount, MaxBlockCandidates);
    EXPECT_EQ(d->ListBox1->Items->Count(), MaxBlockCandidates);
    Type(d.get(), "6");
    EXPECT_EQ(d->CandidateCount, MaxBlockCandidates);
}

TEST_F(BlockDialogsTest, TheChoosersListTheirBlocks)
{
    // With the arguments 5, 3 and false, every row is a block of kind 3 to 5, as the loop checks,
    // and Button3 is disabled. Choosing row 1 and pressing Button1 returns RowBlocks[1] with mrOk.
    TSelBk chooser(frame, 5, 3, false);
    chooser.AfterConstruction();
    ASSERT_GT(chooser.RowCount, 0);
    for (int i = 0; i < chooser.RowCount; ++i) {
        int kind = frame->Blocks->FindBlock(chooser.RowBlocks[i])->Kind;
        EXPECT_TRUE(kind >= 3 && kind <= 5) << kind;
    }
    EXPECT_EQ(chooser.ListBox1->Items->Count(), chooser.RowCount);
    EXPECT_FALSE(chooser.Button3->Enabled);
    chooser.ListBox1->ItemIndex = 1;
    chooser.Button1Click(&chooser);
    EXPECT_EQ(chooser.Chosen, 1);
    EXPECT_EQ(chooser.BlockNo, chooser.RowBlocks[1]);
    EXPECT_EQ(int(chooser.ModalResult), mrOk);
    // All kinds: block 0 is preselected.
    TSelBk all(frame, 5, 0, true);
    EXPECT_EQ(all.ListBox1->ItemIndex, 0);
    EXPECT_TRUE(all.Button3->Enabled);

    {
        // While alive, the chooser is the one the global SelStockDlg points to. Leaving the inner
        // scope destroys it, and the global is back to nullptr afterwards.
        TSelStockDlg stocks(frame);
        EXPECT_EQ(SelStockDlg, &stocks);
        // The markets, then the user's blocks.
        ASSERT_EQ(stocks.BlockCount, MarketTable.Count + 2);
        EXPECT_EQ(stocks.ListedBlocks[0].Kind, BLOCK_MARKET);
        EXPECT_STREQ(stocks.ListedBlocks[MarketTable.Count].Name, "甲");
        EXPECT_EQ(Text(stocks.Label1->Caption), "提示: 可以使用智能键盘");
        stocks.ListBox2->ItemIndex = MarketTable.Count + 1;
        stocks.ListBox2Click(&stocks);
        ASSERT_EQ(stocks.ListBox1->Items->Count(), 1);
        EXPECT_EQ(Text(stocks.ListBox1->Items->Strings(0)), "邯郸钢铁");
        EXPECT_EQ(stocks.ChosenStock, Member("600001").Id);
    }
    EXPECT_EQ(SelStockDlg, nullptr);
}

// Given a block (a pane's), the chooser opens on it: its row chosen, its stocks
// listed and the first one chosen. A class block opens on its market's block;
// without a block nothing is chosen. The cross-variety chooser does the same.
TEST_F(BlockDialogsTest, TheStockChooserOpensOnTheBlockItIsGiven)
{
    // It checks that the chooser opened on the given row. That row is the current block, all its
    // members are listed, the first is selected, and that first member is the chosen stock. An
    // ASSERT failing inside the lambda ends only the lambda, not the test.
    auto opensOn = [&](TSelStockDlg &stocks, int row) {
        EXPECT_EQ(stocks.ListBox2->ItemIndex, row);
        ASSERT_EQ(stocks.CurrentBlock, row);
        const BlockRecord &b = stocks.ListedBlocks[row];
        ASSERT_GT(b.MemberCount, 0);
        EXPECT_EQ(stocks.ListBox1->Items->Count(), b.MemberCount);
        EXPECT_EQ(stocks.ListBox1->ItemIndex, 0);
        EXPECT_EQ(StockId(stocks.ChosenStock), StockId(b.Members[0].Id));
    };
    const int last = MarketTable.Count - 1;
    ASSERT_GE(last, 1);
    {
        TSelStockDlg stocks(frame, last);
        // In this installation a market block's Id equals its market index, so passing last as the
        // block opens the row of the last market.
        ASSERT_EQ(int(stocks.ListedBlocks[last].Id), last);
        opensOn(stocks, last);
    }
    {
        // The probe chooser only supplies the Id of the block at row MarketTable.Count + 1, which
        // is 乙. It stays alive beside the second chooser until the scope ends.
        TSelStockDlg probe(frame);
        const int user = MarketTable.Count + 1;
        TSelStockDlg stocks(frame, probe.ListedBlocks[user].Id);
        opensOn(stocks, user);
    }
    bool classBlock = false;
    // The loop stops at the first in-use class block of market 1 that has a member array. The
    // chooser given that block should open on row 1, the block of market 1.
    for (int i = 0; i < frame->Blocks->BlockCount && !classBlock; ++i) {
        const BlockRecord &b = frame->Blocks->Blocks[i];
        if (!b.InUse || b.Kind != BLOCK_CLASS || !b.Members || b.Market != 1)
            continue;
        classBlock = true;
        TSelStockDlg stocks(frame, b.Id);
        opensOn(stocks, 1);
    }
    EXPECT_TRUE(classBlock) << "no class block of market 1";
    {
        // Given no block, the chooser selects no row, lists no stocks and holds the no-stock
        // value.
        TSelStockDlg stocks(frame);
        EXPECT_EQ(stocks.ListBox2->ItemIndex, -1);
        EXPECT_EQ(stocks.ListBox1->Items->Count(), 0);
        EXPECT_TRUE(IsNoStock(stocks.ChosenStock));
    }
    // TSelStockDlg1 binds to the lambda's TSelStockDlg& parameter, so it derives from TSelStockDlg
    // and is checked by the same expectations.
    TSelStockDlg1 wrap(frame, 1);
    opensOn(wrap, 1);
}

TEST_F(BlockDialogsTest, TheStockChooserShowsAMarketsStocksInFourColumns)
{
    TSelStockDlg stocks(frame);
    stocks.AfterConstruction();
    stocks.Show();
    stocks.ListBox2->ItemIndex = 0;
    stocks.ListBox2Click(&stocks);
    TListBox *list = stocks.ListBox1;
    // rows is the number of lines one column holds. A market with more stocks than that spills
    // into further columns, and the ASSERT needs at least a second column.
    const int rows = list->GetClientHeight() / list->ItemHeight;
    const int count = list->Items->Count();
    ASSERT_GT(count, rows) << "the market fills more than one column";
    App().ProcessMessages();
    const QImage image = list->Widget()->grab().toImage();
    image.save(QString::fromUtf8(LUMO_TEST_BINARY_DIR "/selstock.png"));
    // Dark text pixels in each quarter of the first line after the first (whose
    // stock is chosen and drawn highlighted): the first stock of each further
    // column is shown beside the first column.
    const int quarter = list->GetClientWidth() / 4;
    // Each column is a quarter of the client width. Only columns that have a first stock (column ×
    // rows < count) are scanned, over the first line's height without its edge pixels. A pixel
    // counts as ink when it is dark and low in blue, and more than 10 such pixels show that text
    // is drawn there.
    for (int column = 1; column < 4 && column * rows < count; ++column) {
        int ink = 0;
        for (int x = column * quarter + 1; x < (column + 1) * quarter - 1; ++x)
            for (int y = 1; y < list->ItemHeight - 1; ++y)
                ink += qGray(image.pixel(x, y)) < 100 && qBlue(image.pixel(x, y)) < 100;
        EXPECT_GT(ink, 10) << "column " << column;
    }
    // A click on the second column's first line chooses the stock below the
    // first column's last.
    list->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(quarter + 10, 4));
    list->Perform(WM_LBUTTONUP, 0, MAKELONG(quarter + 10, 4));
    EXPECT_EQ(list->ItemIndex, rows);
    EXPECT_EQ(stocks.ChosenStock, stocks.ListedBlocks[0].Members[rows].Id);
}

TEST_F(BlockDialogsTest, TheUserBoxShowsTheUserOnlyWhenConnected)
{
    // It is written before the box is built, so the box's company label reads it. The path is
    // relative to the current directory.
    WritePrivateProfileStringA("UserInfo", "company", "某某公司", "..\\CFG\\SETTING.INI");
    TAboutBox box(frame);
    box.AfterConstruction();
    EXPECT_EQ(Text(box.Caption), "用户信息");
    EXPECT_EQ(Text(box.Label1->Caption), "分析系统");
    EXPECT_EQ(Text(box.Label2->Caption), "某某公司");
    EXPECT_EQ(Text(box.Label3->Caption), "88888888");
    // Before SetUser the box shows 未登录 and a blank date, and Label4 and Label5 are disabled.
    EXPECT_EQ(Text(box.Label6->Caption), "未登录");
    EXPECT_EQ(Text(box.Label7->Caption), "____年__月__日");
    EXPECT_FALSE(box.Label4->Enabled);
    EXPECT_FALSE(box.Label5->Enabled);
    // The date 240615 is read as yymmdd: 24 becomes 2024, then 06 and 15, giving 2024年06月15日.
    // Setting a user also enables Label4 and Label5.
    box.SetUser(3, "demo", 240615);
    EXPECT_EQ(Text(box.Label6->Caption), "demo");
    EXPECT_EQ(Text(box.Label7->Caption), "2024年06月15日");
    EXPECT_TRUE(box.Label4->Enabled);
    EXPECT_TRUE(box.Label5->Enabled);
}

// The block dialog and adding a stock to a block, with test views on a page
// of the frame that hear the notifications and the deleted blocks.
std::vector<int> removedTabs;

// It adds a test page and view to the frame so the view records notifications, and it hooks
// block-tab removal into removedTabs. Sound recording is switched on in SetUp and off again in
// TearDown, before the base fixture tears down.
class BlockEditorTest : public BlockDialogsTest {
protected:
    void SetUp() override
    {
        BlockDialogsTest::SetUp();
        page = framefixture::NewTestPage(frame);
        view = framefixture::AddTestView(page);
        removedTabs.clear();
        ViewHooks.RemoveBlockTab = [](TMultiViewChild *, int id) { removedTabs.push_back(id); };
        RecordSounds(true);
    }
    void TearDown() override
    {
        RecordSounds(false);
        BlockDialogsTest::TearDown();
    }
    // The captions of the frame's user-block menu.
    std::vector<std::string> UserMenu()
    {
        std::vector<std::string> out;
        // It reads the last item of the frame's N2 menu only when that item is captioned 自选板块.
        // Otherwise, or when N2 is empty, it returns no captions.
        TMenuItem *last = frame->N2->Count ? frame->N2->Items[frame->N2->Count - 1] : nullptr;
        for (int i = 0; last && last->Caption == "自选板块" && i < last->Count; ++i)
            out.push_back(Text(last->Items[i]->Caption));
        return out;
    }
    // These are the notifications with code 10 that the test view heard, each as four 32-bit
    // values.
    std::vector<std::array<int32_t, 4>> Notes10() { return view->Notes(10); }
    // Picks the row of the block in the chooser and presses 确定.
    static void Choose(TEdtBlk *d, int id)
    {
        d->ListBox1->ItemIndex = -1;
        for (int i = 0; i < d->ListCount; ++i)
            if (d->ListBlocks[i] == id)
                d->ListBox1->ItemIndex = i;
        d->Button1Click(d);
    }

    framefixture::TestViews views;
    TMultiViewMain *page = nullptr;
    framefixture::FrameTestView *view = nullptr;
};

TEST_F(BlockEditorTest, TheDialogDeletesMakesAndEditsUserBlocksAndOthersKeepTheirIds)
{
    const int jia = FindUser("甲"), yi = FindUser("乙");
    // The arguments 5 and 3 list only the user blocks here, 甲 then 乙, with the first row selected.
    // It is shown only to grab a screenshot and hidden again before the buttons are driven.
    TEdtBlk dialog(frame, 5, 3);
    EXPECT_EQ(Text(dialog.Caption), "编辑板块");
    EXPECT_EQ(Lines(dialog.ListBox1), (std::vector<std::string>{"甲", "乙"}));
    EXPECT_EQ(dialog.ListBox1->ItemIndex, 0);
    EXPECT_TRUE(dialog.Button4->Enabled);
    App().ProcessMessages();
    dialog.Show();
    App().ProcessMessages();
    dialog.Widget()->window()->grab().toImage().save(QString::fromUtf8(LUMO_TEST_BINARY_DIR "/edtblk.png"));
    dialog.Hide();

    // 删除, answered No and then Yes: the slot is freed, the section goes, the
    // quote lists hear the id, 乙 keeps its id.
    ScriptMessageBoxAnswers({IDNO});
    // Answered No, 删除 leaves 甲 in place. Answered Yes, it frees 甲's slot and drops its section.
    // removedTabs gets 甲's id once, and both the menu and the list are left with only 乙.
    dialog.Button5Click(&dialog);
    EXPECT_EQ(FindUser("甲"), jia);
    EXPECT_EQ(ShownMessageBoxes().back().text, "您确认删除所选择的板块吗？");
    EXPECT_EQ(ShownMessageBoxes().back().caption, "提示");
    EXPECT_EQ(ShownMessageBoxes().back().buttons, UINT(MB_YESNO));
    ScriptMessageBoxAnswers({IDYES});
    dialog.Button5Click(&dialog);
    EXPECT_EQ(FindUser("甲"), -1);
    EXPECT_EQ(FindUser("乙"), yi);
    EXPECT_EQ(frame->Blocks->FindBlock(yi)->MemberCount, 1);
    EXPECT_EQ(Blocks(), "[乙]\r\n01600001\r\n");
    EXPECT_EQ(removedTabs, std::vector<int>{jia});
    EXPECT_EQ(UserMenu(), std::vector<std::string>{"乙"});
    EXPECT_EQ(Lines(dialog.ListBox1), std::vector<std::string>{"乙"});

    // 新建: the member editor's new block takes the freed slot and joins the
    // list at its end, selected.
    {
        // Each step drives one modal member editor opened during the scope, and Done() counts the
        // steps that ran. The editor opened by 新建 starts on block -1.
        ModalSteps<TModiBk> editor(frame, {[this](TModiBk *d) {
                                        EXPECT_EQ(d->BlockNo, -1);
                                        d->AddMember(Member("600009"));
                                        d->Edit1->Text = "新的";
                                        d->Button7Click(d);
                                    }});
        dialog.Button3Click(&dialog);
        EXPECT_EQ(editor.Done(), 1u);
    }
    // The new block reuses 甲's freed id and is appended to the list and selected. The frame's menu
    // lists it before 乙. Creating a block sends no code-10 notification.
    EXPECT_EQ(FindUser("新的"), jia);
    EXPECT_EQ(Lines(dialog.ListBox1), (std::vector<std::string>{"乙", "新的"}));
    EXPECT_EQ(dialog.ListBox1->ItemIndex, 1);
    EXPECT_EQ(Blocks(), "[乙]\r\n01600001\r\n[新的]\r\n01600009\r\n");
    EXPECT_EQ(UserMenu(), (std::vector<std::string>{"新的", "乙"}));
    EXPECT_TRUE(Notes10().empty());

    // 编辑 (a double click) renames 乙 and adds a member; the panes hear code 10.
    dialog.ListBox1->ItemIndex = 0;
    {
        // Row 0 is now 乙. The double click opens its editor with BlockNo = 乙's id; the rename
        // moves its section to the end of the file as 乙二.
        ModalSteps<TModiBk> editor(frame, {[this, yi](TModiBk *d) {
                                        EXPECT_EQ(d->BlockNo, yi);
                                        d->AddMember(Member("600005"));
                                        d->Edit1->Text = "乙二";
                                        d->Button7Click(d);
                                    }});
        dialog.ListBox1DblClick(dialog.ListBox1);
        EXPECT_EQ(editor.Done(), 1u);
    }
    EXPECT_EQ(FindUser("乙二"), yi);
    EXPECT_EQ(Lines(dialog.ListBox1), (std::vector<std::string>{"乙二", "新的"}));
    EXPECT_EQ(Blocks(), "[新的]\r\n01600009\r\n[乙二]\r\n01600001\r\n01600005\r\n");
    // Saving an edited block notifies the panes once, with code 10 and three zeros.
    EXPECT_EQ(Notes10(), (std::vector<std::array<int32_t, 4>>{{10, 0, 0, 0}}));
    // An edit cancelled changes nothing and tells nobody.
    {
        // Setting ModalResult directly ends the editor as cancelled: nothing is saved and no
        // notification is added.
        ModalSteps<TModiBk> editor(frame, {[](TModiBk *d) { d->ModalResult = mrCancel; }});
        dialog.Button4Click(&dialog);
    }
    EXPECT_EQ(Notes10().size(), 1u);

    // 确定 gives the selected row's block, block 0 without a selection.
    dialog.ListBox1->ItemIndex = 1;
    // Row 1 is 新的, whose id is 甲's old one. With no row selected, ChosenBlock is 0.
    dialog.Button1Click(&dialog);
    EXPECT_EQ(dialog.Chosen, 1);
    EXPECT_EQ(dialog.ChosenBlock, jia);
    EXPECT_EQ(int(dialog.ModalResult), mrOk);
    dialog.ListBox1->ItemIndex = -1;
    dialog.Button1Click(&dialog);
    EXPECT_EQ(dialog.ChosenBlock, 0);
}

TEST_F(BlockEditorTest, TheDataBlocksAreNeitherEditedNorDeleted)
{
    // A lower bound of 0 lists market blocks first, with a market block selected. Editing,
    // double-clicking and deleting it each only beep: three beeps, no message box, no editor. The
    // scripted Yes goes unused.
    TEdtBlk all(frame, 5, 0);
    ASSERT_GT(all.ListCount, 2);
    EXPECT_EQ(frame->Blocks->FindBlock(all.ListBlocks[0])->Kind, BLOCK_MARKET);
    EXPECT_EQ(all.ListBox1->ItemIndex, 0);
    const std::string before = Blocks();
    const int count = all.ListCount;
    ModalSteps<TModiBk> editor(frame, {});
    all.Button4Click(&all);
    all.ListBox1DblClick(all.ListBox1);
    ScriptMessageBoxAnswers({IDYES});
    const size_t boxes = ShownMessageBoxes().size();
    all.Button5Click(&all);
    App().ProcessMessages();
    EXPECT_EQ(editor.extra, 0);
    EXPECT_EQ(RecordedMessageBeeps().size(), 3u);
    EXPECT_EQ(ShownMessageBoxes().size(), boxes);
    EXPECT_EQ(all.ListCount, count);
    ASSERT_NE(frame->Blocks->FindBlock(all.ListBlocks[0]), nullptr);
    EXPECT_EQ(Blocks(), before);

    // Deleting a user block leaves the user blocks listed, whatever the range.
    all.ListBox1->ItemIndex = all.ListBox1->Items->IndexOf("乙");
    ScriptMessageBoxAnswers({IDYES});
    all.Button5Click(&all);
    EXPECT_EQ(Lines(all.ListBox1), std::vector<std::string>{"甲"});
}

TEST_F(BlockEditorTest, AddingAStockRefusesSystemBlocksAndIgnoresDuplicatesAndFullBlocks)
{
    const int jia = FindUser("甲"), yi = FindUser("乙");
    // A kind-3 block counts as the system's when a stock joins a block.
    frame->Blocks->FindBlock(jia)->Kind = 3;
    const StockId stock = Member("600009").Id;
    uint8_t busy = 0;
    std::string caption;
    bool hidden = false;
    const size_t before = ShownMessageBoxes().size();
    {
        // Three choosers open in turn. No row (block 0, a market's) and 甲 are each refused with an
        // error box, and the chooser opens again. 乙 accepts the stock. During the first,
        // DialogBusy is 1, the caption is 选择板块, and Button3 and Button4 are hidden.
        ModalSteps<TEdtBlk> chooser(frame, {[&](TEdtBlk *d) {
                                                 busy = DialogBusy;
                                                 caption = Text(d->Caption);
                                                 hidden = !d->Button3->Visible && !d->Button4->Visible;
                                                 Choose(d, -1); // no row: block 0, a market's
                                             },
                                             [jia](TEdtBlk *d) { Choose(d, jia); },
                                             [yi](TEdtBlk *d) { Choose(d, yi); }});
        TChildView::AddStockToBlock(frame, stock);
        EXPECT_EQ(chooser.Done(), 3u);
    }
    EXPECT_EQ(busy, 1);
    EXPECT_EQ(DialogBusy, 0);
    EXPECT_EQ(caption, "选择板块");
    EXPECT_TRUE(hidden);
    auto boxes = ShownMessageBoxes();
    // Only the boxes shown during this call are kept; earlier ones are dropped.
    boxes.erase(boxes.begin(), boxes.begin() + long(before));
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto &box : boxes) {
        EXPECT_EQ(box.text, "不能加入到系统板块.  ");
        EXPECT_EQ(box.caption, "警告");
        EXPECT_EQ(box.icon, UINT(MB_ICONERROR));
    }
    EXPECT_EQ(Blocks(), "[甲]\r\n01600000\r\n01600004\r\n[乙]\r\n01600001\r\n01600009\r\n");
    const BlockRecord *b = frame->Blocks->FindBlock(yi);
    // The stock is appended as member 1 with Order 1, its position. The panes hear code 10 with
    // the stock's id.
    ASSERT_EQ(b->MemberCount, 2);
    EXPECT_EQ(b->Members[1].Id, stock);
    EXPECT_EQ(b->Members[1].Order, 1);
    EXPECT_EQ(Notes10(), (std::vector<std::array<int32_t, 4>>{{10, int32_t(stock), 0, 0}}));

    // A stock held already (under another class byte), a block of 2048 members
    // and a cancelled chooser leave the block alone; the panes still hear 10.
    const BlockMember held = Member("600001");
    // Same market and index as 600001, one class higher. It is still treated as held, so adding it
    // changes nothing.
    const StockId otherClass = MakeStockId(StockMarket(held.Id), uint8_t(StockClass(held.Id) + 1), StockIndex(held.Id));
    struct Case {
        const char *what;
        StockId stock;
        int fill; // members the block is filled to first, 0: as it is
        bool cancel;
    } cases[] = {{"duplicate", otherClass, 0, false},
                 {"full", Member("600005").Id, TChildView::MaxAddedMembers, false},
                 {"cancelled", Member("600005").Id, 0, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        BlockRecord *block = frame->Blocks->FindBlock(yi);
        // The block is padded with copies of member 0 up to fill, and MemberCount is set only when
        // fill is nonzero. The full case pads 乙 to MaxAddedMembers.
        for (int i = block->MemberCount; i < c.fill; ++i)
            block->Members[i] = block->Members[0];
        if (c.fill)
            block->MemberCount = uint16_t(c.fill);
        const int members = block->MemberCount;
        const std::string file = Blocks();
        view->notes.clear();
        ModalSteps<TEdtBlk> chooser(frame, {[yi, c](TEdtBlk *d) {
                                         if (c.cancel)
                                             d->Button2->Click();
                                         else
                                             Choose(d, yi);
                                     }});
        TChildView::AddStockToBlock(frame, c.stock);
        EXPECT_EQ(chooser.Done(), 1u);
        EXPECT_EQ(block->MemberCount, members);
        EXPECT_EQ(Blocks(), file);
        // Even when nothing is added, the panes hear code 10 with the stock that was offered.
        EXPECT_EQ(Notes10(), (std::vector<std::array<int32_t, 4>>{{10, int32_t(c.stock), 0, 0}}));
    }
}

TEST_F(BlockEditorTest, TheToolsMenuOpensTheBlockDialogWhileTheFrameIsBusy)
{
    TMenuItem *item = frame->MenuItem144;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Text(item->Caption), "板块设置(&B)");
    uint8_t busy = 0;
    std::vector<std::string> rows;
    // The tools menu item opens the block dialog with DialogBusy set to 1 while it is up and 0
    // after. It lists 甲 and 乙, and Button2 closes it.
    ModalSteps<TEdtBlk> dialog(frame, {[&](TEdtBlk *d) {
        busy = DialogBusy;
        rows = Lines(d->ListBox1);
        d->Button2->Click();
    }});
    item->Click();
    EXPECT_EQ(dialog.Done(), 1u);
    EXPECT_EQ(busy, 1);
    EXPECT_EQ(DialogBusy, 0);
    EXPECT_EQ(rows, (std::vector<std::string>{"甲", "乙"}));
}

// A blocks.ini at the table's limits: more sections than slots, a section of
// more members than a block holds.
class FullBlockTableTest : public BlockDialogsTest {
protected:
    // The first section has 5000 members, more than a block holds. It is followed by 600 sections
    // of one member each, so the table fills up to MaxBlocks.
    std::string UserBlocks() override
    {
        std::string text = "[大]\r\n";
        for (int i = 0; i < 5000; ++i)
            text += "01600000\r\n";
        for (int i = 0; i < 600; ++i)
            text += "[b" + std::to_string(i) + "]\r\n01600001\r\n";
        return text;
    }
    // The installation stays behind for tests that read the block files
    // without starting a frame: it gets an ordinary block file back.
    void TearDown() override
    {
        BlockDialogsTest::TearDown();
        // The qualified call bypasses this override and writes the base fixture's two-block file.
        std::ofstream(root / "CFG" / "blocks.ini", std::ios::binary) << BlockDialogsTest::UserBlocks();
    }
};

TEST_F(FullBlockTableTest, TheDialogsKeepToTheLimits)
{
    // Loading stops once every slot holds a block.
    ASSERT_EQ(frame->Blocks->BlockCount, MaxBlocks);
    // A block filled to its 4096 members takes no further one.
    BlockRecord *full = frame->Blocks->FindBlock(FindUser("大"));
    ASSERT_NE(full, nullptr);
    // Distinct ids fill 大 to MaxBlockMembers, so the editor holds that many members and refuses
    // one more.
    for (int i = 0; i < MaxBlockMembers; ++i)
        full->Members[i] = BlockMember{MakeStockId(0, 1, i), uint16_t(i), 0, 0};
    full->MemberCount = MaxBlockMembers;
    std::unique_ptr<TModiBk> big(Editor(full->Id));
    EXPECT_EQ(big->MemberCount, MaxBlockMembers);
    EXPECT_FALSE(big->AddMember(BlockMember{MakeStockId(1, 0, 0), 0, 0, 0}));
    // No slot for a new block: said so, nothing saved.
    std::unique_ptr<TModiBk> d(Editor(-1));
    d->AddMember(Member("600009"));
    d->Button7Click(d.get());
    EXPECT_EQ(d->Saved, 0);
    EXPECT_EQ(ShownMessageBoxes().back().text, "设计的板块太多!   ");
    TSelBk chooser(frame, 5, 0, false);
    EXPECT_EQ(chooser.RowCount, MaxBlocks);
    // Every slot holds a block: the block dialog's 新建 says so before any editor.
    TEdtBlk blocks(frame, 5, 3);
    ModalSteps<TModiBk> editor(frame, {});
    blocks.Button3Click(&blocks);
    EXPECT_EQ(ShownMessageBoxes().back().text, "设计的板块太多!   ");
    EXPECT_EQ(ShownMessageBoxes().back().caption, "系统提示");
    EXPECT_EQ(editor.extra, 0);
    TSelStockDlg stocks(frame);
    EXPECT_LE(stocks.BlockCount, MaxBlocks);
}

} // namespace
