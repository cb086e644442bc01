// Inside the layer: whether a window a program shows takes the keyboard, as the
// foreground rules of Windows decide it. Not for program code.
#pragma once

#include <cstdint>

namespace win {

// Watches the program's input and the windows it shows: a top-level window
// shown while the program may not take the foreground comes up without the
// keyboard. Once per program, on an X11 display only; elsewhere it does
// nothing.
void WatchForegroundRight();

// Whether a program whose user's last key or click reached it at X time
// `lastInput` (0: never) may take the foreground from the active window of
// another program, which the user last used at `activeInput` (0: unknown).
bool MayTakeForeground(uint32_t lastInput, uint32_t activeInput);

} // namespace win
