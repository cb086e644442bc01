/*
 * Keeps an ordered list of AnsiString lines and converts between that list and one text with a
 * CRLF after every line. SetText splits on CR, LF or CRLF and replaces the whole list, Text joins
 * it back, and LoadFromFile and SaveToFile pass file bytes through these two via ProfileStore.
 * Calls that take an index answer out-of-range input with false or an empty string instead of
 * failing, and IndexOf compares without regard to ASCII case.
 */
#include "platform/win/TStringList.h"

#include <climits>
#include <string>
#include <string_view>

#include "platform/win/Profile.h"
#include "platform/win/Text.h"

namespace win {
namespace {

// Takes Length bytes rather than stopping at a zero byte, so an embedded zero stays part of the
// text.
std::string_view BytesOf(const AnsiString &s) { return std::string_view(s.c_str(), static_cast<size_t>(s.Length())); }

} // namespace

int TStringList::Add(const AnsiString &s)
{
    items_.push_back(s);
    // The new line is the last one: adding to a list of two returns 2.
    return Count() - 1;
}

bool TStringList::Insert(int index, const AnsiString &s)
{
    // index == Count() is allowed and appends at the end.
    if (index < 0 || index > Count())
        return false;
    items_.insert(items_.begin() + index, s);
    return true;
}

bool TStringList::Delete(int index)
{
    if (index < 0 || index >= Count())
        return false;
    items_.erase(items_.begin() + index);
    return true;
}

const AnsiString &TStringList::Strings(int index) const
{
    static const AnsiString empty;
    // An index out of range gives a shared static empty string, which stays valid after the call
    // returns.
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)] : empty;
}

int TStringList::IndexOf(const AnsiString &s) const
{
    // Linear scan: among duplicates the first wins, and -1 means none matched.
    for (int i = 0; i < Count(); ++i)
        if (GbkEqualNoCase(BytesOf(items_[static_cast<size_t>(i)]), BytesOf(s)))
            return i;
    return -1;
}

AnsiString TStringList::Text() const
{
    std::string text;
    for (const AnsiString &s : items_) {
        text += BytesOf(s);
        // The last line gets a CRLF too: {"a","b"} gives "a\r\nb\r\n", and an empty list gives an
        // empty text.
        text += "\r\n";
    }
    return AnsiString(text.data(), static_cast<int>(text.size()));
}

void TStringList::SetText(const AnsiString &text)
{
    std::string_view t = BytesOf(text);
    std::vector<AnsiString> lines;
    size_t start = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        // A lone CR and a lone LF each end a line, so "a\r\rb" gives "a", "" and "b".
        if (t[i] != '\r' && t[i] != '\n')
            continue;
        lines.emplace_back(t.data() + start, static_cast<int>(i - start));
        // CRLF is one break; skipping the LF keeps it from adding an empty line.
        if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Text after the last break becomes a last line, while a trailing break adds none, so
    // SetText(Text()) restores lines that hold no CR or LF.
    if (start < t.size())
        lines.emplace_back(t.data() + start, static_cast<int>(t.size() - start));
    items_ = std::move(lines);
}

bool TStringList::LoadFromFile(const AnsiString &fileName)
{
    std::string bytes;
    if (!ProfileStore::ReadBytes(BytesOf(fileName), bytes))
        return false;
    // AnsiString takes an int length, so larger files are refused.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY); // beyond what a string can hold
        return false;
    }
    SetText(AnsiString(bytes.data(), static_cast<int>(bytes.size())));
    return true;
}

bool TStringList::SaveToFile(const AnsiString &fileName) const
{
    return ProfileStore::WriteBytes(BytesOf(fileName), BytesOf(Text())) != FALSE;
}

} // namespace win
