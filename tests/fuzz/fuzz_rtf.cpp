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
#include "tests/fuzz/FuzzRequire.h"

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
    FUZZ_REQUIRE_NOT(!ReadRtf(WriteRtf(lines, font), again));
    TStringList back = Split(again);
    FUZZ_REQUIRE_NOT(back.Count() != lines.Count());
    for (int i = 0; i < lines.Count(); ++i)
        FUZZ_REQUIRE_NOT(!(back.Strings(i) == lines.Strings(i)));

    RtfDocument document;
    FUZZ_REQUIRE_NOT(!ReadRtf(bytes, document) || document.Text != text);
    for (size_t r = 0; r < document.Runs.size(); ++r) {
        const size_t start = document.Runs[r].Start;
        FUZZ_REQUIRE_NOT(start > text.size() || (r > 0 && start <= document.Runs[r - 1].Start));
    }
    // Written again, every line ends its paragraph: a last line without its
    // line end gets one.
    RtfDocument written;
    FUZZ_REQUIRE_NOT(!ReadRtf(WriteRtf(document, font), written));
    const bool ended = text.empty() || (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0);
    FUZZ_REQUIRE_NOT(written.Text != (ended ? text : text + "\r\n"));
    std::vector<uint8_t> before = Styles(document), after = Styles(written);
    after.resize(before.size());
    FUZZ_REQUIRE_NOT(after != before);
    for (int i = 0; i < lines.Count(); ++i)
        FUZZ_REQUIRE_NOT(AlignOf(written, size_t(i)) != AlignOf(document, size_t(i)));
    return 0;
}
