/*
 * Parses INI bytes into sections and entries that hold only byte offsets into the kept bytes, and
 * edits by rewriting those bytes and parsing again. Names are matched with ASCII letters folded
 * and double-byte characters compared as they are: a hash first, then a full compare. Reads go
 * through Find and FindEntry. Single edits (SetValue, DeleteKey, DeleteSection, ReplaceSection)
 * each change the bytes and reparse. ApplyChanges splits a list of changes into runs that ApplyRun
 * makes with one reparse each. Any change to the bytes reparses, so every Section or Entry pointer
 * taken before it is stale afterwards.
 */
#include "platform/win/ProfileDocument.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_set>

#include "platform/win/Text.h"

namespace win {
namespace {

// Lines are split at their CR or LF before Trim sees them, so '\r' here only matters for names
// passed in by callers.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Blanks are ASCII and never the trail byte of a double-byte character, so
// trimming from either end is safe on GBK text.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A name or value ends at its first NUL byte, so "ab\0cd" reads as "ab" and never breaks a
// NUL-separated list.
std::string_view CutAtNul(std::string_view s)
{
    const void *nul = std::memchr(s.data(), '\0', s.size());
    return nul ? s.substr(0, static_cast<size_t>(static_cast<const char *>(nul) - s.data())) : s;
}

// Only 'a'..'z' change; bytes of 0x80 and above are left as they are.
char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A hash of the name as compared: ASCII letters folded, the bytes of double-byte
// characters as they are.
uint32_t FoldedHash(std::string_view s)
{
    // FNV-1a over the folded bytes; equal hashes do not prove equal names, so callers still check
    // with EqualFolded.
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < s.size();) {
        size_t n = GbkCharLength(s.data() + i, s.size() - i);
        for (size_t k = 0; k < n; ++k) {
            // Only a one-byte character is folded, so a trail byte that happens to lie in 'a'..'z'
            // is hashed unchanged.
            char c = n == 1 ? FoldAscii(s[i]) : s[i + k];
            h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        }
        i += n;
    }
    return h;
}

// Equal without regard to ASCII case. Folding never changes a lead byte, so equal
// texts have the same character boundaries and one walk serves both.
bool EqualFolded(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size();) {
        size_t n = GbkCharLength(a.data() + i, a.size() - i);
        if (n == 1) {
            if (FoldAscii(a[i]) != FoldAscii(b[i]))
                return false;
        } else if (std::memcmp(a.data() + i, b.data() + i, n) != 0) {
            return false;
        }
        i += n;
    }
    return true;
}

// Position of the last ASCII byte `c` in s, stepping over whole GBK characters so
// that a trail byte with the same value is never taken for it.
size_t FindLastAscii(std::string_view s, char c)
{
    // Keeps the last match; npos when there is none.
    size_t found = std::string_view::npos;
    for (size_t i = 0; i < s.size();) {
        if (s[i] == c)
            found = i;
        i += GbkCharLength(s.data() + i, s.size() - i);
    }
    return found;
}

// The name as compared: ASCII letters folded, the bytes of double-byte
// characters as they are; two names are equal as names when these are equal.
std::string FoldedName(std::string_view s)
{
    // Folds exactly as FoldedHash does; ApplyChanges and ApplyRun use it as a set key for section
    // and key names.
    std::string folded(s);
    for (size_t i = 0; i < s.size();) {
        const size_t n = GbkCharLength(s.data() + i, s.size() - i);
        if (n == 1)
            folded[i] = FoldAscii(s[i]);
        i += n;
    }
    return folded;
}

bool HasLineBreakOrNul(std::string_view s)
{
    // The length 3 keeps the NUL in the set; a plain literal would end at "\r\n".
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

} // namespace

ProfileDocument::ProfileDocument(std::string bytes) : bytes_(std::move(bytes)) { Parse(); }

// One pass over the bytes; the only allocations are the section and entry
// tables, the entries' reserved at once for a line count taken by memchr.
void ProfileDocument::Parse()
{
    sections_.clear();
    entries_.clear();
    const char *data = bytes_.data();
    // Parsing stops at UINT32_MAX - 1 bytes, and bytes past that belong to no section.
    const size_t n = std::min<size_t>(bytes_.size(), UINT32_MAX - 1);
    // Only for views that point into bytes_; an empty name or value uses the `empty` range
    // instead.
    auto rangeOf = [data](std::string_view v) {
        Offset b = static_cast<Offset>(v.data() - data);
        return Range{b, static_cast<Offset>(b + v.size())};
    };
    // The count of LFs plus one is only a capacity hint: lines ended by lone CRs can outnumber it,
    // and the vector then grows.
    size_t lineCount = 1;
    for (const char *p = data; (p = static_cast<const char *>(std::memchr(p, '\n', n - (p - data)))) != nullptr; ++p)
        ++lineCount;
    entries_.reserve(lineCount);
    // Section 0 always exists, with an empty name, so Find("") reaches the lines before the first
    // header.
    sections_.push_back(Section{}); // the lines before the first header
    sections_.back().hash = FoldedHash({});
    for (size_t pos = 0; pos < n;) {
        // A line ends at CRLF, LF or a lone CR; neither byte is ever part of a
        // double-byte character.
        const char *lf = static_cast<const char *>(std::memchr(data + pos, '\n', n - pos));
        size_t lfAt = lf ? static_cast<size_t>(lf - data) : n;
        const char *cr = static_cast<const char *>(std::memchr(data + pos, '\r', lfAt - pos));
        // eol is the first CR before the next LF, else that LF, else the data end. For "a\r\nb" at
        // pos 0: lf=2, cr=1, eol=1, and next=3 skips CRLF. For "a\rb\n": eol=1, next=2, so the
        // lone CR ends a line.
        size_t eol = cr ? static_cast<size_t>(cr - data) : lfAt;
        const bool hasLineEnd = eol < n;
        const size_t next = !hasLineEnd ? n : data[eol] == '\r' && eol + 1 < n && data[eol + 1] == '\n' ? eol + 2 : eol + 1;
        // begin..next covers the line with its line end, so erasing that span removes the whole
        // line.
        const LineSpan line{static_cast<Offset>(pos), static_cast<Offset>(next)};
        const Range empty{line.begin, line.begin};
        std::string_view text = Trim(std::string_view(data + pos, eol - pos));
        pos = next;
        // Blank lines make no entry and never become lastUsed, so text appended to a section goes
        // after its last non-blank line.
        if (text.empty())
            continue;
        if (text.front() == '[') {
            // A '[' line without any ']' falls through as an ordinary line. The name runs up to
            // the last ']': "[a]b]" names "a]b", and text after it, as in "[a] x", is ignored.
            size_t close = FindLastAscii(text, ']');
            if (close != std::string_view::npos) {
                // The section before ends where this header starts.
                Section &prev = sections_.back();
                prev.end = line.begin;
                prev.endEntry = static_cast<uint32_t>(entries_.size());
                Section s;
                s.hasHeader = true;
                s.headerHasLineEnd = hasLineEnd;
                s.header = line;
                std::string_view name = Trim(CutAtNul(text.substr(1, close - 1)));
                s.name = name.empty() ? empty : rangeOf(name);
                s.hash = FoldedHash(name);
                s.firstEntry = static_cast<uint32_t>(entries_.size());
                sections_.push_back(s);
                continue;
            }
        }
        Section &current = sections_.back();
        // lastUsed counts comment lines and lines without '=' too.
        current.hasUsedLine = true;
        current.lastUsedHasLineEnd = hasLineEnd;
        current.lastUsed = line;
        Entry e;
        e.line = line;
        e.hasLineEnd = hasLineEnd;
        // The first '=' splits, so "a=b=c" gives key "a" and value "b=c". Quotes stay in the value
        // and are removed only on read by Unquote.
        const void *eq = std::memchr(text.data(), '=', text.size());
        std::string_view name = text;
        if (eq) {
            size_t at = static_cast<size_t>(static_cast<const char *>(eq) - text.data());
            name = text.substr(0, at);
            std::string_view value = Trim(CutAtNul(text.substr(at + 1)));
            e.value = value.empty() ? empty : rangeOf(value);
            e.hasEquals = true;
        }
        name = Trim(CutAtNul(name));
        // Only text that starts with NUL gets here, since every other non-blank text has a name or
        // an '='.
        if (name.empty() && !e.hasEquals)
            continue; // nothing readable: shown nowhere
        // A line like "=x" keeps an entry with an empty name.
        e.name = name.empty() ? empty : rangeOf(name);
        e.hash = FoldedHash(name);
        entries_.push_back(e);
    }
    // The last section runs to the parsed end.
    sections_.back().end = static_cast<Offset>(n);
    sections_.back().endEntry = static_cast<uint32_t>(entries_.size());
}

const ProfileDocument::Section *ProfileDocument::Find(std::string_view section) const
{
    section = Trim(section);
    uint32_t hash = FoldedHash(section);
    // A linear scan where the first match wins, so a section name given twice resolves to its
    // first occurrence.
    for (const Section &s : sections_)
        if (s.hash == hash && EqualFolded(View(s.name), section))
            return &s;
    return nullptr;
}

const ProfileDocument::Entry *ProfileDocument::FindEntry(const Section &s, std::string_view key) const
{
    key = Trim(key);
    uint32_t hash = FoldedHash(key);
    // Only this section's entries are searched, and the first of duplicate keys wins. Comment
    // lines are not skipped here.
    for (size_t i = s.firstEntry; i < s.endEntry; ++i)
        if (entries_[i].hash == hash && EqualFolded(View(entries_[i].name), key))
            return &entries_[i];
    return nullptr;
}

std::string_view ProfileDocument::Unquote(std::string_view v)
{
    // Both ends must be the same quote: "'a'" gives a, while "\"a'" and a lone '"' are left as
    // they are.
    if (v.size() >= 2 && v.front() == v.back() && (v.front() == '"' || v.front() == '\''))
        v = v.substr(1, v.size() - 2);
    return v;
}

std::optional<std::string_view> ProfileDocument::Value(std::string_view section, std::string_view key) const
{
    const Section *s = Find(section);
    const Entry *e = s ? FindEntry(*s, key) : nullptr;
    // A line without '=' has no value. A key with nothing after '=' gives an empty value, not
    // nullopt.
    if (!e || !e->hasEquals)
        return std::nullopt;
    return Unquote(View(e->value));
}

bool ProfileDocument::IsComment(const Entry &e) const
{
    // The name is already trimmed, so "  ;x=1" counts as a comment. Only KeyNames and SectionLines
    // skip such lines.
    return e.name.end > e.name.begin && bytes_[e.name.begin] == ';';
}

std::vector<std::string_view> ProfileDocument::SectionNames() const
{
    std::vector<std::string_view> names;
    for (const Section &s : sections_)
        if (s.name.end > s.name.begin)
            names.push_back(View(s.name));
    return names;
}

std::vector<std::string_view> ProfileDocument::KeyNames(std::string_view section) const
{
    std::vector<std::string_view> names;
    if (const Section *s = Find(section))
        for (size_t i = s->firstEntry; i < s->endEntry; ++i)
            if (entries_[i].hasEquals && !IsComment(entries_[i]))
                names.push_back(View(entries_[i].name));
    return names;
}

std::vector<std::string> ProfileDocument::SectionLines(std::string_view section) const
{
    std::vector<std::string> out;
    const Section *s = Find(section);
    if (!s)
        return out;
    for (size_t i = s->firstEntry; i < s->endEntry; ++i) {
        const Entry &e = entries_[i];
        if (IsComment(e))
            continue;
        // Rebuilt from the trimmed parts, so "a = b" is listed as "a=b", with any quotes kept.
        std::string line(View(e.name));
        if (e.hasEquals) {
            line += '=';
            line += View(e.value);
        }
        out.push_back(std::move(line));
    }
    return out;
}

void ProfileDocument::Splice(size_t begin, size_t end, std::string_view text)
{
    bytes_.replace(begin, end - begin, text);
    // Every splice reparses, so offsets and pointers held by the caller are stale after it.
    Parse();
}

void ProfileDocument::Append(const Section &s, std::string_view text)
{
    // Section 0 with no used lines: the text goes at the very start of the file.
    if (!s.hasUsedLine && !s.hasHeader) {
        Splice(0, 0, text);
        return;
    }
    const LineSpan &after = s.hasUsedLine ? s.lastUsed : s.header;
    const bool hasLineEnd = s.hasUsedLine ? s.lastUsedHasLineEnd : s.headerHasLineEnd;
    // When the last line ended the file without a line end, CRLF is added first. For "[s]\r\na=1",
    // inserting "b=2\r\n" gives "[s]\r\na=1\r\nb=2\r\n".
    std::string insert = hasLineEnd ? std::string() : std::string("\r\n");
    insert += text;
    Splice(after.next, after.next, insert);
}

void ProfileDocument::AppendSection(std::string_view section, const std::string &body)
{
    // A new section starts on its own line even when the file does not end in a line end.
    std::string text = !bytes_.empty() && bytes_.back() != '\n' && bytes_.back() != '\r' ? "\r\n" : "";
    text += '[';
    text += section;
    text += "]\r\n";
    text += body;
    Splice(bytes_.size(), bytes_.size(), text);
}

bool ProfileDocument::SetValue(std::string_view section, std::string_view key, std::string_view value)
{
    // Trimmed, so a new key line or section header is written without the caller's blanks.
    section = Trim(section);
    key = Trim(key);
    const Section *s = Find(section);
    const Entry *e = s ? FindEntry(*s, key) : nullptr;
    // The stored value is compared raw, quotes included. An unchanged value reports no change,
    // which lets the caller skip rewriting the file.
    if (e && e->hasEquals && View(e->value) == value)
        return false;
    // A line rewritten keeps the name as the file spells it.
    std::string line(e ? View(e->name) : key);
    line += '=';
    line += value;
    line += "\r\n";
    if (e)
        Splice(e->line.begin, e->line.next, line);
    else if (s)
        Append(*s, line);
    else
        AppendSection(section, line);
    return true;
}

bool ProfileDocument::DeleteKey(std::string_view section, std::string_view key)
{
    const Section *s = Find(section);
    if (!s)
        return false;
    key = Trim(key);
    uint32_t hash = FoldedHash(key);
    bool changed = false;
    // Going backwards, erasing a line never shifts the entries still to visit. Every line with
    // this name goes, with one reparse at the end.
    for (size_t i = s->endEntry; i-- > s->firstEntry;) {
        const Entry &e = entries_[i];
        if (e.hash == hash && EqualFolded(View(e.name), key)) {
            bytes_.erase(e.line.begin, e.line.next - e.line.begin);
            changed = true;
        }
    }
    if (changed)
        Parse();
    return changed;
}

bool ProfileDocument::DeleteSection(std::string_view section)
{
    section = Trim(section);
    uint32_t hash = FoldedHash(section);
    bool changed = false;
    // Every section of this name is removed, from its header to the next header or the file end,
    // working back so that earlier offsets stay valid.
    for (size_t i = sections_.size(); i-- > 0;) {
        const Section &s = sections_[i];
        if (s.hash != hash || !EqualFolded(View(s.name), section))
            continue;
        size_t begin = s.hasHeader ? s.header.begin : 0;
        // Section 0 may span no bytes at all.
        if (s.end > begin) {
            bytes_.erase(begin, s.end - begin);
            changed = true;
        }
    }
    if (changed)
        Parse();
    return changed;
}

bool ProfileDocument::ReplaceSection(std::string_view section, const std::vector<std::string_view> &lines)
{
    section = Trim(section);
    std::string body;
    for (std::string_view l : lines) {
        body += l;
        body += "\r\n";
    }
    const Section *s = Find(section);
    if (!s) {
        AppendSection(section, body);
        return true;
    }
    // The span runs from after the header to after the last non-blank line, so blank lines that
    // trail the section stay in place.
    size_t from = s->hasHeader ? s->header.next : 0;
    size_t to = s->hasUsedLine ? s->lastUsed.next : from;
    if (!s->hasUsedLine) {
        if (body.empty())
            return false;
        Append(*s, body);
        return true;
    }
    // Identical bytes are no change.
    if (std::string_view(bytes_).substr(from, to - from) == body)
        return false;
    Splice(from, to, body);
    return true;
}

bool ProfileDocument::ApplyChanges(const std::vector<Change> &changes)
{
    // The run so far, by folded names: the sections replaced whole, the sections
    // given values, and the values' "section\nkey" (a name holds no line break).
    // A change that meets one of them again starts a new run, as does one of the
    // lines before the first header, which goes alone.
    std::unordered_set<std::string> replaced, valued, keys;
    bool changed = false;
    size_t runStart = 0;
    // A run is closed before any change that would touch lines already touched in it. ApplyRun
    // locates every change of a run in the bytes before making any edit, so two changes to the
    // same lines would clash.
    auto endRun = [&](size_t at) {
        if (at > runStart)
            changed = ApplyRun(changes.data() + runStart, changes.data() + at) || changed;
        runStart = at;
        replaced.clear();
        valued.clear();
        keys.clear();
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        const Change &c = changes[i];
        std::string section = FoldedName(Trim(c.section));
        // Section 0 has no header, while ApplyRun places whole-section text after a header, so
        // these changes are made one at a time with the single-edit calls.
        if (section.empty()) {
            endRun(i);
            const bool one = c.wholeSection ? ReplaceSection(c.section, c.lines) : SetValue(c.section, c.key, c.value);
            changed = one || changed;
            runStart = i + 1;
            continue;
        }
        if (c.wholeSection) {
            // Example: replacing A and then setting A.k in the same list puts the set in a new
            // run.
            if (replaced.count(section) || valued.count(section))
                endRun(i);
            replaced.insert(std::move(section));
            continue;
        }
        // For example "MAIN\nKEY". The same key set twice starts a new run, so the later value
        // wins.
        std::string key = section + '\n' + FoldedName(Trim(c.key));
        if (replaced.count(section) || keys.count(key))
            endRun(i);
        valued.insert(std::move(section));
        keys.insert(std::move(key));
    }
    endRun(changes.size());
    return changed;
}

bool ProfileDocument::ApplyRun(const Change *begin, const Change *end)
{
    // Every change of the run touches lines of its own, so each is found in the
    // bytes as they are now, and the edits are made from the file's end back.
    // Keys added to a section go after its last line in turn; sections missing
    // go to the end of the file in the order they are first named, each with
    // what the run writes into it.
    struct Edit {
        size_t from, to;
        std::string text;
    };
    struct Added {
        std::string text;
        bool lastLineRewritten = false; // the section's last line is rewritten, with a line end
    };
    struct NewSection {
        std::string folded;
        std::string_view name;
        std::string body;
    };
    std::vector<Edit> edits;
    std::map<size_t, Added> added; // by section index
    std::vector<NewSection> tail;
    auto keyLine = [](std::string_view key, std::string_view value) {
        std::string line(key);
        line += '=';
        line += value;
        line += "\r\n";
        return line;
    };
    for (const Change *c = begin; c != end; ++c) {
        const std::string_view name = Trim(c->section);
        const Section *s = Find(name);
        if (c->wholeSection) {
            std::string body;
            for (std::string_view l : c->lines) {
                body += l;
                body += "\r\n";
            }
            if (!s) {
                // Two replacements of one missing section never share a run, so each tail entry is
                // unique.
                tail.push_back({FoldedName(name), name, std::move(body)});
            } else if (!s->hasUsedLine) {
                if (!body.empty())
                    edits.push_back({s->header.next, s->header.next, (s->headerHasLineEnd ? "" : "\r\n") + body});
            } else {
                // Section 0 never reaches here, since ApplyChanges makes its changes alone.
                const size_t from = s->header.next, to = s->lastUsed.next;
                if (std::string_view(bytes_).substr(from, to - from) != body)
                    edits.push_back({from, to, std::move(body)});
            }
            continue;
        }
        const std::string_view key = Trim(c->key);
        if (!s) {
            const std::string folded = FoldedName(name);
            // Values for the same missing section share one new section, spelled as first named.
            auto it = std::find_if(tail.begin(), tail.end(), [&](const NewSection &n) { return n.folded == folded; });
            if (it == tail.end())
                tail.push_back({folded, name, keyLine(key, c->value)});
            else
                it->body += keyLine(key, c->value);
            continue;
        }
        const size_t index = static_cast<size_t>(s - sections_.data());
        if (const Entry *e = FindEntry(*s, key)) {
            if (e->hasEquals && View(e->value) == c->value)
                continue;
            // A line rewritten keeps the name as the file spells it.
            edits.push_back({e->line.begin, e->line.next, keyLine(View(e->name), c->value)});
            // A rewritten last line now ends in CRLF, so keys added after it need no line break of
            // their own.
            if (s->hasUsedLine && e->line.begin == s->lastUsed.begin)
                added[index].lastLineRewritten = true;
            continue;
        }
        // Keys for a section gather in one block; the map visits sections in file order.
        added[index].text += keyLine(key, c->value);
    }
    for (auto &[index, a] : added) {
        if (a.text.empty())
            continue;
        const Section &s = sections_[index];
        // Example: in "[s]\r\na=1" with no final line end, setting a=2 and adding b=3 rewrites the
        // last line with CRLF, so b=3 goes in with no extra break, giving "[s]\r\na=2\r\nb=3\r\n".
        const bool needsBreak = s.hasUsedLine ? !s.lastUsedHasLineEnd && !a.lastLineRewritten : !s.headerHasLineEnd;
        const size_t at = s.hasUsedLine ? s.lastUsed.next : s.header.next;
        edits.push_back({at, at, (needsBreak ? "\r\n" : "") + a.text});
    }
    if (edits.empty() && tail.empty())
        return false;
    // Edits are applied from the highest offset down, so each replace leaves the offsets of those
    // still to apply valid. The stable sort keeps edits at one offset in the order they were made.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.from > b.from; });
    for (const Edit &e : edits)
        bytes_.replace(e.from, e.to - e.from, e.text);
    if (!tail.empty()) {
        // New sections start on a fresh line.
        if (!bytes_.empty() && bytes_.back() != '\n' && bytes_.back() != '\r')
            bytes_ += "\r\n";
        for (const NewSection &n : tail) {
            bytes_ += '[';
            bytes_ += n.name;
            bytes_ += "]\r\n";
            bytes_ += n.body;
        }
    }
    // One reparse covers the whole run.
    Parse();
    return true;
}

bool ProfileDocument::IsValidSectionName(std::string_view section)
{
    // A name is refused when it holds a line break, a NUL or any ']'.
    return !HasLineBreakOrNul(section) && FindLastAscii(section, ']') == std::string_view::npos;
}

bool ProfileDocument::IsValidKeyName(std::string_view key)
{
    std::string_view t = Trim(key);
    // A key may not hold '=', since the first '=' splits the line. Once trimmed it may not start
    // with '[', which could read as a header.
    return !HasLineBreakOrNul(key) && key.find('=') == std::string_view::npos && (t.empty() || t.front() != '[');
}

// A value may hold '=', since only the first '=' of a line splits it.
bool ProfileDocument::IsValidValue(std::string_view value) { return !HasLineBreakOrNul(value); }

bool ProfileDocument::IsValidSectionLine(std::string_view line)
{
    std::string_view t = Trim(line);
    // A section line may not start with '[' once trimmed, since it could read as a header.
    return !HasLineBreakOrNul(line) && (t.empty() || t.front() != '[');
}

} // namespace win
