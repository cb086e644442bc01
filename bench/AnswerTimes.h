// The window's answer times of a flood benchmark, gathered round by round, and
// the counters they give: the worst, the mean and the 99th percentile (of the
// last round) in milliseconds, and how many answers came.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

namespace benchfix {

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
