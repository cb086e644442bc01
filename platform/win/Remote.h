// Inside the layer: windows of the user's other processes. Each process that
// exports a top-level window listens on one Unix-domain socket in the runtime
// folder ("p<pid>"); each exported window has an entry there ("w<handle>") with
// its process, thread, class, title and whether it is shown, minimised or
// maximised. Requests (post, send, questions about a
// window) travel one per connection; only peers of the same user are served.
// A message from another process reaches its window marked as such
// (InMessageFromOtherProcess, MSG::fromOtherProcess); what may cross, and how, is
// CrossingOf's, and which windows take it AcceptsFromOtherProcess's (RemoteFrame.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/RemoteFrame.h"

namespace win {

// A window's shown state as its entry carries it: any process reads it there
// without asking the window's own, as on Windows any process reads a window's
// style, so that a slow or stopped process's window is still known to be shown.
enum ShownState : int {
    kShownUnknown = -1, // an entry without the state: the window's process is asked
    kShownVisible = 1,
    kShownIconic = 2,
    kShownZoomed = 4,
};

struct RemoteEntry {
    HWND hwnd = 0;
    DWORD pid = 0;
    DWORD tid = 0;
    std::string className;
    std::string title;
    int shown = kShownUnknown;
};

// Makes a top-level window of this process reachable; updates its title and
// shown state (ShownState bits); takes it back.
void ExportWindow(HWND hwnd, DWORD tid, const std::string &className, const std::string &title, int shown);
void UnexportWindow(HWND hwnd);

// The entry of a live window of another process; a stale entry (its process gone,
// or not owning the window) is removed and false returned.
bool FindRemoteWindow(HWND hwnd, RemoteEntry &entry);
// Live windows of the other processes, by handle.
std::vector<RemoteEntry> RemoteWindows();

BOOL RemotePost(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT RemoteSend(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT RemoteQueryWindow(HWND hwnd, UINT code, WPARAM arg);

// How long a thread waits for another process's answer (80 ms, and 20 ms for
// whether a window is its own; 0 puts both back): a test of what the answers
// say, on a loaded machine, waits longer; the programs never call it.
void SetAnswerWaitForTests(int64_t ms);

// The socket path of a process.
std::string ProcessSocketPath(DWORD pid);

// Removes from the runtime folder what a process that has ended left there (its
// socket and the entries of its windows), as it would have on a normal exit.
void ForgetProcess(DWORD pid);

} // namespace win
