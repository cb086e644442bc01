// Whether a window is a box the user types text into.
#pragma once

#include "platform/win/WinTypes.h"

namespace win {

// True for an edit box, a rich or multi-line edit, a spin edit or a combo box
// with an edit part that the user can type into (enabled, not read-only): the
// window itself, or the part of it that has the keyboard.
bool IsTextBox(HWND hwnd);

} // namespace win
