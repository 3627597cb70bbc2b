/*
 * Draws the chords of a thin pen with analytic anti-aliasing in three passes, run in order.
 * PlanThinChords turns each chord into a ThinSegment of float constants and one ThinRun per row it
 * can reach, holding the cell index, pixel count, row, first column and the first pixel centre's
 * coordinates along (t0) and across (q0) the chord. ShadeThinPlans writes into the float cell
 * buffer, for each pixel of each run, the larger of what the cell holds and the share of the pixel
 * the band covers. MixThinRuns then blends the colour into the 32-bit pixels by those cells and
 * sets every cell it reads back to zero. Each pass has a scalar or SSE2 form and, on x86-64
 * GCC-style builds, an AVX2 form taken while useWide is set, batching four chords, four rows or
 * eight pixels per step.
 */
#include "raster/aa_thin_pen.hpp"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Only these builds compile the AVX2 functions, each marked with the avx2 target; whether they are
// called is decided at run time by kHasWide and useWide.
#define TILORA_THIN_PEN_WIDE 1
#endif

namespace tilora::raster {

namespace {

#if defined(TILORA_THIN_PEN_WIDE)
// Checked once during static initialisation; __builtin_cpu_init runs first so that
// __builtin_cpu_supports has the CPU data this early.
const bool kHasWide = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#else
constexpr bool kHasWide = false;
#endif
// Read by every entry point below to choose its AVX2 form; UseWideThinPens sets it, but never to
// true where the CPU check failed.
bool useWide = kHasWide;

#if defined(__SSE2__)
// Four pixels at a time.
template <bool Open>
void ShadeNarrow(const ThinSegment& s, const ThinRun* runs, std::size_t count, float* pen) {
    // Every constant of the segment is broadcast into all four lanes once, so the pixel loop only
    // adds, multiplies, compares and takes square roots.
    const __m128 spread = _mm_set1_ps(s.spread), negSpread = _mm_set1_ps(-s.spread), invTop = _mm_set1_ps(s.invTop);
    const __m128 rampEnd = _mm_set1_ps(s.rampEnd), invArea = _mm_set1_ps(s.invArea), zero = _mm_setzero_ps(),
                 halfOne = _mm_set1_ps(0.5f);
    // The share of a unit pixel lying where its coordinate along the segment's direction (or its
    // normal, which gives the same shape) is below v: the projected pixel is a trapezoid of
    // half-width spread, flat with height invTop in the middle and sloping at both ends, so the
    // result runs from 0 at v = -spread to 1 at v = spread. For a horizontal segment (ramp 0,
    // invArea 0, spread 0.5) it is just 0.5 + v clamped to [0, 1].
    const auto below = [&](__m128 v) {
        const __m128 w = _mm_min_ps(_mm_max_ps(v, negSpread), spread);
        const __m128 lo = _mm_max_ps(_mm_sub_ps(rampEnd, w), zero), hi = _mm_max_ps(_mm_add_ps(w, rampEnd), zero);
        return _mm_add_ps(_mm_add_ps(halfOne, _mm_mul_ps(w, invTop)),
                          _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(lo, lo), _mm_mul_ps(hi, hi)), invArea));
    };
    const __m128 half = _mm_set1_ps(s.half), negHalf = _mm_set1_ps(-s.half), len = _mm_set1_ps(s.len);
    const __m128 capStart = _mm_set1_ps(s.capStart), capEnd = _mm_set1_ps(s.capEnd);
    const __m128 lowT = _mm_set1_ps(s.lowT), highT = _mm_set1_ps(s.highT);
    const __m128 buttStart = _mm_set1_ps(s.buttStart), buttEnd = _mm_set1_ps(s.buttEnd);
    const __m128 ux = _mm_set1_ps(s.ux), uy = _mm_set1_ps(s.uy);
    // Offsets of the four lanes from the run's first pixel; one pixel to the right adds ux along
    // the segment and takes uy across it, so pixel k has t0 + ux k and q0 - uy k.
    const __m128 lanes = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f), step = _mm_set1_ps(4.0f);
    for (std::size_t r = 0; r < count; ++r) {
        const ThinRun& run = runs[r];
        // The run's pixel count, compared with k to mask off lanes past the run's end.
        const __m128 t0 = _mm_set1_ps(run.t0), q0 = _mm_set1_ps(run.q0), n = _mm_set1_ps(static_cast<float>(run.count));
        float* cell = pen + run.at;
        __m128 k = lanes;
        // Each group loads and stores four whole cells even past the run's end: masked lanes store
        // max(cell, 0), so cells holding non-negative coverage keep it, but each row of cells
        // needs room for three cells past any run.
        for (int m = 0; m < run.count; m += 4, cell += 4, k = _mm_add_ps(k, step)) {
            const __m128 t = _mm_add_ps(t0, _mm_mul_ps(ux, k)), q = _mm_sub_ps(q0, _mm_mul_ps(uy, k));
            // Beyond a round end the distance is to the end point.
            const __m128 o = _mm_add_ps(_mm_mul_ps(capStart, _mm_max_ps(_mm_sub_ps(zero, t), zero)),
                                        _mm_mul_ps(capEnd, _mm_max_ps(_mm_sub_ps(t, len), zero)));
            // Distance of the pixel centre from the axis or, past a round end, from that end
            // point; where o is 0 this is |q|.
            const __m128 d = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(q, q), _mm_mul_ps(o, o)));
            // Share of the pixel inside |distance| < half: the part below half minus the part
            // below -half. With a horizontal segment and half 0.5, a centre on the axis (d 0)
            // gives 1 - 0 = 1 and one half a pixel off (d 0.5) gives 0.5 - 0 = 0.5.
            __m128 c = _mm_sub_ps(below(_mm_sub_ps(half, d)), below(_mm_sub_ps(negHalf, d)));
            // Open strokes also multiply by the pixel's share on the segment's side of each end
            // line; where that end is not butt, buttStart or buttEnd is kFar and the factor is 1.
            if constexpr (Open)
                c = _mm_mul_ps(c, _mm_mul_ps(below(_mm_add_ps(t, buttStart)), below(_mm_add_ps(_mm_sub_ps(len, t), buttEnd))));
            // within [lowT, highT] and the run, else 0
            const __m128 keep = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(t, lowT), _mm_cmple_ps(t, highT)), _mm_cmplt_ps(k, n));
            // A negative c is clipped to 0, lanes outside [lowT, highT] or past the run give 0,
            // and the cell keeps the larger share, so a pixel reached by two segments or runs
            // takes the larger coverage rather than the sum.
            _mm_storeu_ps(cell, _mm_max_ps(_mm_loadu_ps(cell), _mm_and_ps(_mm_max_ps(c, zero), keep)));
        }
    }
}
#else
// The same arithmetic one pixel at a time, touching only the run's own cells.
template <bool Open>
void ShadeNarrow(const ThinSegment& s, const ThinRun* runs, std::size_t count, float* pen) {
    const auto below = [&](float v) {
        const float w = std::min(std::max(v, -s.spread), s.spread);
        const float lo = std::max(s.rampEnd - w, 0.0f), hi = std::max(w + s.rampEnd, 0.0f);
        return (0.5f + w * s.invTop) + (lo * lo - hi * hi) * s.invArea;
    };
    for (std::size_t r = 0; r < count; ++r) {
        const ThinRun& run = runs[r];
        for (int m = 0; m < run.count; ++m) {
            const float k = static_cast<float>(m);
            const float t = run.t0 + s.ux * k, q = run.q0 - s.uy * k;
            const float o = s.capStart * std::max(0.0f - t, 0.0f) + s.capEnd * std::max(t - s.len, 0.0f);
            const float d = std::sqrt(q * q + o * o);
            float c = below(s.half - d) - below(-s.half - d);
            if constexpr (Open) c = c * (below(t + s.buttStart) * below((s.len - t) + s.buttEnd));
            // Pixels more than half a pixel past an end where the band runs on straight fall
            // outside [lowT, highT] and are left to the neighbouring segment.
            const float share = t >= s.lowT && t <= s.highT ? std::max(c, 0.0f) : 0.0f;
            float& cell = pen[run.at + m];
            cell = std::max(cell, share);
        }
    }
}
#endif

#if defined(TILORA_THIN_PEN_WIDE)
// Eight pixels at a time: the same operations lane by lane (no fused
// multiply-add: built for AVX2 only).
template <bool Open>
__attribute__((target("avx2"))) void ShadeWide(const ThinSegment& s, const ThinRun* runs, std::size_t count, float* pen) {
    // Eight-lane copies of the segment's constants; the lambdas below carry the avx2 target as
    // well because their bodies use 256-bit operations.
    const __m256 spread = _mm256_set1_ps(s.spread), negSpread = _mm256_set1_ps(-s.spread),
                 invTop = _mm256_set1_ps(s.invTop);
    const __m256 rampEnd = _mm256_set1_ps(s.rampEnd), invArea = _mm256_set1_ps(s.invArea),
                 zero = _mm256_setzero_ps(), halfOne = _mm256_set1_ps(0.5f);
    const auto below = [&](__m256 v) __attribute__((target("avx2"))) {
        const __m256 w = _mm256_min_ps(_mm256_max_ps(v, negSpread), spread);
        const __m256 lo = _mm256_max_ps(_mm256_sub_ps(rampEnd, w), zero),
                     hi = _mm256_max_ps(_mm256_add_ps(w, rampEnd), zero);
        return _mm256_add_ps(_mm256_add_ps(halfOne, _mm256_mul_ps(w, invTop)),
                             _mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(lo, lo), _mm256_mul_ps(hi, hi)), invArea));
    };
    const __m256 half = _mm256_set1_ps(s.half), negHalf = _mm256_set1_ps(-s.half), len = _mm256_set1_ps(s.len);
    const __m256 capStart = _mm256_set1_ps(s.capStart), capEnd = _mm256_set1_ps(s.capEnd);
    const __m256 lowT = _mm256_set1_ps(s.lowT), highT = _mm256_set1_ps(s.highT);
    const __m256 buttStart = _mm256_set1_ps(s.buttStart), buttEnd = _mm256_set1_ps(s.buttEnd);
    const __m256 ux = _mm256_set1_ps(s.ux), uy = _mm256_set1_ps(s.uy);
    const __m256 lanes = _mm256_set_ps(7.0f, 6.0f, 5.0f, 4.0f, 3.0f, 2.0f, 1.0f, 0.0f), step = _mm256_set1_ps(8.0f);
    // Offsets 0..3 in each 128-bit half, for two runs of up to four pixels handled in one
    // register.
    const __m256 pairLanes = _mm256_set_ps(3.0f, 2.0f, 1.0f, 0.0f, 3.0f, 2.0f, 1.0f, 0.0f);
    // The band's share of the pixels t along the segment and q across it
    // (negative where they lie outside it), and the pixels of the lanes
    // in keep taking it where larger than what their cells hold.
    const auto shareAt = [&](__m256 t, __m256 q) __attribute__((target("avx2"))) {
        // o is non-zero only past a round end. The movemask test takes |q| by clearing the sign
        // bit when every lane's o is zero; NEQ_UQ counts a NaN o as non-zero, so such lanes take
        // the square root.
        const __m256 o = _mm256_add_ps(_mm256_mul_ps(capStart, _mm256_max_ps(_mm256_sub_ps(zero, t), zero)),
                                       _mm256_mul_ps(capEnd, _mm256_max_ps(_mm256_sub_ps(t, len), zero)));
        // Along the segment (most rows) that is |q|, which the square
        // root of q^2 rounded gives too.
        const __m256 d = _mm256_movemask_ps(_mm256_cmp_ps(o, zero, _CMP_NEQ_UQ)) == 0
                             ? _mm256_andnot_ps(_mm256_set1_ps(-0.0f), q)
                             : _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(q, q), _mm256_mul_ps(o, o)));
        __m256 c = _mm256_sub_ps(below(_mm256_sub_ps(half, d)), below(_mm256_sub_ps(negHalf, d)));
        if constexpr (Open)
            c = _mm256_mul_ps(c, _mm256_mul_ps(below(_mm256_add_ps(t, buttStart)),
                                               below(_mm256_add_ps(_mm256_sub_ps(len, t), buttEnd))));
        return c;
    };
    // Lanes whose t lies in [lowT, highT]; a NaN t fails both ordered comparisons and is masked
    // off.
    const auto inBand = [&](__m256 t) __attribute__((target("avx2"))) {
        return _mm256_and_ps(_mm256_cmp_ps(t, lowT, _CMP_GE_OQ), _mm256_cmp_ps(t, highT, _CMP_LE_OQ));
    };
    for (std::size_t r = 0; r < count; ++r) {
        const ThinRun& run = runs[r];
        const __m256 t0 = _mm256_set1_ps(run.t0), q0 = _mm256_set1_ps(run.q0),
                     n = _mm256_set1_ps(static_cast<float>(run.count));
        float* cell = pen + run.at;
        // Only closed strokes take these shortcuts: open ones need t for the butt factors.
        if constexpr (!Open) {
            // A run of pixels whose centres all lie along the segment (t
            // from 0 to len, as most do): there the distance is |q|, and
            // the band neither ends nor runs on.
            const auto along = [&s](const ThinRun& x) {
                // t is linear in the pixel index, so checking the first and last pixel covers the
                // run. With every t in [0, len], o is 0, and since lowT is at most -0.5 and highT
                // at least len + 0.5 the band mask would pass every lane, so neither is computed.
                const float tLast = x.t0 + s.ux * static_cast<float>(x.count - 1);
                return std::min(x.t0, tLast) >= 0.0f && std::max(x.t0, tLast) <= s.len;
            };
            // Two neighbouring runs of at most four pixels, both along the segment, share one
            // register, this run in the low half and the next in the high half; r is advanced past
            // the second.
            if (run.count <= 4 && r + 1 < count && runs[r + 1].count <= 4 && along(run) && along(runs[r + 1])) {
                // and two short ones (steep segments), one in each half of
                // the registers
                const ThinRun& next = runs[++r];
                const __m256 q = _mm256_set_m128(_mm_set1_ps(next.q0), _mm_set1_ps(run.q0));
                const __m256 d = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), _mm256_sub_ps(q, _mm256_mul_ps(uy, pairLanes)));
                const __m256 c = _mm256_sub_ps(below(_mm256_sub_ps(half, d)), below(_mm256_sub_ps(negHalf, d)));
                // Lanes at or past each run's own count are masked off; each half is then stored
                // back to its own row's four cells.
                const __m256 keep = _mm256_cmp_ps(
                    pairLanes,
                    _mm256_set_m128(_mm_set1_ps(static_cast<float>(next.count)), _mm_set1_ps(static_cast<float>(run.count))),
                    _CMP_LT_OQ);
                const __m256 shares = _mm256_and_ps(_mm256_max_ps(c, zero), keep);
                float* const other = pen + next.at;
                _mm_storeu_ps(cell, _mm_max_ps(_mm_loadu_ps(cell), _mm256_castps256_ps128(shares)));
                _mm_storeu_ps(other, _mm_max_ps(_mm_loadu_ps(other), _mm256_extractf128_ps(shares, 1)));
                continue;
            }
            // A single run of up to eight pixels along the segment fits one register and needs no
            // t.
            if (run.count <= 8 && along(run)) {
                const __m256 d = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), _mm256_sub_ps(q0, _mm256_mul_ps(uy, lanes)));
                const __m256 c = _mm256_sub_ps(below(_mm256_sub_ps(half, d)), below(_mm256_sub_ps(negHalf, d)));
                const __m256 keep = _mm256_cmp_ps(lanes, n, _CMP_LT_OQ);
                _mm256_storeu_ps(cell, _mm256_max_ps(_mm256_loadu_ps(cell), _mm256_and_ps(_mm256_max_ps(c, zero), keep)));
                continue;
            }
        }
        // Short runs that may reach past an end need t, o and the band mask, so the paired form
        // goes through shareAt and inBand.
        if (run.count <= 4 && r + 1 < count && runs[r + 1].count <= 4) {
            // Two short runs reaching beyond the segment's ends (the rows
            // of a short chord), one in each half of the registers: the
            // operations of the loop below, lane by lane.
            const ThinRun& next = runs[++r];
            const __m256 t = _mm256_add_ps(_mm256_set_m128(_mm_set1_ps(next.t0), _mm_set1_ps(run.t0)),
                                           _mm256_mul_ps(ux, pairLanes));
            const __m256 q = _mm256_sub_ps(_mm256_set_m128(_mm_set1_ps(next.q0), _mm_set1_ps(run.q0)),
                                           _mm256_mul_ps(uy, pairLanes));
            const __m256 keep = _mm256_and_ps(
                inBand(t), _mm256_cmp_ps(pairLanes,
                                         _mm256_set_m128(_mm_set1_ps(static_cast<float>(next.count)),
                                                         _mm_set1_ps(static_cast<float>(run.count))),
                                         _CMP_LT_OQ));
            const __m256 shares = _mm256_and_ps(_mm256_max_ps(shareAt(t, q), zero), keep);
            float* const other = pen + next.at;
            _mm_storeu_ps(cell, _mm_max_ps(_mm_loadu_ps(cell), _mm256_castps256_ps128(shares)));
            _mm_storeu_ps(other, _mm_max_ps(_mm_loadu_ps(other), _mm256_extractf128_ps(shares, 1)));
            continue;
        }
        __m256 k = lanes;
        // Longer or off-axis runs, eight pixels per step; masked lanes store max(cell, 0), so each
        // row of cells needs room for seven cells past any run.
        for (int m = 0; m < run.count; m += 8, cell += 8, k = _mm256_add_ps(k, step)) {
            const __m256 t = _mm256_add_ps(t0, _mm256_mul_ps(ux, k)), q = _mm256_sub_ps(q0, _mm256_mul_ps(uy, k));
            const __m256 keep = _mm256_and_ps(inBand(t), _mm256_cmp_ps(k, n, _CMP_LT_OQ));
            _mm256_storeu_ps(cell,
                             _mm256_max_ps(_mm256_loadu_ps(cell), _mm256_and_ps(_mm256_max_ps(shareAt(t, q), zero), keep)));
        }
    }
}
#endif

// under blended towards over by a / 65536 (0 < a <= 65536), each channel
// rounded to nearest.
std::uint32_t BlendPixel(std::uint32_t under, std::uint32_t over, int a) {
    // Per channel u + (((o - u) a + 32768) >> 16): the shift rounds down, so adding half first
    // rounds to nearest. Example u 0, o 255, a 32768: (8355840 + 32768) >> 16 = 128. The product
    // stays within 255 * 65536 in magnitude, well inside int.
    const auto mix = [a](std::uint32_t u32, std::uint32_t o32) {
        const int u = static_cast<int>(u32 & 0xFFu), o = static_cast<int>(o32 & 0xFFu);
        return static_cast<std::uint32_t>(u + (((o - u) * a + 32768) >> 16));
    };
    // The result's top byte is always 0xFF, whatever under and over hold there.
    return 0xFF000000u | (mix(under >> 16, over >> 16) << 16) | (mix(under >> 8, over >> 8) << 8) | mix(under, over);
}

#if defined(TILORA_THIN_PEN_WIDE)
// Eight pixels at a time, each half of the registers as the 16-byte mix
// does.
__attribute__((target("avx2"))) void MixWide(const ThinRun* runs, std::size_t count, float* cells, std::size_t stride,
                                             std::uint32_t* pixels, std::size_t width, int column0, int cols,
                                             std::uint32_t colour, bool shared) {
    const __m256i zero = _mm256_setzero_si256();
    // The colour's four bytes widened to 16 bits, repeated for the two pixels each unpacked half
    // of a 128-bit lane holds.
    const __m256i pen = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(colour)), zero);
    const __m256i full = _mm256_set1_epi16(256), half = _mm256_set1_epi16(128);
    const __m256 two = _mm256_set1_ps(2.0f), scale = _mm256_set1_ps(256.0f);
    // The coverage c of eight pixels (under) mixed into them.
    const auto mix = [&](__m256 c, __m256i under) __attribute__((target("avx2"))) {
        // A shared pen uses c(2 - c), which is 1 - (1 - c)^2: 0.5 becomes 0.75 and 1 stays 1.
        if (shared) c = _mm256_mul_ps(c, _mm256_sub_ps(two, c));
        // Alpha 0..256 per pixel, the conversion rounding to nearest in the default mode. A cell
        // holding 0 gives alpha 0, and (u 256 + 128) >> 8 is u, so pixels outside a run that a
        // block covers stay as they were.
        const __m256i a32 = _mm256_cvtps_epi32(_mm256_min_ps(_mm256_mul_ps(c, scale), scale));
        const __m256i a16 = _mm256_packs_epi32(a32, a32);
        // Each alpha is repeated across its pixel's four 16-bit channels: a16 holds a0..a3 in each
        // 128-bit half, pairs a0 a0 a1 a1 ..., and aLo, aHi four copies of a0 then a1, and of a2
        // then a3, lining up with the pixels in uLo and uHi.
        const __m256i pairs = _mm256_unpacklo_epi16(a16, a16);
        const __m256i aLo = _mm256_unpacklo_epi32(pairs, pairs), aHi = _mm256_unpackhi_epi32(pairs, pairs);
        const __m256i uLo = _mm256_unpacklo_epi8(under, zero), uHi = _mm256_unpackhi_epi8(under, zero);
        // Each channel is (u (256 - a) + pen a + 128) >> 8, all four bytes including the top one.
        // The sum is at most 255 * 256 + 128 = 65408, so it fits an unsigned 16-bit lane and the
        // logical shift is exact; with a 128, u 0 and pen 255: (32640 + 128) >> 8 = 128.
        const __m256i lo = _mm256_srli_epi16(
            _mm256_add_epi16(
                _mm256_add_epi16(_mm256_mullo_epi16(uLo, _mm256_sub_epi16(full, aLo)), _mm256_mullo_epi16(pen, aLo)), half),
            8);
        const __m256i hi = _mm256_srli_epi16(
            _mm256_add_epi16(
                _mm256_add_epi16(_mm256_mullo_epi16(uHi, _mm256_sub_epi16(full, aHi)), _mm256_mullo_epi16(pen, aHi)), half),
            8);
        return _mm256_packus_epi16(lo, hi);
    };
    for (std::size_t r = 0; r < count; ++r) {
        const ThinRun& run = runs[r];
        float* rowCells = cells + static_cast<std::size_t>(run.row) * stride;
        std::uint32_t* rowPixels = pixels + static_cast<std::size_t>(run.row) * width;
        const int from = run.column - column0, to = from + run.count;
        // Two short runs, paired as in the shading; each block starts at min(start, cols - 4), so
        // a run ending near the pen's last column still lies inside the four cells loaded and no
        // load passes column cols - 1.
        if (run.count <= 4 && r + 1 < count && runs[r + 1].count <= 4) {
            // Two short runs (steep segments): four pixels of each (the
            // last four of the pen's columns where a run ends near them),
            // one in each half of the registers. Where they share pixels
            // both halves mix them from the same pixel and coverage.
            const ThinRun& next = runs[++r];
            const int b = std::min(from, cols - 4), nextB = std::min(next.column - column0, cols - 4);
            float* const cell = rowCells + b;
            float* const nextCell = cells + static_cast<std::size_t>(next.row) * stride + nextB;
            std::uint32_t* const px = rowPixels + b;
            std::uint32_t* const nextPx = pixels + static_cast<std::size_t>(next.row) * width + nextB;
            const __m256 c = _mm256_set_m128(_mm_loadu_ps(nextCell), _mm_loadu_ps(cell));
            const __m256i under = _mm256_set_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(nextPx)),
                                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(px)));
            // Cells are zeroed after loading and before the pixels are stored: a later block over
            // the same pixels then reads coverage 0 and leaves them unchanged, and the cells are
            // clear for the next stroke.
            _mm_storeu_ps(cell, _mm_setzero_ps());
            _mm_storeu_ps(nextCell, _mm_setzero_ps());
            const __m256i mixed = mix(c, under);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(px), _mm256_castsi256_si128(mixed));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(nextPx), _mm256_extracti128_si256(mixed, 1));
            continue;
        }
        // Eight at a time (the last eight of the pen's columns where the
        // run ends near them).
        for (int i = from; i < to; i += 8) {
            // The last block is pulled back to end at the pen's last column; pixels it covers
            // twice were already mixed, and their cells now hold 0.
            const int b = std::min(i, cols - 8);
            float* cell = rowCells + b;
            const __m256 c = _mm256_loadu_ps(cell);
            _mm256_storeu_ps(cell, _mm256_setzero_ps());
            std::uint32_t* px = rowPixels + b;
            const __m256i under = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(px));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(px), mix(c, under));
        }
    }
}
#endif

// One row at a time.
std::size_t FindNarrow(const ThinRows& g, int j0, int j1, ThinRun* runs, const std::uint32_t* pixels,
                       std::size_t width) {
    // For each row j0..j1 finds the pixels whose centres lie within reach of the stretched segment
    // (sx, sy)-(ex, ey), adding one run per row that meets the pen's columns; rows that miss them
    // get none, so fewer than j1 - j0 + 1 runs may come back.
    std::size_t found = 0;
    for (int j = j0; j <= j1; ++j) {
        const double yc = j + 0.5;
        double lo, hi;
        // A level segment covers its whole x range on every row.
        if (g.ey == g.sy) {
            lo = std::min(g.sx, g.ex);
            hi = std::max(g.sx, g.ex);
        } else {
            // Otherwise the part of the segment within reach of the row's centre vertically,
            // clipped to its own y range, gives the x range: reach 1, centre 5.5 and y range [3,
            // 10] give ya 4.5 and yb 6.5.
            const double ya = std::clamp(yc - g.reach, g.yLo, g.yHi), yb = std::clamp(yc + g.reach, g.yLo, g.yHi);
            const double xa = g.sx + (ya - g.sy) * g.xPerY, xb = g.sx + (yb - g.sy) * g.xPerY;
            lo = std::min(xa, xb);
            hi = std::max(xa, xb);
        }
        // From floor(v0) + 1 to ceil(v1) - 1 (or one more), within the
        // pen's columns (not negative, so truncation is floor).
        const double v0 = lo - g.reach - 0.5, v1 = hi + g.reach - 0.5;
        // Rows whose interval misses [colLo, colHi] are skipped; the negated test also skips NaN
        // bounds.
        if (!(v1 >= g.colLo && v0 < g.colHi)) continue;
        // Example: v0 3.2 gives i0 4 (centre 4.5 > 3.2), and v1 7.0 gives i1 7, the interval being
        // closed above so centre 7.5 at the edge counts.
        const int i0 = v0 >= g.colLo ? static_cast<int>(v0) + 1 : static_cast<int>(g.colLo);
        const int i1 = v1 < g.colHi ? static_cast<int>(v1) : static_cast<int>(g.colHi);
        const double e = yc - g.ay, px = i0 + 0.5 - g.ax;
        // Cell index with rows stride cells apart counted from y0 and columns counted from penLo.
        const int at = (j - g.y0) * g.stride + (i0 - g.penLo);
        // The first pixel centre's coordinates along and across the segment from (ax, ay), as
        // floats for the shading.
        const float t0 = static_cast<float>(g.ux * px + g.uy * e), q0 = static_cast<float>(g.ux * e - g.uy * px);
        runs[found++] = ThinRun{at, i1 - i0 + 1, j - g.y0, i0, t0, q0};
        const std::uint32_t* under = pixels + static_cast<std::size_t>(j - g.y0) * width;
        // Prefetches for writing the first and last pixel the mix will touch in this row.
        __builtin_prefetch(under + i0, 1);
        __builtin_prefetch(under + i1, 1);
    }
    return found;
}

#if defined(TILORA_THIN_PEN_WIDE)
// Four rows' runs, a row in each lane: the pixels whose centres lie in
// (v0, v1] within the pen's columns [colLo, colHi] (none where the row is
// not inside), their first cells (rows `stride` cells apart from column
// penLo on) and the first pixel's centre along (t0) and across (q0) the
// segment from (ax, ay) in the direction (ux, uy); yc: the rows' centres.
struct WideRowRuns {
    // Per lane: first and last column (last never below first, for prefetching), pixel count (0
    // where the row is not inside), cell index, and the first centre's t0 and q0; aligned for
    // 128-bit stores.
    alignas(16) int first[4], last[4], pixelCount[4], cell[4];
    alignas(16) float t0[4], q0[4];
};

__attribute__((target("avx2"))) inline void FindWideRowRuns(__m256d v0, __m256d v1, __m256d inside, __m256d yc,
                                                            __m128i row, __m256d colLo, __m256d colHi, __m256d ax,
                                                            __m256d ay, __m256d ux, __m256d uy, int stride, int penLo,
                                                            WideRowRuns& out) {
    const __m256d halfOne = _mm256_set1_pd(0.5), one = _mm256_set1_pd(1.0);
    // i0 is floor(v0) + 1, or colLo where v0 is below it or the row is not inside.
    const __m256d i0 = _mm256_blendv_pd(
        colLo, _mm256_blendv_pd(colLo, _mm256_add_pd(_mm256_floor_pd(v0), one), _mm256_cmp_pd(v0, colLo, _CMP_GE_OQ)),
        inside);
    // i1 is floor(v1), or colHi where v1 reaches it, or colLo - 1 where the row is not inside,
    // which makes the count 0.
    const __m256d i1 = _mm256_blendv_pd(
        _mm256_sub_pd(colLo, one), _mm256_blendv_pd(colHi, _mm256_floor_pd(v1), _mm256_cmp_pd(v1, colHi, _CMP_LT_OQ)),
        inside);
    const __m256d e = _mm256_sub_pd(yc, ay), px = _mm256_sub_pd(_mm256_add_pd(i0, halfOne), ax);
    _mm_store_ps(out.t0, _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(ux, px), _mm256_mul_pd(uy, e))));
    _mm_store_ps(out.q0, _mm256_cvtpd_ps(_mm256_sub_pd(_mm256_mul_pd(ux, e), _mm256_mul_pd(uy, px))));
    const __m128i from = _mm256_cvttpd_epi32(i0), to = _mm256_cvttpd_epi32(i1);
    _mm_store_si128(reinterpret_cast<__m128i*>(out.first), from);
    _mm_store_si128(reinterpret_cast<__m128i*>(out.last), _mm_max_epi32(from, to));
    // The count is to - from + 1, written as subtracting -1.
    _mm_store_si128(reinterpret_cast<__m128i*>(out.pixelCount), _mm_sub_epi32(_mm_sub_epi32(to, from), _mm_set1_epi32(-1)));
    // row * stride + from - penLo, the same cell index as FindNarrow's.
    _mm_store_si128(reinterpret_cast<__m128i*>(out.cell),
                    _mm_add_epi32(_mm_mullo_epi32(row, _mm_set1_epi32(stride)), _mm_sub_epi32(from, _mm_set1_epi32(penLo))));
}

// Four rows at a time: lane by lane the operations of FindNarrow (max and
// min chosen so that equal operands give what std::clamp, std::min and
// std::max give; the columns floored where they are not negative, as
// truncation is there).
__attribute__((target("avx2"))) std::size_t FindWide(const ThinRows& g, int j0, int j1, ThinRun* runs,
                                                     const std::uint32_t* pixels, std::size_t width) {
    // Whether the segment is level is the same for all rows, so it is decided once, not per lane.
    const bool level = g.ey == g.sy;
    const __m256d reach = _mm256_set1_pd(g.reach), yLo = _mm256_set1_pd(g.yLo), yHi = _mm256_set1_pd(g.yHi);
    const __m256d sx = _mm256_set1_pd(g.sx), sy = _mm256_set1_pd(g.sy), xPerY = _mm256_set1_pd(g.xPerY);
    const __m256d levelLo = _mm256_set1_pd(std::min(g.sx, g.ex)), levelHi = _mm256_set1_pd(std::max(g.sx, g.ex));
    const __m256d colLo = _mm256_set1_pd(g.colLo), colHi = _mm256_set1_pd(g.colHi), halfOne = _mm256_set1_pd(0.5);
    const __m256d ax = _mm256_set1_pd(g.ax), ay = _mm256_set1_pd(g.ay), ux = _mm256_set1_pd(g.ux),
                  uy = _mm256_set1_pd(g.uy);
    const __m256d lanes = _mm256_set_pd(3.5, 2.5, 1.5, 0.5);
    WideRowRuns w;
    std::size_t found = 0;
    // Lanes hold rows j..j+3 with centres j + 0.5 .. j + 3.5; lanes past j1 in the last group are
    // computed but not stored.
    for (int j = j0; j <= j1; j += 4) {
        const __m256d yc = _mm256_add_pd(_mm256_set1_pd(static_cast<double>(j)), lanes);
        __m256d lo = levelLo, hi = levelHi;
        if (!level) {
            const __m256d ya = _mm256_min_pd(yHi, _mm256_max_pd(yLo, _mm256_sub_pd(yc, reach)));
            const __m256d yb = _mm256_min_pd(yHi, _mm256_max_pd(yLo, _mm256_add_pd(yc, reach)));
            const __m256d xa = _mm256_add_pd(sx, _mm256_mul_pd(_mm256_sub_pd(ya, sy), xPerY));
            const __m256d xb = _mm256_add_pd(sx, _mm256_mul_pd(_mm256_sub_pd(yb, sy), xPerY));
            lo = _mm256_min_pd(xb, xa);
            hi = _mm256_max_pd(xb, xa);
        }
        const __m256d v0 = _mm256_sub_pd(_mm256_sub_pd(lo, reach), halfOne);
        const __m256d v1 = _mm256_sub_pd(_mm256_add_pd(hi, reach), halfOne);
        const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(v1, colLo, _CMP_GE_OQ), _mm256_cmp_pd(v0, colHi, _CMP_LT_OQ));
        // A group with no row inside adds no runs; otherwise each of its rows gets a run, rows not
        // inside with count 0.
        if (_mm256_movemask_pd(inside) == 0) continue;
        // Rows out of reach get no pixels (the first at the pen's first
        // column, the last just before it).
        const __m128i row = _mm_add_epi32(_mm_set1_epi32(j - g.y0), _mm_set_epi32(3, 2, 1, 0));
        FindWideRowRuns(v0, v1, inside, yc, row, colLo, colHi, ax, ay, ux, uy, g.stride, g.penLo, w);
        const int rows = std::min(4, j1 - j + 1);
        for (int l = 0; l < rows; ++l) {
            const int r = j + l - g.y0;
            runs[found + static_cast<std::size_t>(l)] = ThinRun{w.cell[l], w.pixelCount[l], r, w.first[l], w.t0[l], w.q0[l]};
            const std::uint32_t* under = pixels + static_cast<std::size_t>(r) * width;
            __builtin_prefetch(under + w.first[l], 1);
            __builtin_prefetch(under + w.last[l], 1);
        }
        found += static_cast<std::size_t>(rows);
    }
    return found;
}
#endif

// Whether the outline runs on straight from `from` to `to` along (ddx,
// ddy): within a few hundredths of a pixel over the pen's reach.
bool StraightOn(double fromX, double fromY, double toX, double toY, double ddx, double ddy) {
    // Squared cosines avoid square roots: the next piece must go forward and cos^2 of the turn
    // exceed 0.9995, a turn under about 0.0224 rad (1.3 degrees).
    const double fx = toX - fromX, fy = toY - fromY;
    const double dot = fx * ddx + fy * ddy;
    return dot > 0.0 && dot * dot > 0.9995 * (fx * fx + fy * fy) * (ddx * ddx + ddy * ddy);
}

// Beyond any pixel's t: as lowT or highT it lets every pixel through, and as buttStart or buttEnd
// it makes that end's factor 1.
constexpr float kFar = 1e30f;
// Chords reaching more rows than this of a strip find them chord by chord.
constexpr int kRowsTogether = 12;
// A smaller direction component below this counts as zero: the segment is treated as
// axis-parallel, its profile's ramps are dropped and the division by ramp stays finite.
constexpr double kLevelRamp = 1e-9;

// The rows [j0, j1] of the strip from the rows reached, (rowLo, rowHi]
// (or one more), none where out of the strip. Not negative, so truncation is
// floor.
void PlanRows(const ThinPen& pen, double rowLo, double rowHi, ThinPlan& plan) {
    // Empty (j0 > j1) unless the rows reached meet [y0, y1).
    plan.j0 = 1;
    plan.j1 = 0;
    if (!(rowHi >= pen.y0 && rowLo < pen.y1)) return;
    // Row j counts when its centre j + 0.5 exceeds rowLo + 0.5, so j0 is floor(rowLo) + 1: rowLo
    // 8.7 gives row 9 and rowHi 15.2 gives row 15, each then clamped to y0 and y1 - 1.
    plan.j0 = rowLo >= pen.y0 ? static_cast<int>(rowLo) + 1 : pen.y0;
    plan.j1 = rowHi < pen.y1 - 1 ? static_cast<int>(rowHi) : pen.y1 - 1;
}

// One chord at a time.
void PlanNarrow(const ThinPen& pen, const ThinChord& c, ThinPlan& plan, ThinRows& rows) {
    // Builds the chord's ThinSegment, ThinRows and row range; firstRun and runCount are left to
    // the caller.
    const double dx = c.bx - c.ax, dy = c.by - c.ay;
    const double len = std::sqrt(dx * dx + dy * dy);
    // A zero, NaN or infinite length gets an empty row range; seg and rows are then left unset.
    if (!(len > 0.0) || !std::isfinite(len)) {
        plan.j0 = 1;
        plan.j1 = 0;
        return;
    }
    const double invLen = 1.0 / len, ux = dx * invLen, uy = dy * invLen;
    // ramp and topWidth are the smaller and larger of |ux| and |uy|; a projected pixel spans ramp
    // + topWidth, so spread is its half-width. For a 45 degree segment both are about 0.707, and
    // so is spread.
    const double ramp = std::min(std::fabs(ux), std::fabs(uy)), topWidth = std::max(std::fabs(ux), std::fabs(uy));
    // reach is the farthest axis distance at which a pixel centre can still touch the band.
    const double spread = 0.5 * (ramp + topWidth), reach = pen.half + spread;
    const double invTopRamp = 1.0 / (topWidth * std::max(ramp, kLevelRamp));
    // A round end where the outline turns; where it runs on straight, the
    // band just runs on for half a pixel into the next segment's (the
    // larger share counts where they overlap).
    const bool capStart = !c.buttStart && !(c.hasBefore && StraightOn(c.beforeX, c.beforeY, c.ax, c.ay, dx, dy));
    const bool capEnd = !c.buttEnd && !(c.hasAfter && StraightOn(c.bx, c.by, c.afterX, c.afterY, dx, dy));
    // For level segments invTop is 1/topWidth and invArea 0, so the profile is a plain clamp; lowT
    // and highT stop a running-on band half a pixel past its end.
    plan.seg = ThinSegment{static_cast<float>(pen.half),
                           static_cast<float>(spread),
                           static_cast<float>(ramp < kLevelRamp ? 1.0 / topWidth : ramp * invTopRamp),
                           static_cast<float>(ramp - spread),
                           ramp < kLevelRamp ? 0.0f : static_cast<float>(0.5 * invTopRamp),
                           static_cast<float>(ux),
                           static_cast<float>(uy),
                           static_cast<float>(len),
                           capStart ? 1.0f : 0.0f,
                           capEnd ? 1.0f : 0.0f,
                           capStart || c.buttStart ? -kFar : -0.5f,
                           capEnd || c.buttEnd ? kFar : static_cast<float>(len + 0.5),
                           c.buttStart ? 0.0f : kFar,
                           c.buttEnd ? 0.0f : kFar};
    // The segment with half a pixel more at its square ends and where the
    // band runs on, for the rows and columns it can reach.
    const double sx = capStart ? c.ax : c.ax - 0.5 * ux, sy = capStart ? c.ay : c.ay - 0.5 * uy;
    const double ex = capEnd ? c.bx : c.bx + 0.5 * ux, ey = capEnd ? c.by : c.by + 0.5 * uy;
    const double yLo = std::min(sy, ey), yHi = std::max(sy, ey);
    const double xPerY = ey != sy ? (ex - sx) / (ey - sy) : 0.0;
    rows = ThinRows{sx, sy, ex, ey, yLo, yHi, xPerY, reach, pen.colLo, pen.colHi, c.ax, c.ay, ux, uy,
                         pen.y0, pen.stride, pen.penLo};
    // Rows whose centres lie within reach of a round end, or of the corners
    // of the band's square ends.
    const double besideS = capStart ? reach : reach * std::fabs(ux);
    const double besideE = capEnd ? reach : reach * std::fabs(ux);
    PlanRows(pen, std::min(sy - besideS, ey - besideE) - 0.5, std::max(sy + besideS, ey + besideE) - 0.5, plan);
}

#if defined(TILORA_THIN_PEN_WIDE)
// Four chords at a time: lane by lane the operations of PlanNarrow (max
// and min with their operands ordered as std::max and std::min take them).
__attribute__((target("avx2"))) std::size_t PlanWide(const ThinPen& pen, const ThinChord* c, ThinPlan* plans,
                                                     ThinRun* runs, const std::uint32_t* pixels, std::size_t width) {
    // Gathers one double field of the four chords into a register, chord l in lane l.
    const auto lanes = [c](double ThinChord::*field) __attribute__((target("avx2"))) {
        return _mm256_set_pd(c[3].*field, c[2].*field, c[1].*field, c[0].*field);
    };
    // A bool field as a 64-bit lane mask: true gives -1, all bits set.
    const auto flags = [c](bool ThinChord::*field) __attribute__((target("avx2"))) {
        return _mm256_castsi256_pd(_mm256_set_epi64x(-static_cast<long long>(c[3].*field), -static_cast<long long>(c[2].*field),
                                                     -static_cast<long long>(c[1].*field), -static_cast<long long>(c[0].*field)));
    };
    const __m256d ax = lanes(&ThinChord::ax), ay = lanes(&ThinChord::ay), bx = lanes(&ThinChord::bx),
                  by = lanes(&ThinChord::by);
    const __m256d buttStart = flags(&ThinChord::buttStart), buttEnd = flags(&ThinChord::buttEnd);
    const __m256d zero = _mm256_setzero_pd(), halfOne = _mm256_set1_pd(0.5), one = _mm256_set1_pd(1.0),
                  sign = _mm256_set1_pd(-0.0), levelRamp = _mm256_set1_pd(kLevelRamp);
    const __m256d dx = _mm256_sub_pd(bx, ax), dy = _mm256_sub_pd(by, ay);
    const __m256d len = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)));
    // Lanes are valid where len > 0 and len is at most the largest finite double: infinity fails
    // the second test and NaN both, as in PlanNarrow's check. Other lanes are computed anyway but
    // get empty plans below.
    const int valid = _mm256_movemask_pd(_mm256_and_pd(_mm256_cmp_pd(len, zero, _CMP_GT_OQ),
                                                       _mm256_cmp_pd(len, _mm256_set1_pd(1.7976931348623157e308), _CMP_LE_OQ)));
    const __m256d invLen = _mm256_div_pd(one, len), ux = _mm256_mul_pd(dx, invLen), uy = _mm256_mul_pd(dy, invLen);
    const __m256d absX = _mm256_andnot_pd(sign, ux), absY = _mm256_andnot_pd(sign, uy);
    const __m256d ramp = _mm256_min_pd(absY, absX), topWidth = _mm256_max_pd(absY, absX);
    const __m256d spread = _mm256_mul_pd(halfOne, _mm256_add_pd(ramp, topWidth));
    const __m256d reach = _mm256_add_pd(_mm256_set1_pd(pen.half), spread);
    const __m256d invTopRamp = _mm256_div_pd(one, _mm256_mul_pd(topWidth, _mm256_max_pd(levelRamp, ramp)));
    // Lanes treated as axis-parallel, as in PlanNarrow.
    const __m256d level = _mm256_cmp_pd(ramp, levelRamp, _CMP_LT_OQ);
    const auto straightOn = [&](__m256d fromX, __m256d fromY, __m256d toX, __m256d toY) __attribute__((target("avx2"))) {
        const __m256d fx = _mm256_sub_pd(toX, fromX), fy = _mm256_sub_pd(toY, fromY);
        const __m256d dot = _mm256_add_pd(_mm256_mul_pd(fx, dx), _mm256_mul_pd(fy, dy));
        const __m256d bound = _mm256_mul_pd(
            _mm256_mul_pd(_mm256_set1_pd(0.9995), _mm256_add_pd(_mm256_mul_pd(fx, fx), _mm256_mul_pd(fy, fy))),
            _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)));
        return _mm256_and_pd(_mm256_cmp_pd(dot, zero, _CMP_GT_OQ), _mm256_cmp_pd(_mm256_mul_pd(dot, dot), bound, _CMP_GT_OQ));
    };
    const __m256d onBefore = _mm256_and_pd(flags(&ThinChord::hasBefore),
                                           straightOn(lanes(&ThinChord::beforeX), lanes(&ThinChord::beforeY), ax, ay));
    const __m256d onAfter = _mm256_and_pd(flags(&ThinChord::hasAfter),
                                          straightOn(bx, by, lanes(&ThinChord::afterX), lanes(&ThinChord::afterY)));
    // capStart is set where the start is neither butt nor running on straight, made by andnot
    // against all ones; capEnd likewise.
    const __m256d capStart = _mm256_andnot_pd(_mm256_or_pd(buttStart, onBefore), _mm256_castsi256_pd(_mm256_set1_epi64x(-1)));
    const __m256d capEnd = _mm256_andnot_pd(_mm256_or_pd(buttEnd, onAfter), _mm256_castsi256_pd(_mm256_set1_epi64x(-1)));
    const int capStartBits = _mm256_movemask_pd(capStart), capEndBits = _mm256_movemask_pd(capEnd);
    // the band's floats
    const __m128 invTop = _mm256_cvtpd_ps(_mm256_blendv_pd(_mm256_mul_pd(ramp, invTopRamp), _mm256_div_pd(one, topWidth), level));
    const __m128 invArea = _mm256_cvtpd_ps(_mm256_mul_pd(halfOne, invTopRamp));
    const int levelBits = _mm256_movemask_pd(level);
    const __m128 spreadF = _mm256_cvtpd_ps(spread), rampEnd = _mm256_cvtpd_ps(_mm256_sub_pd(ramp, spread));
    const __m128 uxF = _mm256_cvtpd_ps(ux), uyF = _mm256_cvtpd_ps(uy), lenF = _mm256_cvtpd_ps(len),
                 highF = _mm256_cvtpd_ps(_mm256_add_pd(len, halfOne));
    // the rows reached
    const __m256d sx = _mm256_blendv_pd(_mm256_sub_pd(ax, _mm256_mul_pd(halfOne, ux)), ax, capStart);
    const __m256d sy = _mm256_blendv_pd(_mm256_sub_pd(ay, _mm256_mul_pd(halfOne, uy)), ay, capStart);
    const __m256d ex = _mm256_blendv_pd(_mm256_add_pd(bx, _mm256_mul_pd(halfOne, ux)), bx, capEnd);
    const __m256d ey = _mm256_blendv_pd(_mm256_add_pd(by, _mm256_mul_pd(halfOne, uy)), by, capEnd);
    const __m256d yLo = _mm256_min_pd(ey, sy), yHi = _mm256_max_pd(ey, sy);
    // xPerY is 0 where ey equals sy, the division's result masked off.
    const __m256d xPerY = _mm256_andnot_pd(_mm256_cmp_pd(ey, sy, _CMP_EQ_OQ),
                                           _mm256_div_pd(_mm256_sub_pd(ex, sx), _mm256_sub_pd(ey, sy)));
    const __m256d across = _mm256_mul_pd(reach, absX);
    const __m256d besideS = _mm256_blendv_pd(across, reach, capStart), besideE = _mm256_blendv_pd(across, reach, capEnd);
    const __m256d rowLo = _mm256_sub_pd(_mm256_min_pd(_mm256_sub_pd(ey, besideE), _mm256_sub_pd(sy, besideS)), halfOne);
    const __m256d rowHi = _mm256_sub_pd(_mm256_max_pd(_mm256_add_pd(ey, besideE), _mm256_add_pd(sy, besideS)), halfOne);
    // Lane values stored so the per-chord loops can read chord l's from column l.
    alignas(32) double d[12][4];
    alignas(16) float f[8][4];
    _mm256_store_pd(d[0], sx);
    _mm256_store_pd(d[1], sy);
    _mm256_store_pd(d[2], ex);
    _mm256_store_pd(d[3], ey);
    _mm256_store_pd(d[4], yLo);
    _mm256_store_pd(d[5], yHi);
    _mm256_store_pd(d[6], xPerY);
    _mm256_store_pd(d[7], reach);
    _mm256_store_pd(d[8], ux);
    _mm256_store_pd(d[9], uy);
    _mm256_store_pd(d[10], rowLo);
    _mm256_store_pd(d[11], rowHi);
    _mm_store_ps(f[0], spreadF);
    _mm_store_ps(f[1], invTop);
    _mm_store_ps(f[2], rampEnd);
    _mm_store_ps(f[3], invArea);
    _mm_store_ps(f[4], uxF);
    _mm_store_ps(f[5], uyF);
    _mm_store_ps(f[6], lenF);
    _mm_store_ps(f[7], highF);
    const float half = static_cast<float>(pen.half);
    // Each valid lane gets its segment and row range; invalid ones an empty range.
    for (int l = 0; l < 4; ++l) {
        ThinPlan& plan = plans[l];
        if (!(valid >> l & 1)) {
            plan.j0 = 1;
            plan.j1 = 0;
            continue;
        }
        const bool cs = capStartBits >> l & 1, ce = capEndBits >> l & 1;
        plan.seg = ThinSegment{half,       f[0][l],
                               f[1][l],    f[2][l],
                               levelBits >> l & 1 ? 0.0f : f[3][l],    f[4][l],
                               f[5][l],    f[6][l],
                               cs ? 1.0f : 0.0f,
                               ce ? 1.0f : 0.0f,
                               cs || c[l].buttStart ? -kFar : -0.5f,
                               ce || c[l].buttEnd ? kFar : f[7][l],
                               c[l].buttStart ? 0.0f : kFar,
                               c[l].buttEnd ? 0.0f : kFar};
        PlanRows(pen, d[10][l], d[11][l], plan);
    }
    // Their rows: where none has many, the i-th row of each chord at a time
    // (a chord in each lane), with the operations of FindWide lane by lane;
    // else chord by chord.
    alignas(16) int firstRow[4];
    // Each chord's runs take rowCount slots one after another, firstRun counted from this call's
    // runs pointer; PlanThinChords adds its own offset.
    int rowCount[4], most = 0;
    std::size_t found = 0;
    for (int l = 0; l < 4; ++l) {
        ThinPlan& plan = plans[l];
        rowCount[l] = plan.j0 <= plan.j1 ? plan.j1 - plan.j0 + 1 : 0;
        firstRow[l] = plan.j0;
        plan.firstRun = found;
        plan.runCount = static_cast<std::size_t>(rowCount[l]);
        found += plan.runCount;
        most = std::max(most, rowCount[l]);
    }
    // With more than kRowsTogether rows in some chord, each chord's rows come from FindWide
    // instead; runCount is then its count, which omits groups of four rows none of which meets the
    // pen's columns, and firstRun is recounted.
    if (most > kRowsTogether) {
        found = 0;
        for (int l = 0; l < 4; ++l) {
            ThinPlan& plan = plans[l];
            plan.firstRun = found;
            const ThinRows rows{d[0][l], d[1][l], d[2][l], d[3][l], d[4][l], d[5][l],   d[6][l],    d[7][l],  pen.colLo,
                                pen.colHi, c[l].ax, c[l].ay, d[8][l], d[9][l], pen.y0, pen.stride, pen.penLo};
            plan.runCount = rowCount[l] > 0 ? FindWide(rows, plan.j0, plan.j1, runs + found, pixels, width) : 0;
            found += plan.runCount;
        }
        return found;
    }
    // Otherwise row i of every chord at once: level lanes take their whole segment's x range, and
    // rows not inside get count 0, so each plan has exactly rowCount runs.
    const __m256d flat = _mm256_cmp_pd(ey, sy, _CMP_EQ_OQ);
    const __m256d levelLo = _mm256_min_pd(ex, sx), levelHi = _mm256_max_pd(ex, sx);
    const __m256d colLo = _mm256_set1_pd(pen.colLo), colHi = _mm256_set1_pd(pen.colHi);
    const __m128i j0 = _mm_load_si128(reinterpret_cast<const __m128i*>(firstRow));
    WideRowRuns w;
    for (int i = 0; i < most; ++i) {
        const __m128i j = _mm_add_epi32(j0, _mm_set1_epi32(i));
        const __m256d yc = _mm256_add_pd(_mm256_cvtepi32_pd(j), halfOne);
        const __m256d ya = _mm256_min_pd(yHi, _mm256_max_pd(yLo, _mm256_sub_pd(yc, reach)));
        const __m256d yb = _mm256_min_pd(yHi, _mm256_max_pd(yLo, _mm256_add_pd(yc, reach)));
        const __m256d xa = _mm256_add_pd(sx, _mm256_mul_pd(_mm256_sub_pd(ya, sy), xPerY));
        const __m256d xb = _mm256_add_pd(sx, _mm256_mul_pd(_mm256_sub_pd(yb, sy), xPerY));
        const __m256d lo = _mm256_blendv_pd(_mm256_min_pd(xb, xa), levelLo, flat);
        const __m256d hi = _mm256_blendv_pd(_mm256_max_pd(xb, xa), levelHi, flat);
        const __m256d v0 = _mm256_sub_pd(_mm256_sub_pd(lo, reach), halfOne);
        const __m256d v1 = _mm256_sub_pd(_mm256_add_pd(hi, reach), halfOne);
        const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(v1, colLo, _CMP_GE_OQ), _mm256_cmp_pd(v0, colHi, _CMP_LT_OQ));
        const __m128i row = _mm_sub_epi32(j, _mm_set1_epi32(pen.y0));
        FindWideRowRuns(v0, v1, inside, yc, row, colLo, colHi, ax, ay, ux, uy, pen.stride, pen.penLo, w);
        for (int l = 0; l < 4; ++l) {
            // Lanes whose chord has fewer rows store nothing.
            if (i >= rowCount[l]) continue;
            const int r = firstRow[l] + i - pen.y0;
            runs[plans[l].firstRun + static_cast<std::size_t>(i)] =
                ThinRun{w.cell[l], w.pixelCount[l], r, w.first[l], w.t0[l], w.q0[l]};
            const std::uint32_t* under = pixels + static_cast<std::size_t>(r) * width;
            __builtin_prefetch(under + w.first[l], 1);
            __builtin_prefetch(under + w.last[l], 1);
        }
    }
    return found;
}
#endif

}  // namespace

std::size_t FindThinRuns(const ThinRows& g, int j0, int j1, ThinRun* runs, const std::uint32_t* pixels,
                         std::size_t width) {
#if defined(TILORA_THIN_PEN_WIDE)
    // The wide form returns count-0 runs for rows out of reach in a group where some row is
    // inside; the narrow one omits such rows.
    if (useWide) return FindWide(g, j0, j1, runs, pixels, width);
#endif
    return FindNarrow(g, j0, j1, runs, pixels, width);
}

std::size_t PlanThinChords(const ThinPen& pen, const ThinChord* chords, std::size_t count, ThinPlan* plans,
                           ThinRun* runs, const std::uint32_t* pixels, std::size_t width) {
    // Plans every chord and writes their runs back to back; runs must have room for all of them,
    // and the return is the total.
    std::size_t k = 0, found = 0;
#if defined(TILORA_THIN_PEN_WIDE)
    if (useWide)
        for (; k + 4 <= count; k += 4) {
            const std::size_t more = PlanWide(pen, chords + k, plans + k, runs + found, pixels, width);
            // PlanWide numbers firstRun from its own runs pointer; adding found makes it an index
            // into the whole array.
            for (std::size_t m = k; m < k + 4; ++m) plans[m].firstRun += found;
            found += more;
        }
#endif
    // Chords left over after the groups of four, or all of them without the wide path, are planned
    // one at a time.
    for (; k < count; ++k) {
        ThinPlan& plan = plans[k];
        ThinRows rows;
        PlanNarrow(pen, chords[k], plan, rows);
        plan.firstRun = found;
        plan.runCount = plan.j0 <= plan.j1 ? FindThinRuns(rows, plan.j0, plan.j1, runs + found, pixels, width) : 0;
        found += plan.runCount;
    }
    return found;
}

// Reports the CPU check only; UseWideThinPens does not change it.
bool WideThinPensAvailable() { return kHasWide; }
// Asking for the wide paths where AVX2 is missing keeps the narrow ones.
void UseWideThinPens(bool on) { useWide = on && kHasWide; }

// Shades each plan's runs into the cells pen addresses by run.at, choosing the open (butt factors)
// or closed form once for all plans; plans with no runs are skipped.
void ShadeThinPlans(const ThinPlan* plans, std::size_t count, bool open, const ThinRun* runs, float* pen) {
    const auto each = [&](auto shade) {
        for (std::size_t k = 0; k < count; ++k)
            if (plans[k].runCount > 0) shade(plans[k].seg, runs + plans[k].firstRun, plans[k].runCount, pen);
    };
#if defined(TILORA_THIN_PEN_WIDE)
    if (useWide) {
        if (open)
            each(ShadeWide<true>);
        else
            each(ShadeWide<false>);
        return;
    }
#endif
    if (open)
        each(ShadeNarrow<true>);
    else
        each(ShadeNarrow<false>);
}

void MixThinRuns(const ThinRun* runs, std::size_t count, float* cells, std::size_t stride, std::uint32_t* pixels,
                 std::size_t width, int column0, int cols, std::uint32_t colour, bool shared) {
#if defined(TILORA_THIN_PEN_WIDE)
    // The wide mix needs at least eight pen columns, as its last block is pulled back to cols - 8.
    if (useWide && cols >= 8) {
        MixWide(runs, count, cells, stride, pixels, width, column0, cols, colour, shared);
        return;
    }
#endif
#if defined(__SSE2__)
    // Four columns at least, for the same reason with blocks of four.
    if (cols >= 4) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i pen = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), zero);
        const __m128i full = _mm_set1_epi16(256), half = _mm_set1_epi16(128);
        for (std::size_t r = 0; r < count; ++r) {
            const ThinRun& run = runs[r];
            float* rowCells = cells + static_cast<std::size_t>(run.row) * stride;
            std::uint32_t* rowPixels = pixels + static_cast<std::size_t>(run.row) * width;
            const int from = run.column - column0, to = from + run.count;
            // Four pixels at a time (the last four of the pen's columns
            // where the run ends near them).
            for (int i = from; i < to; i += 4) {
                const int b = std::min(i, cols - 4);
                float* cell = rowCells + b;
                __m128 c = _mm_loadu_ps(cell);
                _mm_storeu_ps(cell, _mm_setzero_ps());
                // A shared pen uses c(2 - c) here too, and cells holding 0 leave their pixels
                // unchanged as in the wide mix.
                if (shared) c = _mm_mul_ps(c, _mm_sub_ps(_mm_set1_ps(2.0f), c));
                const __m128i a32 =
                    _mm_cvtps_epi32(_mm_min_ps(_mm_mul_ps(c, _mm_set1_ps(256.0f)), _mm_set1_ps(256.0f)));
                const __m128i a16 = _mm_packs_epi32(a32, a32);
                const __m128i pairs = _mm_unpacklo_epi16(a16, a16);
                const __m128i aLo = _mm_unpacklo_epi32(pairs, pairs), aHi = _mm_unpackhi_epi32(pairs, pairs);
                std::uint32_t* px = rowPixels + b;
                const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px));
                const auto mix = [&](__m128i u, __m128i a) {
                    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(u, _mm_sub_epi16(full, a)), _mm_mullo_epi16(pen, a));
                    return _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
                };
                const __m128i lo = mix(_mm_unpacklo_epi8(under, zero), aLo), hi = mix(_mm_unpackhi_epi8(under, zero), aHi);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(px), _mm_packus_epi16(lo, hi));
            }
        }
        return;
    }
#endif
    // Scalar fallback: only cells with positive coverage are read and zeroed; zero, negative and
    // NaN cells are skipped.
    for (std::size_t r = 0; r < count; ++r) {
        const ThinRun& run = runs[r];
        float* rowCells = cells + static_cast<std::size_t>(run.row) * stride;
        std::uint32_t* rowPixels = pixels + static_cast<std::size_t>(run.row) * width;
        const int from = run.column - column0, to = from + run.count;
        for (int i = from; i < to; ++i) {
            const float c = rowCells[i];
            if (!(c > 0.0f)) continue;
            rowCells[i] = 0.0f;
            const float f = shared ? c * (2.0f - c) : c;
            // Alpha in 65536ths, rounded to nearest: a shared pen at c 0.5 gives 0.75 and a 49152.
            // At 65536 or more the pixel becomes the colour as it is; otherwise BlendPixel mixes
            // it and sets the top byte to 0xFF.
            const int a = static_cast<int>(f * 65536.0f + 0.5f);
            if (a > 0) rowPixels[i] = a >= 65536 ? colour : BlendPixel(rowPixels[i], colour, a);
        }
    }
}

}  // namespace tilora::raster
