#include "render/raster_canvas.hpp"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tilora {

namespace {

using raster::i64;

constexpr std::uint32_t kOpaque = 0xFF000000u;

// 0x00BBGGRR -> 0xFFRRGGBB
std::uint32_t ToPixel(Color c) {
    return kOpaque | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// 0xFFRRGGBB -> 0x00BBGGRR
Color FromPixel(std::uint32_t p) {
    return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
}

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
        for (; p + 4 <= end; p += 4) _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 4), v);
        return;
    }
#endif
    for (std::size_t i = 0; i < n; ++i) p[i] = colour;
}

// A line whose pixels all lie inside the buffer: no clipping, no checks.
// Same pixels as raster::ForEachLinePixel.
void LineInside(std::uint32_t* pixels, std::size_t stride, int x0, int y0, int x1, int y1,
                std::uint32_t colour) {
    const int adx = x1 > x0 ? x1 - x0 : x0 - x1;
    const int ady = y1 > y0 ? y1 - y0 : y0 - y1;
    if (adx >= ady) {
        if (x1 < x0) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const int len = x1 - x0;
        const int db = y1 - y0;
        std::uint32_t* p = pixels + static_cast<std::size_t>(y0) * stride + static_cast<std::size_t>(x0);
        int t = 0;
        if (db >= 0) {
            for (int k = 0;; ++k, ++p) {
                *p = colour;
                if (k == len) break;
                t += db;
                if (t >= len) { t -= len; p += stride; }
            }
        } else {
            for (int k = 0;; ++k, ++p) {
                *p = colour;
                if (k == len) break;
                t += db;
                if (t < 0) { t += len; p -= stride; }
            }
        }
    } else {
        if (y1 < y0) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const int len = y1 - y0;
        const int db = x1 - x0;
        std::uint32_t* p = pixels + static_cast<std::size_t>(y0) * stride + static_cast<std::size_t>(x0);
        int t = 0;
        if (db >= 0) {
            for (int k = 0;; ++k, p += stride) {
                *p = colour;
                if (k == len) break;
                t += db;
                if (t >= len) { t -= len; ++p; }
            }
        } else {
            for (int k = 0;; ++k, p += stride) {
                *p = colour;
                if (k == len) break;
                t += db;
                if (t < 0) { t += len; --p; }
            }
        }
    }
}

// Half axes up to this (in doubled units) run the exact integer midpoint walk;
// beyond it the rows are computed one by one in floating point.
constexpr i64 kEllipseTableLimit = i64{1} << 14;

}  // namespace

void RasterCanvas::Reset(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    width_ = width;
    height_ = height;
    pixels_.Resize(size);
    std::fill_n(pixels_.Data(), size, ToPixel(kWhite));
    pen_ = ToPixel(kBlack);
    penWidth_ = 1;
    brush_ = ToPixel(kWhite);
    brushSolid_ = true;
}

Color RasterCanvas::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return kWhite;
    return FromPixel(pixels_.Data()[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                             static_cast<std::size_t>(x)]);
}

void RasterCanvas::SetPenColor(Color c) { pen_ = ToPixel(c); }
void RasterCanvas::SetPenWidth(int width) { penWidth_ = width; }

void RasterCanvas::SetBrushColor(Color c) {
    brush_ = ToPixel(c);
    brushSolid_ = true;
}

void RasterCanvas::SetBrushClear() { brushSolid_ = false; }

void RasterCanvas::FillRow(i64 y, i64 x0, i64 x1, std::uint32_t colour) {
    // [x0, x1] inclusive, clipped to the row
    if (y < 0 || y >= height_) return;
    x0 = std::max<i64>(x0, 0);
    x1 = std::min<i64>(x1, width_ - 1);
    if (x0 > x1) return;
    FillPixels(pixels_.Data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x0),
               static_cast<std::size_t>(x1 - x0 + 1), colour);
}

void RasterCanvas::Polygon(const IntPoint* points, int count) {
    if (count <= 0 || width_ <= 0 || height_ <= 0) return;
    if (brushSolid_) {
        std::uint32_t* pixels = pixels_.Data();
        const std::size_t stride = static_cast<std::size_t>(width_);
        const std::uint32_t colour = brush_;
        scanner_.Scan(points, count, width_, 0, height_, [=](int y, int x0, int x1) {
            FillPixels(pixels + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x0),
                       static_cast<std::size_t>(x1 - x0), colour);
        });
    }
    DrawOutline(points, count);
}

void RasterCanvas::DrawOutline(const IntPoint* points, int count) {
    // A pen of width w covers, around each pixel of the 1-pixel line, the
    // offsets lo .. lo + w - 1 in both directions (width 2: the pixel and its
    // neighbours above and to the left, as the 2-pixel pen of the window).
    const int w = std::max(penWidth_, 1);
    const int lo = -(w / 2);
    const int hi = lo + w - 1;
    i64 xmin = points[0].x, xmax = points[0].x, ymin = points[0].y, ymax = points[0].y;
    for (int k = 1; k < count; ++k) {
        xmin = std::min<i64>(xmin, points[k].x);
        xmax = std::max<i64>(xmax, points[k].x);
        ymin = std::min<i64>(ymin, points[k].y);
        ymax = std::max<i64>(ymax, points[k].y);
    }
    const raster::PixelClip clip{-i64{hi}, -i64{hi}, width_ - 1 - i64{lo}, height_ - 1 - i64{lo}};
    if (xmax < clip.left || xmin > clip.right || ymax < clip.top || ymin > clip.bottom) return;
    std::uint32_t* pixels = pixels_.Data();
    const std::size_t stride = static_cast<std::size_t>(width_);
    const std::uint32_t colour = pen_;
    if (w == 1 && xmin >= 0 && ymin >= 0 && xmax < width_ && ymax < height_) {
        for (int k = 0; k < count; ++k) {
            const IntPoint& a = points[k];
            const IntPoint& b = points[k + 1 == count ? 0 : k + 1];
            LineInside(pixels, stride, a.x, a.y, b.x, b.y, colour);
        }
        return;
    }
    const i64 W = width_, H = height_;
    for (int k = 0; k < count; ++k) {
        const IntPoint& a = points[k];
        const IntPoint& b = points[k + 1 == count ? 0 : k + 1];
        raster::ForEachLinePixel(a.x, a.y, b.x, b.y, clip, [&](i64 x, i64 y) {
            for (i64 py = y + lo; py <= y + hi; ++py) {
                if (py < 0 || py >= H) continue;
                std::uint32_t* row = pixels + static_cast<std::size_t>(py) * stride;
                for (i64 px = x + lo; px <= x + hi; ++px)
                    if (px >= 0 && px < W) row[px] = colour;
            }
        });
    }
}

// Half width (doubled units) of the ellipse row at doubled distance av from
// the middle: the nearest lattice value to the curve, ties outward.
i64 RasterCanvas::EllipseExtent(i64 av) const {
    const i64 A = ellipseA_, B = ellipseB_;
    if (av == B % 2) return A;  // the middle row spans the whole width
    if (ellipseTable_) return ellipseExtent_[static_cast<std::size_t>((av - B % 2) / 2)];
    const long double r = static_cast<long double>(av) / static_cast<long double>(B);
    const long double x = static_cast<long double>(A) * std::sqrt(std::max(0.0L, 1.0L - r * r));
    i64 k = static_cast<i64>(std::ceil((static_cast<long double>(A) - x) / 2.0L - 0.5L));
    k = std::clamp<i64>(k, 0, A / 2);
    return A - 2 * k;
}

void RasterCanvas::Ellipse(int left, int top, int right, int bottom) {
    if (width_ <= 0 || height_ <= 0) return;
    const i64 w = i64{right} - left, h = i64{bottom} - top;
    if (w <= 0 || h <= 0) return;
    if (right <= 0 || left >= width_ || bottom <= 0 || top >= height_) return;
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
    const i64 jFirst = std::max<i64>(top, 0), jLast = std::min<i64>(i64{bottom} - 1, height_ - 1);
    for (i64 j = jFirst; j <= jLast; ++j) {
        const i64 v = 2 * j - cy2;
        const i64 av = v < 0 ? -v : v;
        const i64 outer = EllipseExtent(av);
        const i64 beyond = av + 2 > B ? -2 : EllipseExtent(av + 2);
        const i64 inner = std::min(beyond, outer - 2);
        // rim: the pixels of the row that have no neighbour of the ellipse
        // beside them or further out; the rest is the brush's
        if (inner >= 0) {
            if (brushSolid_) FillRow(j, (cx2 - inner) / 2, (cx2 + inner) / 2, brush_);
            FillRow(j, (cx2 - outer) / 2, (cx2 - inner) / 2 - 1, pen_);
            FillRow(j, (cx2 + inner) / 2 + 1, (cx2 + outer) / 2, pen_);
        } else {
            FillRow(j, (cx2 - outer) / 2, (cx2 + outer) / 2, pen_);
        }
    }
}

}  // namespace tilora
