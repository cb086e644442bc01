// The pre-orders kept in the settings file: loaded only on the day of the save
// and for the account that saved them, saved with a count that hides older
// sections, and bad values giving defined records.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "consign/pages/PreOrderStore.h"
#include "platform/win/Profile.h"
#include "tests/consign/pages/PagesFixture.h"

using namespace win;

namespace {

// Each case gets the fixture's settings path in the temp folder, named after the test and removed
// before the case, so the first save in a case starts from no file.
class PreOrderStoreTest : public pagestest::PagesFixture {};

// Only contract, volume and flags vary between calls; customer, price and trade code are fixed,
// and the zero-initialised record leaves account and local number empty, which the tests expect
// the load to fill.
COrderRecord Order(const char *contract, int volume, BYTE flags)
{
    COrderRecord o{};
    // strncpy with the full field size leaves no terminator when the text fills the field, so
    // fields are read back through Field rather than as C strings.
    std::strncpy(o.customer, "10000001", sizeof o.customer);
    std::strncpy(o.contract, contract, sizeof o.contract);
    std::strncpy(o.price, "4567.5", sizeof o.price);
    std::strncpy(o.tradeCode, "TC01", sizeof o.tradeCode);
    o.volume = volume;
    o.flags = flags;
    return o;
}

// Reads a fixed-width char field up to its first NUL or its width, whichever comes first, so a
// field filled to the brim reads as exactly `width` characters.
std::string Field(const char *field, size_t width) { return std::string(field, strnlen(field, width)); }

TEST_F(PreOrderStoreTest, SavedTodayBySameAccountComesBack)
{
    // The clock is set to noon of that day; the save stamps LastDate from it and the load compares
    // against it.
    SetDay(2025, 3, 14);
    SavePreOrderList(settings.c_str(), "8001", {Order("cu2505", 5, 3), Order("al2506", 2, 0)});
    std::list<COrderRecord> loaded;
    // The load numbers its entries from this counter: here the first gets 0007, the second 0008,
    // and the counter is left at 9, one past the last.
    int number = 7;
    EXPECT_EQ(LoadPreOrderList(settings.c_str(), "8001", loaded, number), 2);
    ASSERT_EQ(loaded.size(), 2u);
    const COrderRecord &first = loaded.front();
    EXPECT_EQ(Field(first.contract, 10), "cu2505");
    EXPECT_EQ(Field(first.customer, 10), "10000001");
    EXPECT_EQ(Field(first.price, 8), "4567.5");
    EXPECT_EQ(Field(first.tradeCode, 10), "TC01");
    EXPECT_EQ(Field(first.account, 10), "8001");
    EXPECT_EQ(first.volume, 5);
    // A loaded record carries its volume in both volume fields.
    EXPECT_EQ(first.volume2, 5);
    EXPECT_EQ(first.flags, 3);
    EXPECT_EQ(Field(first.localNumber, 8), "0007");
    EXPECT_EQ(Field(loaded.back().localNumber, 8), "0008");
    EXPECT_EQ(number, 9);
    // The date is written as YYYYMMDD.
    EXPECT_NE(pagestest::ReadFile(settings).find("LastDate=20250314"), std::string::npos);
}

TEST_F(PreOrderStoreTest, SavedYesterdayLoadsNoneAndResetsTheCount)
{
    // Saved on the 13th, loaded on the 14th.
    SetDay(2025, 3, 13);
    SavePreOrderList(settings.c_str(), "8001", {Order("cu2505", 5, 3)});
    SetDay(2025, 3, 14);
    // The list starts non-empty to show that the load empties it even when nothing comes back.
    std::list<COrderRecord> loaded{Order("old", 1, 0)};
    int number = 1;
    EXPECT_EQ(LoadPreOrderList(settings.c_str(), "8001", loaded, number), 0);
    EXPECT_TRUE(loaded.empty());
    // No entry was numbered, so the counter keeps its value.
    EXPECT_EQ(number, 1);
    char text[32];
    // A load on a later day rewrites the shared section with today's date and a count of 0.
    GetPrivateProfileStringA("Pre Order", "LastDate", "", text, sizeof text, settings.c_str());
    EXPECT_STREQ(text, "20250314");
    GetPrivateProfileStringA("Pre Order", "Count", "", text, sizeof text, settings.c_str());
    EXPECT_STREQ(text, "0");
}

TEST_F(PreOrderStoreTest, AnotherAccountLoadsNoneAndLeavesTheFile)
{
    SetDay(2025, 3, 14);
    SavePreOrderList(settings.c_str(), "8001", {Order("cu2505", 5, 3)});
    // A load for an account other than the saver's must leave the file byte for byte as it was.
    const std::string before = pagestest::ReadFile(settings);
    std::list<COrderRecord> loaded;
    int number = 1;
    EXPECT_EQ(LoadPreOrderList(settings.c_str(), "9001", loaded, number), 0);
    EXPECT_TRUE(loaded.empty());
    EXPECT_EQ(pagestest::ReadFile(settings), before);
}

// Each account keeps its own pre-orders beside the shared list, which the
// last save fills: a customer's session after the trader's leaves the
// trader's pre-orders in the file, and each gets his own back the same day,
// whoever saved last. An account that is no number keeps its copy too.
TEST_F(PreOrderStoreTest, AnotherAccountsSaveKeepsEachAccountsOwn)
{
    SetDay(2025, 3, 14);
    const char *file = settings.c_str();
    SavePreOrderList(file, "8001", {Order("cu2505", 5, 3), Order("al2506", 2, 0)});
    std::list<COrderRecord> loaded;
    int number = 1;
    // Only the trader has saved so far, so the customer's load finds nothing.
    EXPECT_EQ(LoadPreOrderList(file, "10000002", loaded, number), 0) << "the customer sees none of the trader's";
    SavePreOrderList(file, "10000002", {Order("m2601", 1, 0)});
    // An account spelled with a bracket and capitals; the table below expects its lowercase
    // spelling to load nothing.
    SavePreOrderList(file, "Ab]c", {Order("zn2507", 4, 0)});
    char text[32];
    GetPrivateProfileStringA("Pre Order", "User_no", "", text, sizeof text, file);
    EXPECT_STREQ(text, "Ab]c") << "the shared list is the last save's";

    // Each account with the contracts it should get back; "9001" never saved and "ab]c" differs
    // from a saver only in case.
    const struct {
        const char *account;
        std::vector<std::string> contracts;
    } cases[] = {
        {"8001", {"cu2505", "al2506"}}, {"10000002", {"m2601"}}, {"Ab]c", {"zn2507"}}, {"ab]c", {}}, {"9001", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.account);
        // The counter is reset so every case numbers from the same start; `loaded` is not cleared,
        // since the load replaces its contents.
        number = 1;
        EXPECT_EQ(LoadPreOrderList(file, c.account, loaded, number), static_cast<int>(c.contracts.size()));
        std::vector<std::string> contracts;
        for (const COrderRecord &o : loaded) {
            contracts.push_back(Field(o.contract, 10));
            // Each loaded record carries the account that asked for it, not the last saver.
            EXPECT_EQ(Field(o.account, 10), c.account);
        }
        EXPECT_EQ(contracts, c.contracts);
    }
    // The trader's list, one sent, saved again: his copy holds one entry.
    SavePreOrderList(file, "8001", {Order("al2506", 2, 0)});
    number = 1;
    ASSERT_EQ(LoadPreOrderList(file, "8001", loaded, number), 1);
    EXPECT_EQ(Field(loaded.front().contract, 10), "al2506");
    number = 1;
    // The customer's own copy is untouched by the trader's later save.
    EXPECT_EQ(LoadPreOrderList(file, "10000002", loaded, number), 1);
    // Another day: nobody's list comes back.
    SetDay(2025, 3, 15);
    for (const char *account : {"8001", "10000002"}) {
        number = 1;
        EXPECT_EQ(LoadPreOrderList(file, account, loaded, number), 0) << account;
    }
}

// Three entries are saved, the middle one is removed and two are saved; the count drops to 2 and
// section 2 survives on disk, but the load reads sections 0 and 1 only.
TEST_F(PreOrderStoreTest, ShorterSaveLeavesOldSectionUnread)
{
    SetDay(2025, 3, 14);
    std::list<COrderRecord> orders{Order("cu2505", 1, 0), Order("al2506", 2, 0), Order("zn2507", 3, 0)};
    SavePreOrderList(settings.c_str(), "8001", orders);
    orders.erase(std::next(orders.begin()));
    SavePreOrderList(settings.c_str(), "8001", orders);
    // GetPrivateProfileIntA returns an unsigned value, hence 2u.
    EXPECT_EQ(GetPrivateProfileIntA("Pre Order", "Count", -1, settings.c_str()), 2u);
    char text[32];
    GetPrivateProfileStringA("Pre Order 2", "contr", "", text, sizeof text, settings.c_str());
    EXPECT_STREQ(text, "zn2507") << "the third section stays in the file";
    std::list<COrderRecord> loaded;
    int number = 1;
    ASSERT_EQ(LoadPreOrderList(settings.c_str(), "8001", loaded, number), 2);
    EXPECT_EQ(Field(loaded.back().contract, 10), "zn2507") << "the second entry is now the former third";
}

// Damaged files: counts, numbers and texts out of range give defined records.
TEST_F(PreOrderStoreTest, BadValuesGiveDefinedRecords)
{
    SetDay(2025, 3, 14);
    // 100 characters, longer than any of the record's text fields.
    const std::string longText(100, 'x');
    // Case one: Count is huge but only sections 0 and 1 exist, so the load stops at 2; case two: a
    // negative count loads none; case three: section 1 is missing, so the load stops at 1 although
    // section 2 exists.
    struct Case {
        const char *name;
        std::string file;
        size_t expected;
    } cases[] = {
        {"huge count stops at the first missing entry",
         "[Pre Order]\r\nLastDate=20250314\r\nUser_no=8001\r\nCount=2000000000\r\n"
         "[Pre Order 0]\r\ncontr=cu2505\r\nvol=abc\r\nflag=300\r\n"
         "[Pre Order 1]\r\ncontr=" + longText + "\r\ncustid=" + longText + "\r\nprice=" + longText +
             "\r\nmap_no=" + longText + "\r\n",
         2},
        {"negative count", "[Pre Order]\r\nLastDate=20250314\r\nUser_no=8001\r\nCount=-5\r\n[Pre Order 0]\r\ncontr=a\r\n",
         0},
        {"count beyond a gap", "[Pre Order]\r\nLastDate=20250314\r\nUser_no=8001\r\nCount=3\r\n[Pre Order 0]\r\ncontr=a\r\n"
                               "[Pre Order 2]\r\ncontr=c\r\n",
         1},
    };
    for (const Case &c : cases) {
        pagestest::WriteFile(settings, c.file);
        std::list<COrderRecord> loaded;
        int number = 1;
        EXPECT_EQ(LoadPreOrderList(settings.c_str(), "8001", loaded, number), static_cast<int>(c.expected)) << c.name;
        ASSERT_EQ(loaded.size(), c.expected) << c.name;
        // Only the first case yields two records, and its field checks are made there.
        if (c.expected == 2) {
            EXPECT_EQ(loaded.front().volume, 0) << "a volume that is no number";
            // A flag of 300 keeps only its low eight bits, 300 & 0xFF = 44.
            EXPECT_EQ(loaded.front().flags, 300 & 0xFF) << "the flag byte keeps the low eight bits";
            const COrderRecord &cut = loaded.back();
            // Long texts are cut to the field widths: 10 for contract, customer and trade code, 8
            // for price.
            EXPECT_EQ(Field(cut.contract, 10), std::string(10, 'x'));
            EXPECT_EQ(Field(cut.price, 8), std::string(8, 'x'));
            EXPECT_EQ(Field(cut.customer, 10), std::string(10, 'x'));
            EXPECT_EQ(Field(cut.tradeCode, 10), std::string(10, 'x'));
            // Numbering starts from 1, so the second record is 0002.
            EXPECT_EQ(Field(cut.localNumber, 8), "0002");
        }
    }
}

// Declared ahead because the three-argument overload below calls it before its definition.
void SaveOneWriteAtATime(const char *file, const std::string &head, const char *account,
                         const std::list<COrderRecord> &list);

// The save as it was made before, one write per key and per section, for the
// comparison below: the shared list, then the account's own copy.
void SaveOneWriteAtATime(const char *file, const char *account, const std::list<COrderRecord> &list)
{
    // The shared list is written first, then the account's own copy under "Pre Order of
    // <account>"; the comparison needs the same order.
    for (const std::string &head : {std::string("Pre Order"), std::string("Pre Order of ") + account})
        SaveOneWriteAtATime(file, head, account, list);
}
void SaveOneWriteAtATime(const char *file, const std::string &head, const char *account,
                         const std::list<COrderRecord> &list)
{
    // The date is fixed to match the day set in the comparison test.
    WritePrivateProfileStringA(head.c_str(), "LastDate", "20250314", file);
    WritePrivateProfileStringA(head.c_str(), "User_no", account, file);
    int n = 0;
    for (const COrderRecord &order : list) {
        const std::string section = head + " " + std::to_string(n);
        std::string keys;
        // Builds the key=value list that WritePrivateProfileSectionA takes: each pair ends in a
        // NUL and the list ends in one more.
        auto add = [&keys](const char *key, const std::string &value) {
            keys += key;
            keys += '=';
            keys += value;
            keys += '\0';
        };
        add("contr", Field(order.contract, sizeof order.contract));
        add("custid", Field(order.customer, sizeof order.customer));
        add("price", Field(order.price, sizeof order.price));
        add("vol", std::to_string(order.volume));
        // The flag byte is widened so it is written as a number, not as a character.
        add("flag", std::to_string(static_cast<unsigned>(order.flags)));
        add("map_no", Field(order.tradeCode, sizeof order.tradeCode));
        keys += '\0';
        // Each section is written in one call, which replaces whatever that section held.
        WritePrivateProfileSectionA(section.c_str(), keys.c_str(), file);
        ++n;
    }
    // Count goes in after the sections.
    WritePrivateProfileStringA(head.c_str(), "Count", std::to_string(n).c_str(), file);
}

// The save leaves the file byte for byte as one write per key and per section
// did, whatever the file held before: nothing, other sections, an earlier save
// (longer, shorter, in other spellings, with empty or unended sections), a
// value that a section cannot hold.
TEST_F(PreOrderStoreTest, SaveLeavesTheSameBytesAsOneWriteAtATime)
{
    SetDay(2025, 3, 14);
    std::list<COrderRecord> three{Order("cu2505", 5, 3), Order("al2506", 2, 0), Order("m2601", 9, 15)};
    std::list<COrderRecord> withBreak = three;
    // Price is 8 bytes wide; "1\r\n[x]" is 6 characters and its terminator, a value with a line
    // break and a section header inside it.
    std::strncpy(withBreak.back().price, "1\r\n[x]", sizeof withBreak.back().price);
    std::list<COrderRecord> many;
    for (int i = 0; i < 40; ++i)
        many.push_back(Order(("c" + std::to_string(i)).c_str(), i, static_cast<BYTE>(i)));
    // An earlier save claiming five entries, with sections in other letter cases, an empty one, a
    // gap at 3, and unrelated sections before and after.
    const std::string earlier = "[Config]\r\nLeft=1\r\n[Pre Order]\r\nCount=5\r\n[Pre Order 0]\r\ncontr=x\r\n"
                                "[pre order 1]\r\n\r\n[PRE ORDER 2]\r\ncontr=y\r\nvol=1\r\n\r\n[Pre Order 4]\r\nvol=4\r\n"
                                "[List]\r\nw=1\r\n";
    struct Case {
        const char *name;
        const char *before; // null: no file
        const std::list<COrderRecord> *list;
    } cases[] = {
        {"no file", nullptr, &three},
        {"empty file", "", &three},
        {"other sections", "[Config]\r\nLeft=1\r\nTop=2", &three},
        {"earlier longer save", earlier.c_str(), &three},
        {"earlier shorter save", earlier.c_str(), &many},
        {"nothing to save", earlier.c_str(), nullptr},
        {"unended empty section last", "[Config]\r\nLeft=1\r\n[Pre Order 1]", &three},
        {"unended section last", "[Pre Order 2]\r\ncontr=z  ", &many},
        {"same save again", nullptr, &many},
        {"a value with a line break", "[Config]\r\n", &withBreak},
    };
    const std::string reference = settings + ".reference";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::list<COrderRecord> none;
        // A null list stands for saving an empty list.
        const std::list<COrderRecord> &list = c.list ? *c.list : none;
        // Both files are removed per case so no case sees another's output.
        std::filesystem::remove(settings);
        std::filesystem::remove(reference);
        if (c.before) {
            pagestest::WriteFile(settings, c.before);
            pagestest::WriteFile(reference, c.before);
        } else if (std::string(c.name) == "same save again") {
            SaveOneWriteAtATime(reference.c_str(), "8001", list);
            SavePreOrderList(settings.c_str(), "8001", list);
        }
        SaveOneWriteAtATime(reference.c_str(), "8001", list);
        SavePreOrderList(settings.c_str(), "8001", list);
        // The two files must match byte for byte.
        EXPECT_EQ(pagestest::ReadFile(settings), pagestest::ReadFile(reference));
    }
}

} // namespace
