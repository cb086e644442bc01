// Inside the layer: the one paste of every edit box it makes (one-line,
// multi-line and rich edits, editable combo boxes, spin edits). Ctrl+V,
// Shift+Insert, the middle button (the X selection) and the standard menu's
// 粘贴 take only text from the clipboard, as a Windows edit does: a clipboard
// that is empty or holds only an image or a file list pastes nothing, and a
// long text is cut to what the box can hold before it is laid out. What GBK,
// the programs' text, cannot hold (an emoji, "ñ") stays out of the box with a
// beep, whether typed, pasted, dropped or given by an input method.
#pragma once

#include <QClipboard>

class QMenu;
class QWidget;

namespace win {

// Pastes the text of the clipboard (or of the X selection) into the edit box
// `widget` is or holds, at its caret; nothing when the box is read-only or
// disabled or the clipboard holds no text. False when `widget` holds no edit box.
bool PasteIntoEdit(QWidget *widget, QClipboard::Mode mode);

// Sends every paste of `widget` and of the edit boxes inside it, now and later,
// through PasteIntoEdit. Called before the window's own input filter is
// installed, so that its window procedure sees the keys and buttons first.
void GuardPaste(QWidget *widget);

// The standard menu `menu` of the edit box `edit`: its 粘贴 pastes through
// PasteIntoEdit, and is offered only when the clipboard holds text.
void GuardMenuPaste(QMenu *menu, QWidget *edit);

} // namespace win
