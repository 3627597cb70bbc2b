// The numeric conventions of the core, and why they exist.
//
// Every result is bit-exact across runs and machines: the same tile gives the
// same pixels, the same drag gives the same points and the same saved digits,
// so a saved tile reopens to exactly the picture it was saved from and an
// exported picture can be made again. Three rules make that so:
//
//  - Intermediates in extended precision. Where a computation is written with
//    `Extended` (long double, the 80-bit x87 format on x86-64) it stays in it
//    until the result is stored; a stored result is rounded to double once.
//    Changing the order of operations or the precision of an intermediate
//    changes the last bits, and with them pixels and saved digits.
//  - Pixel rounding to nearest, ties to even (RoundToPixel), in the current
//    rounding mode, which the program never changes.
//  - The low-32-bit rule: integer pixel and offset arithmetic runs in 64 bits
//    and keeps the low 32 bits of the result (two's complement wrap-around),
//    so far-out values wrap the same way everywhere and no signed overflow
//    (undefined behaviour) can happen.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

namespace tilora {

// The extended type of the intermediates.
using Extended = long double;

// π in extended precision, and π as the double constant: angles that the
// drawing passes as the double value of π (or fractions of it formed from
// the double) keep using kPiDouble.
inline constexpr Extended kPi = std::numbers::pi_v<Extended>;
inline constexpr double kPiDouble = std::numbers::pi_v<double>;

// The low 32 bits of v as a signed value (two's complement wrap-around).
constexpr std::int32_t Low32Bits(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// Rounds to the nearest integer (ties to even) as a 64-bit integer and keeps
// its low 32 bits; values that fit no 64-bit integer (and NaN) give 0.
inline std::int32_t RoundToPixel(Extended v) {
    // 2^63: the first magnitude that no signed 64-bit integer holds.
    constexpr Extended kLimit = 9223372036854775808.0L;
    if (!(v > -kLimit && v < kLimit)) return 0;  // NaN, infinities, too large
#if defined(__GNUC__) && defined(__x86_64__)
    // The x87 store rounds by the current mode (to nearest, ties to even) like
    // llrint, without a library call per coordinate.
    long long r;
    __asm__("fistpll %0" : "=m"(r) : "t"(v) : "st");
#else
    const long long r = std::llrint(v);
#endif
    return Low32Bits(r);
}

}  // namespace tilora
