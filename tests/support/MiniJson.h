// Just enough JSON for the tests to read the installation maker's account of
// what it wrote and the simulated servers' logs: objects, arrays, strings
// (UTF-8), numbers, true, false, null.
#pragma once

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Parses JSON text into a tree of Json values and reads line-by-line logs of such values. Parse
// runs the private Reader over the string. Reader is a recursive-descent parser that moves an
// index forward and sets a failed flag rather than throwing. Any failure, or text left after the
// value, turns the whole result into a default null. WholeLines parses each newline-ended line and
// keeps only those that come out non-null, so a literal null line is dropped too. LogLines reads a
// whole file and hands its bytes to WholeLines.
struct Json {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::map<std::string, Json> fields;

    const Json &operator[](const std::string &key) const
    {
        // A missing key yields this shared static null, so chained lookups such as j["a"]["b"]
        // stay valid. This also holds on non-objects, whose fields map is empty.
        static const Json none;
        auto it = fields.find(key);
        return it == fields.end() ? none : it->second;
    }
    // Indexing goes through at, so an index past the end throws std::out_of_range rather than
    // reading null.
    const Json &operator[](size_t i) const { return items.at(i); }
    // Arrays count their items and every other kind counts fields, so a string or number reports
    // 0.
    size_t size() const { return kind == Array ? items.size() : fields.size(); }
    // The conversion truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
    int Int() const { return int(number); }
    bool IsNull() const { return kind == Null; }

    // The value `s` holds; a malformed or cut value (a line still being written)
    // reads as null, and nothing is read past the end of `s`.
    static Json Parse(const std::string &s)
    {
        Reader r{s};
        Json v = r.Value(0);
        r.Blank();
        // Trailing non-blank text, as in "{} x", leaves at short of s.size(), so the whole value
        // reads as null.
        return r.failed || r.at != s.size() ? Json() : v;
    }

    // The values of the whole lines of a log that a peer may still be writing: a
    // last line without its newline is left for a later read, and a line that is
    // not a whole value is skipped.
    static std::vector<Json> WholeLines(const std::string &text)
    {
        std::vector<Json> lines;
        // Only text ending in a newline is parsed; the piece after the last newline is never
        // looked at. A "\r" before the newline is skipped as trailing blank.
        for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
            Json j = Parse(text.substr(at, end - at));
            if (!j.IsNull())
                lines.push_back(std::move(j));
        }
        return lines;
    }
    static std::vector<Json> LogLines(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return WholeLines(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }

private:
    // The Reader holds a reference, so it must not outlive the string given to Parse.
    struct Reader {
        const std::string &s;
        size_t at = 0;
        bool failed = false;

        // Once failed is set, More is false, so Peek, Take and every loop stop and the parse
        // unwinds without reading further.
        bool More() const { return !failed && at < s.size(); }
        char Peek() const { return More() ? s[at] : '\0'; }
        bool Take(char c)
        {
            if (Peek() != c)
                return false;
            ++at;
            return true;
        }
        void Fail() { failed = true; }
        void Blank()
        {
            while (More() && (s[at] == ' ' || s[at] == '\n' || s[at] == '\r' || s[at] == '\t'))
                ++at;
        }
        unsigned Hex4()
        {
            // There must be room for four digits before indexing. A bad digit still consumes its
            // character, adds 0 and marks the parse failed.
            if (s.size() - at < 4) {
                Fail();
                return 0;
            }
            unsigned cp = 0;
            for (int i = 0; i < 4; ++i) {
                const char c = s[at++];
                const int d = c >= '0' && c <= '9' ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
                if (d < 0)
                    Fail();
                cp = cp << 4 | unsigned(d < 0 ? 0 : d);
            }
            return cp;
        }
        std::string Str()
        {
            std::string out;
            if (!Take('"')) {
                Fail();
                return out;
            }
            while (More() && s[at] != '"') {
                const char c = s[at++];
                if (c != '\\') {
                    out += c;
                    continue;
                }
                // A backslash at the very end stops the loop, and the missing closing quote then
                // fails the parse.
                if (!More())
                    break;
                const char e = s[at++];
                switch (e) {
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'u': {
                    unsigned cp = Hex4();
                    if (cp >= 0xD800 && cp < 0xDC00 && s.compare(at, 2, "\\u") == 0) {
                        at += 2;
                        const unsigned low = Hex4();
                        cp = low >= 0xDC00 && low < 0xE000 ? 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00) : 0xFFFD;
                    }
                    Utf8(out, cp);
                    break;
                }
                default: out += e; break;
                }
            }
            if (!Take('"'))
                Fail();
            return out;
        }
        bool Word(const char *w)
        {
            const std::string word(w);
            if (s.compare(at, word.size(), word) != 0)
                return false;
            at += word.size();
            return true;
        }
        Json Value(int depth)
        {
            Json v;
            Blank();
            // Failing past depth 64 bounds the recursion, as the test with a long run of '['
            // checks.
            if (!More() || depth > 64) {
                Fail();
                return v;
            }
            const char c = s[at];
            if (c == '{') {
                v.kind = Object;
                ++at;
                Blank();
                if (Take('}'))
                    return v;
                do {
                    Blank();
                    std::string key = Str();
                    Blank();
                    if (!Take(':'))
                        Fail();
                    Json field = Value(depth + 1);
                    // Returning before storing stops a failed field from being kept; the flag
                    // carries the failure up.
                    if (failed)
                        return v;
                    v.fields[key] = std::move(field);
                    Blank();
                } while (Take(','));
                if (!Take('}'))
                    Fail();
            } else if (c == '[') {
                v.kind = Array;
                ++at;
                Blank();
                if (Take(']'))
                    return v;
                do {
                    v.items.push_back(Value(depth + 1));
                    Blank();
                } while (!failed && Take(','));
                if (!Take(']'))
                    Fail();
            } else if (c == '"') {
                v.kind = String;
                v.text = Str();
            } else if (Word("true")) {
                v.kind = Bool;
                v.boolean = true;
            } else if (Word("false")) {
                v.kind = Bool;
            } else if (Word("null")) {
            } else {
                const size_t from = at;
                // The NUL test is needed because strchr matches the terminating '\0'. The run is
                // taken greedily, and strtod must then use all of it: "1e" leaves "e" unread and
                // fails, and "-" fails because nothing converts.
                while (at < s.size() && s[at] != '\0' && std::strchr("+-0123456789.eE", s[at]) != nullptr)
                    ++at;
                const std::string digits = s.substr(from, at - from);
                char *end = nullptr;
                v.kind = Number;
                v.number = std::strtod(digits.c_str(), &end);
                if (digits.empty() || end != digits.c_str() + digits.size())
                    Fail();
            }
            return v;
        }
    };

    // Encodes the code point as one to four UTF-8 bytes. For example, U+4E2D becomes E4 B8 AD:
    // 0xE0|0x4, then 0x80|0x38, then 0x80|0x2D.
    static void Utf8(std::string &out, unsigned cp)
    {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | cp >> 6);
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | cp >> 12);
            out += char(0x80 | (cp >> 6 & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | cp >> 18);
            out += char(0x80 | (cp >> 12 & 0x3F));
            out += char(0x80 | (cp >> 6 & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
};
