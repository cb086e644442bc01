/*
 * A memo control that keeps its text in a line list and mirrors it into a plain-text QTextEdit in
 * both directions. A change to the lines calls LinesChanged, which rebuilds the widget's text
 * through ShowLines. Text typed into the widget is converted to GBK and set back on the lines,
 * then OnChange runs. The shared showing_ flag stops each direction from echoing into the other.
 * ShowLines lays out only a bounded prefix of the lines, and when that is not all of them Apply
 * makes the widget read-only; Apply also sets scroll bars and wrapping once the widget exists.
 */
#include "platform/forms/TMemo.h"

#include <QMouseEvent>
#include <QTextEdit>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "platform/forms/ShownText.h"
#include "platform/forms/WindowHost.h"

namespace win {

namespace {

// Reports a left-button click on the watched widget: a press followed by a release inside its
// rectangle. It is parented to the watched widget, so it goes when that widget goes.
class ClickWatch : public QObject {
public:
    ClickWatch(QWidget *watched, std::function<void()> click) : QObject(watched), click_(std::move(click)) {}

protected:
    // Always returns false, so the widget still gets every mouse event. The filter only watches
    // them.
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(e);
            if (mouse->button() == Qt::LeftButton) {
                // The release is tested against the widget's own rectangle, so pressing inside and
                // dragging out before releasing gives no click. A release with no press before it
                // finds pressed_ false and gives none either.
                const bool inside = static_cast<QWidget *>(watched)->rect().contains(mouse->position().toPoint());
                if (e->type() == QEvent::MouseButtonPress)
                    pressed_ = true;
                else if (std::exchange(pressed_, false) && inside)
                    click_();
            }
        }
        return false;
    }

private:
    std::function<void()> click_;
    bool pressed_ = false;
};

} // namespace

// The default line list is a plain TControlItems, given the callback that reports its changes.
TMemo::TMemo(TComponent *Owner) : TMemo(Owner, [](std::function<void()> changed) {
    return std::make_unique<TControlItems>(std::move(changed));
})
{
}

// The unique_ptr is released into the const pointer Lines, and lines_ then takes ownership of the
// same object, so the list lives as long as the memo. The change callback reaches ShowLines, which
// returns early until the widget exists.
TMemo::TMemo(TComponent *Owner,
             const std::function<std::unique_ptr<TControlItems>(std::function<void()>)> &makeLines)
    : TWinControl(Owner), Lines(makeLines([this] { LinesChanged(); }).release()), lines_(Lines)
{
    TControl::SetColor(clWindow);
    SetBounds(0, 0, 185, 89);
}

QWidget *TMemo::CreateWidget(QWidget *parent)
{
    auto *edit = new QTextEdit(parent);
    edit->setAcceptRichText(false);
    // While this handler runs, showing_ is set. The lines' change callback into ShowLines then
    // returns without rewriting the widget under the cursor. The same flag makes this handler skip
    // the textChanged raised by ShowLines's own setPlainText.
    QObject::connect(edit, &QTextEdit::textChanged, Context(), [this, edit] {
        if (showing_)
            return;
        showing_ = true;
        std::string text = GbkText(edit->toPlainText());
        Lines->SetText(AnsiString(text.data(), static_cast<int>(text.size())));
        showing_ = false;
        if (OnChange)
            OnChange(this);
    });
    return edit;
}

void TMemo::CreateWnd()
{
    TWinControl::CreateWnd();
    // The text's mouse input goes to the edit's viewport: a left button pressed
    // and released there is the memo's click, as on a memo's window.
    auto *edit = static_cast<QTextEdit *>(Widget());
    edit->viewport()->installEventFilter(new ClickWatch(edit->viewport(), [this] { Click(); }));
    // Apply and ShowLines both return early without a handle, so settings and lines given before
    // the widget existed take effect only here.
    Apply();
    ShowLines();
}

AnsiString TMemo::GetCaption() const { return Lines->Text(); }

void TMemo::SetCaption(AnsiString caption) { Lines->SetText(caption); }

AnsiString TMemo::WindowText() const
{
    const AnsiString text = Lines->Text();
    const int length = text.Length();
    // Only one trailing CRLF is dropped: a text ending "b\r\n\r\n" keeps "b\r\n".
    if (length >= 2 && text.c_str()[length - 2] == '\r' && text.c_str()[length - 1] == '\n')
        return AnsiString(text.c_str(), length - 2);
    return text;
}

void TMemo::LinesChanged() { ShowLines(); }

void TMemo::ShowLines()
{
    if (showing_ || !HandleAllocated())
        return;
    showing_ = true;
    // The lines up to a little past what is shown (a line end counting one,
    // as in the layout), so that the cut is seen without copying the rest.
    std::string text;
    // Each line adds at most enough + 1 - taken bytes, and the loop stops once taken passes
    // enough. If enough were 100 and taken 98, a 10-byte line adds min(10, 3) = 3 bytes, taken
    // becomes 102, and no further line is read.
    const size_t enough = kShownTextBytes + 8;
    size_t taken = 0;
    for (int i = 0; i < Lines->Count() && taken <= enough; ++i) {
        const AnsiString &line = Lines->Strings(i);
        const size_t length = std::min(static_cast<size_t>(line.Length()), enough + 1 - taken);
        text.append(line.c_str(), length);
        text += "\r\n";
        taken += length + 1;
    }
    // Each piece is a byte range of text, converted and joined with '\n'. When the layout reports
    // a cut, the cut mark goes on a final line of its own.
    const ShownText shown = LayOutShownText(text);
    QString qt;
    for (size_t i = 0; i < shown.Pieces.size(); ++i) {
        if (i)
            qt += u'\n';
        const ShownText::Piece &piece = shown.Pieces[i];
        qt += QtText(text.substr(piece.Start, piece.End - piece.Start));
    }
    if (shown.Cut) {
        qt += u'\n';
        qt += QStringView(kShownCutMark.data(), qsizetype(kShownCutMark.size()));
    }
    // setPlainText emits textChanged at once, while showing_ is still set, so the edit handler
    // ignores it.
    static_cast<QTextEdit *>(Widget())->setPlainText(qt);
    SetShownWhole(shown.Whole());
    showing_ = false;
}

void TMemo::SetShownWhole(bool whole)
{
    // The setters only record state and call Apply, which needs the widget.
    shownWhole_ = whole;
    Apply();
}

void TMemo::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    Apply();
}

void TMemo::SetScrollBars(TScrollStyle style)
{
    scrollBars_ = style;
    Apply();
}

void TMemo::Apply()
{
    if (!HandleAllocated())
        return;
    auto *edit = static_cast<QTextEdit *>(Widget());
    // Text shown cut or broken is not the lines: typing there would lose the rest.
    edit->setReadOnly(readOnly_ || !shownWhole_);
    bool vertical = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
    bool horizontal = scrollBars_ == ssHorizontal || scrollBars_ == ssBoth;
    edit->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // A horizontal bar turns wrapping off, since text wrapped to the widget's width never needs
    // horizontal scrolling.
    edit->setLineWrapMode(horizontal ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
}

bool TMemo::StandardMenu(TPoint at) { return PopUpEditMenu(Widget(), at.x, at.y); }

} // namespace win
