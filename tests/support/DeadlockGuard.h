// Keeps a case that deadlocks from hanging the test program: a GUI thread caught
// on a lock it holds itself cannot be freed, so a case that has not come to its
// end within the bound ends the whole program with a failure, naming the case.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/Patience.h"

namespace testsupport {

class DeadlockGuard {
public:
    // The bound grows with the machine's load (Patience.h).
    explicit DeadlockGuard(std::string what, std::chrono::seconds unscaled = std::chrono::seconds(120))
        : what_(std::move(what)),
          watcher_([this, bound = std::chrono::duration_cast<std::chrono::seconds>(Scaled(unscaled))] {
              std::unique_lock<std::mutex> guard(lock_);
              if (changed_.wait_for(guard, bound, [this] { return ended_; }))
                  return;
              std::fprintf(stderr, "FAILED: %s did not end within %lld s (a deadlock)\n", what_.c_str(),
                           static_cast<long long>(bound.count()));
              std::fflush(stderr);
              std::_Exit(1);
          })
    {
    }
    ~DeadlockGuard()
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            ended_ = true;
        }
        changed_.notify_all();
        watcher_.join();
    }
    DeadlockGuard(const DeadlockGuard &) = delete;
    DeadlockGuard &operator=(const DeadlockGuard &) = delete;

private:
    std::string what_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool ended_ = false;
    std::thread watcher_;
};

} // namespace testsupport
