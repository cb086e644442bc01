// The modal loops of the GUI thread (dialog boxes, message boxes, menus, the
// common dialogs) and the program objects that must outlive them: a handler that
// runs a loop still holds what it worked on (a pane that owns the dialog, a drawn
// line the dialog edits) when the loop returns, whatever the loop ran meanwhile
// (a timer, a server's answer, a command that replaced the pane).
#pragma once

#include <functional>

namespace win {

// Lives while the GUI thread runs a modal loop: made before the loop starts,
// ended once it has returned.
class ModalLoopScope {
public:
    ModalLoopScope();
    ~ModalLoopScope();
    ModalLoopScope(const ModalLoopScope &) = delete;
    ModalLoopScope &operator=(const ModalLoopScope &) = delete;
};

// True while a modal loop runs on the GUI thread.
bool InModalLoop();

// Frees an object that has ended (a pane replaced, a drawn line dropped): at once
// while no modal loop runs; otherwise the object is retired, and `free` runs once
// every modal loop has returned and the event loop is back, after the handlers
// that entered the loops have gone. Retiring an object twice frees it once.
void RetireObject(const void *object, std::function<void()> free);

template <class T> void Retire(T *object)
{
    if (object)
        RetireObject(object, [object] { delete object; });
}

// True for an object retired and not yet freed: a handler whose modal loop has
// returned asks it before it goes on with what it held across the loop.
bool IsRetired(const void *object);

} // namespace win
