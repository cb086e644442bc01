// The fuzz targets' checks: a property that must hold for every input stops the
// run where it fails, so that libFuzzer keeps the input as a finding, after it has
// said on standard error which property failed, where it stands and, where the
// target gives them, the values that broke it: a report that says what failed, not
// only that something did.
#pragma once

#include <cstdarg>
#include <cstdio>

namespace fuzzsupport {

[[noreturn]] inline void Broken(const char *said, const char *condition, const char *file, int line,
                                const char *format = nullptr, ...)
{
    std::fprintf(stderr, "%s:%d: %s: %s", file, line, said, condition);
    if (format) {
        std::fputs(" (", stderr);
        va_list args;
        va_start(args, format);
        std::vfprintf(stderr, format, args);
        va_end(args);
        std::fputc(')', stderr);
    }
    std::fputc('\n', stderr);
    std::fflush(stderr);
    __builtin_trap();
}

} // namespace fuzzsupport

// FUZZ_REQUIRE(condition) or FUZZ_REQUIRE(condition, "printf format", values...):
// the condition holds for every input.
#define FUZZ_REQUIRE(condition, ...)                                                                                   \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::fuzzsupport::Broken("required", #condition, __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__);              \
    } while (0)

// FUZZ_REQUIRE_NOT(condition [, "printf format", values...]): the condition never
// holds.
#define FUZZ_REQUIRE_NOT(condition, ...)                                                                               \
    do {                                                                                                               \
        if (condition)                                                                                                 \
            ::fuzzsupport::Broken("must not hold", #condition, __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__);         \
    } while (0)
