/*
 * Gives the order client's low-level text pieces: searches and field cuts in separator-ended C
 * strings, views and copies of fixed-width record fields that may lack a NUL, in-place trimming
 * and padding, registry reads and writes, virtual-key names and the customer-number check. The
 * fixed-width helpers all go through FieldView, which bounds each text with strnlen, so their
 * trimmed and copied forms never read past the field. CheckClientExists works on the shared
 * ClientList and trims its stored numbers in place as it compares, so a check changes the list.
 */
#include "consign/session/Helpers.h"

#include <cstring>

#include "consign/session/ConsignState.h"
#include "consign/session/RecordLists.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Text.h"

using namespace win;

int FindNthChar(const char *text, char c, int n)
{
    // n counts from 1; a zero or negative count, like a null text, finds nothing. Example: in
    // "a|b|c" with '|' and n 2, n falls to 1 at index 1 and to 0 at index 3, so 3 is returned.
    if (!text || n <= 0)
        return -1;
    for (int i = 0; text[i]; ++i)
        if (text[i] == c && --n == 0)
            return i;
    return -1;
}

char *GetField(const char *source, char *destination, char separator, int n, int size)
{
    if (!destination || size <= 0)
        return destination;
    // Emptying the destination first makes every early return below yield an empty string rather
    // than old contents.
    destination[0] = 0;
    if (!source || n <= 0)
        return destination;
    int start = 0;
    // Field 1 starts at offset 0; field n starts just after the (n-1)-th separator. Example:
    // "ab|cd|" with n 2 finds the first '|' at 2, starts at 3, ends at the '|' at 5 and copies
    // "cd".
    if (n > 1) {
        const int before = FindNthChar(source, separator, n - 1);
        if (before < 0)
            return destination;
        start = before + 1;
    }
    const char *end = std::strchr(source + start, separator);
    // A last field without a separator after it is not returned: n 3 in "ab|cd|ef" gives an empty
    // destination.
    if (!end)
        return destination;
    // Copy whole characters only: a GBK lead byte takes its trail byte with it.
    const unsigned char *p = reinterpret_cast<const unsigned char *>(source + start);
    const unsigned char *stop = reinterpret_cast<const unsigned char *>(end);
    int copied = 0;
    while (p < stop) {
        // A byte from 0x81 to 0xFE counts as a two-byte character only when its trail byte lies
        // before the separator; a lone lead byte at the field's end is copied as a single byte.
        const int width = (*p >= 0x81 && *p <= 0xFE && p + 1 < stop) ? 2 : 1;
        // size - 1 keeps room for the NUL; a two-byte character that would not fit stops the copy,
        // so the result may end one byte short of size - 1.
        if (copied + width > size - 1)
            break;
        std::memcpy(destination + copied, p, width);
        copied += width;
        p += width;
    }
    destination[copied] = 0;
    return destination;
}

std::string_view FieldView(const void *field, size_t width)
{
    const char *text = static_cast<const char *>(field);
    // strnlen stops at width, so a field filled to its last byte gives all width bytes without any
    // read beyond the field.
    return std::string_view(text, strnlen(text, width));
}

CString FieldText(const void *field, size_t width)
{
    const std::string_view text = FieldView(field, width);
    // The explicit length builds the string from the view alone, without needing a NUL in the
    // field.
    return CString(text.data(), static_cast<int>(text.size()));
}

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// Only spaces and tabs are cut; newlines and other whitespace stay.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}
} // namespace

CString TrimmedField(const void *field, size_t width)
{
    const std::string_view text = Trimmed(FieldView(field, width));
    return CString(text.data(), static_cast<int>(text.size()));
}

void PutField(void *field, size_t width, std::string_view text)
{
    GbkCopyToField(static_cast<char *>(field), width, text);
}

void PutField(void *field, size_t width, const char *text)
{
    PutField(field, width, std::string_view(text ? text : ""));
}

void TrimField(void *field, size_t width)
{
    const std::string_view text = Trimmed(FieldView(field, width));
    char *start = static_cast<char *>(field);
    // memmove is needed because the trimmed text overlaps the field when leading blanks were
    // dropped; the zero fill then covers the bytes both trims freed, e.g. " ab " in a width of 6
    // becomes "ab" and four zeros.
    std::memmove(start, text.data(), text.size());
    std::memset(start + text.size(), 0, width - text.size());
}

char *PadLeft(char *text, int width, char fill)
{
    if (!text || width < 0)
        return text;
    // Example: "42" with width 5 and '0' moves the two characters to offset 3, fills offsets 0 to
    // 2 and puts the NUL at 5, giving "00042"; a text longer than width is simply cut by the NUL
    // at width.
    const int length = static_cast<int>(std::strlen(text));
    if (length < width) {
        std::memmove(text + (width - length), text, length);
        std::memset(text, fill, width - length);
    }
    text[width] = 0;
    return text;
}

char *TrimRight(char *text)
{
    if (!text)
        return text;
    size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t'))
        --length;
    text[length] = 0;
    return text;
}

char *TrimLeft(char *text)
{
    if (!text)
        return text;
    size_t skip = 0;
    while (text[skip] == ' ' || text[skip] == '\t')
        ++skip;
    if (skip)
        std::memmove(text, text + skip, std::strlen(text + skip) + 1);
    return text;
}

char *TrimBoth(char *text)
{
    return TrimLeft(TrimRight(text));
}

LONG WriteRegistryValue(HKEY root, const char *subKey, const char *valueName, const void *data,
                        DWORD type, DWORD size)
{
    HKEY key = 0;
    DWORD disposition = 0;
    const LONG opened = RegCreateKeyExA(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        KEY_ALL_ACCESS, nullptr, &key, &disposition);
    if (opened != ERROR_SUCCESS)
        return opened;
    RegSetValueExA(key, valueName, 0, type, static_cast<const BYTE *>(data), size);
    return RegCloseKey(key);
}

void ReadRegistryValue(HKEY root, const char *subKey, const char *valueName, void *buffer,
                       DWORD *type, DWORD *size)
{
    HKEY key = 0;
    DWORD disposition = 0;
    // type and size go straight to RegQueryValueExA, so *size must hold the buffer's capacity on
    // entry and holds the value's length afterwards.
    if (RegCreateKeyExA(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &key, &disposition) != ERROR_SUCCESS)
        return;
    RegQueryValueExA(key, valueName, nullptr, type, static_cast<BYTE *>(buffer), size);
    RegCloseKey(key);
}

CString GetKeyName(int virtualKey)
{
    // Digits and capital letters are their own virtual-key codes, so the code is returned as that
    // character: 0x41 gives "A".
    if ((virtualKey >= 0x30 && virtualKey <= 0x39) || (virtualKey >= 0x41 && virtualKey <= 0x5A))
        return CString(static_cast<char>(virtualKey));
    // Function keys: 112 gives "F1", 123 gives "F12".
    if (virtualKey >= 112 && virtualKey <= 123) {
        CString name;
        name.Format("F%d", virtualKey - 111);
        return name;
    }
    // Numeric-keypad digits: 96 gives " ([Extended]0) ", 105 gives " ([Extended]9) ".
    if (virtualKey >= 96 && virtualKey <= 105) {
        CString name;
        name.Format(" ([Extended]%d) ", virtualKey - 96);
        return name;
    }
    struct KeyName {
        int code;
        const char *name;
    };
    static const KeyName kNames[] = {
        {186, ";"}, {187, "="}, {188, ","}, {189, "-"}, {190, "."}, {191, "/"}, {192, "`"},
        {219, "["}, {220, "\\"}, {221, "]"}, {222, "'"},
        {3, " (Cancel) "}, {8, " (Back Space) "}, {9, " (Tab) "}, {12, " (Clear) "},
        {13, " (Return) "}, {16, " (Shift) "}, {17, " (Ctrl) "}, {18, " (Alt) "},
        {19, " (Pause) "}, {20, " (Caps Lock) "}, {27, " (Esc) "}, {32, " (Space) "},
        {33, " (Page Up) "}, {34, " (Page Dawn) "}, {35, " (End) "}, {36, " (Home) "},
        {37, " (Left Arrow) "}, {38, " (Up Arrow) "}, {39, " (Right Arrow) "},
        {40, " (Down Arrow) "}, {44, " (Print Screen) "}, {45, " (Insert) "}, {46, " (Delete) "},
        {91, " (Left Windows) "}, {92, " (Right Windows) "}, {93, " (Menu) "}, {95, " (Sleep) "},
        {106, " ([Extended]*) "}, {107, " ([Extended]+) "}, {109, " ([Extended]-) "},
        {110, " ([Extended].) "}, {111, " ([Extended]/) "}, {144, " (Num Lock) "},
        {145, " (Scroll Lock) "}, {255, " (WakeUp/ShutDown) "}};
    // A linear search of the remaining named codes; an unmatched code such as 0 gives an empty
    // name.
    for (const KeyName &k : kNames)
        if (k.code == virtualKey)
            return CString(k.name);
    return CString();
}

int CheckClientExists(const char *customer)
{
    if (!customer || !*customer)
        return 0;
    // The wildcard is tested before the empty-list check, so "*" passes even with no customers
    // loaded.
    if (std::strcmp(customer, "*") == 0)
        return 1;
    if (ClientList.empty())
        return 0;
    for (CClientRecord &client : ClientList) {
        // The stored number is trimmed in place before comparing, so the list's fields change; the
        // given number is not trimmed, so one with surrounding blanks never matches.
        TrimField(client.customer, sizeof client.customer);
        if (FieldView(client.customer, sizeof client.customer) == customer)
            return 1;
    }
    // Only a non-empty list without a match reaches the box.
    MessageBoxA(0, "客户不存在", ProgramName(), MB_OK);
    return 0;
}
