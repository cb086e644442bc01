// One turn of a socket reader: how long one notice may spend on what has
// arrived before the rest is left for a later turn of the event loop (after
// input and painting), so that a peer sending without pause cannot hold a
// window. A reader handles at least one frame (or one read) per turn.
#pragma once

#include <cstdint>

namespace win {

// The limit of every turn from here on, 10 ms to begin with; 0 makes every
// turn one frame (or one read) long.
void SetReadTurnLimit(int milliseconds);

class ReadTurn {
public:
    // A turn that starts now.
    ReadTurn();
    // Whether the turn's time has passed, on the real monotonic clock: the
    // limit is about the user's wait, whatever clock the program runs on.
    bool Over() const;

private:
    int64_t deadlineUs_;
};

} // namespace win
