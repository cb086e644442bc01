/*
 * Saves and restores list column layouts in a settings file, as 16-bit numbers stored under one
 * "Page" section and one "Width" section per list. Reading fills caller arrays with defaults.
 * Saving asks the list for its order and widths and passes them to the same writer.
 */
#include "consign/pages/ListLayout.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/appframe/CListCtrl.h"
#include "platform/win/Profile.h"

using namespace win;

// Each column count here is at most MAX_LAYOUT_COLUMNS, which SaveListLayout relies on for its
// fixed array.
const ListLayoutKey ListLayoutKeys[7] = {
    {"QOrder", 11},   {"QDeal", 11},    {"QFund", 11}, {"QPosition", 11},
    {"QContract", 7}, {"PreOrder", 8},  {"Plsz", 4},
};

namespace {

// Names longer than about 40 characters are cut by snprintf, and the resulting section names stay
// terminated.
struct Sections {
    char page[48];
    char width[48];
    Sections(LPCSTR name)
    {
        std::snprintf(page, sizeof page, "%s Page", name);
        std::snprintf(width, sizeof width, "%s Width", name);
    }
};

int ReadShort(LPCSTR section, int key, int fallback, LPCSTR file)
{
    char name[16];
    std::snprintf(name, sizeof name, "%d", key);
    // A stored 65535 comes back as -1, because the value is narrowed to 16 bits.
    return static_cast<int16_t>(GetPrivateProfileIntA(section, name, fallback, file));
}

void WriteNumber(ProfileWriter &writer, LPCSTR section, int key, int value)
{
    char name[16], text[16];
    std::snprintf(name, sizeof name, "%d", key);
    // Values are narrowed to 16 bits as well: 70000 is written as 4464.
    std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<int16_t>(value)));
    writer.WriteString(section, name, text);
}

} // namespace

void ReadListLayout(LPCSTR file, LPCSTR name, int *order, int *widths, int columns)
{
    const Sections s(name);
    for (int i = 0; i < columns; ++i) {
        order[i] = ReadShort(s.page, i, 0, file);
        const int width = ReadShort(s.width, i, -1, file);
        widths[i] = width < -1 ? -1 : width;
    }
}

void WriteListLayout(ProfileWriter &writer, LPCSTR name, const int *order, const int *widths, int columns)
{
    const Sections s(name);
    for (int i = 0; i < columns; ++i) {
        WriteNumber(writer, s.page, i, order[i]);
        WriteNumber(writer, s.width, i, widths[i]);
    }
}

void SaveListLayout(ProfileWriter &writer, LPCSTR name, const CListCtrl &list, int *order, int columns)
{
    int widths[MAX_LAYOUT_COLUMNS];
    // The cap keeps the reads within widths; order must still hold at least this many entries.
    columns = std::min(columns, MAX_LAYOUT_COLUMNS);
    list.GetColumnOrderArray(order, columns);
    for (int i = 0; i < columns; ++i)
        widths[i] = list.GetColumnWidth(i);
    WriteListLayout(writer, name, order, widths, columns);
}
