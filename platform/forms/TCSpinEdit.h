// The spin edit: an integer Value stepped by Increment and kept within
// MinValue..MaxValue (no limit while the two are equal); OnChange follows every
// new value. With EditorEnabled off the number cannot be typed, only stepped by
// the arrows (buttons and keys). A typed text stands as typed while the field has
// the keyboard (leading zeros and numbers past the limits too); a number past the
// limits counts as the nearest limit. The field shows the value it settles on
// once it is left (or at Enter).
#pragma once

#include "platform/forms/TWinControl.h"

namespace win {

class TCSpinEdit : public TWinControl {
public:
    explicit TCSpinEdit(TComponent *Owner);
    AnsiString ClassName() const override { return "TCSpinEdit"; }
    // The text in the box, as typed.
    AnsiString GetCaption() const override;

    int GetValue() const;
    void SetValue(int value);
    int GetMinValue() const { return minValue_; }
    void SetMinValue(int value);
    int GetMaxValue() const { return maxValue_; }
    void SetMaxValue(int value);
    int GetIncrement() const { return increment_; }
    void SetIncrement(int value);
    bool GetEditorEnabled() const { return editorEnabled_; }
    void SetEditorEnabled(bool value);

    Property<TCSpinEdit, int, &TCSpinEdit::GetValue, &TCSpinEdit::SetValue> Value{this};
    Property<TCSpinEdit, int, &TCSpinEdit::GetMinValue, &TCSpinEdit::SetMinValue> MinValue{this};
    Property<TCSpinEdit, int, &TCSpinEdit::GetMaxValue, &TCSpinEdit::SetMaxValue> MaxValue{this};
    Property<TCSpinEdit, int, &TCSpinEdit::GetIncrement, &TCSpinEdit::SetIncrement> Increment{this};
    Property<TCSpinEdit, bool, &TCSpinEdit::GetEditorEnabled, &TCSpinEdit::SetEditorEnabled> EditorEnabled{this};
    TNotifyEvent OnChange;

protected:
    QWidget *CreateWidget(QWidget *parent) override;
    void CreateWnd() override;
    // The standard edit menu where the control has no popup menu.
    bool StandardMenu(TPoint at) override;
    bool EditsText() const override { return true; }

private:
    int Checked(int value) const;
    void Apply();
    // A value the box took by itself (typed, or stepped by its arrows): kept and
    // told to OnChange, the box's text left as it stands.
    void Take(int value);
    void ReadShownText();

    int value_ = 0;
    int minValue_ = 0;
    int maxValue_ = 0;
    int increment_ = 1;
    bool editorEnabled_ = true;
    bool applying_ = false;
};

} // namespace win
