// Modal loop depth of the GUI thread and the objects retired under it.
#include "ModalLoop.h"

#include "InputHold.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>
#include <vector>

namespace win {

namespace {

struct Retired {
    const void *object;
    std::function<void()> free;
};

// GUI thread only.
int loopDepth = 0;
bool freeQueued = false;

std::vector<Retired> &RetiredObjects()
{
    static auto *retired = new std::vector<Retired>;
    return *retired;
}

void FreeRetired()
{
    freeQueued = false;
    if (loopDepth > 0)
        return; // a loop began meanwhile: its end frees them
    // A free may end further objects (a pane frees its lines): they are freed at
    // once, as no loop runs, or join the list for another round.
    while (!RetiredObjects().empty()) {
        std::vector<Retired> retired;
        retired.swap(RetiredObjects());
        for (Retired &r : retired)
            r.free();
    }
}

void QueueFree()
{
    if (freeQueued || RetiredObjects().empty())
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        FreeRetired();
        return;
    }
    freeQueued = true;
    QMetaObject::invokeMethod(app, [] { FreeRetired(); }, Qt::QueuedConnection);
}

} // namespace

ModalLoopScope::ModalLoopScope()
{
    // Counted first: what the input hold runs as the loop begins (the input
    // already read) is inside the loop, and frees nothing.
    ++loopDepth;
    ModalLoopBegins();
}

ModalLoopScope::~ModalLoopScope()
{
    ModalLoopEnds();
    if (--loopDepth == 0)
        QueueFree();
}

bool InModalLoop() { return loopDepth > 0; }

void RetireObject(const void *object, std::function<void()> free)
{
    if (!object || !free)
        return;
    if (IsRetired(object))
        return;
    // Deferred only while a loop runs: callers that take an object off its
    // lists only when it is deferred (RetireControl) decide by the same test.
    if (loopDepth == 0) {
        free();
        return;
    }
    RetiredObjects().push_back(Retired{object, std::move(free)});
}

bool IsRetired(const void *object)
{
    for (const Retired &r : RetiredObjects())
        if (r.object == object)
            return true;
    return false;
}

} // namespace win
