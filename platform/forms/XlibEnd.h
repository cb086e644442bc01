// Included at the end of a file that includes the X headers (<X11/Xlib.h> and
// the rest): ends the macros they define under names that the toolkit and the
// layer use as C++ names (QEvent::KeyPress, Qt::CursorShape, None, True ...).
// The files compiled after that one in the same unit then read those names as
// their own. The X headers are guarded: a later file of the unit that includes
// them again gets no macros back, so a file ends them only where no later file
// of its folder uses Xlib.
#undef Bool
#undef CursorShape
#undef Expose
#undef False
#undef FocusIn
#undef FocusOut
#undef FontChange
#undef KeyPress
#undef KeyRelease
#undef None
#undef Status
#undef True
#undef Unsorted
