// Inside the layer: what an X11 desktop offers the framework's desktop services.
// Not for program code.
#pragma once

namespace win {

// Whether minimising takes a window off the screen: on an X11 display only a
// window manager does that (without one a minimised window stays mapped where
// it was); other platforms are taken to have one.
bool MinimisingHidesWindows();

} // namespace win
