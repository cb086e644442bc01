/*
 * Converts text between the GBK family, UTF-8 and UTF-16, and handles GBK strings a character at a
 * time rather than a byte at a time. Convert runs iconv in either direction between GBK and UTF-8,
 * one locked descriptor per direction, and replaces each bad sequence with a single character. The
 * UTF-16 functions go through UTF-8 with hand-written UTF-8 coding. GbkCharLength is the shared
 * stepping rule: cutting, searching and case mapping walk the text with it, so a trail byte is
 * never taken for a character of its own.
 */
#include "platform/win/Text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace win {
namespace {

// iconv descriptors are not thread-safe; each conversion direction keeps one
// descriptor behind a lock, opened on first use.
struct Converter {
    // Only the pointers are kept; the string literals passed below last for the whole program.
    Converter(const char *toCode, const char *fromCode) : to(toCode), from(fromCode) {}
    const char *to;
    const char *from;
    // (iconv_t)-1 means not yet open; it is also what iconv_open returns on failure, so a failed
    // open is tried again on the next call.
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    std::mutex lock;
};

Converter gbkToUtf8{"UTF-8", "GB18030"};
Converter utf8ToGbk{"GBK", "UTF-8"};

// Runs `in` through the converter; on a sequence the target cannot take (or the
// source does not hold), writes `replacement` and skips one input character.
std::string Convert(Converter &c, std::string_view in, std::string_view replacement,
                    bool sourceIsGbk)
{
    std::lock_guard<std::mutex> guard(c.lock);
    // If the descriptor cannot be opened, the input comes back unchanged.
    if (c.cd == reinterpret_cast<iconv_t>(-1)) {
        c.cd = iconv_open(c.to, c.from);
        if (c.cd == reinterpret_cast<iconv_t>(-1))
            return std::string(in);
    }
    // Clears any shift state a previous caller left on the shared descriptor.
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    out.reserve(in.size() * 3 / 2 + 8);
    char *src = const_cast<char *>(in.data());
    size_t srcLeft = in.size();
    char buf[1024];
    while (srcLeft > 0) {
        char *dst = buf;
        size_t dstLeft = sizeof buf;
        size_t r = iconv(c.cd, &src, &srcLeft, &dst, &dstLeft);
        // Keeps whatever iconv wrote before it stopped, whether it finished, filled buf or hit a
        // bad sequence.
        out.append(buf, dst - buf);
        if (r != static_cast<size_t>(-1))
            continue;
        // E2BIG only means buf was full; its contents are already in out, so the loop simply goes
        // on.
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL: replace one character and go on.
        size_t skip = 1;
        if (sourceIsGbk && static_cast<unsigned char>(*src) == 0x80) {
            // The code page's single byte 0x80 is the euro sign, which the
            // encoder writes so; GB18030 has it elsewhere.
            out.append("\xE2\x82\xAC");
        } else {
            out.append(replacement);
        }
        if (sourceIsGbk) {
            // Skips one whole GBK character, for example two bytes for a lead byte followed by a
            // valid trail byte.
            skip = GbkCharLength(src, srcLeft);
        } else {
            unsigned char b = static_cast<unsigned char>(*src);
            // The lead byte gives the expected length, e.g. 0xE4 announces three bytes; only the
            // continuation bytes actually present are skipped.
            skip = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            // Skip continuation bytes only when they are really there.
            size_t i = 1;
            while (i < skip && i < srcLeft && (static_cast<unsigned char>(src[i]) & 0xC0) == 0x80)
                ++i;
            skip = i;
        }
        if (skip > srcLeft)
            skip = srcLeft;
        src += skip;
        srcLeft -= skip;
        // Clears the state the failed sequence left before converting resumes.
        iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

bool IsAsciiOnly(std::string_view s)
{
    // ASCII text is identical in every encoding used here, so callers return it without taking the
    // lock or calling iconv.
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

} // namespace

size_t GbkCharLength(const char *s, size_t avail)
{
    if (avail == 0)
        return 0;
    unsigned char lead = static_cast<unsigned char>(s[0]);
    // A byte that is not a lead byte, or a lead byte at the very end, counts as one.
    if (!IsGbkLeadByte(lead) || avail < 2)
        return 1;
    unsigned char second = static_cast<unsigned char>(s[1]);
    // A digit as the second byte marks the four-byte form; if fewer than four bytes remain, only
    // the lead byte counts.
    if (second >= 0x30 && second <= 0x39)
        return avail >= 4 ? 4 : 1;
    if (second >= 0x40 && second <= 0xFE && second != 0x7F)
        return 2;
    // A lead byte followed by an invalid byte stands alone: 0x81 0x20 gives 1, so the space is
    // read as its own character.
    return 1;
}

std::string GbkToUtf8(std::string_view gbk)
{
    if (IsAsciiOnly(gbk))
        return std::string(gbk);
    return Convert(gbkToUtf8, gbk, "\xEF\xBF\xBD", true);
}

std::string Utf8ToGbk(std::string_view utf8)
{
    if (IsAsciiOnly(utf8))
        return std::string(utf8);
    return Convert(utf8ToGbk, utf8, "?", false);
}

std::u16string GbkToUtf16(std::string_view gbk)
{
    std::string utf8 = GbkToUtf8(gbk);
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        char32_t cp;
        size_t n;
        if (b < 0x80) { cp = b; n = 1; }
        else if (b < 0xE0) { cp = b & 0x1F; n = 2; }
        else if (b < 0xF0) { cp = b & 0x0F; n = 3; }
        else { cp = b & 0x07; n = 4; }
        // Stops at the end of the input; a cut-off sequence keeps only the bits it has.
        for (size_t k = 1; k < n && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += n;
        // GBK A3 A0 decodes to the private-use U+E5E5, which fonts have no glyph
        // for; Chinese Windows fonts show it as a full-width blank, and so do we.
        if (cp == 0xE5E5)
            cp = 0x3000;
        // Outside the basic plane the code point becomes a surrogate pair: U+20000 gives 0xD840
        // 0xDC00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Utf16ToGbk(std::u16string_view utf16)
{
    std::string utf8;
    utf8.reserve(utf16.size() * 3);
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        // A high surrogate followed by a low one combines into a single code point; any other
        // surrogate becomes '?'.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = '?';
        }
        if (cp < 0x80) {
            utf8.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            utf8.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            utf8.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            utf8.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            utf8.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            utf8.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    // The GBK encoding itself is left to the iconv path, ASCII shortcut included.
    return Utf8ToGbk(utf8);
}

bool GbkHolds(char16_t c)
{
    if (c < 0x80)
        return true;
    if (c >= 0xD800 && c < 0xE000)
        return false;
    // A single character converting to exactly "?" had no GBK form; '?' itself never gets here
    // because of the ASCII test.
    return Utf16ToGbk(std::u16string_view(&c, 1)) != "?";
}

size_t GbkFitLength(std::string_view text, size_t maxBytes)
{
    size_t pos = 0;
    while (pos < text.size()) {
        size_t n = GbkCharLength(text.data() + pos, text.size() - pos);
        // Stops before a character that would cross the limit: "ab" followed by one double-byte
        // character, with maxBytes 3, gives 2.
        if (pos + n > maxBytes)
            break;
        pos += n;
    }
    return pos;
}

std::string GbkCut(std::string_view text, size_t maxBytes)
{
    return std::string(text.substr(0, GbkFitLength(text, maxBytes)));
}

size_t GbkCopyToField(char *field, size_t fieldSize, std::string_view text)
{
    // A zero-size field is not written at all.
    if (fieldSize == 0)
        return 0;
    size_t n = GbkFitLength(text, fieldSize);
    std::memcpy(field, text.data(), n);
    // When the text fills the whole field, no terminating zero is written.
    std::memset(field + n, 0, fieldSize - n);
    return n;
}

size_t GbkFind(std::string_view text, std::string_view sub, size_t from)
{
    // Allowing i == text.size() lets an empty sub match at the end; the loop stops once sub no
    // longer fits.
    for (size_t i = from; i <= text.size() && sub.size() <= text.size() - i;) {
        if (text.substr(i, sub.size()) == sub)
            return i;
        if (i == text.size())
            break;
        // Steps by whole characters, so a match cannot start on a trail byte.
        i += GbkCharLength(text.data() + i, text.size() - i);
    }
    return std::string_view::npos;
}

namespace {
template <typename F>
LPSTR MapAsciiLetters(LPSTR text, F map)
{
    if (!text)
        return text;
    size_t len = std::strlen(text);
    for (size_t i = 0; i < len;) {
        size_t n = GbkCharLength(text + i, len - i);
        // Only single-byte characters are mapped; a trail byte in the ASCII letter range is left
        // as it is.
        if (n == 1)
            text[i] = map(text[i]);
        i += n;
    }
    return text;
}
char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
} // namespace

LPSTR CharUpperA(LPSTR text) { return MapAsciiLetters(text, Upper); }
LPSTR CharLowerA(LPSTR text) { return MapAsciiLetters(text, Lower); }

std::string GbkUpper(std::string_view text)
{
    std::string s(text);
    for (size_t i = 0; i < s.size();) {
        size_t n = GbkCharLength(s.data() + i, s.size() - i);
        if (n == 1)
            s[i] = Upper(s[i]);
        i += n;
    }
    return s;
}

bool GbkEqualNoCase(std::string_view a, std::string_view b)
{
    // Uppercasing keeps the length, so strings of different lengths are never equal and skip the
    // copies.
    return a.size() == b.size() && GbkUpper(a) == GbkUpper(b);
}

int lstrcmpiA(LPCSTR a, LPCSTR b)
{
    std::string ua = GbkUpper(a ? a : "");
    std::string ub = GbkUpper(b ? b : "");
    int r = std::strcmp(ua.c_str(), ub.c_str());
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int lstrcmpA(LPCSTR a, LPCSTR b)
{
    int r = std::strcmp(a ? a : "", b ? b : "");
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int lstrlenA(LPCSTR s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

LPSTR lstrcpyA(LPSTR dst, LPCSTR src)
{
    if (!dst)
        return nullptr;
    return std::strcpy(dst, src ? src : "");
}

LPSTR lstrcpynA(LPSTR dst, LPCSTR src, int n)
{
    if (!dst || n <= 0)
        return dst;
    size_t i = 0;
    if (src)
        for (; i + 1 < static_cast<size_t>(n) && src[i]; ++i)
            dst[i] = src[i];
    dst[i] = '\0';
    return dst;
}

LPSTR lstrcatA(LPSTR dst, LPCSTR src)
{
    if (!dst)
        return nullptr;
    return std::strcat(dst, src ? src : "");
}

std::string FormatV(const char *format, va_list args)
{
    std::string out;
    if (!format)
        return out;
    va_list again;
    va_copy(again, args);
    // The first pass only measures and uses up args, so the second pass reads the copy made above.
    int n = std::vsnprintf(nullptr, 0, format, args);
    // An empty result or a formatting error (n <= 0) gives an empty string.
    if (n > 0) {
        out.resize(static_cast<size_t>(n));
        // Passing size+1 lets vsnprintf put its terminating zero at out[n], which std::string
        // already keeps.
        std::vsnprintf(out.data(), out.size() + 1, format, again);
    }
    va_end(again);
    return out;
}

} // namespace win
