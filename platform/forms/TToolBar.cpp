/*
 * Lays out a tool bar's child tool buttons in rows and keeps that layout current. The setters for
 * button size, wrapping and auto-sizing store their value and call ButtonsChanged. ButtonsChanged
 * places each visible button from left to right and, with wrapping on, moves a button that would
 * overflow the client width to a new row. The image and caption setters only repaint the buttons.
 * ButtonList rebuilds the list from the child controls on every call, so button indexes follow
 * control order and include hidden buttons.
 */
#include "platform/forms/TToolBar.h"

#include "platform/forms/TToolButton.h"

namespace win {

TToolBar::TToolBar(TComponent *Owner) : TCustomControl(Owner)
{
    TabStop = false;
    // Called from the constructor body, this reaches TToolBar::SetBounds. With no buttons yet and
    // AutoSize off, the layout it may start changes nothing.
    SetBounds(GetLeft(), GetTop(), 150, 29);
    SetAlign(alTop);
}

// Children that are not tool buttons are skipped. For example, with children label, A and B,
// Buttons(1) is B.
std::vector<TToolButton *> TToolBar::ButtonList() const
{
    std::vector<TToolButton *> buttons;
    for (int i = 0; i < ControlCount(); ++i)
        if (auto *button = dynamic_cast<TToolButton *>(Controls(i)))
            buttons.push_back(button);
    return buttons;
}

int TToolBar::GetButtonCount() const { return static_cast<int>(ButtonList().size()); }

TToolButton *TToolBar::Buttons(int index) const
{
    std::vector<TToolButton *> buttons = ButtonList();
    return index >= 0 && index < static_cast<int>(buttons.size()) ? buttons[static_cast<size_t>(index)] : nullptr;
}

void TToolBar::SetButtonWidth(int width)
{
    // Negative sizes are clamped to 0.
    buttonWidth_ = std::max(0, width);
    ButtonsChanged();
}

void TToolBar::SetButtonHeight(int height)
{
    buttonHeight_ = std::max(0, height);
    ButtonsChanged();
}

void TToolBar::SetImages(TImageList *images)
{
    images_ = images;
    // Images and captions do not move any button, so only a repaint is asked for.
    for (TToolButton *button : ButtonList())
        button->Invalidate();
}

void TToolBar::SetShowCaptions(bool show)
{
    showCaptions_ = show;
    for (TToolButton *button : ButtonList())
        button->Invalidate();
}

void TToolBar::SetWrapable(bool wrapable)
{
    wrapable_ = wrapable;
    ButtonsChanged();
}

void TToolBar::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    ButtonsChanged();
}

void TToolBar::SetBounds(int left, int top, int width, int height)
{
    // Compared before the base call replaces the width.
    const bool newWidth = width != GetWidth();
    TCustomControl::SetBounds(left, top, width, height);
    if (newWidth && wrapable_)
        ButtonsChanged();
}

void TToolBar::ButtonsChanged()
{
    // A room of 0 or less turns wrapping off, so every button stays on row 0.
    const int room = GetClientWidth();
    int x = 0, y = 0;
    for (TToolButton *button : ButtonList()) {
        if (!button->GetVisible())
            continue;
        const bool separator = button->GetStyle() == tbsSeparator;
        int width = separator ? button->GetWidth() : buttonWidth_;
        // A separator may stand past the end of a row; a button goes to the next.
        if (wrapable_ && !separator && x > 0 && room > 0 && x + width > room) {
            x = 0;
            y += buttonHeight_;
        }
        button->SetBounds(x, y, width, buttonHeight_);
        x += width;
    }
    // The rows and the two pixels below them that a bar of one row has.
    if (autoSize_ && y + buttonHeight_ + 2 != GetHeight())
        SetHeight(y + buttonHeight_ + 2);
}

void TToolBar::Paint()
{
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = GetColor();
    Canvas->FillRect(GetClientRect());
}

} // namespace win
