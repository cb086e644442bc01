/*
 * Lays text out for showing within a byte budget. Each line, split on LF with a final CR dropped,
 * becomes pieces of at most kShownLineBytes bytes ending on GBK character boundaries, and pieces
 * and line ends spend kShownTextBytes. Broken marks a line split into several pieces, and Cut
 * marks a layout stopped early. ByteOfPosition maps a character position over the pieces back to a
 * byte.
 */
#include "platform/forms/ShownText.h"

#include <algorithm>

#include "platform/win/Text.h"

namespace win {

ShownText LayOutShownText(std::string_view text)
{
    ShownText shown;
    size_t left = kShownTextBytes;
    size_t line = 0;
    for (size_t start = 0; start < text.size(); ++line) {
        const size_t lineEnd = std::min(text.find('\n', start), text.size());
        size_t end = lineEnd;
        if (end > start && text[end - 1] == '\r')
            --end;
        size_t at = start;
        // The do-while gives an empty line an empty piece of its own.
        do {
            const size_t room = std::min(kShownLineBytes, left);
            const size_t length = GbkFitLength(text.substr(at, end - at), room);
            if (length == 0 && at < end) { // no room left for the line's next character
                shown.Cut = true;
                return shown;
            }
            shown.Pieces.push_back({at, at + length, line});
            at += length;
            left -= length;
            if (at < end)
                shown.Broken = true;
        } while (at < end);
        start = lineEnd == text.size() ? lineEnd : lineEnd + 1;
        // A line end counts as a byte shown: a text of empty lines is bounded too.
        if (start < text.size()) {
            if (left == 0) {
                shown.Cut = true;
                return shown;
            }
            --left;
        }
    }
    return shown;
}

size_t ShownText::ByteOfPosition(std::string_view text, int position) const
{
    size_t result = 0;
    for (const Piece &piece : Pieces) {
        size_t at = piece.Start;
        // Each character counts one position and each piece end one more, so pieces "ab" and "cd"
        // with position 3 give the start of "cd".
        for (; position > 0 && at < piece.End; --position)
            at += std::max<size_t>(GbkCharLength(text.data() + at, piece.End - at), 1);
        result = std::min(at, piece.End);
        if (position == 0)
            return result;
        --position; // the break after the piece
    }
    return result;
}

} // namespace win
