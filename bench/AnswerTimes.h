// The window's answer times of a flood benchmark: a prober that times them from
// another thread, and the rounds' times gathered with the counters they give
// (the worst, the mean and the 99th percentile of the last round in
// milliseconds, and how many answers came).
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include "platform/win/Messages.h"

namespace benchfix {

// Times the window's answers to a message sent every 10 ms from another thread,
// from its making until Stop.
class AnswerProbe {
public:
    explicit AnswerProbe(win::HWND window)
        : m_thread([this, window] {
              using Clock = std::chrono::steady_clock;
              while (m_running) {
                  const Clock::time_point sent = Clock::now();
                  win::SendMessageA(window, win::WM_NULL, 0, 0);
                  times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
              m_finished = true;
          })
    {
    }
    ~AnswerProbe() { Stop(); }
    AnswerProbe(const AnswerProbe &) = delete;
    AnswerProbe &operator=(const AnswerProbe &) = delete;

    // The GUI thread serves the last message while the prober ends.
    void Stop()
    {
        m_running = false;
        while (!m_finished)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (m_thread.joinable())
            m_thread.join();
    }

    // Read once Stop has returned.
    std::vector<double> times;

private:
    std::atomic<bool> m_running{true}, m_finished{false};
    std::thread m_thread;
};

struct AnswerTimes {
    double worst = 0, total = 0, p99 = 0;
    int64_t answers = 0;

    // One round's answer times (sorted in place).
    void Add(std::vector<double> &times)
    {
        for (double t : times) {
            worst = std::max(worst, t);
            total += t;
        }
        answers += int64_t(times.size());
        std::sort(times.begin(), times.end());
        if (!times.empty())
            p99 = times[times.size() * 99 / 100];
    }

    void Report(benchmark::State &state) const
    {
        state.counters["answer_max_ms"] = worst;
        state.counters["answer_mean_ms"] = answers ? total / double(answers) : 0;
        state.counters["answer_p99_ms"] = p99;
        state.counters["answers"] = double(answers);
    }
};

} // namespace benchfix
