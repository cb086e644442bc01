// Feeds arbitrary bytes to the rich-text reader, then checks that the text it gives
// comes back unchanged through the writer and the reader, and that the formatted
// reading gives the same text, stretches in order within it, and
// keeps bold, italic, underline and each line's alignment through its writer.
// fuzz-deps: platform_forms
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/RtfText.h"
#include "platform/win/TStringList.h"

using namespace win;

namespace {

TStringList Split(const std::string &text)
{
    TStringList lines;
    lines.SetText(AnsiString(text.data(), static_cast<int>(text.size())));
    return lines;
}

// Bold, italic and underline of each byte of the text, as bits.
std::vector<uint8_t> Styles(const RtfDocument &d)
{
    std::vector<uint8_t> out(d.Text.size(), 0);
    for (size_t r = 0; r < d.Runs.size(); ++r) {
        const size_t end = r + 1 < d.Runs.size() ? d.Runs[r + 1].Start : d.Text.size();
        const RtfCharFormat &f = d.Runs[r].Format;
        for (size_t i = d.Runs[r].Start; i < end && i < out.size(); ++i)
            out[i] = uint8_t((f.Bold ? 1 : 0) | (f.Italic ? 2 : 0) | (f.Underline ? 4 : 0));
    }
    // Line ends carry no style of their own.
    for (size_t i = 0; i + 1 < d.Text.size(); ++i)
        if (d.Text[i] == '\r' && d.Text[i + 1] == '\n')
            out[i] = out[i + 1] = 0;
    return out;
}

RtfAlign AlignOf(const RtfDocument &d, size_t line)
{
    return line < d.Aligns.size() ? d.Aligns[line] : RtfAlign::Left;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    std::string text;
    if (!ReadRtf(bytes, text))
        return 0;
    TStringList lines = Split(text);
    RtfFont font{"宋体", 12, 0x123456};
    std::string again;
    if (!ReadRtf(WriteRtf(lines, font), again))
        __builtin_trap();
    TStringList back = Split(again);
    if (back.Count() != lines.Count())
        __builtin_trap();
    for (int i = 0; i < lines.Count(); ++i)
        if (!(back.Strings(i) == lines.Strings(i)))
            __builtin_trap();

    RtfDocument document;
    if (!ReadRtf(bytes, document) || document.Text != text)
        __builtin_trap();
    for (size_t r = 0; r < document.Runs.size(); ++r) {
        const size_t start = document.Runs[r].Start;
        if (start > text.size() || (r > 0 && start <= document.Runs[r - 1].Start))
            __builtin_trap();
    }
    // Written again, every line ends its paragraph: a last line without its
    // line end gets one.
    RtfDocument written;
    if (!ReadRtf(WriteRtf(document, font), written))
        __builtin_trap();
    const bool ended = text.empty() || (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0);
    if (written.Text != (ended ? text : text + "\r\n"))
        __builtin_trap();
    std::vector<uint8_t> before = Styles(document), after = Styles(written);
    after.resize(before.size());
    if (after != before)
        __builtin_trap();
    for (int i = 0; i < lines.Count(); ++i)
        if (AlignOf(written, size_t(i)) != AlignOf(document, size_t(i)))
            __builtin_trap();
    return 0;
}
