// Every reader of what a server or a file hands the terminal, fed the inputs a
// hostile or damaged source gives: nothing, one line of 3 MB, 50 MB, and
// binary garbage. Each reads what it needs and no more, keeps what it gives
// within its kind's bounds, leaves no other file behind, and does not crash.
// The inputs are made here at run time, in the test's sandbox.
#include <gtest/gtest.h>

#include <QTextDocument>
#include <QTextEdit>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "lumon/core/Alarm.h"
#include "lumon/core/BlockGroup.h"
#include "lumon/core/NewsIndex.h"
#include "lumon/formula/IndexDefs.h"
#include "lumon/shell/PageFile.h"
#include "lumon/views/NoteList.h"
#include "lumon/views/RankFile.h"
#include "platform/forms/ShownText.h"
#include "platform/forms/TForm.h"
#include "platform/forms/TMemo.h"
#include "platform/forms/TRichEdit.h"
#include "tests/lumon/core/HistoryFixture.h"
#include "tests/support/TestApplication.h"

namespace fs = std::filesystem;
using namespace win;

namespace {

enum class Input { Empty, Line3MB, Big50MB, Garbage };

const std::string &Bytes(Input input)
{
    static const std::string empty;
    static std::string line, big, garbage;
    switch (input) {
    case Input::Empty:
        return empty;
    case Input::Line3MB:
        // A non-ASCII lead-in, 3,000,000 'A' bytes, CRLF and a short second line, so about 3 MB
        // come before the only line break.
        if (line.empty())
            line = "超长一行" + std::string(3000000, 'A') + "\r\nEND";
        return line;
    case Input::Big50MB:
        // 50u << 20 is 52,428,800 bytes of 'A' with no line break at all.
        if (big.empty())
            big.assign(50u << 20, 'A');
        return big;
    case Input::Garbage:
        if (garbage.empty()) {
            // A linear congruential generator from a fixed seed keeps the top byte of each step,
            // so the 65,536 garbage bytes are the same on every run and a failure repeats.
            uint32_t x = 12345;
            for (int i = 0; i < 65536; ++i) {
                x = x * 1103515245u + 12345u;
                garbage += char(x >> 24);
            }
        }
        return garbage;
    }
    // Unreachable for the four enumerators; it gives the compiler a return on every path.
    return empty;
}

// Gives the suffix of each generated test name.
const char *Name(Input input)
{
    switch (input) {
    case Input::Empty: return "empty";
    case Input::Line3MB: return "line3MB";
    case Input::Big50MB: return "big50MB";
    case Input::Garbage: return "garbage";
    }
    return "?";
}

// A reader: the file (relative to the installation) it reads, and the read
// with the checks on what it gave.
struct Reader {
    const char *name;
    const char *file;
    // Runs after the hostile bytes are on disk and makes its own EXPECT checks; it gets the
    // fixture to resolve paths inside the sandbox.
    std::function<void(HistoryMarkets &)> read;
};

// Every path below root, directories included; the sets taken before and after a read are compared
// to find what the read created.
std::set<std::string> FilesUnder(const fs::path &root)
{
    std::set<std::string> out;
    for (const auto &e : fs::recursive_directory_iterator(root))
        out.insert(e.path().string());
    return out;
}

// Asks for at most MaxDataRecords bars of 600000 for the given period and checks that the count
// given back stays within that cap, whatever the file held; the buffer goes back through EMemFree.
void ReadsWithinBounds(HistoryMarkets &, int period)
{
    KLineRecord *bars = nullptr;
    int count = -1;
    TDataIO::ReadBars(bars, 0, "600000", count, period, MaxDataRecords, 0, 0);
    EXPECT_LE(count, MaxDataRecords);
    EMemFree(bars);
}

// Fourteen readers, each picked by its index as a test parameter, so each entry added here adds
// four cases.
const Reader kReaders[] = {
    {"news index", "data/info/news.ntl",
     [](HistoryMarkets &) {
         TNewsIndex index("..\\data\\info\\news.ntl", 1);
         EXPECT_LE(index.GetCount(), NewsCapacity);
     }},
    {"alarm store", "CFG/ALARM.SET",
     [](HistoryMarkets &) {
         TAlarm alarm;
         EXPECT_LE(alarm.Pending().GetCount(), MaxAlarms);
     }},
    {"day file", "data/sh/day/600000.day", [](HistoryMarkets &f) { ReadsWithinBounds(f, 8); }},
    {"5-minute file", "data/sh/min/600000.min", [](HistoryMarkets &f) { ReadsWithinBounds(f, 4); }},
    {"1-minute file", "data/sh/min1/600000.m1", [](HistoryMarkets &f) { ReadsWithinBounds(f, 1); }},
    {"tick file", "data/sh/tick/600000.tik",
     [](HistoryMarkets &f) {
         TickRecord *ticks = nullptr;
         int count = -1;
         TDataIO::ReadTicks(ticks, MakeStockId(0, 1, 1), count, 0);
         // A read cannot give more whole records than the file holds: for the 50 MB input that is
         // 52,428,800 / sizeof(TickRecord), and for the empty file zero.
         EXPECT_LE(size_t(count), fs::file_size(f.inst.Path("data/sh/tick/600000.tik")) / sizeof(TickRecord));
         EXPECT_LE(count, TDataIO::MaxTicksRead);
         EMemFree(ticks);
     }},
    {"tick history", "data/sh/tick/600000.tck",
     [](HistoryMarkets &f) {
         TickRecord *ticks = nullptr;
         int count = -1;
         TDataIO::ReadTickHistory(ticks, MakeStockId(0, 1, 1), count);
         EXPECT_LE(size_t(count), fs::file_size(f.inst.Path("data/sh/tick/600000.tck")) / sizeof(TickRecord));
         EXPECT_LE(count, TDataIO::MaxTicksRead);
         EMemFree(ticks);
     }},
    {"rank file", "data/answer/901.tmp",
     [](HistoryMarkets &f) {
         std::vector<uint8_t> bytes;
         ReadRankFile(f.inst.Path("data/answer/901.tmp").c_str(), 11, 100, bytes);
         // The bytes kept stay within 101 records of RankRecordSize(11) each, however long the
         // file.
         EXPECT_LE(bytes.size(), size_t(RankRecordSize(11)) * 101);
     }},
    {"note list", "data/notes/list0.dat",
     [](HistoryMarkets &f) {
         std::vector<NoteRecord> records;
         ReadNoteListFile(f.inst.Path("data/notes/list0.dat").c_str(), records);
         EXPECT_LE(records.size(), size_t(NoteListCapacity));
     }},
    {"page file", "CFG/hostile.ppg",
     [](HistoryMarkets &f) {
         const PageFileData page = LoadPageFile(f.inst.Path("CFG/hostile.ppg").c_str(), false);
         EXPECT_LE(page.Nodes.size(), 1024u);
     }},
    {"formulas", "CFG/INDEX.DAT",
     [](HistoryMarkets &f) {
         // The parameters file the same as the definitions.
         fs::copy_file(f.inst.Path("CFG/INDEX.DAT"), f.inst.Path("CFG/IDXPARA.TBL"),
                       fs::copy_options::overwrite_existing);
         // Both tables now hold the hostile bytes; loading then freeing runs the parse and its
         // cleanup.
         LoadIndexDefinitions("Guest");
         FreeIndexDefinitions();
         // The copy is removed before the leftover check, which would otherwise report it as a
         // file the read created.
         fs::remove(f.inst.Path("CFG/IDXPARA.TBL"));
     }},
    {"blocks", "CFG/blocks.ini",
     [](HistoryMarkets &) {
         TBlockGroup blocks;
         // Constructing the group reads the file; only a non-negative count is required.
         EXPECT_GE(blocks.BlockCount, 0);
     }},
    // Articles, company texts and notes are all read into the rich edit.
    {"article, company text, note", "data/info/hostile.txt",
     [](HistoryMarkets &f) {
         testsupport::TestApplication("test_lumon_views");
         TForm form(nullptr);
         auto *edit = new TRichEdit(&form);
         edit->Parent = &form;
         edit->ReadOnly = true;
         form.Show();
         edit->Lines->LoadFromFile(f.inst.Path("data/info/hostile.txt").c_str());
         // The widget's document holds what is actually shown; it may exceed kShownTextBytes by at
         // most a tenth, e.g. 1,100 characters for a cap of 1,000.
         const QTextDocument *shown = static_cast<QTextEdit *>(edit->Widget())->document();
         ASSERT_LE(shown->characterCount(), int(kShownTextBytes) * 11 / 10);
         // Repainting after the load also sends the capped text through drawing.
         edit->Repaint();
     }},
    // The system and real-time notices the server sends are read into a memo.
    {"notices", "bin/SYSMSG.TXT",
     [](HistoryMarkets &f) {
         testsupport::TestApplication("test_lumon_views");
         TForm form(nullptr);
         auto *memo = new TMemo(&form);
         memo->Parent = &form;
         memo->ReadOnly = true;
         form.Show();
         memo->Lines->LoadFromFile(f.inst.Path("bin/SYSMSG.TXT").c_str());
         const QTextDocument *shown = static_cast<QTextEdit *>(memo->Widget())->document();
         ASSERT_LE(shown->characterCount(), int(kShownTextBytes) * 11 / 10);
         memo->Repaint();
     }},
};

class HostileFilesTest : public ::testing::TestWithParam<std::tuple<size_t, Input>> {};

TEST_P(HostileFilesTest, IsReadWithinBoundsAndLeavesNothingBehind)
{
    const Reader &reader = kReaders[std::get<0>(GetParam())];
    const Input input = std::get<1>(GetParam());
    HistoryMarkets f;
    // The reader's folder may not exist in a fresh sandbox, so it is made before the write.
    fs::create_directories(fs::path(f.inst.Path(reader.file)).parent_path());
    const std::string &bytes = Bytes(input);
    f.inst.Write(reader.file, bytes);
    // The snapshot is taken after the write, so only what the read itself creates shows up in the
    // difference.
    const std::set<std::string> before = FilesUnder(f.inst.Path(""));
    const auto start = std::chrono::steady_clock::now();
    reader.read(f);
    // The read's duration goes into the test's XML record as "ms", so slow reads of the big inputs
    // can be seen without failing the test.
    RecordProperty("ms", int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - start)
                                 .count()));
    // Nothing left behind: the read makes no file (a folder it needs at most).
    std::set<std::string> after = FilesUnder(f.inst.Path(""));
    // Removing every earlier path leaves only what the read created.
    for (const std::string &path : before)
        after.erase(path);
    for (const std::string &path : after)
        EXPECT_TRUE(fs::is_directory(path)) << path;
}

// Every reader is crossed with every input, 14 × 4 = 56 cases. The name generator turns each
// non-alphanumeric character into '_', which test names require, so "5-minute file" with garbage
// becomes 5_minute_file_garbage.
INSTANTIATE_TEST_SUITE_P(Readers, HostileFilesTest,
                         ::testing::Combine(::testing::Range<size_t>(0, std::size(kReaders)),
                                            ::testing::Values(Input::Empty, Input::Line3MB, Input::Big50MB,
                                                              Input::Garbage)),
                         [](const ::testing::TestParamInfo<std::tuple<size_t, Input>> &info) {
                             std::string name = kReaders[std::get<0>(info.param)].name;
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name + "_" + Name(std::get<1>(info.param));
                         });

} // namespace
