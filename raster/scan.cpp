#include "raster/scan.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace tilora::raster {

namespace {

constexpr i64 kSaturate = i64{1} << 62;

i64 Saturate(i128 v) {
    if (v > kSaturate) return kSaturate;
    if (v < -kSaturate) return -kSaturate;
    return static_cast<i64>(v);
}

bool FitsI64(i128 v) {
    return v >= std::numeric_limits<i64>::min() && v <= std::numeric_limits<i64>::max();
}

// Coordinates below this magnitude keep every product of the crossing
// computation within 64 bits.
constexpr i64 kSmallCoordinate = i64{1} << 28;

#if defined(__x86_64__) && defined(__GNUC__)
const bool kHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

// BoxOf's two walks over the points from point 1 on, four points at a time
// with 32-byte registers (where the processor has them; the same results as
// two at a time). The first folds the points into the box; returns the
// first point not taken.
__attribute__((target("avx2"))) int BoxWide(const IntPoint* points, int count, std::int32_t& x0, std::int32_t& x1,
                                            std::int32_t& y0, std::int32_t& y1) {
    std::int64_t first;
    std::memcpy(&first, points, sizeof first);
    __m256i lo = _mm256_set1_epi64x(first), hi = lo;
    int k = 1;
    for (; k + 4 <= count; k += 4) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(points + k));
        lo = _mm256_min_epi32(lo, v);
        hi = _mm256_max_epi32(hi, v);
    }
    alignas(32) std::int32_t l[8], u[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(l), lo);
    _mm256_store_si256(reinterpret_cast<__m256i*>(u), hi);
    for (int j = 0; j < 8; j += 2) {
        x0 = std::min(x0, l[j]);
        y0 = std::min(y0, l[j + 1]);
        x1 = std::max(x1, u[j]);
        y1 = std::max(y1, u[j + 1]);
    }
    return k;
}

// The second adds |y[k] - y[k - 1]| to travel (the caller makes sure that
// every sum fits 32 bits).
__attribute__((target("avx2"))) int TravelWide(const IntPoint* points, int count, i64& travel) {
    __m256i sum = _mm256_setzero_si256();
    int k = 1;
    for (; k + 4 <= count; k += 4) {
        const __m256i d = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(points + k)),
                                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(points + k - 1)));
        sum = _mm256_add_epi32(sum, _mm256_abs_epi32(d));
    }
    alignas(32) std::int32_t c[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(c), sum);
    for (int j = 1; j < 8; j += 2) travel += c[j];
    return k;
}
#endif

}  // namespace

i64 FloorDiv128(i128 n, i64 d) {
    if (FitsI64(n)) return FloorDiv(static_cast<i64>(n), d);
    i128 q = n / d;
    if (n % d != 0 && n < 0) --q;
    return Saturate(q);
}

i64 CeilDiv128(i128 n, i64 d) {
    if (FitsI64(n)) return CeilDiv(static_cast<i64>(n), d);
    i128 q = n / d;
    if (n % d != 0 && n > 0) ++q;
    return Saturate(q);
}

// Puts the crossings of edge a-b (a.y < b.y) with the rows lo..hi (all
// visible, within the edge's rows) as put(row index from lo, crossing).
template <typename Put>
void SpanScanner::WalkEdge(IntPoint a, IntPoint b, i64 lo, i64 hi, i64 w, bool small, Put&& put) {
    const i64 n = hi - lo + 1;
    const i64 exMin = std::min(a.x, b.x), exMax = std::max(a.x, b.x);
    if (exMax <= 0 || exMin >= w || a.x == b.x) {
        // The whole edge left or right of the canvas, or vertical: one
        // crossing for all rows (the pixel whose centre is at or right of
        // x = a.x, clamped to [0, width]).
        const auto cx = static_cast<std::int32_t>(std::clamp<i64>(exMin, 0, w));
        for (i64 r = 0; r < n; ++r) put(r, cx);
        return;
    }
    const i64 dy = i64{b.y} - a.y;
    const i64 dx = i64{b.x} - a.x;
    const i64 d = 2 * dy;
    // Crossing of row y at y + 0.5, minus the half pixel: N / d with
    // N = a.x * d + (2 (y - a.y) + 1) dx - dy; the first pixel whose centre
    // is at or right of the crossing is ceil(N / d) = a.x + ceil(M / d) with
    // M = N - a.x d. Walked with x = ceil and e = x d - N in [0, d).
    i64 x, e;
    if (small) {
        // |M| < 2^59 here; edges of tiles on the screen keep M and d within
        // 32 bits, where the division is cheaper.
        const i64 m = (2 * (lo - a.y) + 1) * dx - dy;
        i64 q;
        if (m >= -d && m <= d) {
            // within a step of a.x, as on the first row of every edge steeper
            // than 45 degrees: no division
            q = (m > 0) - (m == -d);
        } else if (m >= INT32_MIN && m <= INT32_MAX && d <= INT32_MAX) {
            const auto m32 = static_cast<std::int32_t>(m), d32 = static_cast<std::int32_t>(d);
            q = m32 / d32 + (m32 % d32 > 0);
        } else {
            q = CeilDiv(m, d);
        }
        x = a.x + q;
        e = q * d - m;
    } else {
        const i128 num = static_cast<i128>(a.x) * d + static_cast<i128>(2 * (lo - a.y) + 1) * dx - dy;
        x = CeilDiv128(num, d);
        e = static_cast<i64>(static_cast<i128>(x) * d - num);
    }
    const auto clamped = [w](i64 v) { return static_cast<std::int32_t>(v < 0 ? 0 : v > w ? w : v); };
    if (n == 1) {
        put(0, clamped(x));
        return;
    }
    // Per row x grows by 2 dx / d = dx / dy: sq whole pixels and sr / d.
    // A steep edge (|dx| <= dy) needs no division.
    i64 sq;
    if (dx >= 0 && dx < dy) sq = 0;
    else if (dx < 0 && -dx <= dy) sq = -1;
    else sq = FloorDiv(dx, dy);
    const i64 sr = 2 * dx - sq * d;
    for (i64 r = 0; r < n; ++r) {
        put(r, clamped(x));
        x += sq;
        e -= sr;
        if (e < 0) {
            e += d;
            ++x;
        }
    }
}

Box BoxOf(const IntPoint* points, int count) {
    Box b;
    if (count <= 0) return b;
    // Plain loops over the points (the compiler vectorises them): the box,
    // and the total rise and fall of the closed walk. Every row between the
    // lowest and the highest point is crossed at least twice, so the walk
    // rises and falls by at least 2 (y1 - y0), exactly that when it turns
    // between falling and rising at most twice. With more turns there are
    // two peaks, and every level between the higher of the two valleys that
    // part them and the lower peak is crossed four times or more: the sum is
    // larger.
    std::int32_t x0 = points[0].x, x1 = points[0].x, y0 = points[0].y, y1 = points[0].y;
    int k = 1;
#if defined(__SSE2__)
    static_assert(sizeof(IntPoint) == 8);
    // Two points (x, y, x, y) at a time; SSE2 has no minimum of 32-bit
    // lanes, so it is a comparison and a blend.
    const auto load = [](const IntPoint* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    const auto pick = [](__m128i mask, __m128i a, __m128i b) {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    };
    const auto lane = [](__m128i v, int i) {
        alignas(16) std::int32_t l[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(l), v);
        return l[i];
    };
#if defined(__x86_64__) && defined(__GNUC__)
    if (kHasAvx2 && count >= 5) k = BoxWide(points, count, x0, x1, y0, y1);
    else
#endif
    if (count >= 3) {
        __m128i lo = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(points)),
                                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(points)));
        __m128i hi = lo;
        for (; k + 2 <= count; k += 2) {
            const __m128i v = load(points + k);
            lo = pick(_mm_cmplt_epi32(v, lo), v, lo);
            hi = pick(_mm_cmpgt_epi32(v, hi), v, hi);
        }
        x0 = std::min(lane(lo, 0), lane(lo, 2));
        y0 = std::min(lane(lo, 1), lane(lo, 3));
        x1 = std::max(lane(hi, 0), lane(hi, 2));
        y1 = std::max(lane(hi, 1), lane(hi, 3));
    }
#endif
    for (; k < count; ++k) {
        x0 = std::min(x0, points[k].x);
        x1 = std::max(x1, points[k].x);
        y0 = std::min(y0, points[k].y);
        y1 = std::max(y1, points[k].y);
    }
    i64 travel = std::abs(i64{points[0].y} - points[count - 1].y);
    k = 1;
#if defined(__SSE2__)
    // While the height times the number of points stays below 2^31, every
    // rise or fall and their sums fit 32 bits: two differences at a time.
#if defined(__x86_64__) && defined(__GNUC__)
    if (kHasAvx2 && count >= 5 && (i64{y1} - y0) * count < (i64{1} << 31)) k = TravelWide(points, count, travel);
    else
#endif
    if ((i64{y1} - y0) * count < (i64{1} << 31)) {
        __m128i sum = _mm_setzero_si128();
        for (; k + 2 <= count; k += 2) {
            const __m128i d = _mm_sub_epi32(load(points + k), load(points + k - 1));
            const __m128i sign = _mm_srai_epi32(d, 31);
            sum = _mm_add_epi32(sum, _mm_sub_epi32(_mm_xor_si128(d, sign), sign));
        }
        travel += i64{lane(sum, 1)} + lane(sum, 3);
    }
#endif
    for (; k < count; ++k) travel += std::abs(i64{points[k].y} - points[k - 1].y);
    b.x0 = x0;
    b.x1 = x1;
    b.y0 = y0;
    b.y1 = y1;
    b.monotone = travel == 2 * (i64{y1} - y0);
    return b;
}

SpanScanner::Shape SpanScanner::Prepare(const IntPoint* pts, int count, const Box& box, int width, int rowLo,
                                        int rowHi) {
    if (count < 3 || width <= 0 || rowLo >= rowHi) return Shape::Hidden;
    const i64 xmin = box.x0, xmax = box.x1, ymin = box.y0, ymax = box.y1;
    // Row y samples at y + 0.5: rows ymin .. ymax - 1 can hold crossings.
    const i64 r0 = std::max<i64>(ymin, rowLo);
    const i64 r1 = std::min<i64>(ymax - 1, i64{rowHi} - 1);
    if (r0 > r1 || xmax <= 0 || xmin >= width) return Shape::Hidden;
    const bool small = xmin > -kSmallCoordinate && xmax < kSmallCoordinate &&
                       ymin > -kSmallCoordinate && ymax < kSmallCoordinate;
    row0_ = r0;
    rows_ = r1 - r0 + 1;
    const auto rows = static_cast<std::size_t>(rows_);
    const i64 w = width;

    if (box.monotone) {
        // One falling and one rising chain, each crossing every row of the
        // polygon's height once.
        if (down_.size() < rows) {
            down_.resize(rows);
            up_.resize(rows);
        }
        std::int32_t* down = down_.data();
        std::int32_t* up = up_.data();
        for (int k = 0; k < count; ++k) {
            IntPoint a = pts[k];
            IntPoint b = pts[k + 1 == count ? 0 : k + 1];
            if (a.y == b.y) continue;
            std::int32_t* dst = a.y < b.y ? down : up;
            if (b.y < a.y) std::swap(a, b);
            const i64 lo = std::max<i64>(a.y, r0);
            const i64 hi = std::min<i64>(i64{b.y} - 1, r1);
            if (lo > hi) continue;
            std::int32_t* row = dst + (lo - r0);
            WalkEdge(a, b, lo, hi, w, small, [row](i64 r, std::int32_t x) { row[r] = x; });
        }
        return Shape::Monotone;
    }

    if (rowStart_.size() < rows + 1) rowStart_.resize(rows + 1);
    if (rowPos_.size() < rows + 1) rowPos_.resize(rows + 1);
    std::int32_t* start = rowStart_.data();
    std::int32_t* pos = rowPos_.data();

    // First every row gets kRowSlots places, without counting the crossings
    // first: a tile's rows hold a handful. A row with more spills into the
    // places of the rows after it (the buffer has room for every edge
    // beyond the last row); then the crossings are counted and walked again.
    bool slotted = rows <= kSlottedRows;
    for (;;) {
        if (slotted) {
            const std::size_t room = rows * kRowSlots + static_cast<std::size_t>(count);
            if (crossings_.size() < room) crossings_.resize(room);
            for (std::size_t r = 0; r < rows; ++r) start[r] = pos[r] = static_cast<std::int32_t>(r * kRowSlots);
        } else {
            // Count the crossings of every row with a difference array in pos.
            std::fill_n(pos, rows + 1, 0);
            for (int k = 0; k < count; ++k) {
                const IntPoint& a = pts[k];
                const IntPoint& b = pts[k + 1 == count ? 0 : k + 1];
                if (a.y == b.y) continue;
                const i64 lo = std::max<i64>(std::min(a.y, b.y), r0);
                const i64 hi = std::min<i64>(std::max<i64>(a.y, b.y) - 1, r1);
                if (lo > hi) continue;
                ++pos[lo - r0];
                --pos[hi - r0 + 1];
            }
            std::int32_t total = 0;
            std::int32_t running = 0;
            for (std::size_t r = 0; r < rows; ++r) {
                running += pos[r];
                start[r] = total;
                pos[r] = total;
                total += running;
            }
            start[rows] = total;
            if (crossings_.size() < static_cast<std::size_t>(total)) crossings_.resize(static_cast<std::size_t>(total));
        }
        std::int32_t* xs = crossings_.data();
        for (int k = 0; k < count; ++k) {
            IntPoint a = pts[k];
            IntPoint b = pts[k + 1 == count ? 0 : k + 1];
            if (a.y == b.y) continue;
            if (b.y < a.y) std::swap(a, b);  // walk every edge upward in y
            const i64 lo = std::max<i64>(a.y, r0);
            const i64 hi = std::min<i64>(i64{b.y} - 1, r1);
            if (lo > hi) continue;
            std::int32_t* slot = pos + (lo - r0);
            WalkEdge(a, b, lo, hi, w, small, [slot, xs](i64 r, std::int32_t x) { xs[slot[r]++] = x; });
        }
        if (!slotted) break;
        std::int32_t most = 0;
        for (std::size_t r = 0; r < rows; ++r) most = std::max(most, pos[r] - start[r]);
        if (most <= static_cast<std::int32_t>(kRowSlots)) break;
        slotted = false;
    }
    return Shape::General;
}

}  // namespace tilora::raster
