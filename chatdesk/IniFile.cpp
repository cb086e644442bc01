/*
 * Holds an INI document in memory as ordered sections, each with comments and parallel key and
 * value lists, and moves its text through ReadText and WriteText, which a subclass may override.
 * Load empties the document and parses the whole text in one pass. Save rebuilds the text from the
 * sections and hands it to WriteText. FindSection and FindKey match names ignoring ASCII case and
 * take the first match, and Load folds names the same way so that both agree. The setters and
 * getters go through those lookups, and numbers are kept as decimal text.
 */
#include "chatdesk/IniFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win/File.h"
#include "platform/win/Handle.h"

using namespace win;

namespace {

// Folds only ASCII A to Z, so GBK and other non-ASCII bytes must match exactly. Strings of
// different lengths differ at the shorter one's NUL.
bool SameName(LPCSTR a, LPCSTR b)
{
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
        if (x == 0)
            return true;
    }
}

// atoi's reading (leading blanks, a sign, digits), saturated instead of
// overflowing on text of huge numbers.
int TextToInt(LPCSTR text)
{
    // Text that is no number gives 0, and "3000000000" gives 2147483647. strtoll itself stops at
    // the long long range, so these clamps cover every input.
    const long long v = std::strtoll(text, nullptr, 10);
    if (v > 2147483647LL)
        return 2147483647;
    if (v < -2147483647LL - 1)
        return -2147483647 - 1;
    return static_cast<int>(v);
}

// Appends rather than replaces, so the caller passes an empty string. A read error midway gives
// false.
bool ReadIniBytes(LPCSTR path, std::string &bytes)
{
    const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN, 0);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    char buffer[8192];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    CloseHandle(file);
    return ok;
}

} // namespace

bool CIniFile::LoadFromFile(LPCSTR path)
{
    // The path is kept before loading, so a later Save writes there even when Load fails.
    m_fileName = path;
    return Load();
}

void CIniFile::Clear()
{
    m_headerComments.RemoveAll();
    m_sections.clear();
}

bool CIniFile::Load()
{
    // Emptying first means a text that cannot be read leaves an empty document.
    Clear();
    std::string bytes;
    if (!ReadText(bytes))
        return false;

    // Sections and keys are found by their folded names as the lines come, so
    // that a file of many sections or keys is read in one pass: the section a
    // name means is the first of that name, as FindSection finds it.
    std::unordered_map<std::string, int> sections;
    // One map per section, from folded key to the key's index in that section. It grows in step
    // with AddSection, so its indices are section indices.
    std::vector<std::unordered_map<std::string, int>> keys;
    const auto folded = [](std::string name) {
        for (char &c : name)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return name;
    };
    const auto sectionOf = [&](const std::string &name) {
        // Used only for keys before any heading: they go to a section named "", added on the first
        // such key with the index AddSection is about to give.
        const auto [at, added] = sections.try_emplace(folded(name), GetSectionCount());
        if (added) {
            AddSection(name.c_str());
            keys.emplace_back();
        }
        return at->second;
    };
    int current = -1;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(pos, end - pos);
        pos = end + 1;
        // A line is text: what follows a NUL byte is not part of it.
        line.resize(std::strlen(line.c_str()));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        // The first of these marks decides the kind of line, and a line with none is skipped. So
        // "a=b;c" is key "a" with value "b;c", and "; x=1" is the comment " x=1". Nothing is
        // trimmed: "a = b" gives key "a " and value " b".
        const size_t mark = line.find_first_of(";#[=");
        if (mark == std::string::npos)
            continue;
        const char c = line[mark];
        if (c == ';' || c == '#') {
            const std::string text = line.substr(mark + 1);
            if (current >= 0)
                AddSectionComment(current, text.c_str());
            else
                AddHeaderComment(text.c_str());
        } else if (c == '=') {
            const std::string key = line.substr(0, mark), value = line.substr(mark + 1);
            if (current < 0)
                current = sectionOf("");
            Section &s = m_sections[static_cast<size_t>(current)];
            // A repeated key, in any case, keeps its first spelling and place, and the last value
            // read wins.
            const auto [at, added] = keys[static_cast<size_t>(current)].try_emplace(folded(key), s.keys.GetSize());
            if (added) {
                s.keys.Add(key.c_str());
                s.values.Add(value.c_str());
            } else {
                s.values.SetAt(at->second, value.c_str());
            }
        } else {
            // rfind takes the last ']', so "[a]b]" names section "a]b". A '[' with no ']' after it
            // makes no section, and the lines below stay in the current one.
            const size_t close = line.rfind(']');
            if (close == std::string::npos || close < mark)
                continue;
            // Each heading adds a section; a second one of a name stays empty,
            // its lines going to the first.
            const std::string name = line.substr(mark + 1, close - mark - 1);
            // The section is added even for a repeated name, and keys grows with it, so the two
            // keep the same indices. The empty duplicate is still saved as a heading of its own.
            const int added = AddSection(name.c_str());
            keys.emplace_back();
            current = sections.try_emplace(folded(name), added).first->second;
        }
    }
    // False when the text held no key and no heading, as with an empty or missing file or one of
    // comments only.
    return !m_sections.empty();
}

// Every comment is written back with ';', whatever its mark was, and each section is followed by
// an empty line. A section named "" gets the heading "[]".
bool CIniFile::Save() const
{
    std::string text;
    for (int i = 0; i < m_headerComments.GetSize(); ++i)
        text.append(";").append(m_headerComments.GetAt(i)).append("\r\n");
    if (m_headerComments.GetSize() > 0)
        text.append("\r\n");
    for (const Section &s : m_sections) {
        text.append("[").append(s.name).append("]\r\n");
        for (int i = 0; i < s.comments.GetSize(); ++i)
            text.append(";").append(s.comments.GetAt(i)).append("\r\n");
        for (int i = 0; i < s.keys.GetSize(); ++i)
            text.append(s.keys.GetAt(i)).append("=").append(s.values.GetAt(i)).append("\r\n");
        text.append("\r\n");
    }
    return WriteText(text);
}

bool CIniFile::ReadText(std::string &bytes) const
{
    return ReadIniBytes(m_fileName, bytes);
}

bool CIniFile::WriteText(const std::string &bytes) const
{
    // CREATE_ALWAYS empties an existing file. A write that stores fewer bytes than given gives
    // false.
    const HANDLE file = CreateFileA(m_fileName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, 0);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    CloseHandle(file);
    return ok;
}

int CIniFile::FindSection(LPCSTR name) const
{
    for (size_t i = 0; i < m_sections.size(); ++i)
        if (SameName(m_sections[i].name, name))
            return static_cast<int>(i);
    return -1;
}

int CIniFile::FindKey(int section, LPCSTR name) const
{
    // FindSection's -1 ends here, so a missing section is treated like a missing key.
    if (section < 0 || section >= GetSectionCount())
        return -1;
    const Section &s = m_sections[static_cast<size_t>(section)];
    for (int i = 0; i < s.keys.GetSize(); ++i)
        if (SameName(s.keys.GetAt(i), name))
            return i;
    return -1;
}

int CIniFile::AddSection(LPCSTR name)
{
    Section s;
    s.name = name;
    m_sections.push_back(std::move(s));
    return GetSectionCount() - 1;
}

bool CIniFile::SetValue(LPCSTR section, LPCSTR key, LPCSTR value, bool create)
{
    // Without `create`, only an existing key of an existing section changes. With it, a missing
    // section is added at the end and a missing key at its section's end.
    int index = FindSection(section);
    if (index < 0) {
        if (!create)
            return false;
        index = AddSection(section);
    }
    Section &s = m_sections[static_cast<size_t>(index)];
    const int k = FindKey(index, key);
    if (k >= 0) {
        s.values.SetAt(k, value);
        return true;
    }
    if (!create)
        return false;
    s.keys.Add(key);
    s.values.Add(value);
    return true;
}

bool CIniFile::SetInt(LPCSTR section, LPCSTR key, int value, bool create)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return SetValue(section, key, text, create);
}

bool CIniFile::SetBool(LPCSTR section, LPCSTR key, bool value, bool create)
{
    return SetInt(section, key, value ? 1 : 0, create);
}

CString CIniFile::GetString(LPCSTR section, LPCSTR key, LPCSTR defaultValue) const
{
    const int index = FindSection(section);
    const int k = FindKey(index, key);
    if (k < 0)
        return CString(defaultValue);
    return m_sections[static_cast<size_t>(index)].values.GetAt(k);
}

int CIniFile::GetInt(LPCSTR section, LPCSTR key, int defaultValue) const
{
    // The default goes through text too, so a key that is present but not numeric gives 0, not the
    // default.
    char text[16];
    std::snprintf(text, sizeof text, "%d", defaultValue);
    return TextToInt(GetString(section, key, text));
}

bool CIniFile::GetBool(LPCSTR section, LPCSTR key, bool defaultValue) const
{
    // Any nonzero number is true. Text such as "yes" reads as 0, so it is false.
    return GetInt(section, key, defaultValue ? 1 : 0) != 0;
}

void CIniFile::AddHeaderComment(LPCSTR text)
{
    m_headerComments.Add(text);
}

bool CIniFile::AddSectionComment(int section, LPCSTR text)
{
    if (section < 0 || section >= GetSectionCount())
        return false;
    m_sections[static_cast<size_t>(section)].comments.Add(text);
    return true;
}

bool CIniFile::AddComment(LPCSTR section, LPCSTR text)
{
    // A missing section gives FindSection's -1, so nothing is added and the result is false. The
    // section is not created.
    return AddSectionComment(FindSection(section), text);
}
