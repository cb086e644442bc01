// Input the user gives while the GUI thread waits (a blocking query to a server,
// a connection being made): the keys, clicks, wheel turns and close requests are
// held, and handed on in the order given once the program is back from its wait,
// each key to the window that has the focus then. None is lost, none is handed
// to a notice that the end of the wait brought up (a time-out box): those wait
// until the box is gone.
#pragma once

class QWindow;

namespace win {

// Whether the modal window shown last keeps the user's input from the window
// `w`: one that is neither the modal window nor owned by it (directly or through
// its owners). A pop-up or a tooltip is never kept from it: one shown while a
// modal window is up is that window's own (its menu, its list) or above it.
bool KeptFromInput(const QWindow *w);

// Holds the user's input from its construction to its destruction; scopes nest.
// When the outermost one ends, the input the window system has read meanwhile is
// caught up with (the rest of what is pending, posted messages, timers and
// socket notices, is served on the way), and what was held goes on once the
// event loop turns again. Off the GUI thread, or without an application, it
// does nothing.
class InputHold {
public:
    InputHold();
    ~InputHold();
    InputHold(const InputHold &) = delete;
    InputHold &operator=(const InputHold &) = delete;

private:
    bool active_;
};

// Whether input is held now (for the window behind the modal loops too), not
// yet handed on.
bool InputHeld();
// Drops the input held now: none of it is handed on. The caller tells the user
// that what he gave was not taken.
void DiscardHeldInput();

// Called by the modal loop scope (ModalLoop.h) as a modal loop begins and after
// it has returned: a loop begun while input is held takes the input given to it
// while it runs; what was held before it stays held until the wait is over.
void ModalLoopBegins();
void ModalLoopEnds();

// Installs the watch over the application's input; the form library calls it
// before its own watches so that they see an input before it is held. A hold
// installs it itself when nothing did.
void InstallInputHold();

} // namespace win
