// A small deterministic random generator for the property tests: the same
// numbers on every platform and with every standard library.
#pragma once

#include <cstdint>

namespace tilora::test {

struct SplitMix {
    std::uint64_t s;
    std::uint64_t Next() {
        std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // In [0, 1), [-1, 1) and 0..n-1.
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
    double Signed() { return Unit() * 2 - 1; }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
};

}  // namespace tilora::test
