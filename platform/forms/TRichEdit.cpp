/*
 * Shows formatted text in a Qt text edit, copies it to the clipboard and prints it. A document
 * reaches rich_ through SetDocument and LinesChanged. ShowLines then lays its text out with
 * LayOutShownText and fills the edit piece by piece, giving each block its paragraph alignment and
 * each stretch its run format; with no document the memo's plain showing is used. CopyToClipboard
 * and Print both start from Document(): the first maps shown positions back to bytes, and the
 * second wraps paragraphs to the page on its own. SetDocument must fill pending_ before it changes
 * the lines, since LinesChanged moves pending_ into rich_.
 */
#include "platform/forms/TRichEdit.h"

#include <QColor>
#include <QFont>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/forms/ShownText.h"
#include "platform/forms/WindowHost.h"
#include "platform/gdi/GraphicsTypes.h"
#include "platform/gdi/TClipboard.h"
#include "platform/gdi/TPrinter.h"
#include "platform/win/Text.h"

namespace win {

namespace {

// Assumes the control's widget is a QTextEdit.
QTextEdit *Edit(QWidget *widget) { return static_cast<QTextEdit *>(widget); }

// The Qt format of a stretch: only what the stretch gives itself, so that the
// rest is the control's font and colour. Sizes in points at the screen's 96
// pixels per inch, as the control's own font.
QTextCharFormat QtFormat(const RtfCharFormat &f)
{
    // Antialiasing and kerning are off for every stretch, whatever its own format.
    QTextCharFormat q;
    q.setFontStyleStrategy(QFont::NoAntialias);
    q.setFontKerning(false);
    if (!f.Font.IsEmpty())
        q.setFontFamilies(QStringList{QtText(std::string(f.Font.c_str(), static_cast<size_t>(f.Font.Length())))});
    // Half-points become pixels at 96 per inch, rounded to the nearest: 12 pt is 24 half-points,
    // and (24*96+72)/144 = 2376/144 gives 16 pixels. The result is never below 1.
    if (f.HalfPoints > 0)
        q.setProperty(QTextFormat::FontPixelSize, std::max(1, (f.HalfPoints * 96 + 72) / 144));
    // The colour is packed with red in the low byte, then green, then blue.
    if (f.HasColor)
        q.setForeground(QColor(int(f.Color & 0xFF), int((f.Color >> 8) & 0xFF), int((f.Color >> 16) & 0xFF)));
    if (f.Bold)
        q.setFontWeight(QFont::Bold);
    if (f.Italic)
        q.setFontItalic(true);
    if (f.Underline)
        q.setFontUnderline(true);
    return q;
}

// Left and any value not listed give left alignment.
Qt::Alignment QtAlignment(RtfAlign align)
{
    switch (align) {
    case RtfAlign::Center: return Qt::AlignHCenter;
    case RtfAlign::Right: return Qt::AlignRight;
    case RtfAlign::Justify: return Qt::AlignJustify;
    case RtfAlign::Left: break;
    }
    return Qt::AlignLeft;
}

} // namespace

// The memo builds its lines through this factory, so TMemo::Lines is a TRichEditStrings, and Lines
// casts that same pointer back to it.
TRichEdit::TRichEdit(TComponent *Owner)
    : TMemo(Owner,
            [this](std::function<void()> changed) {
                return std::make_unique<TRichEditStrings>(this, std::move(changed));
            }),
      Lines(static_cast<TRichEditStrings *>(TMemo::Lines))
{
}

void TRichEdit::Apply()
{
    TMemo::Apply();
    // A read-only control, or one whose text is not all shown, can only be selected by mouse and
    // keys and never edited.
    if (HandleAllocated() && (ReadOnly || !ShownWhole()))
        Edit(Widget())->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

// Without a loaded document the result is the plain lines, with no runs and no alignments.
RtfDocument TRichEdit::Document() const
{
    if (rich_)
        return *rich_;
    RtfDocument plain;
    const AnsiString text = Lines->Text();
    plain.Text.assign(text.c_str(), static_cast<size_t>(text.Length()));
    return plain;
}

void TRichEdit::SetDocument(RtfDocument document)
{
    // The text is copied first because the document is then moved into pending_.
    const std::string text = document.Text;
    pending_ = std::make_unique<RtfDocument>(std::move(document));
    // SetText calls LinesChanged only when the lines really change, and that call uses up
    // pending_.
    Lines->SetText(AnsiString(text.data(), static_cast<int>(text.size())));
    // Lines that were the same already changed nothing: the text is shown anew.
    if (pending_)
        LinesChanged();
}

void TRichEdit::LinesChanged()
{
    // pending_ is null when the change did not come from SetDocument, so rich_ empties and the
    // formatting is dropped.
    rich_ = std::move(pending_);
    ShowLines();
}

void TRichEdit::ShowLines()
{
    if (!rich_) {
        TMemo::ShowLines();
        return;
    }
    // showing_ guards against re-entry while the edit is being filled; nothing is shown before the
    // widget exists.
    if (showing_ || !HandleAllocated())
        return;
    showing_ = true;
    QTextEdit *edit = Edit(Widget());
    edit->clear();
    QTextCursor cursor(edit->document());
    const std::string &text = rich_->Text;
    const std::vector<RtfDocument::Run> &runs = rich_->Runs;
    const RtfCharFormat plain;
    const ShownText shown = LayOutShownText(text);
    // run only moves forward, across all pieces and not just within one.
    size_t run = 0;
    for (size_t i = 0; i < shown.Pieces.size(); ++i) {
        const ShownText::Piece &piece = shown.Pieces[i];
        if (i > 0)
            cursor.insertBlock();
        QTextBlockFormat block = cursor.blockFormat();
        const size_t line = piece.Line;
        // The alignment follows the piece's source line; lines beyond Aligns are left-aligned.
        block.setAlignment(QtAlignment(line < rich_->Aligns.size() ? rich_->Aligns[line] : RtfAlign::Left));
        cursor.setBlockFormat(block);
        for (size_t at = piece.Start; at < piece.End;) {
            // Afterwards runs[run-1] is the last run starting at or before at, and that run's
            // format is in effect; before the first run the default format applies. For example,
            // with runs at 0 and 5 and at = 3, run becomes 1, the format is runs[0] and next is
            // min(End, 5).
            while (run < runs.size() && runs[run].Start <= at)
                ++run;
            const RtfCharFormat &f = run > 0 ? runs[run - 1].Format : plain;
            const size_t next = run < runs.size() ? std::min(piece.End, runs[run].Start) : piece.End;
            cursor.insertText(QtText(text.substr(at, next - at)), QtFormat(f));
            at = next;
        }
    }
    // The cut mark goes in a new block with default formats, so it does not take the last
    // stretch's formatting.
    if (shown.Cut) {
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        cursor.insertText(QString::fromUtf16(kShownCutMark.data(), qsizetype(kShownCutMark.size())));
    }
    edit->moveCursor(QTextCursor::Start);
    // Apply reads whether the whole text was shown.
    SetShownWhole(shown.Whole());
    showing_ = false;
}

int TRichEdit::GetSelStart() { return Edit(Widget())->textCursor().selectionStart(); }

void TRichEdit::SetSelStart(int start)
{
    QTextEdit *edit = Edit(Widget());
    QTextCursor cursor = edit->textCursor();
    // characterCount includes the final paragraph separator, so the last position a caret can take
    // is count - 1; start is clamped to [0, end].
    int end = cursor.document()->characterCount() - 1;
    cursor.setPosition(start < 0 ? 0 : start > end ? end : start);
    edit->setTextCursor(cursor);
}

int TRichEdit::GetSelLength()
{
    QTextCursor cursor = Edit(Widget())->textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void TRichEdit::SetSelLength(int length)
{
    QTextEdit *edit = Edit(Widget());
    QTextCursor cursor = edit->textCursor();
    int start = cursor.selectionStart();
    int end = cursor.document()->characterCount() - 1;
    // A negative length gives an empty selection. Otherwise the end is clamped: start 10, length 5
    // and end 12 give to = 12.
    int to = length < 0 ? start : start + length > end ? end : start + length;
    cursor.setPosition(start);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
}

void TRichEdit::SelectAll() { Edit(Widget())->selectAll(); }

void TRichEdit::CopyToClipboard()
{
    QTextCursor cursor = Edit(Widget())->textCursor();
    if (!cursor.hasSelection())
        return;
    // Positions are those of the text as shown, which may break long lines.
    const RtfDocument document = Document();
    const ShownText shown = LayOutShownText(document.Text);
    // Selection positions count shown characters; ByteOfPosition maps them back to byte offsets
    // into the document's text.
    const size_t from = shown.ByteOfPosition(document.Text, cursor.selectionStart());
    const size_t to = shown.ByteOfPosition(document.Text, cursor.selectionEnd());
    std::string gbk;
    // When all the text is shown, Qt's selected text is used, with its separators turned into CRLF
    // and the whole converted to GBK. Otherwise the bytes come straight from the document, because
    // the shown text is cut short.
    if (shown.Whole()) {
        QString text = cursor.selectedText();
        text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
        text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
        gbk = GbkText(text);
    } else {
        gbk = document.Text.substr(from, to - from);
    }
    // With the plain text goes the rich text of the selection, in the control's
    // font and colour where the text gives none of its own.
    const RtfDocument part = SliceRtf(document, from, to);
    RtfFont font;
    font.Name = Font->Name;
    font.Size = Font->Size;
    font.Color = ColorToRGB(Font->Color);
    Clipboard()->SetAsTextWith(AnsiString(gbk.data(), static_cast<int>(gbk.size())),
                               RegisterClipboardFormatA(CF_RTF), WriteRtf(part, font));
}

bool TRichEdit::Print(const AnsiString &Caption)
{
    TPrinter *printer = Printer();
    // A job already running gives false before anything is changed.
    if (printer->Printing)
        return false;
    printer->Title = Caption;
    if (!printer->BeginDoc())
        return false;
    TCanvas *canvas = printer->Canvas;
    canvas->Font = static_cast<TFont *>(Font);
    const AnsiString baseName = canvas->Font->Name;
    const int baseHeight = canvas->Font->Height;
    const TFontStyles baseStyle = canvas->Font->Style;
    // The fallback is 96 pixels per inch.
    const int ppi = canvas->Font->PixelsPerInch > 0 ? canvas->Font->PixelsPerInch : 96;
    TBrushStyle brushStyle = canvas->Brush->Style;
    // A clear brush keeps text output from painting its background.
    canvas->Brush->Style = bsClear;
    // Each margin is a twentieth of the page: a page 4800 wide gives left = 240 and a line width
    // of 4320.
    const int left = printer->PageWidth / 20;
    const int top = printer->PageHeight / 20;
    const int bottom = printer->PageHeight - top;

    // The text's own fonts, sizes, colours and styles; what it leaves to the
    // control is the control's font, in black: paper is white, and text
    // coloured for a dark screen would not show on it.
    const RtfDocument document = Document();
    const RtfCharFormat plain;
    // Sets the canvas font for a format. The height is negative, giving character height in
    // printer pixels: at 600 ppi, 24 half-points give -(14472/144) = -100. Any bold, italic or
    // underline of the format's own replaces the base style instead of adding to it.
    auto use = [&](const RtfCharFormat &f) {
        TFont *font = canvas->Font;
        font->Name = f.Font.IsEmpty() ? baseName : f.Font;
        font->Height = f.HalfPoints > 0 ? -std::max(1, (f.HalfPoints * ppi + 72) / 144) : baseHeight;
        font->Color = f.HasColor ? TColor(f.Color) : clBlack;
        TFontStyles style = f.Bold || f.Italic || f.Underline ? TFontStyles() : baseStyle;
        if (f.Bold)
            style << fsBold;
        if (f.Italic)
            style << fsItalic;
        if (f.Underline)
            style << fsUnderline;
        font->Style = style;
    };
    // One character of a paragraph (a tab expanded to blanks) and its format.
    struct Piece {
        std::string text;
        size_t format;
        int width;
    };
    // formats holds pointers to run formats or to plain, both of which outlive the loop, with
    // equal formats sharing one index; heights runs parallel to formats and is measured on a
    // sample character when a format is first seen.
    std::vector<const RtfCharFormat *> formats;
    std::vector<int> heights;
    // Character widths are cached per format index and per character bytes.
    std::map<std::pair<size_t, std::string>, int> widths;
    auto formatOf = [&](const RtfCharFormat &f) {
        for (size_t i = 0; i < formats.size(); ++i)
            if (*formats[i] == f)
                return i;
        formats.push_back(&f);
        use(f);
        heights.push_back(std::max(canvas->TextHeight("证"), 1));
        return formats.size() - 1;
    };
    auto widthOf = [&](size_t format, const std::string &ch) {
        auto key = std::make_pair(format, ch);
        auto it = widths.find(key);
        if (it != widths.end())
            return it->second;
        use(*formats[format]);
        const int w = canvas->TextWidth(AnsiString(ch.data(), static_cast<int>(ch.size())));
        widths.emplace(key, w);
        return w;
    };

    const std::string &text = document.Text;
    const std::vector<RtfDocument::Run> &runs = document.Runs;
    const int width = printer->PageWidth - 2 * left;
    int y = top;
    bool ok = true;
    size_t run = 0, line = 0;
    // Each paragraph runs up to the next CRLF, or to the end of the text.
    for (size_t start = 0; ok && start < text.size();) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        const RtfAlign align = line < document.Aligns.size() ? document.Aligns[line] : RtfAlign::Left;
        std::vector<Piece> pieces;
        size_t column = 0;
        for (size_t at = start; at < end;) {
            while (run < runs.size() && runs[run].Start <= at)
                ++run;
            const size_t format = formatOf(run > 0 ? runs[run - 1].Format : plain);
            // GbkCharLength gives the byte length of the character at at; the floor of 1 makes the
            // loop always advance.
            const size_t len = std::max<size_t>(GbkCharLength(text.data() + at, end - at), 1);
            std::string ch = text.substr(at, len);
            at += len;
            // A tab becomes blanks up to the next multiple of 8 columns. column counts bytes, so a
            // two-byte character counts as 2; from column 3 a tab gives 5 blanks.
            if (ch == "\t") {
                do
                    pieces.push_back({" ", format, widthOf(format, " ")});
                while (++column % 8 != 0);
                continue;
            }
            column += len;
            const int w = widthOf(format, ch);
            pieces.push_back({std::move(ch), format, w});
        }
        // An empty paragraph is a line of the format in effect there.
        while (run < runs.size() && runs[run].Start <= start)
            ++run;
        const size_t emptyFormat = formatOf(run > 0 ? runs[run - 1].Format : plain);
        size_t first = 0;
        // do-while, so an empty paragraph still prints one line.
        do {
            // The characters that fit: up to the last blank that fits, else as
            // many as fit (at least one).
            size_t i = first, afterBlank = 0;
            int used = 0;
            // The first piece is taken even if it is wider than the page, so every line makes
            // progress.
            while (i < pieces.size() && (used + pieces[i].width <= width || i == first)) {
                used += pieces[i].width;
                ++i;
                if (pieces[i - 1].text == " ")
                    afterBlank = i;
            }
            // A line breaks after its last blank only when pieces remain; the final line of a
            // paragraph takes everything.
            const size_t last = i < pieces.size() && afterBlank > first ? afterBlank : i;
            // An empty paragraph is as tall as its format's height; otherwise the line is as tall
            // as its tallest piece.
            int lineWidth = 0, lineHeight = pieces.empty() ? heights[emptyFormat] : 1;
            for (size_t k = first; k < last; ++k) {
                lineWidth += pieces[k].width;
                lineHeight = std::max(lineHeight, heights[pieces[k].format]);
            }
            // A new page starts only when the line will not fit and y is below the top, so a line
            // taller than the page prints instead of looping.
            if (y + lineHeight > bottom && y > top) {
                if (!printer->NewPage()) {
                    ok = false;
                    break;
                }
                y = top;
            }
            int x = left;
            if (align == RtfAlign::Center)
                x += std::max(width - lineWidth, 0) / 2;
            else if (align == RtfAlign::Right)
                x += std::max(width - lineWidth, 0);
            // Stretches of one format go out together, their feet on the line's.
            for (size_t k = first; k < last;) {
                size_t next = k;
                std::string stretch;
                int stretchWidth = 0;
                while (next < last && pieces[next].format == pieces[k].format) {
                    stretch += pieces[next].text;
                    stretchWidth += pieces[next].width;
                    ++next;
                }
                use(*formats[pieces[k].format]);
                // Stretches are bottom-aligned: each one is drawn lowered by the line height minus
                // its own height.
                canvas->TextOut(x, y + lineHeight - heights[pieces[k].format],
                                AnsiString(stretch.data(), static_cast<int>(stretch.size())));
                x += stretchWidth;
                k = next;
            }
            y += lineHeight;
            first = last;
        } while (first < pieces.size());
        ++line;
        // CRLF is skipped. A trailing CRLF does not print an empty final line, because the loop
        // stops at the text's end.
        start = end == text.size() ? end : end + 2;
    }
    // The brush is restored before the job is ended or aborted.
    canvas->Brush->Style = brushStyle;
    if (!ok) {
        printer->Abort();
        return false;
    }
    return printer->EndDoc();
}

} // namespace win
