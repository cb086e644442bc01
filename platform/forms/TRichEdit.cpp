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

#include "platform/forms/WindowHost.h"
#include "platform/gdi/TClipboard.h"
#include "platform/gdi/TPrinter.h"
#include "platform/win/Text.h"

namespace win {

namespace {

QTextEdit *Edit(QWidget *widget) { return static_cast<QTextEdit *>(widget); }

// Tabs become blanks up to the next stop of eight columns, as a printer has no
// tab stops of its own.
std::string ExpandTabs(const std::string &line)
{
    std::string out;
    for (char c : line) {
        if (c == '\t') {
            do
                out += ' ';
            while (out.size() % 8 != 0);
        } else {
            out += c;
        }
    }
    return out;
}

// Cuts `line` into pieces no wider than `width` on `canvas`: after the last blank
// that fits, else after the last whole character that fits (at least one).
class LineWrapper {
public:
    LineWrapper(TCanvas *canvas, int width) : canvas_(canvas), width_(width) {}

    std::vector<std::string> Wrap(const std::string &line)
    {
        std::vector<std::string> pieces;
        size_t start = 0;
        size_t n = line.size();
        if (n == 0)
            pieces.emplace_back();
        while (start < n) {
            size_t i = start;
            size_t afterBlank = std::string::npos;
            int used = 0;
            while (i < n) {
                size_t len = GbkCharLength(line.data() + i, n - i);
                int w = CharWidth(line.substr(i, len));
                if (used + w > width_ && i > start)
                    break;
                used += w;
                i += len;
                if (line[i - len] == ' ')
                    afterBlank = i;
            }
            size_t end = i < n && afterBlank != std::string::npos ? afterBlank : i;
            pieces.push_back(line.substr(start, end - start));
            start = end;
        }
        return pieces;
    }

private:
    int CharWidth(const std::string &ch)
    {
        auto it = widths_.find(ch);
        if (it != widths_.end())
            return it->second;
        int w = canvas_->TextWidth(AnsiString(ch.data(), static_cast<int>(ch.size())));
        widths_.emplace(ch, w);
        return w;
    }

    TCanvas *canvas_;
    int width_;
    std::map<std::string, int> widths_;
};

// The Qt format of a stretch: only what the stretch gives itself, so that the
// rest is the control's font and colour. Sizes in points at the screen's 96
// pixels per inch, as the control's own font.
QTextCharFormat QtFormat(const RtfCharFormat &f)
{
    QTextCharFormat q;
    q.setFontStyleStrategy(QFont::NoAntialias);
    q.setFontKerning(false);
    if (!f.Font.IsEmpty())
        q.setFontFamilies(QStringList{QtText(std::string(f.Font.c_str(), static_cast<size_t>(f.Font.Length())))});
    if (f.HalfPoints > 0)
        q.setProperty(QTextFormat::FontPixelSize, std::max(1, (f.HalfPoints * 96 + 72) / 144));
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
    if (HandleAllocated() && ReadOnly)
        Edit(Widget())->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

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
    const std::string text = document.Text;
    pending_ = std::make_unique<RtfDocument>(std::move(document));
    Lines->SetText(AnsiString(text.data(), static_cast<int>(text.size())));
    // Lines that were the same already changed nothing: the text is shown anew.
    if (pending_)
        LinesChanged();
}

void TRichEdit::LinesChanged()
{
    rich_ = std::move(pending_);
    ShowLines();
}

void TRichEdit::ShowLines()
{
    if (!rich_) {
        TMemo::ShowLines();
        return;
    }
    if (showing_ || !HandleAllocated())
        return;
    showing_ = true;
    QTextEdit *edit = Edit(Widget());
    edit->clear();
    QTextCursor cursor(edit->document());
    const std::string &text = rich_->Text;
    const std::vector<RtfDocument::Run> &runs = rich_->Runs;
    const RtfCharFormat plain;
    size_t run = 0, line = 0, start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        if (line > 0)
            cursor.insertBlock();
        QTextBlockFormat block = cursor.blockFormat();
        block.setAlignment(QtAlignment(line < rich_->Aligns.size() ? rich_->Aligns[line] : RtfAlign::Left));
        cursor.setBlockFormat(block);
        for (size_t at = start; at < end;) {
            while (run < runs.size() && runs[run].Start <= at)
                ++run;
            const RtfCharFormat &f = run > 0 ? runs[run - 1].Format : plain;
            const size_t next = run < runs.size() ? std::min(end, runs[run].Start) : end;
            cursor.insertText(QtText(text.substr(at, next - at)), QtFormat(f));
            at = next;
        }
        ++line;
        start = end == text.size() ? end : end + 2;
    }
    edit->moveCursor(QTextCursor::Start);
    showing_ = false;
}

int TRichEdit::GetSelStart() { return Edit(Widget())->textCursor().selectionStart(); }

void TRichEdit::SetSelStart(int start)
{
    QTextEdit *edit = Edit(Widget());
    QTextCursor cursor = edit->textCursor();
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
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    std::string gbk = GbkText(text);
    Clipboard()->SetAsText(AnsiString(gbk.data(), static_cast<int>(gbk.size())));
}

bool TRichEdit::Print(const AnsiString &Caption)
{
    TPrinter *printer = Printer();
    if (printer->Printing)
        return false;
    printer->Title = Caption;
    if (!printer->BeginDoc())
        return false;
    TCanvas *canvas = printer->Canvas;
    canvas->Font = static_cast<TFont *>(Font);
    // Paper is white: text coloured for a dark screen would not show on it.
    canvas->Font->Color = clBlack;
    TBrushStyle brushStyle = canvas->Brush->Style;
    canvas->Brush->Style = bsClear;
    int left = printer->PageWidth / 20;
    int top = printer->PageHeight / 20;
    int bottom = printer->PageHeight - top;
    int lineHeight = canvas->TextHeight("证");
    if (lineHeight < 1)
        lineHeight = 1;
    LineWrapper wrapper(canvas, printer->PageWidth - 2 * left);
    int y = top;
    bool ok = true;
    for (int i = 0; i < Lines->Count() && ok; ++i) {
        const AnsiString &line = Lines->Strings(i);
        for (const std::string &piece : wrapper.Wrap(ExpandTabs(std::string(line.c_str(), size_t(line.Length()))))) {
            if (y + lineHeight > bottom && y > top) {
                if (!printer->NewPage()) {
                    ok = false;
                    break;
                }
                y = top;
            }
            canvas->TextOut(left, y, AnsiString(piece.data(), static_cast<int>(piece.size())));
            y += lineHeight;
        }
    }
    canvas->Brush->Style = brushStyle;
    if (!ok) {
        printer->Abort();
        return false;
    }
    return printer->EndDoc();
}

} // namespace win
