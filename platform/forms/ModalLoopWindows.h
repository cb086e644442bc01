// Windows shown while a modal window is up: as on Windows, where a modal loop
// disables the windows that are there when it begins, a window shown later (a
// notice from a timer or a socket) takes the user's input at once, and the
// windows that were there stay blocked until the modal window goes.
#pragma once

namespace win {

// Watches the application's windows; called once the application object exists.
void InstallModalLoopWindows();

} // namespace win
