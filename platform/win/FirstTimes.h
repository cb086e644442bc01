// The keys a program has met, to do a thing once per key in its life: a notice
// said once per file, a folder swept once. Safe from any thread.
#pragma once

#include <mutex>
#include <string>
#include <unordered_set>

namespace win {

class FirstTimes {
public:
    // Whether `key` comes for the first time (and is met from now on).
    bool First(const std::string &key)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_met.insert(key).second;
    }

private:
    std::mutex m_lock;
    std::unordered_set<std::string> m_met;
};

} // namespace win
