// Rich text (RTF) files of the rich edit: a writer of GBK lines in one font and
// colour or of formatted text, and a reader that takes the text and its
// character and paragraph formatting out of rich text written by this writer or
// by other programs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/AnsiString.h"
#include "platform/win/TStringList.h"
#include "platform/win/WinTypes.h"

namespace win {

// The one font the writer gives the whole text.
struct RtfFont {
    AnsiString Name;
    int Size = 0; // points; 0 or less leaves the size to the reader
    COLORREF Color = 0;
};

// The character formatting of a stretch of text. What is not given (an empty
// font name, size 0, no colour) is the control's own.
struct RtfCharFormat {
    AnsiString Font;
    int HalfPoints = 0;
    bool HasColor = false;
    COLORREF Color = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;

    bool operator==(const RtfCharFormat &other) const
    {
        return Font == other.Font && HalfPoints == other.HalfPoints && HasColor == other.HasColor &&
               (!HasColor || Color == other.Color) && Bold == other.Bold && Italic == other.Italic &&
               Underline == other.Underline;
    }
};

enum class RtfAlign { Left, Center, Right, Justify };

// Formatted text: GBK with CRLF line ends (as ReadRtf gives it), the format of
// each stretch from the byte where it starts to the next stretch, and the
// alignment of each line's paragraph (missing lines are left-aligned).
struct RtfDocument {
    struct Run {
        size_t Start = 0;
        RtfCharFormat Format;
    };
    std::string Text;
    std::vector<Run> Runs;
    std::vector<RtfAlign> Aligns;
};

// Rich text holding `lines` (GBK), each ended as a paragraph: code page 936, a
// font table with the font as a GB2312 font, a colour table with its colour, and
// every byte of a non-ASCII character as a \'hh escape.
std::string WriteRtf(const TStringList &lines, const RtfFont &font);

// The text of rich text as GBK, paragraphs and line breaks ended by CRLF and tabs
// kept; formatting, pictures, tables of fonts, colours and styles and the other
// destinations are left out. Text in other code pages and \uN characters are
// converted (a character GBK lacks becomes '?'). False when `bytes` are not rich
// text (they do not start with "{\rtf"); damaged rich text gives what could be read.
bool ReadRtf(std::string_view bytes, std::string &text);
// The same, with the formatting: fonts (by name), sizes, colours, bold, italic
// and underline, and each paragraph's alignment.
bool ReadRtf(std::string_view bytes, RtfDocument &document);

// Rich text of a formatted document: `font` stands for what the document leaves
// to the control (its colour is the colour of text without one of its own). A
// document in one format throughout gives the same bytes as WriteRtf of its lines.
std::string WriteRtf(const RtfDocument &document, const RtfFont &font);

// The part of a document from byte `from` to byte `to` of its text (both cut
// down to the text's end): its text, the formats of the stretches within it (the
// first from its start) and the alignments of the lines it touches.
RtfDocument SliceRtf(const RtfDocument &document, size_t from, size_t to);

} // namespace win
