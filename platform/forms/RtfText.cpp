#include "platform/forms/RtfText.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/win/Text.h"

namespace win {

namespace {

constexpr int kGbkCodePage = 936;

// Writes one byte as \'hh with lowercase hex digits, e.g. 0xB0 becomes \'b0.
void AppendHex(std::string &out, unsigned char byte)
{
    static const char digits[] = "0123456789abcdef";
    out += "\\'";
    out += digits[byte >> 4];
    out += digits[byte & 15];
}

// A name or a line of text: ASCII as it is (with \, { and } escaped), tabs as
// \tab, and every byte of other characters, control bytes and `extra` as \'hh.
void AppendEscaped(std::string &out, std::string_view text, char extra = 0)
{
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            // A byte of 0x80 or more takes its whole character as GbkCharLength measures it, so a
            // trail byte equal to '\\', '{' or '}' is written as hex rather than read as an RTF
            // special.
            size_t n = GbkCharLength(text.data() + i, text.size() - i);
            for (size_t k = 0; k < n; ++k)
                AppendHex(out, static_cast<unsigned char>(text[i + k]));
            i += n;
            continue;
        }
        if (c == '\t') {
            out += "\\tab ";
        } else if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F || (extra && c == static_cast<unsigned char>(extra))) {
            AppendHex(out, c);
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
}

// The code page of a font's character set (\fcharsetN); 0 for the document's.
int CodePageOfCharset(int charset)
{
    // An unknown character set gives 0, so CodePage falls back to the document's code page. For
    // example, \fcharset134 gives 936, whose bytes TextByte passes through unconverted.
    switch (charset) {
    case 0: return 1252;
    case 2: return 1252;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 0;
    }
}

// What a group's text is for.
enum class Dest { Text, FontTable, ColorTable, Skip };

// What a group's text is for and the character and paragraph formatting in
// force; a group gets a copy of its parent's and gives it up at its end.
struct GroupState {
    Dest dest = Dest::Text;
    // -1 means no font chosen, which finds no name or code page in the reader's maps.
    int font = -1;
    int uc = 1;
    // 0 means no size was given, so the control's own size applies.
    int halfPoints = 0;
    int color = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    RtfAlign align = RtfAlign::Left;
};

// Bounds on what damaged or hostile rich text can make the reader keep.
constexpr size_t kMaxColors = 4096;
constexpr size_t kMaxFonts = 4096;
constexpr size_t kMaxFontName = 128;

// Control words whose group is left out with all it holds.
bool IsSkippedDestination(std::string_view word)
{
    static const char *const words[] = {
        "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf",
        "footer", "footerl", "footerr", "footerf", "footnote", "fldinst", "listtable", "listoverridetable",
        "rsidtbl", "revtbl", "generator", "xmlnstbl", "themedata", "colorschememapping", "latentstyles",
        "datastore", "filetbl", "private", "pn", "shp", "xe", "tc", "txe", "nonshppict", "bkmkstart",
        "bkmkend", "annotation", "atnid", "atnauthor", "mmathPr", "pgdsctbl"};
    for (const char *w : words)
        if (word == w)
            return true;
    return false;
}

// Characters some control words stand for.
char16_t SymbolOf(std::string_view word)
{
    static const struct {
        const char *word;
        char16_t ch;
    } symbols[] = {{"emdash", u'\u2014'},    {"endash", u'\u2013'},    {"bullet", u'\u2022'},
                   {"lquote", u'\u2018'},    {"rquote", u'\u2019'},    {"ldblquote", u'\u201C'},
                   {"rdblquote", u'\u201D'}, {"emspace", u' '},        {"enspace", u' '},
                   {"qmspace", u' '}};
    for (const auto &s : symbols)
        if (word == s.word)
            return s.ch;
    // 0 means no symbol; Word's if-initialiser reads it as false.
    return 0;
}

// Run consumes the input and moves the text out, so each Reader gives its text once.
class Reader {
public:
    // With a document, the formatting is kept as well.
    Reader(std::string_view in, RtfDocument *document) : in_(in), doc_(document) {}
    // Each handle iconv_open gave is closed; failed opens are cached as (iconv_t)-1 and are
    // skipped here.
    ~Reader()
    {
        for (auto &entry : converters_)
            if (entry.second != reinterpret_cast<iconv_t>(-1))
                iconv_close(entry.second);
    }
    // Copying is deleted so the cached iconv handles are closed only once.
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    std::string Run()
    {
        // Bytes after the outermost group closes are ignored. Bare CR and LF bytes are never text;
        // only words such as \par or an escaped line end break a line.
        while (pos_ < in_.size() && !done_) {
            char c = in_[pos_++];
            if (c == '{')
                OpenGroup();
            else if (c == '}')
                CloseGroup();
            else if (c == '\\')
                ControlSequence();
            else if (c != '\r' && c != '\n')
                TextByte(static_cast<unsigned char>(c));
        }
        // Buffered text is converted first, then a last line without a CRLF gets its alignment, so
        // Aligns has one entry per line. For example, "{\rtf1 a\par b}" gives "a\r\nb" and two
        // alignments.
        Flush();
        if (doc_ && !out_.empty() && !(out_.size() >= 2 && out_.compare(out_.size() - 2, 2, "\r\n") == 0))
            doc_->Aligns.push_back(lastAlign_);
        return std::move(out_);
    }

private:
    // Every caller first makes sure stack_ is nonempty, either directly or through Skipping.
    GroupState &State() { return stack_.back(); }

    void OpenGroup()
    {
        Flush();
        skipFallback_ = 0;
        if (stack_.empty())
            stack_.push_back(GroupState{});
        else
            stack_.push_back(stack_.back());
    }

    void CloseGroup()
    {
        Flush();
        skipFallback_ = 0;
        // A colour whose components were given but whose ';' never came is still added when its
        // table's group closes.
        if (!stack_.empty() && stack_.back().dest == Dest::ColorTable && colorPending_)
            EndColor();
        if (!stack_.empty())
            stack_.pop_back();
        // Closing the outermost group ends the reading. Otherwise the parent's alignment becomes
        // the one for a final line without a CRLF.
        if (stack_.empty())
            done_ = true;
        else
            lastAlign_ = State().align;
    }

    // The format of the text that comes now; a stretch starts where it changes.
    void MarkFormat()
    {
        // Formats are recorded only when a document is given.
        if (!doc_ || stack_.empty())
            return;
        const GroupState &g = State();
        RtfCharFormat f;
        if (auto it = fontNames_.find(g.font); it != fontNames_.end())
            f.Font = AnsiString(it->second.data(), static_cast<int>(it->second.size()));
        f.HalfPoints = g.halfPoints;
        if (g.color >= 0 && static_cast<size_t>(g.color) < colors_.size() && colors_[size_t(g.color)].given) {
            f.HasColor = true;
            f.Color = colors_[size_t(g.color)].rgb;
        }
        f.Bold = g.bold;
        f.Italic = g.italic;
        f.Underline = g.underline;
        // A stretch is added only when the format changes. If the last stretch has no text yet,
        // its format is replaced instead, so \b\i before "x" give one bold-italic stretch at that
        // offset.
        if (doc_->Runs.empty() || !(doc_->Runs.back().Format == f)) {
            if (!doc_->Runs.empty() && doc_->Runs.back().Start == out_.size())
                doc_->Runs.back().Format = f;
            else
                doc_->Runs.push_back({out_.size(), f});
        }
    }

    // A paragraph or a line ends: its alignment is the one in force.
    void LineBreak()
    {
        // Line breaks inside font, colour or skipped groups are dropped.
        if (Skipping())
            return;
        Flush();
        MarkFormat();
        out_ += "\r\n";
        if (doc_)
            doc_->Aligns.push_back(State().align);
    }

    void EndColor()
    {
        // At most kMaxColors entries are kept. Later entries are read and dropped, so their \cf
        // numbers find no colour.
        if (colors_.size() < kMaxColors)
            colors_.push_back(color_);
        color_ = Color{};
        colorPending_ = false;
    }

    bool Skipping() const { return stack_.empty() || stack_.back().dest != Dest::Text; }

    // One character of a \uN fallback, if one is still to be left out.
    bool TakeFallback()
    {
        if (skipFallback_ <= 0)
            return false;
        --skipFallback_;
        return true;
    }

    int CodePage()
    {
        // A font with no code page, or with 0 from an unknown charset, uses the document's code
        // page from \ansicpg, which is GBK by default.
        auto it = fontCodePages_.find(State().font);
        if (it != fontCodePages_.end() && it->second != 0)
            return it->second;
        return documentCodePage_;
    }

    void TextByte(unsigned char c)
    {
        if (stack_.empty())
            return;
        // Font and colour table text never reaches the output; in the colour table only ';'
        // matters, as it ends an entry.
        if (State().dest == Dest::FontTable) {
            FontTableByte(c);
            return;
        }
        if (State().dest == Dest::ColorTable) {
            if (c == ';')
                EndColor();
            return;
        }
        if (Skipping() || TakeFallback())
            return;
        if (c < 0x20 && c != '\t')
            return;
        // ASCII bytes are appended as they are, after flushing buffered text so the order is kept.
        if (c < 0x80) {
            FlushBytes();
            FlushUnicode();
            MarkFormat();
            out_ += static_cast<char>(c);
            return;
        }
        int cp = CodePage();
        // GBK bytes need no conversion, as out_ is GBK.
        if (cp == kGbkCodePage) {
            FlushBytes();
            FlushUnicode();
            MarkFormat();
            out_ += static_cast<char>(c);
            return;
        }
        // Bytes of other code pages are collected so that a multibyte character is converted
        // whole. A change of code page first flushes what was collected under the old one.
        if (!bytes_.empty() && bytesCodePage_ != cp)
            FlushBytes();
        FlushUnicode();
        bytesCodePage_ = cp;
        bytes_ += static_cast<char>(c);
    }

    // A font's name runs up to its ';'. Names are kept as GBK; a byte of
    // another code page's name stands as '?'.
    void FontTableByte(unsigned char c)
    {
        // A ';' stores the name under its font number, trimmed of leading spaces. A new number
        // past kMaxFonts is dropped, but a font already stored may still be renamed.
        if (c == ';') {
            if (currentFont_ >= 0 && (fontNames_.size() < kMaxFonts || fontNames_.count(currentFont_))) {
                const size_t first = fontName_.find_first_not_of(' ');
                fontNames_[currentFont_] = first == std::string::npos ? std::string() : fontName_.substr(first);
            }
            fontName_.clear();
            currentFont_ = -1;
            return;
        }
        // Bytes before any \fN, past kMaxFontName or below 0x20 are dropped.
        if (currentFont_ < 0 || fontName_.size() >= kMaxFontName || c < 0x20)
            return;
        const auto cp = fontCodePages_.find(currentFont_);
        // Non-ASCII bytes are kept only where the font's code page is unset, 0 or GBK. For
        // example, the non-ASCII bytes of a \fcharset128 name become '?'.
        const bool gbk = cp == fontCodePages_.end() || cp->second == 0 || cp->second == kGbkCodePage;
        fontName_ += static_cast<char>(c < 0x80 || gbk ? c : '?');
    }

    // Appends GBK text such as a tab or a space, after flushing buffered text and marking the
    // format; nothing is added in non-text groups.
    void Emit(std::string_view gbk)
    {
        if (Skipping())
            return;
        Flush();
        MarkFormat();
        out_ += gbk;
    }

    void EmitUnicode(char16_t ch)
    {
        if (Skipping())
            return;
        FlushBytes();
        unicode_ += ch;
    }

    // At most one of the two buffers holds text at any time, because adding to one flushes the
    // other, so this order never reorders text.
    void Flush()
    {
        FlushBytes();
        FlushUnicode();
    }

    void FlushUnicode()
    {
        if (unicode_.empty())
            return;
        AppendUnicode(unicode_);
        unicode_.clear();
    }

    // Control characters other than the tab are no text, whichever way they came.
    void AppendUnicode(std::u16string &text)
    {
        std::erase_if(text, [](char16_t ch) { return ch < 0x20 && ch != u'\t'; });
        if (text.empty())
            return;
        MarkFormat();
        out_ += Utf16ToGbk(text);
    }

    // Bytes of a code page other than GBK's, through that code page.
    void FlushBytes()
    {
        if (bytes_.empty())
            return;
        // A code page iconv cannot open turns every byte into '?'.
        iconv_t cd = Converter(bytesCodePage_);
        std::u16string text;
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            text.assign(bytes_.size(), u'?');
        } else {
            // Resetting the shift state keeps a previous flush from affecting this one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            char *src = bytes_.data();
            size_t srcLeft = bytes_.size();
            while (srcLeft > 0) {
                char16_t buf[256];
                char *dst = reinterpret_cast<char *>(buf);
                size_t dstLeft = sizeof buf;
                // Output comes in chunks of 256 units; E2BIG only means the chunk is full, and the
                // loop goes on.
                size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
                text.append(buf, (reinterpret_cast<char16_t *>(dst) - buf));
                // For a byte iconv cannot convert, or an incomplete sequence at the end, one '?'
                // stands for that byte. The byte is skipped and the state is reset; for example, a
                // lone lead byte at the end of the buffer gives '?'.
                if (r == static_cast<size_t>(-1) && errno != E2BIG) {
                    text += u'?';
                    ++src;
                    --srcLeft;
                    iconv(cd, nullptr, nullptr, nullptr, nullptr);
                }
            }
        }
        bytes_.clear();
        AppendUnicode(text);
    }

    iconv_t Converter(int codePage)
    {
        // Converters are cached by code page, including failures, so iconv_open is tried once per
        // code page.
        auto it = converters_.find(codePage);
        if (it != converters_.end())
            return it->second;
        char name[24];
        // Code pages 950 and 10000 have their own iconv names; the rest use the CPn form, e.g.
        // 1252 opens "CP1252".
        if (codePage == 950)
            std::snprintf(name, sizeof name, "BIG5");
        else if (codePage == 10000)
            std::snprintf(name, sizeof name, "MACINTOSH");
        else
            std::snprintf(name, sizeof name, "CP%d", codePage);
        iconv_t cd = iconv_open("UTF-16LE", name);
        converters_[codePage] = cd;
        return cd;
    }

    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    static int HexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    void ControlSequence()
    {
        // A backslash at the very end of the input is ignored.
        if (pos_ >= in_.size())
            return;
        char c = in_[pos_];
        if (IsLetter(c)) {
            ControlWord();
            return;
        }
        ++pos_;
        switch (c) {
        case '\'': {
            // \'hh needs two hex digits. If either is missing, the escape is dropped and the
            // characters after it are read as text.
            int hi = pos_ < in_.size() ? HexValue(in_[pos_]) : -1;
            int lo = pos_ + 1 < in_.size() ? HexValue(in_[pos_ + 1]) : -1;
            if (hi < 0 || lo < 0)
                return;
            pos_ += 2;
            // The byte goes through TextByte as if it had been written literally, so code-page
            // handling and fallback skipping apply to it.
            TextByte(static_cast<unsigned char>(hi * 16 + lo));
            return;
        }
        case '\\':
        case '{':
        case '}':
            // An escaped backslash or brace is text.
            TextByte(static_cast<unsigned char>(c));
            return;
        case '*':
            // \* marks the group as an ignorable destination, skipped whatever word follows.
            if (!stack_.empty())
                State().dest = Dest::Skip;
            return;
        case '\r':
        case '\n':
            // An escaped CR or LF is a paragraph break, unless it is taken as a fallback
            // character.
            if (!TakeFallback())
                LineBreak();
            return;
        case '~':
            if (!TakeFallback())
                Emit(" ");
            return;
        case '_':
            if (!TakeFallback())
                Emit("-");
            return;
        default:
            // Other control symbols, such as \-, give nothing but still count as a fallback
            // character.
            TakeFallback();
            return;
        }
    }

    void ControlWord()
    {
        // A word is a run of letters, then an optional number. '-' counts only when a digit
        // follows it, and one space after the word belongs to it.
        size_t start = pos_;
        while (pos_ < in_.size() && IsLetter(in_[pos_]))
            ++pos_;
        std::string_view word = in_.substr(start, pos_ - start);
        bool hasParam = false;
        bool negative = false;
        long long param = 0;
        if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && IsDigit(in_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        while (pos_ < in_.size() && IsDigit(in_[pos_])) {
            hasParam = true;
            // Digits stop adding once the value passes INT_MAX, so the long long cannot overflow,
            // and the result is capped. For example, \fs99999999999 reads as INT_MAX and is then
            // clamped by FormatWord to 3276.
            if (param <= INT_MAX)
                param = param * 10 + (in_[pos_] - '0');
            ++pos_;
        }
        if (pos_ < in_.size() && in_[pos_] == ' ')
            ++pos_;
        if (param > INT_MAX)
            param = INT_MAX;
        if (negative)
            param = -param;
        Word(word, hasParam, static_cast<int>(param));
    }

    void Word(std::string_view word, bool hasParam, int param)
    {
        // \bin is handled before any other check, even in skipped groups, because its N raw bytes
        // may hold braces or backslashes. The skip is cut to the bytes left, and a negative or
        // missing N skips nothing.
        if (word == "bin") {
            // Binary data: its bytes are never text.
            size_t n = param > 0 ? static_cast<size_t>(param) : 0;
            pos_ += n < in_.size() - pos_ ? n : in_.size() - pos_;
            return;
        }
        // In a skipped group every other word is ignored, including words in nested groups, as
        // they inherit Skip.
        if (stack_.empty() || State().dest == Dest::Skip)
            return;
        // \ansicpg sets the code page for fonts without their own, and \deff sets the font that
        // \plain returns to.
        if (word == "ansicpg" && hasParam) {
            documentCodePage_ = param;
            return;
        }
        if (word == "deff" && hasParam) {
            State().font = param;
            defaultFont_ = param;
            return;
        }
        if (word == "fonttbl") {
            State().dest = Dest::FontTable;
            return;
        }
        // Inside the font table only \f, \fcharset and \cpg count; words such as \fnil are ignored
        // there.
        if (State().dest == Dest::FontTable) {
            FontTableWord(word, param);
            return;
        }
        if (word == "colortbl") {
            Flush();
            State().dest = Dest::ColorTable;
            return;
        }
        if (State().dest == Dest::ColorTable) {
            ColorTableWord(word, param);
            return;
        }
        if (IsSkippedDestination(word)) {
            Flush();
            State().dest = Dest::Skip;
            return;
        }
        if (word == "uc") {
            State().uc = param < 0 ? 0 : param > 16 ? 16 : param;
            return;
        }
        if (word == "u" && hasParam) {
            if (TakeFallback())
                return;
            EmitUnicode(static_cast<char16_t>(param < 0 ? param + 65536 : param));
            skipFallback_ = State().uc;
            return;
        }
        // Any other word met during a fallback counts as one fallback character and is otherwise
        // ignored.
        if (TakeFallback())
            return;
        if (FormatWord(word, hasParam, param))
            return;
        // Paragraph, line, row, page and section ends become CRLF, and cells become tabs, so
        // "a\cell b\cell\row" reads as "a\tb\t\r\n".
        if (word == "par" || word == "line" || word == "row" || word == "page" || word == "sect") {
            LineBreak();
        } else if (word == "tab" || word == "cell" || word == "nestcell") {
            Emit("\t");
        } else if (char16_t ch = SymbolOf(word)) {
            EmitUnicode(ch);
        }
    }

    // Character and paragraph formatting; true when `word` was one of them.
    bool FormatWord(std::string_view word, bool hasParam, int param)
    {
        // A word without a number, or with a nonzero one, turns a switch on; \b0 turns bold off.
        const bool on = !hasParam || param != 0;
        GroupState &g = State();
        // set flushes buffered text first, so text read before the change is marked with the old
        // format.
        auto set = [this](auto &field, auto value) {
            Flush();
            field = value;
        };
        if (word == "f" && hasParam) {
            set(g.font, param);
        } else if (word == "plain") {
            Flush();
            g.font = defaultFont_;
            g.halfPoints = 0;
            g.color = 0;
            g.bold = g.italic = g.underline = false;
        } else if (word == "b") {
            set(g.bold, on);
        } else if (word == "i") {
            set(g.italic, on);
        } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" || word == "uldash" ||
                   word == "ulth" || word == "ulwave") {
            set(g.underline, on);
        } else if (word == "ulnone") {
            set(g.underline, false);
        } else if (word == "fs" && hasParam) {
            set(g.halfPoints, param < 0 ? 0 : param > 3276 ? 3276 : param);
        } else if (word == "cf" && hasParam) {
            set(g.color, param < 0 ? 0 : param);
        } else if (word == "pard") {
            // Here \pard resets only the alignment. lastAlign_ follows it so that a last line
            // without a CRLF gets that alignment.
            g.align = lastAlign_ = RtfAlign::Left;
        } else if (word == "ql" || word == "qc" || word == "qr" || word == "qj" || word == "qd") {
            // \qd and \qj are both read as justified.
            g.align = lastAlign_ = word == "qc"   ? RtfAlign::Center
                                   : word == "qr" ? RtfAlign::Right
                                   : word == "ql" ? RtfAlign::Left
                                                  : RtfAlign::Justify;
        } else {
            return false;
        }
        return true;
    }

    void ColorTableWord(std::string_view word, int param)
    {
        // Components are clamped to 0 to 255 and packed with red in the lowest byte, e.g.
        // \red255\green128\blue0 gives 0x0080FF.
        const auto component = static_cast<COLORREF>(param < 0 ? 0 : param > 255 ? 255 : param);
        if (word == "red")
            color_.rgb = (color_.rgb & ~COLORREF(0xFF)) | component;
        else if (word == "green")
            color_.rgb = (color_.rgb & ~COLORREF(0xFF00)) | component << 8;
        else if (word == "blue")
            color_.rgb = (color_.rgb & ~COLORREF(0xFF0000)) | component << 16;
        else
            return;
        // given marks an entry that had any component. An entry of just ';', usually a table's
        // first, stays not given, so \cf0 gives text no colour of its own.
        color_.given = true;
        colorPending_ = true;
    }

    void FontTableWord(std::string_view word, int param)
    {
        if (word == "f") {
            // \fN starts a new entry and discards any unfinished name.
            currentFont_ = param;
            fontName_.clear();
        } else if (currentFont_ >= 0 && word == "fcharset") {
            int &cp = fontCodePages_[currentFont_];
            // A font's \cpg wins over its \fcharset in either order, because \fcharset only fills
            // the code page while no \cpg has been seen.
            if (!fontHasCpg_[currentFont_])
                cp = CodePageOfCharset(param);
        } else if (currentFont_ >= 0 && word == "cpg") {
            fontCodePages_[currentFont_] = param;
            fontHasCpg_[currentFont_] = true;
        }
    }

    struct Color {
        bool given = false;
        COLORREF rgb = 0;
    };

    std::string_view in_;
    RtfDocument *doc_;
    // Index of the next byte of in_ to read.
    size_t pos_ = 0;
    bool done_ = false;
    // One state per open group; back() is the innermost.
    std::vector<GroupState> stack_;
    std::string out_;
    std::u16string unicode_;
    // Collected bytes all belong to bytesCodePage_; they are converted by FlushBytes.
    std::string bytes_;
    int bytesCodePage_ = 0;
    int skipFallback_ = 0;
    // Without \ansicpg the text is in the system's code page, GBK here.
    int documentCodePage_ = kGbkCodePage;
    int currentFont_ = -1;
    int defaultFont_ = -1;
    std::string fontName_;
    // Font names by \f number, used by MarkFormat to name a stretch's font.
    std::map<int, std::string> fontNames_;
    // Indexed by \cf number, including the table's usually empty first entry.
    std::vector<Color> colors_;
    Color color_;
    bool colorPending_ = false;
    // The alignment for a last line not ended by CRLF.
    RtfAlign lastAlign_ = RtfAlign::Left;
    std::map<int, int> fontCodePages_;
    std::map<int, bool> fontHasCpg_;
    std::map<int, iconv_t> converters_;
};

} // namespace

std::string WriteRtf(const TStringList &lines, const RtfFont &font)
{
    // The header names code page 936 and font 0 with charset 134, so a reader takes the \'hh bytes
    // as GBK.
    std::string out = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 ";
    AppendEscaped(out, std::string_view(font.Name.c_str(), static_cast<size_t>(font.Name.Length())), ';');
    out += ";}}\r\n";
    char buf[96];
    // COLORREF keeps red in the low byte, then green, then blue. The colour table's empty first
    // entry comes before the font's colour, so \cf1 selects it.
    std::snprintf(buf, sizeof buf, "{\\colortbl ;\\red%u\\green%u\\blue%u;}\r\n", unsigned(font.Color & 0xFF),
                  unsigned((font.Color >> 8) & 0xFF), unsigned((font.Color >> 16) & 0xFF));
    out += buf;
    out += "\\viewkind4\\uc1\\pard\\cf1\\f0";
    if (font.Size > 0) {
        // \fs takes half-points, e.g. 12 points gives \fs24.
        std::snprintf(buf, sizeof buf, "\\fs%d", font.Size * 2);
        out += buf;
    }
    // The blank ends the last control word so that the first text character is not read as part of
    // it.
    out += ' ';
    for (int i = 0; i < lines.Count(); ++i) {
        const AnsiString &line = lines.Strings(i);
        AppendEscaped(out, std::string_view(line.c_str(), static_cast<size_t>(line.Length())));
        out += "\\par\r\n";
    }
    out += "}\r\n";
    return out;
}

std::string WriteRtf(const RtfDocument &document, const RtfFont &font)
{
    // The tables: the control's font and colour first (\f0, \cf1), then the
    // others as the text uses them.
    std::vector<std::string> fonts{std::string(font.Name.c_str(), static_cast<size_t>(font.Name.Length()))};
    std::vector<COLORREF> colors{font.Color};
    // Returns the index of the run's font, adding it on first use. An empty name means the
    // control's font, \f0.
    auto fontOf = [&fonts](const RtfCharFormat &f) {
        const std::string name(f.Font.c_str(), static_cast<size_t>(f.Font.Length()));
        if (name.empty())
            return 0;
        for (size_t i = 0; i < fonts.size(); ++i)
            if (fonts[i] == name)
                return static_cast<int>(i);
        fonts.push_back(name);
        return static_cast<int>(fonts.size() - 1);
    };
    // colors[i] is table entry i+1, after the empty first entry, so a run with no colour of its
    // own gives \cf1, the control's colour.
    auto colorOf = [&colors](const RtfCharFormat &f) {
        if (!f.HasColor)
            return 1;
        for (size_t i = 1; i < colors.size(); ++i)
            if (colors[i] == f.Color)
                return static_cast<int>(i + 1);
        colors.push_back(f.Color);
        return static_cast<int>(colors.size());
    };
    // Both tables come before the text, so every run is looked at first to fill them; the later
    // calls in emitFormat only find existing entries.
    for (const RtfDocument::Run &run : document.Runs) {
        fontOf(run.Format);
        colorOf(run.Format);
    }
    char buf[96];
    std::string out = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl";
    for (size_t i = 0; i < fonts.size(); ++i) {
        std::snprintf(buf, sizeof buf, "{\\f%d\\fnil\\fcharset134 ", static_cast<int>(i));
        out += buf;
        AppendEscaped(out, fonts[i], ';');
        out += ";}";
    }
    out += "}\r\n{\\colortbl ;";
    for (COLORREF c : colors) {
        std::snprintf(buf, sizeof buf, "\\red%u\\green%u\\blue%u;", unsigned(c & 0xFF), unsigned((c >> 8) & 0xFF),
                      unsigned((c >> 16) & 0xFF));
        out += buf;
    }
    out += "}\r\n\\viewkind4\\uc1\\pard\\cf1\\f0";
    const int baseSize = font.Size > 0 ? font.Size * 2 : 0;
    if (baseSize > 0) {
        std::snprintf(buf, sizeof buf, "\\fs%d", baseSize);
        out += buf;
    }
    out += ' ';

    int curFont = 0, curSize = baseSize, curColor = 1;
    bool bold = false, italic = false, underline = false;
    RtfAlign align = RtfAlign::Left;
    // Control words, then one blank before the text that follows them.
    auto emitFormat = [&](const RtfCharFormat &f) {
        std::string words;
        const int fi = fontOf(f);
        if (fi != curFont) {
            std::snprintf(buf, sizeof buf, "\\f%d", fi);
            words += buf;
            curFont = fi;
        }
        // The size is the run's own, else the base size, else 24. \fs is written only when the
        // size changes and either a size was already written or the run has its own. For example,
        // with no base size a plain first run writes none, but a plain run after \fs20 writes
        // \fs24.
        const int size = f.HalfPoints > 0 ? f.HalfPoints : baseSize > 0 ? baseSize : 24;
        if (size != curSize && (curSize != 0 || f.HalfPoints > 0)) {
            std::snprintf(buf, sizeof buf, "\\fs%d", size);
            words += buf;
            curSize = size;
        }
        const int ci = colorOf(f);
        if (ci != curColor) {
            std::snprintf(buf, sizeof buf, "\\cf%d", ci);
            words += buf;
            curColor = ci;
        }
        if (f.Bold != bold)
            words += (bold = f.Bold) ? "\\b" : "\\b0";
        if (f.Italic != italic)
            words += (italic = f.Italic) ? "\\i" : "\\i0";
        if (f.Underline != underline)
            words += (underline = f.Underline) ? "\\ul" : "\\ulnone";
        if (!words.empty())
            out += words + ' ';
    };

    const std::string &text = document.Text;
    const RtfCharFormat plain;
    size_t run = 0, line = 0, start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        // Lines beyond Aligns are left-aligned. \pard and the alignment word are written only
        // where the alignment changes, so Center, Center, Left write \pard\qc before the first
        // line and \pard before the third.
        const RtfAlign want = line < document.Aligns.size() ? document.Aligns[line] : RtfAlign::Left;
        if (want != align) {
            out += want == RtfAlign::Center  ? "\\pard\\qc "
                   : want == RtfAlign::Right ? "\\pard\\qr "
                   : want == RtfAlign::Justify ? "\\pard\\qj "
                                               : "\\pard ";
            align = want;
        }
        for (size_t at = start; at < end;) {
            // run moves past every stretch starting at or before `at`, so run-1 is the stretch in
            // force and run marks the next boundary. Text before the first stretch gets the
            // default format.
            while (run < document.Runs.size() && document.Runs[run].Start <= at)
                ++run;
            const RtfCharFormat &f = run > 0 ? document.Runs[run - 1].Format : plain;
            // A piece stops at the line end or at the next stretch, whichever comes first; a
            // stretch crossing a CRLF is continued on the next line.
            const size_t next = run < document.Runs.size() ? std::min(end, document.Runs[run].Start) : end;
            emitFormat(f);
            AppendEscaped(out, std::string_view(text).substr(at, next - at));
            at = next;
        }
        out += "\\par\r\n";
        ++line;
        // A trailing CRLF gives no empty last paragraph, because start reaches the end and the
        // loop stops.
        start = end == text.size() ? end : end + 2;
    }
    out += "}\r\n";
    return out;
}

bool ReadRtf(std::string_view bytes, std::string &text)
{
    // Only input starting with "{\rtf" is read.
    if (bytes.substr(0, 5) != "{\\rtf")
        return false;
    text = Reader(bytes, nullptr).Run();
    return true;
}

bool ReadRtf(std::string_view bytes, RtfDocument &document)
{
    if (bytes.substr(0, 5) != "{\\rtf")
        return false;
    // Reading goes into a fresh document that is moved in at the end, so nothing left in
    // `document` survives.
    RtfDocument read;
    read.Text = Reader(bytes, &read).Run();
    document = std::move(read);
    return true;
}

RtfDocument SliceRtf(const RtfDocument &document, size_t from, size_t to)
{
    RtfDocument part;
    const std::string &text = document.Text;
    // The ends are clamped so that from <= to <= size. For example, from 10 and to 5 on a 20-byte
    // text give an empty part.
    to = std::min(to, text.size());
    from = std::min(from, to);
    part.Text = text.substr(from, to - from);
    // The stretch in effect at `from`, then those starting inside.
    size_t first = 0;
    while (first < document.Runs.size() && document.Runs[first].Start <= from)
        ++first;
    if (first > 0 && !part.Text.empty())
        part.Runs.push_back({0, document.Runs[first - 1].Format});
    // Stretches starting at or after `to` are left out, and the starts of the others are made
    // relative to `from`.
    for (size_t i = first; i < document.Runs.size() && document.Runs[i].Start < to; ++i)
        part.Runs.push_back({document.Runs[i].Start - from, document.Runs[i].Format});
    // The lines of the part: the one `from` lies in and each one after a line end
    // within the part.
    size_t line = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos && at + 2 <= from; at = text.find("\r\n", at + 2))
        ++line;
    for (size_t at = 0;; ++line) {
        part.Aligns.push_back(line < document.Aligns.size() ? document.Aligns[line] : RtfAlign::Left);
        at = part.Text.find("\r\n", at);
        // A CRLF at the very end of the part starts no further line, so "x\r\n" gets one
        // alignment, and an empty part still gets one.
        if (at == std::string::npos || at + 2 >= part.Text.size())
            break;
        at += 2;
    }
    return part;
}

} // namespace win
