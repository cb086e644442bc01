// Keys typed while a modal window comes up: as on Windows, where a key goes to
// the window that has the focus when the program reads it, the keys typed into
// a window that a modal window has just blocked go to the modal window instead
// of being dropped, in the order they were typed.
#pragma once

namespace win {

// Watches the X server's key events of the running application (nothing on
// other platforms); called once the application object exists.
void InstallTypeAhead();

} // namespace win
