// What a memo or a rich edit lays out of its text. The toolkit's layout costs
// a few microseconds a character, and more than its length for one long
// paragraph (minutes for a line of 3 MB), while the text comes from servers
// and files of any size. So a control shows at most the first
// kShownTextBytes of its text, in lines of at most kShownLineBytes: a longer
// line is shown broken into several, and where the text goes on past the bound
// a last line "……" marks the cut. The control's lines themselves stay whole:
// what is saved, copied from its lines or sent as its window text is all of it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace win {

// About 64,000 Chinese characters: far more than an article, a company's
// text or a notice holds, and laid out in about a tenth of a second.
constexpr size_t kShownTextBytes = 128 * 1024;
// About 500 Chinese characters, a long paragraph: the layout of a paragraph
// costs more a character the longer it is.
constexpr size_t kShownLineBytes = 1024;

// The line that follows the last piece of a text shown cut.
inline constexpr std::u16string_view kShownCutMark = u"……";

struct ShownText {
    // Bytes [Start, End) of the text shown as one line of the control; Line is
    // the text's line the piece belongs to.
    struct Piece {
        size_t Start = 0;
        size_t End = 0;
        size_t Line = 0;
    };
    std::vector<Piece> Pieces;
    // The text goes on past the last piece.
    bool Cut = false;
    // A line of the text is shown broken into several.
    bool Broken = false;

    // Every line is shown as it is, one line of the control each.
    bool Whole() const { return !Cut && !Broken; }
    // The byte of the text at a position of the shown text, in which each
    // character and each break between pieces counts one; a position past the
    // shown text is the end of its last piece.
    size_t ByteOfPosition(std::string_view text, int position) const;
};

// The pieces of `text` (GBK, lines ended by CRLF or LF; a line end after the
// last line starts no further line) to show, cut on character boundaries.
ShownText LayOutShownText(std::string_view text);

} // namespace win
