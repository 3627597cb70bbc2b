// Scan conversion of integer polygons and lines for the raster canvas.
//
// Fill rule: a pixel (x, y) belongs to a polygon when its centre
// (x + 0.5, y + 0.5) is covered an odd number of times; a centre that lies
// exactly on an edge belongs to the side to the right of it. Crossings are
// computed exactly in integers, independently of the direction in which an
// edge is walked, so two polygons that share an edge split the pixels along
// it without gap or overlap.
//
// Lines: every pixel from one end point to the other; along the major axis
// each step takes the pixel that contains the exact point of the line
// (floor), which again does not depend on the direction of the line.
//
// Every coordinate of the 32-bit range is allowed; work is bounded by the
// visible part of the target, never by the size of the geometry.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "render/canvas.hpp"

namespace tilora::raster {

using i64 = std::int64_t;
using i128 = __int128;

// Floor and ceiling of n / d for d > 0.
inline i64 FloorDiv(i64 n, i64 d) {
    const i64 q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}
inline i64 CeilDiv(i64 n, i64 d) {
    const i64 q = n / d;
    return (n % d != 0 && n > 0) ? q + 1 : q;
}
// The same for 128-bit numerators; quotients beyond +-2^62 saturate there.
i64 FloorDiv128(i128 n, i64 d);
i64 CeilDiv128(i128 n, i64 d);

// Inclusive pixel rectangle that drawing is confined to.
struct PixelClip {
    i64 left, top, right, bottom;
};

// Smallest rectangle around a polygon's points (inclusive), and whether its
// walk turns between falling and rising at most twice (then every row
// crosses it at most twice).
struct Box {
    std::int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool monotone = false;
};
Box BoxOf(const IntPoint* points, int count);

// Even-odd span generator with reusable scratch storage: once warmed up it
// allocates nothing.
class SpanScanner {
public:
    // Calls span(y, x0, x1) for every run of filled pixels [x0, x1) of row y
    // inside [0, width) x [rowLo, rowHi), rows in increasing order; box is
    // BoxOf(pts, count).
    template <typename SpanFn>
    void Scan(const IntPoint* pts, int count, const Box& box, int width, int rowLo, int rowHi, SpanFn&& span);
    // The same spans; a polygon that every row crosses at most twice is
    // handed over whole instead, as rows(row0, rows, a, b): row row0 + r
    // has the span [min(a[r], b[r]), max(a[r], b[r])) (empty if equal).
    template <typename RowsFn, typename SpanFn>
    void Scan(const IntPoint* pts, int count, const Box& box, int width, int rowLo, int rowHi, RowsFn&& rows,
              SpanFn&& span);

private:
    enum class Shape { Hidden, Monotone, General };
    // Computes the crossings of the visible rows: for a polygon that every
    // row crosses at most twice (one falling and one rising chain) into
    // down_ and up_, otherwise into crossings_ grouped by row.
    Shape Prepare(const IntPoint* pts, int count, const Box& box, int width, int rowLo, int rowHi);
    template <typename Put>
    static void WalkEdge(IntPoint a, IntPoint b, i64 lo, i64 hi, i64 width, bool small, Put&& put);

    i64 row0_ = 0;
    i64 rows_ = 0;
    std::vector<std::int32_t> down_;      // monotone: crossing of the falling chain per row
    std::vector<std::int32_t> up_;        // monotone: crossing of the rising chain per row
    // general: row r's crossings are crossings_[rowStart_[r], rowPos_[r])
    std::vector<std::int32_t> rowStart_;
    std::vector<std::int32_t> rowPos_;
    std::vector<std::int32_t> crossings_;
    // Places per row tried first, and up to how many rows.
    static constexpr std::size_t kRowSlots = 8;
    static constexpr std::size_t kSlottedRows = std::size_t{1} << 16;
};

template <typename SpanFn>
void SpanScanner::Scan(const IntPoint* pts, int count, const Box& box, int width, int rowLo, int rowHi,
                       SpanFn&& span) {
    Scan(
        pts, count, box, width, rowLo, rowHi,
        [&span](i64 row0, i64 rows, const std::int32_t* a, const std::int32_t* b) {
            for (i64 r = 0; r < rows; ++r) {
                const std::int32_t x0 = std::min(a[r], b[r]), x1 = std::max(a[r], b[r]);
                if (x0 < x1) span(static_cast<int>(row0 + r), x0, x1);
            }
        },
        span);
}

template <typename RowsFn, typename SpanFn>
void SpanScanner::Scan(const IntPoint* pts, int count, const Box& box, int width, int rowLo, int rowHi,
                       RowsFn&& rowsOf, SpanFn&& span) {
    const Shape shape = Prepare(pts, count, box, width, rowLo, rowHi);
    if (shape == Shape::Hidden) return;
    if (shape == Shape::Monotone) {
        rowsOf(row0_, rows_, down_.data(), up_.data());
        return;
    }
    const std::int32_t* start = rowStart_.data();
    const std::int32_t* end = rowPos_.data();
    std::int32_t* xs = crossings_.data();
    for (i64 r = 0; r < rows_; ++r) {
        std::int32_t* first = xs + start[r];
        const int n = end[r] - start[r];
        // insertion sort: rows of the tiles hold a handful of crossings
        for (int i = 1; i < n; ++i) {
            const std::int32_t v = first[i];
            int j = i - 1;
            while (j >= 0 && first[j] > v) {
                first[j + 1] = first[j];
                --j;
            }
            first[j + 1] = v;
        }
        for (int i = 0; i + 1 < n; i += 2)
            if (first[i] < first[i + 1]) span(static_cast<int>(row0_ + r), first[i], first[i + 1]);
    }
}

// Calls plot(x, y) for every pixel of the line from (x0, y0) to (x1, y1),
// both end points included, that lies inside the clip rectangle.
template <typename PlotFn>
void ForEachLinePixel(i64 x0, i64 y0, i64 x1, i64 y1, const PixelClip& clip, PlotFn&& plot);

namespace detail {

// Range of steps k in [0, len] along the major axis for which the minor
// coordinate m0 + floor(k * dm / len) lies in [lo, hi]. Empty: kFirst > kLast.
inline void ClipMinor(i64 m0, i64 dm, i64 len, i64 lo, i64 hi, i64& kFirst, i64& kLast) {
    if (dm == 0) {
        if (m0 < lo || m0 > hi) kFirst = 1, kLast = 0;
        return;
    }
    if (dm > 0) {
        // m(k) >= lo  <=>  k * dm >= (lo - m0) * len
        if (lo - m0 > 0) kFirst = std::max(kFirst, CeilDiv128(static_cast<i128>(lo - m0) * len, dm));
        // m(k) <= hi  <=>  k * dm < (hi - m0 + 1) * len
        if (hi - m0 < 0) { kFirst = 1, kLast = 0; return; }
        kLast = std::min(kLast, CeilDiv128(static_cast<i128>(hi - m0 + 1) * len, dm) - 1);
    } else {
        const i64 e = -dm;
        // m(k) <= hi  <=>  k * e > -(hi - m0 + 1) * len
        if (hi - m0 < 0)
            kFirst = std::max(kFirst, FloorDiv128(-static_cast<i128>(hi - m0 + 1) * len, e) + 1);
        // m(k) >= lo  <=>  k * e <= -(lo - m0) * len
        if (lo - m0 > 0) { kFirst = 1, kLast = 0; return; }
        kLast = std::min(kLast, FloorDiv128(-static_cast<i128>(lo - m0) * len, e));
    }
}

// Walks the line with major axis a and minor axis b; plot receives (a, b).
template <typename PlotFn>
void WalkMajor(i64 a0, i64 b0, i64 a1, i64 b1, i64 aLo, i64 aHi, i64 bLo, i64 bHi, PlotFn&& plot) {
    if (a1 < a0) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    const i64 len = a1 - a0;
    const i64 db = b1 - b0;
    if (len == 0) {
        if (a0 >= aLo && a0 <= aHi && b0 >= bLo && b0 <= bHi) plot(a0, b0);
        return;
    }
    i64 kFirst = std::max<i64>(0, aLo - a0);
    i64 kLast = std::min<i64>(len, aHi - a0);
    if (kFirst > kLast) return;
    const bool minorInside = std::min(b0, b1) >= bLo && std::max(b0, b1) <= bHi;
    if (!minorInside) {
        ClipMinor(b0, db, len, bLo, bHi, kFirst, kLast);
        if (kFirst > kLast) return;
    }
    // b = b0 + floor(k * db / len), t = k * db - (b - b0) * len in [0, len)
    i64 b = b0;
    i64 t = 0;
    if (kFirst != 0) {
        const i128 t0 = static_cast<i128>(kFirst) * db;
        const i64 q = FloorDiv128(t0, len);
        b = b0 + q;
        t = static_cast<i64>(t0 - static_cast<i128>(q) * len);
    }
    i64 a = a0 + kFirst;
    const i64 aEnd = a0 + kLast;
    if (db >= 0) {
        for (;; ++a) {
            plot(a, b);
            if (a == aEnd) break;
            t += db;
            if (t >= len) { t -= len; ++b; }
        }
    } else {
        for (;; ++a) {
            plot(a, b);
            if (a == aEnd) break;
            t += db;
            if (t < 0) { t += len; --b; }
        }
    }
}

}  // namespace detail

template <typename PlotFn>
void ForEachLinePixel(i64 x0, i64 y0, i64 x1, i64 y1, const PixelClip& clip, PlotFn&& plot) {
    if (std::max(x0, x1) < clip.left || std::min(x0, x1) > clip.right) return;
    if (std::max(y0, y1) < clip.top || std::min(y0, y1) > clip.bottom) return;
    const i64 adx = x1 > x0 ? x1 - x0 : x0 - x1;
    const i64 ady = y1 > y0 ? y1 - y0 : y0 - y1;
    if (adx >= ady) {
        detail::WalkMajor(x0, y0, x1, y1, clip.left, clip.right, clip.top, clip.bottom,
                          [&](i64 x, i64 y) { plot(x, y); });
    } else {
        detail::WalkMajor(y0, x0, y1, x1, clip.top, clip.bottom, clip.left, clip.right,
                          [&](i64 y, i64 x) { plot(x, y); });
    }
}

}  // namespace tilora::raster
