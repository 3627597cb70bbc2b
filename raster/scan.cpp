#include "raster/scan.hpp"

#include <limits>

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
    // is at or right of the crossing is ceil(N / d). Walked with x = ceil and
    // e = x d - N in [0, d).
    i64 x, e;
    if (small) {
        const i64 num = a.x * d + (2 * (lo - a.y) + 1) * dx - dy;
        x = CeilDiv(num, d);
        e = x * d - num;
    } else {
        const i128 num = static_cast<i128>(a.x) * d + static_cast<i128>(2 * (lo - a.y) + 1) * dx - dy;
        x = CeilDiv128(num, d);
        e = static_cast<i64>(static_cast<i128>(x) * d - num);
    }
    const i64 sq = FloorDiv(2 * dx, d);
    const i64 sr = 2 * dx - sq * d;
    for (i64 r = 0; r < n; ++r) {
        put(r, static_cast<std::int32_t>(x < 0 ? 0 : x > w ? w : x));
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
    b.x0 = b.x1 = points[0].x;
    b.y0 = b.y1 = points[0].y;
    int turns = 0, lastDir = 0, firstDir = 0;
    for (int k = 0; k < count; ++k) {
        const IntPoint& p = points[k];
        const IntPoint& q = points[k + 1 == count ? 0 : k + 1];
        b.x0 = std::min(b.x0, p.x);
        b.x1 = std::max(b.x1, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.y1 = std::max(b.y1, p.y);
        const int dir = (q.y > p.y) - (q.y < p.y);
        if (dir == 0) continue;
        if (firstDir == 0) firstDir = dir;
        else if (dir != lastDir) ++turns;
        lastDir = dir;
    }
    if (lastDir != firstDir) ++turns;  // closing the loop
    b.monotone = turns <= 2;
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
    return Shape::General;
}

}  // namespace tilora::raster
