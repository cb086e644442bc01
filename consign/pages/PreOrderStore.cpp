#include "consign/pages/PreOrderStore.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "consign/session/Helpers.h"
#include "platform/win/Profile.h"
#include "platform/win/Text.h"
#include "platform/win/Time.h"

using namespace win;

std::list<COrderRecord> PreOrderList;

namespace {

constexpr LPCSTR Head = "Pre Order";
// The settings' texts are read into buffers of this size.
constexpr DWORD TextSize = 80;

void Today(char (&text)[16])
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    std::snprintf(text, sizeof text, "%04u%02u%02u", now.wYear % 10000u, now.wMonth % 100u, now.wDay % 100u);
}

// The sections of one stored list: its head (LastDate, User_no, Count) and
// its entries, the head's name followed by " %d".
struct ListSections {
    std::string head;
    std::string Entry(int n) const { return head + " " + std::to_string(n); }
};

// "Pre Order" holds the list of the last user to save. Beside it each user
// keeps his own copy under "Pre Order of <account>", so that a session of
// another user (a customer after a trader's hand-over) does not take his
// pre-orders: an account of digits names its sections as it is, any other
// one in hexadecimal after a '#' (section names ignore case and cannot hold
// every character).
ListSections SharedList() { return {Head}; }

ListSections UserList(LPCSTR account)
{
    std::string name = "Pre Order of ";
    const std::string_view text(account);
    const bool digits =
        !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    if (digits) {
        name += text;
    } else {
        name += '#';
        for (unsigned char c : text) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X", c);
            name += hex;
        }
    }
    return {name};
}

// The number of entries the list's head gives when `account` saved it on
// `today` (byte comparisons); nothing for another day or another account.
std::optional<int> StoredCount(const ListSections &list, LPCSTR account, const char *today, LPCSTR file)
{
    char last[TextSize] = {}, user[TextSize] = {};
    GetPrivateProfileStringA(list.head.c_str(), "LastDate", "1900", last, TextSize, file);
    GetPrivateProfileStringA(list.head.c_str(), "User_no", "", user, TextSize, file);
    if (std::strcmp(last, today) != 0 || std::strcmp(user, account) != 0)
        return std::nullopt;
    return static_cast<int>(GetPrivateProfileIntA(list.head.c_str(), "Count", 0, file));
}

// The keys of one entry, as a section's NUL-separated lines.
std::string EntryKeys(const COrderRecord &order)
{
    std::string keys;
    char number[16];
    auto add = [&keys](const char *key, std::string_view value) {
        keys += key;
        keys += '=';
        keys += value;
        keys += '\0';
    };
    add("contr", FieldView(order.contract, sizeof order.contract));
    add("custid", FieldView(order.customer, sizeof order.customer));
    add("price", FieldView(order.price, sizeof order.price));
    std::snprintf(number, sizeof number, "%d", order.volume);
    add("vol", number);
    std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(order.flags));
    add("flag", number);
    add("map_no", FieldView(order.tradeCode, sizeof order.tradeCode));
    keys += '\0';
    return keys;
}

// Writes the list's entries, then its head.
void WriteList(ProfileWriter &writer, const ListSections &sections, LPCSTR account, const char *today,
               const std::list<COrderRecord> &list)
{
    writer.WriteString(sections.head.c_str(), "LastDate", today);
    writer.WriteString(sections.head.c_str(), "User_no", account);
    int n = 0;
    for (const COrderRecord &order : list)
        writer.WriteSection(sections.Entry(n++).c_str(), EntryKeys(order).c_str());
    char count[16];
    std::snprintf(count, sizeof count, "%d", n);
    writer.WriteString(sections.head.c_str(), "Count", count);
}

// A key's text cut to the record's field (on a character boundary).
void ReadField(LPCSTR section, LPCSTR key, char *field, size_t width, LPCSTR file)
{
    char text[TextSize] = {};
    GetPrivateProfileStringA(section, key, "", text, TextSize, file);
    PutField(field, width, text);
}

} // namespace

int LoadPreOrderList(LPCSTR file, LPCSTR account, std::list<COrderRecord> &list, int &localNumber)
{
    char today[16];
    Today(today);
    char last[TextSize] = {};
    GetPrivateProfileStringA(Head, "LastDate", "1900", last, TextSize, file);
    list.clear();
    if (std::strcmp(last, today) != 0) {
        WritePrivateProfileStringA(Head, "LastDate", today, file);
        WritePrivateProfileStringA(Head, "Count", "0", file);
        return 0;
    }
    // The shared list when this user saved it last, else his own copy.
    ListSections sections = SharedList();
    std::optional<int> stored = StoredCount(sections, account, today, file);
    if (!stored) {
        sections = UserList(account);
        stored = StoredCount(sections, account, today, file);
    }
    const int count = stored.value_or(0);

    int loaded = 0;
    for (int n = 0; n < count; ++n) {
        const std::string entry = sections.Entry(n);
        const char *section = entry.c_str();
        // A Count larger than what was saved (a hand-edited or damaged file) ends
        // at the first entry that is not there, instead of making empty orders.
        char probe[4];
        if (GetPrivateProfileSectionA(section, probe, sizeof probe, file) == 0)
            break;
        COrderRecord order{};
        PutField(order.account, sizeof order.account, account);
        char number[16];
        std::snprintf(number, sizeof number, "%04d", localNumber);
        PutField(order.localNumber, sizeof order.localNumber, number);
        ReadField(section, "custid", order.customer, sizeof order.customer, file);
        ReadField(section, "contr", order.contract, sizeof order.contract, file);
        ReadField(section, "price", order.price, sizeof order.price, file);
        ReadField(section, "map_no", order.tradeCode, sizeof order.tradeCode, file);
        order.volume = static_cast<int32_t>(GetPrivateProfileIntA(section, "vol", 0, file));
        order.volume2 = order.volume;
        // The flag byte keeps the low eight bits of what is stored.
        order.flags = static_cast<BYTE>(GetPrivateProfileIntA(section, "flag", 0, file));
        order.orderNumber = 0;
        order.dealtVolume = 0;
        list.push_back(order);
        ++localNumber;
        ++loaded;
    }
    return loaded;
}

void SavePreOrderList(ProfileWriter &writer, LPCSTR account, const std::list<COrderRecord> &list)
{
    char today[16];
    Today(today);
    WriteList(writer, SharedList(), account, today, list);
    WriteList(writer, UserList(account), account, today, list);
}

void SavePreOrderList(LPCSTR file, LPCSTR account, const std::list<COrderRecord> &list)
{
    // Every key and section goes into the file with one write: a write rewrites
    // the settings file, so a section at a time made the close's cost grow with
    // the square of the number of pre-orders.
    ProfileWriter writer(file);
    SavePreOrderList(writer, account, list);
    writer.Commit();
}
