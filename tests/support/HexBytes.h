// Bytes written as lower-case hexadecimal, as the simulated servers' control
// commands take them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

inline std::string Hex(const std::vector<uint8_t> &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

} // namespace testsupport
