// Projecting model points to pixels: the pixel of coordinate x at offset o is
// RoundToPixel(s * (x + o) + c) evaluated in extended precision (s the
// display scale, c the centre pixel). ProjectToPixels gives exactly those
// pixels, but computes them in double, many points at a time, and takes the
// extended evaluation only for the rare points where double could round to
// another pixel.
//
// Why the double result rounds to the same pixel
// -----------------------------------------------
// Let P = s (x + o) be exact, R = P + c exact, u = 2^-53 (the unit roundoff
// of double) and U = 2^-64 (of the extended format). In double,
//   a = fl(x + o) = (x + o)(1 + d1),  b = fl(s a) = s a (1 + d2),
//   v = fl(b + c) = (b + c)(1 + d3),  |di| <= u,
// so |b - P| = |P| |(1 + d1)(1 + d2) - 1| <= (2u + u^2) |P| and
// |P| <= |b| / (1 - u)^2, hence |b - P| <= 2.0000001 u |b|; and
// |v - (b + c)| <= u |v| / (1 - u). So |v - R| <= 2.0000001 u |b| + 1.0000001 u |v|.
// (If the compiler fuses s a + c into one rounding, d2 vanishes: smaller.)
// The extended result L obeys the same bound with U for u, relative to its
// own b and v, which lie within a factor 1 + 3u of the double ones; so
// |L - R| <= 2^-61 (|b| + |v|). Together
//   |v - L| <= |v - R| + |R - L| < 4u (|b| + |v|) = 2^-51 (|b| + |v|).
// The check below asks for a distance of 2^-49 (|b| + |v|) between v and the
// nearest half integer h (four times the bound, so the rounding of the check
// itself cannot matter): then R lies on the same side of h as v, at a
// distance greater than |R - L|, so L does too and is no tie. Both therefore
// round to the same integer, and ties to even never decide. Underflow cannot
// spoil this: v near a half integer needs |b| >= 1/2 - |v - R| (c is an
// integer), far above the subnormal range.
//
// The double result is also used only while |v| < 2^30, where the pixel
// (RoundToPixel keeps the low 32 bits) is the integer itself and the
// rounding below is exact; NaN and infinities fail that test. Points that
// fail a test are projected in extended precision.
#pragma once

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "model/basics.hpp"
#include "render/canvas.hpp"
#include "model/numerics.hpp"

namespace tilora {

// The pixel of x at offset o: the extended evaluation.
inline std::int32_t ProjectedPixelExact(double s, double x, double o, std::int32_t c) {
    return RoundToPixel(static_cast<Extended>(s) * (static_cast<Extended>(x) + o) + c);
}

namespace projection_detail {

// Adding and subtracting this rounds a double below 2^51 in magnitude to an
// integer (to nearest, ties to even: the rounding mode the program keeps).
inline constexpr double kRoundingShift = 0x1.8p52;
inline constexpr double kLimit = 0x1p30;
inline constexpr double kSlack = 0x1p-49;

// The pixel of one coordinate in double; sets unsure when it may differ from
// ProjectedPixelExact.
inline std::int32_t PixelInDouble(double s, double x, double o, double c, int& unsure) {
    const double b = s * (x + o);
    const double v = b + c;
    const double n = (v + kRoundingShift) - kRoundingShift;
    const double within = std::fabs(v);
    const bool sure = (0.5 - std::fabs(v - n) > (std::fabs(b) + within) * kSlack) & (within < kLimit);
    unsure |= !sure;
    return static_cast<std::int32_t>(within < kLimit ? n : 0.0);
}

}  // namespace projection_detail

namespace projection_detail {

// ProjectToPixels one point at a time (both coordinates in one register
// where there is SSE2).
inline void ProjectNarrow(const Point* from, IntPoint* to, int count, double s, double ox, double oy,
                          std::int32_t cx, std::int32_t cy) {
#if defined(__SSE2__)
    static_assert(sizeof(Point) == 2 * sizeof(double) && sizeof(IntPoint) == 2 * sizeof(std::int32_t));
    // Both coordinates of a point in one register: the same operations, in
    // the same order, as PixelInDouble.
    const __m128d scale = _mm_set1_pd(s), offset = _mm_set_pd(oy, ox), centre = _mm_set_pd(cy, cx);
    const __m128d shift = _mm_set1_pd(kRoundingShift), half = _mm_set1_pd(0.5), slack = _mm_set1_pd(kSlack),
                  limit = _mm_set1_pd(kLimit);
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    for (int k = 0; k < count; ++k) {
        const __m128d b = _mm_mul_pd(scale, _mm_add_pd(_mm_loadu_pd(&from[k].x), offset));
        const __m128d v = _mm_add_pd(b, centre);
        const __m128d n = _mm_sub_pd(_mm_add_pd(v, shift), shift);
        const __m128d within = _mm_and_pd(v, magnitude);
        const __m128d inRange = _mm_cmplt_pd(within, limit);
        const __m128d distance = _mm_sub_pd(half, _mm_and_pd(_mm_sub_pd(v, n), magnitude));
        const __m128d margin = _mm_mul_pd(_mm_add_pd(_mm_and_pd(b, magnitude), within), slack);
        const __m128d sure = _mm_and_pd(_mm_cmpgt_pd(distance, margin), inRange);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&to[k]), _mm_cvttpd_epi32(_mm_and_pd(n, inRange)));
        if (_mm_movemask_pd(sure) != 3) [[unlikely]] {
            to[k].x = ProjectedPixelExact(s, from[k].x, ox, cx);
            to[k].y = ProjectedPixelExact(s, from[k].y, oy, cy);
        }
    }
#else
    const double dcx = cx, dcy = cy;
    for (int k = 0; k < count; ++k) {
        int unsure = 0;
        to[k].x = PixelInDouble(s, from[k].x, ox, dcx, unsure);
        to[k].y = PixelInDouble(s, from[k].y, oy, dcy, unsure);
        if (unsure != 0) {
            to[k].x = ProjectedPixelExact(s, from[k].x, ox, cx);
            to[k].y = ProjectedPixelExact(s, from[k].y, oy, cy);
        }
    }
#endif
}

#if defined(__x86_64__) && defined(__GNUC__)
// Whether the processor has 32-byte registers for ProjectWide.
inline bool HasWide() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

// The same, two points (four coordinates) at a time in 32-byte registers:
// lane by lane the same operations in the same order, so the same doubles
// (no fused multiply-add: the function is built for AVX2 only).
__attribute__((target("avx2"))) inline void ProjectWide(const Point* from, IntPoint* to, int count, double s,
                                                        double ox, double oy, std::int32_t cx, std::int32_t cy) {
    const __m256d scale = _mm256_set1_pd(s), offset = _mm256_set_pd(oy, ox, oy, ox),
                  centre = _mm256_set_pd(cy, cx, cy, cx);
    const __m256d shift = _mm256_set1_pd(kRoundingShift), half = _mm256_set1_pd(0.5),
                  slack = _mm256_set1_pd(kSlack), limit = _mm256_set1_pd(kLimit);
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    int k = 0;
    for (; k + 2 <= count; k += 2) {
        const __m256d b = _mm256_mul_pd(scale, _mm256_add_pd(_mm256_loadu_pd(&from[k].x), offset));
        const __m256d v = _mm256_add_pd(b, centre);
        const __m256d n = _mm256_sub_pd(_mm256_add_pd(v, shift), shift);
        const __m256d within = _mm256_and_pd(v, magnitude);
        const __m256d inRange = _mm256_cmp_pd(within, limit, _CMP_LT_OQ);
        const __m256d distance = _mm256_sub_pd(half, _mm256_and_pd(_mm256_sub_pd(v, n), magnitude));
        const __m256d margin = _mm256_mul_pd(_mm256_add_pd(_mm256_and_pd(b, magnitude), within), slack);
        const __m256d sure = _mm256_and_pd(_mm256_cmp_pd(distance, margin, _CMP_GT_OQ), inRange);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&to[k]), _mm256_cvttpd_epi32(_mm256_and_pd(n, inRange)));
        if (_mm256_movemask_pd(sure) != 15) [[unlikely]] {
            for (int j = k; j < k + 2; ++j) {
                to[j].x = ProjectedPixelExact(s, from[j].x, ox, cx);
                to[j].y = ProjectedPixelExact(s, from[j].y, oy, cy);
            }
        }
    }
    ProjectNarrow(from + k, to + k, count - k, s, ox, oy, cx, cy);
}
#else
inline bool HasWide() { return false; }
inline void ProjectWide(const Point* from, IntPoint* to, int count, double s, double ox, double oy, std::int32_t cx,
                        std::int32_t cy) {
    ProjectNarrow(from, to, count, s, ox, oy, cx, cy);
}
#endif

}  // namespace projection_detail

// to[k] = (pixel of from[k].x at ox about cx, pixel of from[k].y at oy about
// cy) for k < count, exactly as ProjectedPixelExact gives them; two points at
// a time on processors with AVX2 (checked when the program runs).
inline void ProjectToPixels(const Point* from, IntPoint* to, int count, double s, double ox, double oy,
                            std::int32_t cx, std::int32_t cy) {
    if (projection_detail::HasWide()) projection_detail::ProjectWide(from, to, count, s, ox, oy, cx, cy);
    else projection_detail::ProjectNarrow(from, to, count, s, ox, oy, cx, cy);
}

}  // namespace tilora
