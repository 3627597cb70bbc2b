#include "raster/band.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace tilora::raster {

namespace {

// n pixels of one colour from p on. The spans of a tile are a few dozen
// pixels: 16-byte stores without the start-up cost of a library fill.
inline void FillPixels(std::uint32_t* p, std::size_t n, std::uint32_t colour) {
#if defined(__SSE2__)
    if (n >= 8) {
        const __m128i v = _mm_set1_epi32(static_cast<int>(colour));
        std::uint32_t* const end = p + n;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
        // align to 16 bytes, then whole blocks, then the last 4 pixels again
        p = reinterpret_cast<std::uint32_t*>((reinterpret_cast<std::uintptr_t>(p) + 16) & ~std::uintptr_t{15});
        for (; end - p >= 4; p += 4) _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 4), v);
        return;
    }
    // The short spans at a tile's tips: two stores that overlap where n is
    // not their width, instead of a loop whose length changes every row.
    if (n >= 4) {
        const __m128i v = _mm_set1_epi32(static_cast<int>(colour));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + n - 4), v);
        return;
    }
    if (n >= 2) {
        const std::uint64_t two = (std::uint64_t{colour} << 32) | colour;
        std::memcpy(p, &two, 8);
        std::memcpy(p + n - 2, &two, 8);
        return;
    }
#endif
    for (std::size_t i = 0; i < n; ++i) p[i] = colour;
}

// The spans of a polygon that every row crosses at most twice: row
// row0 + r from min(a[r], b[r]) to max(a[r], b[r]), exclusive.
void FillRows(std::uint32_t* pixels, std::size_t stride, i64 row0, i64 rows, const std::int32_t* a,
              const std::int32_t* b, std::uint32_t colour) {
    std::uint32_t* row = pixels + static_cast<std::size_t>(row0) * stride;
    for (i64 r = 0; r < rows; ++r, row += stride) {
        const std::int32_t x0 = std::min(a[r], b[r]), x1 = std::max(a[r], b[r]);
        if (x0 < x1) FillPixels(row + x0, static_cast<std::size_t>(x1 - x0), colour);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same with 32-byte stores, on processors that have them (chosen while
// the program runs; the program itself is built for any x86-64). A span's
// stores wait for its cache lines, and half as many stores keep twice as
// many lines on their way.
__attribute__((target("avx2"))) void FillRowsWide(std::uint32_t* pixels, std::size_t stride, i64 row0, i64 rows,
                                                  const std::int32_t* a, const std::int32_t* b,
                                                  std::uint32_t colour) {
    const __m256i v8 = _mm256_set1_epi32(static_cast<int>(colour));
    const __m128i v4 = _mm256_castsi256_si128(v8);
    std::uint32_t* row = pixels + static_cast<std::size_t>(row0) * stride;
    for (i64 r = 0; r < rows; ++r, row += stride) {
        const std::int32_t x0 = std::min(a[r], b[r]), x1 = std::max(a[r], b[r]);
        const std::int32_t n = x1 - x0;
        std::uint32_t* p = row + x0;
        if (n >= 16) {
            std::uint32_t* const end = p + n;
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v8);
            p = reinterpret_cast<std::uint32_t*>((reinterpret_cast<std::uintptr_t>(p) + 32) & ~std::uintptr_t{31});
            for (; end - p >= 8; p += 8) _mm256_store_si256(reinterpret_cast<__m256i*>(p), v8);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 8), v8);
        } else if (n >= 8) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v8);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + n - 8), v8);
        } else if (n >= 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v4);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + n - 4), v4);
        } else if (n >= 2) {
            const std::uint64_t two = (std::uint64_t{colour} << 32) | colour;
            std::memcpy(p, &two, 8);
            std::memcpy(p + n - 2, &two, 8);
        } else if (n == 1) {
            *p = colour;
        }
    }
}

const bool kHasWideStores = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#else
constexpr bool kHasWideStores = false;
#endif
bool useWideStores = kHasWideStores;

// A line whose pixels all lie inside the buffer: no clipping, no checks.
// Same pixels as raster::ForEachLinePixel: from the end that is lower on
// the longer axis, one pixel per step along it, the shorter axis at
// floor(k db / len) of the start. One walk for all eight directions (the
// pointer steps chosen up front, the minor step taken without a branch):
// the edges of a tile are a few pixels long and turn every few edges, so
// choosing a loop per direction cost more than the walk.
inline void LineInside(std::uint32_t* pixels, std::ptrdiff_t stride, int x0, int y0, int x1, int y1,
                       std::uint32_t colour) {
    const int dx = x1 - x0, dy = y1 - y0;
    const int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool alongX = adx >= ady;
    const bool fromEnd = alongX ? dx < 0 : dy < 0;  // start at (x1, y1)
    const int sx = fromEnd ? x1 : x0, sy = fromEnd ? y1 : y0;
    const int len = alongX ? adx : ady;
    const int minor = alongX ? (fromEnd ? -dy : dy) : (fromEnd ? -dx : dx);
    const int step = minor < 0 ? -minor : minor;
    const std::ptrdiff_t major = alongX ? 1 : stride;
    const std::ptrdiff_t across = alongX ? (minor < 0 ? -stride : stride) : (minor < 0 ? -1 : 1);
    // t counts towards the next step across: for a rising minor axis the
    // remainder of k db / len, for a falling one len - 1 minus it, so that
    // both step when t reaches len (floor in both directions).
    int t = minor < 0 ? len - 1 : 0;
    std::uint32_t* p = pixels + static_cast<std::ptrdiff_t>(sy) * stride + sx;
    for (int k = 0;; ++k) {
        *p = colour;
        if (k == len) break;
        p += major;
        t += step;
        const bool over = t >= len;
        t -= over ? len : 0;
        p += over ? across : 0;
    }
}

// Half axes up to this (in doubled units) run the exact integer midpoint walk;
// beyond it the rows are computed one by one in floating point.
constexpr i64 kEllipseTableLimit = i64{1} << 14;

// [x0, x1] inclusive of row y, clipped to the band.
void FillRow(const Band& band, i64 y, i64 x0, i64 x1, std::uint32_t colour) {
    if (y < band.rowLo || y >= band.rowHi) return;
    x0 = std::max<i64>(x0, 0);
    x1 = std::min<i64>(x1, band.width - 1);
    if (x0 > x1) return;
    FillPixels(band.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(band.width) +
                   static_cast<std::size_t>(x0),
               static_cast<std::size_t>(x1 - x0 + 1), colour);
}

}  // namespace

bool WideStoresAvailable() { return kHasWideStores; }
void UseWideStores(bool on) { useWideStores = on && kHasWideStores; }

void BandPainter::Clear(const Band& band, std::uint32_t colour) {
    if (band.rowLo >= band.rowHi || band.width <= 0) return;
    std::uint32_t* first = band.pixels + static_cast<std::size_t>(band.rowLo) * static_cast<std::size_t>(band.width);
    const std::size_t n = static_cast<std::size_t>(band.rowHi - band.rowLo) * static_cast<std::size_t>(band.width);
    if ((colour & 0xFFu) * 0x01010101u == colour) std::memset(first, static_cast<int>(colour & 0xFFu), n * 4);  // white
    else FillPixels(first, n, colour);
}

void BandPainter::Polygon(const Band& band, const DrawState& ds, const IntPoint* points, int count, const Box& box) {
    if (count <= 0 || band.width <= 0 || band.rowLo >= band.rowHi) return;
    const i64 reach = PenReach(ds.penWidth);
    if (box.x1 + reach < 0 || box.x0 - reach >= band.width || box.y1 + reach < band.rowLo ||
        box.y0 - reach >= band.rowHi)
        return;
    if (ds.brushSolid) {
        std::uint32_t* pixels = band.pixels;
        const std::size_t stride = static_cast<std::size_t>(band.width);
        const std::uint32_t colour = ds.brush;
        scanner_.Scan(
            points, count, box, band.width, band.rowLo, band.rowHi,
            [=](i64 row0, i64 rows, const std::int32_t* a, const std::int32_t* b) {
#if defined(__x86_64__) && defined(__GNUC__)
                if (useWideStores) {
                    FillRowsWide(pixels, stride, row0, rows, a, b, colour);
                    return;
                }
#endif
                FillRows(pixels, stride, row0, rows, a, b, colour);
            },
            [=](int y, int x0, int x1) {
                FillPixels(pixels + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x0),
                           static_cast<std::size_t>(x1 - x0), colour);
            });
    }
    Outline(band, ds, points, count, box);
}

void BandPainter::Outline(const Band& band, const DrawState& ds, const IntPoint* points, int count, const Box& box) {
    const std::uint32_t colour = ds.pen;
    if (ds.penWidth >= 2) {
        WideOutline(band, colour, points, count, ds.penWidth);
        return;
    }
    std::uint32_t* pixels = band.pixels;
    const std::size_t stride = static_cast<std::size_t>(band.width);
    if (box.x0 >= 0 && box.y0 >= band.rowLo && box.x1 < band.width && box.y1 < band.rowHi) {
        for (int k = 0; k < count; ++k) {
            const IntPoint& a = points[k];
            const IntPoint& b = points[k + 1 == count ? 0 : k + 1];
            LineInside(pixels, static_cast<std::ptrdiff_t>(stride), a.x, a.y, b.x, b.y, colour);
        }
        return;
    }
    // A polygon that crosses the band's edge (most do in a strip) still has
    // most of its edges wholly inside or wholly outside the band: only the
    // edges that cross it take the clipped walk.
    const PixelClip clip{0, band.rowLo, band.width - 1, band.rowHi - 1};
    for (int k = 0; k < count; ++k) {
        const IntPoint& a = points[k];
        const IntPoint& b = points[k + 1 == count ? 0 : k + 1];
        const std::int32_t yLo = std::min(a.y, b.y), yHi = std::max(a.y, b.y);
        if (yHi < band.rowLo || yLo >= band.rowHi) continue;
        const std::int32_t xLo = std::min(a.x, b.x), xHi = std::max(a.x, b.x);
        if (xHi < 0 || xLo >= band.width) continue;
        if (xLo >= 0 && xHi < band.width && yLo >= band.rowLo && yHi < band.rowHi) {
            LineInside(pixels, static_cast<std::ptrdiff_t>(stride), a.x, a.y, b.x, b.y, colour);
            continue;
        }
        ForEachLinePixel(a.x, a.y, b.x, b.y, clip, [&](i64 x, i64 y) {
            pixels[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)] = colour;
        });
    }
}

namespace {

struct Vec {
    double x, y;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(double k, Vec a) { return {k * a.x, k * a.y}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }

// Pixels whose centres lie in the convex polygon v[0..n), edges half open
// like the fills: a centre on the left or top boundary belongs to it.
void FillConvex(const Band& band, std::uint32_t colour, const Vec* v, int n) {
    double ymin = v[0].y, ymax = v[0].y;
    for (int k = 1; k < n; ++k) ymin = std::min(ymin, v[k].y), ymax = std::max(ymax, v[k].y);
    // rows whose centre j + 0.5 lies in [ymin, ymax)
    const double first = std::max(std::ceil(ymin - 0.5), static_cast<double>(band.rowLo));
    const double last = std::min(std::ceil(ymax - 0.5) - 1, static_cast<double>(band.rowHi - 1));
    for (double j = first; j <= last; ++j) {
        const double yc = j + 0.5;
        double xl = 0, xr = 0;
        bool any = false;
        for (int k = 0; k < n; ++k) {
            const Vec a = v[k], b = v[k + 1 == n ? 0 : k + 1];
            if ((a.y <= yc) == (b.y <= yc)) continue;
            const double x = a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y);
            if (!any) xl = xr = x, any = true;
            else xl = std::min(xl, x), xr = std::max(xr, x);
        }
        if (!any) continue;
        const double x0 = std::max(std::ceil(xl - 0.5), 0.0);
        const double x1 = std::min(std::ceil(xr - 0.5) - 1, static_cast<double>(band.width - 1));
        if (x0 <= x1) FillRow(band, static_cast<i64>(j), static_cast<i64>(x0), static_cast<i64>(x1), colour);
    }
}

}  // namespace

// A pen of w >= 2 pixels as the window's painter strokes it: every segment
// a band of width w centred on the line between its end points (flat ends),
// joined at the corners by mitres that are cut off at twice the pen width
// from the corner; the pixels are those whose centres lie inside.
void BandPainter::WideOutline(const Band& band, std::uint32_t colour, const IntPoint* points, int count, int width) {
    const double h = width / 2.0;
    const double limit = 2.0 * width;
    // the corners without repeated points
    corners_.clear();
    for (int k = 0; k < count; ++k) {
        const Vec p{static_cast<double>(points[k].x), static_cast<double>(points[k].y)};
        if (corners_.empty() || p.x != corners_.back().x || p.y != corners_.back().y) corners_.push_back({p.x, p.y});
    }
    while (corners_.size() > 1 && corners_.front().x == corners_.back().x && corners_.front().y == corners_.back().y)
        corners_.pop_back();
    const int n = static_cast<int>(corners_.size());
    if (n < 2) return;
    const auto corner = [&](int k) { return Vec{corners_[static_cast<std::size_t>(k)].x, corners_[static_cast<std::size_t>(k)].y}; };
    const auto direction = [&](int k) {  // unit direction of segment k -> k + 1
        const Vec d = corner(k + 1 == n ? 0 : k + 1) - corner(k);
        const double len = std::sqrt(Dot(d, d));
        return (1.0 / len) * d;
    };
    for (int k = 0; k < n; ++k) {
        const Vec a = corner(k), b = corner(k + 1 == n ? 0 : k + 1);
        const Vec d = direction(k);
        const Vec nrm{-d.y * h, d.x * h};
        const Vec quad[4] = {a + nrm, b + nrm, b - nrm, a - nrm};
        FillConvex(band, colour, quad, 4);
    }
    if (n < 3) return;
    for (int k = 0; k < n; ++k) {
        const Vec p = corner(k);
        const Vec d1 = direction(k == 0 ? n - 1 : k - 1), d2 = direction(k);
        const double cross = d1.x * d2.y - d1.y * d2.x;
        if (std::fabs(cross) < 1e-12) continue;  // straight on, or turning back
        // normals on the outer side of the turn
        Vec n1{-d1.y, d1.x}, n2{-d2.y, d2.x};
        if (Dot(n1, d2) > 0) n1 = -1.0 * n1, n2 = -1.0 * n2;
        const Vec s = n1 + n2;
        const double s2 = Dot(s, s);
        const double reach = 2 * h / std::sqrt(s2);  // corner to mitre tip
        if (reach <= limit) {
            const Vec join[4] = {p, p + h * n1, p + (2 * h / s2) * s, p + h * n2};
            FillConvex(band, colour, join, 4);
        } else {
            const Vec dir = (1.0 / std::sqrt(s2)) * s;
            const double t1 = (limit - h * Dot(n1, dir)) / Dot(d1, dir);
            const double t2 = (limit - h * Dot(n2, dir)) / Dot(d2, dir);
            const Vec join[5] = {p, p + h * n1, p + h * n1 + t1 * d1, p + h * n2 + t2 * d2, p + h * n2};
            FillConvex(band, colour, join, 5);
        }
    }
}

// Half width (doubled units) of the ellipse row at doubled distance av from
// the middle: the nearest lattice value to the curve, ties outward.
i64 BandPainter::EllipseExtent(i64 av) const {
    const i64 A = ellipseA_, B = ellipseB_;
    if (av == B % 2) return A;  // the middle row spans the whole width
    if (ellipseTable_) return ellipseExtent_[static_cast<std::size_t>((av - B % 2) / 2)];
    const long double r = static_cast<long double>(av) / static_cast<long double>(B);
    const long double x = static_cast<long double>(A) * std::sqrt(std::max(0.0L, 1.0L - r * r));
    i64 k = static_cast<i64>(std::ceil((static_cast<long double>(A) - x) / 2.0L - 0.5L));
    k = std::clamp<i64>(k, 0, A / 2);
    return A - 2 * k;
}

void BandPainter::Ellipse(const Band& band, const DrawState& ds, int left, int top, int right, int bottom) {
    if (band.width <= 0 || band.rowLo >= band.rowHi) return;
    const i64 w = i64{right} - left, h = i64{bottom} - top;
    if (w <= 0 || h <= 0) return;
    if (right <= 0 || left >= band.width || bottom <= band.rowLo || top >= band.rowHi) return;
    // Doubled units: pixel column i sits at u = 2 i - cx2, row j at
    // v = 2 j - cy2; the ellipse has the half axes A and B there.
    const i64 A = w - 1, B = h - 1;
    const i64 cx2 = 2 * i64{left} + A, cy2 = 2 * i64{top} + B;
    ellipseA_ = A;
    ellipseB_ = B;
    ellipseTable_ = A <= kEllipseTableLimit && B <= kEllipseTableLimit;
    if (ellipseTable_) {
        // Midpoint walk over the quarter from the top of the ellipse: first
        // column by column while the curve is flatter than 45 degrees, then
        // row by row; each row keeps the outermost column reached.
        const i64 vmin = B % 2;
        ellipseExtent_.assign(static_cast<std::size_t>(B / 2 + 1), A % 2);
        const auto record = [&](i64 u, i64 v) { ellipseExtent_[static_cast<std::size_t>((v - vmin) / 2)] = u; };
        const i64 A2 = A * A, B2 = B * B;
        const auto F = [&](i64 u, i64 v) { return B2 * u * u + A2 * v * v - A2 * B2; };
        i64 u = A % 2, v = B;
        record(u, v);
        while (v > vmin && u + 2 <= A && B2 * (u + 2) < A2 * (v - 1)) {
            if (F(u + 2, v - 1) > 0) v -= 2;
            u += 2;
            record(u, v);
        }
        while (v > vmin) {
            if (u + 2 <= A && F(u + 1, v - 2) <= 0) u += 2;
            v -= 2;
            record(u, v);
        }
    }
    const i64 jFirst = std::max<i64>(top, band.rowLo), jLast = std::min<i64>(i64{bottom} - 1, band.rowHi - 1);
    for (i64 j = jFirst; j <= jLast; ++j) {
        const i64 v = 2 * j - cy2;
        const i64 av = v < 0 ? -v : v;
        const i64 outer = EllipseExtent(av);
        const i64 beyond = av + 2 > B ? -2 : EllipseExtent(av + 2);
        const i64 inner = std::min(beyond, outer - 2);
        // rim: the pixels of the row that have no neighbour of the ellipse
        // beside them or further out; the rest is the brush's
        if (inner >= 0) {
            if (ds.brushSolid) FillRow(band, j, (cx2 - inner) / 2, (cx2 + inner) / 2, ds.brush);
            FillRow(band, j, (cx2 - outer) / 2, (cx2 - inner) / 2 - 1, ds.pen);
            FillRow(band, j, (cx2 + inner) / 2 + 1, (cx2 + outer) / 2, ds.pen);
        } else {
            FillRow(band, j, (cx2 - outer) / 2, (cx2 + outer) / 2, ds.pen);
        }
    }
}

}  // namespace tilora::raster
