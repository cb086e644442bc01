// The memo: lines of text (Lines, loaded from a file or set in code), read-only
// or editable, with scroll bars when asked.
#pragma once

#include <memory>

#include "platform/forms/ScrollStyle.h"
#include "platform/forms/TControlItems.h"
#include "platform/forms/TWinControl.h"

namespace win {

class TMemo : public TWinControl {
public:
    explicit TMemo(TComponent *Owner);
    AnsiString ClassName() const override { return "TMemo"; }

    TControlItems *const Lines;

    bool GetReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    TScrollStyle GetScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle style);
    // The text is the lines joined by CRLF; setting it splits it into lines.
    AnsiString GetCaption() const override;
    void SetCaption(AnsiString caption) override;

    Property<TMemo, bool, &TMemo::GetReadOnly, &TMemo::SetReadOnly> ReadOnly{this};
    Property<TMemo, TScrollStyle, &TMemo::GetScrollBars, &TMemo::SetScrollBars> ScrollBars{this};
    TNotifyEvent OnChange;

protected:
    // A memo whose lines are of a kind of their own; `makeLines` gets the
    // function that shows changed lines.
    TMemo(TComponent *Owner, const std::function<std::unique_ptr<TControlItems>(std::function<void()>)> &makeLines);
    QWidget *CreateWidget(QWidget *parent) override;
    void CreateWnd() override;
    // The standard edit menu where the control has no popup menu.
    bool StandardMenu(TPoint at) override;
    // The window's text is the lines without the line end after the last one.
    bool EditsText() const override { return true; }
    AnsiString WindowText() const override;
    // Passes ReadOnly and ScrollBars to the widget.
    virtual void Apply();
    // The lines were changed (in code, or loaded): they are shown.
    virtual void LinesChanged();
    // Puts the lines into the widget.
    virtual void ShowLines();

    // Whether the widget shows the lines as they are (see ShownText.h); a
    // memo showing less is read-only.
    void SetShownWhole(bool whole);
    bool ShownWhole() const { return shownWhole_; }

    // Set while the widget's text is being replaced from the lines, so that the
    // widget's change is not taken back into them.
    bool showing_ = false;

private:
    std::unique_ptr<TControlItems> lines_;
    bool readOnly_ = false;
    bool shownWhole_ = true;
    TScrollStyle scrollBars_ = ssNone;
};

} // namespace win
