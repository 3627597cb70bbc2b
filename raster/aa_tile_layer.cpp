#include "raster/aa_tile_layer.hpp"
#include "raster/aa_coverage.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tilora::raster {

void TileLayerScanner::SetWindow(int width, int rowLo, int rowHi) {
    width_ = std::max(width, 0);
    rowHi = std::max(rowHi, rowLo);
    rowLo_ = rowLo;
    rowHi_ = rowHi;
    words_ = (width_ + 2 + 63) / 64;
    const std::size_t rows = static_cast<std::size_t>(rowHi - rowLo);
    // Between sweeps every buffer is clean.
    const std::size_t cells = rows * static_cast<std::size_t>(width_ + 2);
    if (acc_.size() < cells) acc_.resize(cells, Cell{});
    const std::size_t wordCount = rows * static_cast<std::size_t>(words_);
    // one word more: a row's marks may reach into the word after its last
    // (the next row's first, or this one after the last row) with nothing
    if (bits_.size() < wordCount + 1) bits_.resize(wordCount + 1, 0);
}

void TileLayerScanner::AddPolygon(const Point* points, int count, std::uint32_t colour, bool clockwise) {
    if (count < 3) return;
    // Shares come out positive inside a clockwise outline.
    const float sign = clockwise ? 1.0f : -1.0f;
    // Blue, green, red: the order of the bytes of a pixel in memory.
    weight_ = Cell{{sign * static_cast<float>(255 - (colour & 0xFFu)),
                    sign * static_cast<float>(255 - ((colour >> 8) & 0xFFu)),
                    sign * static_cast<float>(255 - ((colour >> 16) & 0xFFu)), 0.0f}};
    for (int i = 0; i < count; ++i) {
        const Point& a = points[i];
        const Point& b = points[i + 1 == count ? 0 : i + 1];
        if ((a.y <= rowLo_ && b.y <= rowLo_) || (a.y >= rowHi_ && b.y >= rowHi_)) continue;
        AddEdgeInRows(a.x, a.y, b.x, b.y);
    }
}

void TileLayerScanner::AddEdgeInRows(double x0, double y0, double x1, double y1) {
    if (y0 == y1 || width_ == 0) return;  // level edges leave no area
    if (x0 >= width_ && x1 >= width_) return;  // only pixels right of the window
    const auto [sign, xt, yt, xe, ye, dxdy, r0, r1] = EdgeRowsOf(x0, y0, x1, y1, rowLo_, rowHi_);
    // The first and last rows may be cut by the edge's ends; the rows
    // between run from line to line, each starting where the last ended.
    const auto partial = [&](int r) {
        const double ya = std::max(yt, static_cast<double>(r)), yb = std::min(ye, static_cast<double>(r) + 1.0);
        if (!(yb > ya)) return;
        const double xa = ya == yt ? xt : xt + (ya - yt) * dxdy;
        const double xb = yb == ye ? xe : xt + (yb - yt) * dxdy;
        AddRowPiece(r, xa, xb, sign * (yb - ya));
    };
    if (r0 >= r1) return;
    const double slope = std::fabs(dxdy);
    if (slope <= 1.0 && std::min(xt, xe) >= 0.0 && std::max(xt, xe) < width_) {
        // A steep edge within the columns (most edges of a tiling): each
        // whole row's piece lies in one column or two and has height 1, so
        // the parts of the row in the two columns come from the edge's slope
        // alone (no division per row). The rows cut by the edge's ends go
        // the general way. Which way a row goes depends on the edge alone,
        // not on the window, so that every window gives a row the same shares.
        const double top = std::floor(yt), bottom = std::floor(ye);
        const double lo = static_cast<double>(rowLo_), hi = static_cast<double>(rowHi_);
        // (the row cut at the top and at the bottom once)
        const bool cutAtTop = top < yt;
        if (cutAtTop && top >= lo && top < hi) partial(static_cast<int>(top));
        if (bottom < ye && !(cutAtTop && bottom == top) && bottom >= lo && bottom < hi) partial(static_cast<int>(bottom));
        // the whole rows [ceil(yt), floor(ye)) within the window
        const int wholeLo = static_cast<int>(std::clamp(top < yt ? top + 1.0 : top, lo, hi));
        const int wholeHi = static_cast<int>(std::clamp(bottom, lo, hi));
        if (wholeLo >= wholeHi) return;
        double xa = xt + (static_cast<double>(wholeLo) - yt) * dxdy;
        const std::size_t rows = static_cast<std::size_t>(rowHi_ - rowLo_);
#if defined(__SSE2__)
        const __m128 weight = _mm_mul_ps(_mm_load_ps(weight_.v), _mm_set1_ps(static_cast<float>(sign)));
        const auto add = [&](Cell* a, double share) {
            _mm_store_ps(a->v, _mm_add_ps(_mm_load_ps(a->v), _mm_mul_ps(weight, _mm_set1_ps(static_cast<float>(share)))));
        };
#else
        float weight[4];
        for (int k = 0; k < 4; ++k) weight[k] = weight_.v[k] * static_cast<float>(sign);
        const auto add = [&](Cell* a, double share) {
            for (int k = 0; k < 4; ++k) a->v[k] += weight[k] * static_cast<float>(share);
        };
#endif
        const double perX = slope > 0.0 ? 1.0 / slope : 0.0;
        // the row's cells (of column 0) and its words of marks
        Cell* rowCells = acc_.data() + static_cast<std::size_t>(wholeLo - rowLo_);
        std::uint64_t* rowWords = bits_.data() + static_cast<std::size_t>(wholeLo - rowLo_) * static_cast<std::size_t>(words_);
        const std::size_t wordsPerRow = static_cast<std::size_t>(words_);
        for (int r = wholeLo; r < wholeHi; ++r, ++rowCells, rowWords += wordsPerRow) {
            const double xb = xt + (static_cast<double>(r) + 1.0 - yt) * dxdy;
            const double xl = std::min(xa, xb), xr = std::max(xa, xb);
            xa = xb;
            // 0 <= xl <= xr < width: truncation is floor, the last column
            // reached ceil(xr) - 1, and that is c0 or c0 + 1
            const int c0 = static_cast<int>(xl);
            const int t = static_cast<int>(xr);
            const int c1 = std::max(c0, static_cast<double>(t) == xr ? t - 1 : t);
            Cell* a = rowCells + static_cast<std::size_t>(c0) * rows;
            // the columns c0 to c1 + 1, in one word or across two
            {
                const std::uint64_t marks = c1 > c0 ? 7u : 3u;
                const int at = c0 & 63;
                std::uint64_t* word = rowWords + (c0 >> 6);
                word[0] |= marks << at;
                word[1] |= (marks >> 1) >> (63 - at);
            }
            if (c0 == c1) {
                const double frac = 0.5 * (xl + xr) - c0;
                add(a, 1.0 - frac);
                add(a + rows, frac);
                continue;
            }
            // the first column from xl to its right side, the second from
            // its left side to xr
            const double q = c0 + 1.0, first = perX * (q - xl), second = 1.0 - first;
            const double frac0 = 0.5 * (xl + q) - c0, frac1 = 0.5 * (xr - q);
            add(a, first * (1.0 - frac0));
            add(a + rows, first * frac0 + second * (1.0 - frac1));
            add(a + 2 * rows, second * frac1);
        }
        return;
    }
    partial(r0);
    if (r1 - r0 < 2) return;
    double xa = xt + (static_cast<double>(r0 + 1) - yt) * dxdy;
    for (int r = r0 + 1; r < r1 - 1; ++r) {
        const double xb = xt + (static_cast<double>(r) + 1.0 - yt) * dxdy;
        AddRowPiece(r, xa, xb, sign);
        xa = xb;
    }
    partial(r1 - 1);
}

inline void TileLayerScanner::AddRowPiece(int row, double xa, double xb, double dy) {
    const std::size_t r = static_cast<std::size_t>(row - rowLo_);
    // Column by column: the rows of an edge lie close together.
    const std::size_t rows = static_cast<std::size_t>(rowHi_ - rowLo_);
    Cell* acc = acc_.data() + r;
    std::uint64_t* bits = bits_.data() + r * static_cast<std::size_t>(words_);
    // Marks the columns [lo, hi] as holding shares.
    const auto mark = [bits](int lo, int hi) {
        const int w0 = lo >> 6, w1 = hi >> 6;
        const std::uint64_t from = ~std::uint64_t{0} << (lo & 63), upTo = ~std::uint64_t{0} >> (63 - (hi & 63));
        if (w0 == w1) {
            bits[w0] |= from & upTo;
            return;
        }
        bits[w0] |= from;
        for (int w = w0 + 1; w < w1; ++w) bits[w] = ~std::uint64_t{0};
        bits[w1] |= upTo;
    };
    const auto add = [&](int column, double share) {
        Cell& a = acc[static_cast<std::size_t>(column) * rows];
#if defined(__SSE2__)
        _mm_store_ps(a.v, _mm_add_ps(_mm_load_ps(a.v), _mm_mul_ps(_mm_load_ps(weight_.v), _mm_set1_ps(static_cast<float>(share)))));
#else
        for (int k = 0; k < 4; ++k) a.v[k] += weight_.v[k] * static_cast<float>(share);
#endif
    };
    // The piece covers the part of each pixel right of it, and the pixels
    // after it fully: a column it crosses by `share` of the row's height,
    // its middle `frac` into the column, takes share x (1 - frac) and passes
    // share x frac on to the next column (together with that column's own).
    double xl = std::min(xa, xb), xr = std::max(xa, xb);
    const double end = width_;
    if (xl >= end) return;
    double carry = 0.0;  // passed on to the next column
    if (xl < 0.0 || xr > end) {
        // Left of the window the edge covers the whole row to its right: it
        // counts as lying on column 0. Right of the window it does not count.
        if (xr <= 0.0) {
            add(0, dy);
            mark(0, 0);
            return;
        }
        const double perX = dy / (xr - xl);
        if (xl < 0.0) {
            carry = perX * (0.0 - xl);
            xl = 0.0;
        }
        if (xr > end) xr = end;
        dy = perX * (xr - xl);
    }
    // 0 <= xl <= xr <= width: truncation is floor, and the last column
    // reached is ceil(xr) - 1.
    const int c0 = static_cast<int>(xl);
    const int t = static_cast<int>(xr);
    const int c1 = std::min(std::max(c0, static_cast<double>(t) == xr ? t - 1 : t), width_ - 1);
    mark(c0, c1 + 1);
    if (c0 == c1) {
        const double frac = 0.5 * (xl + xr) - c0;
        add(c0, carry + dy * (1.0 - frac));
        add(c0 + 1, dy * frac);
        return;
    }
    const double perX = dy / (xr - xl);
    {
        // the first column, from xl to its right side
        const double q = c0 + 1.0, share = perX * (q - xl), frac = 0.5 * (xl + q) - c0;
        add(c0, carry + share * (1.0 - frac));
        carry = share * frac;
    }
    if (c1 > c0 + 1) {
        // whole columns between: half of each stays, half goes on
        const double halfShare = 0.5 * perX;
        add(c0 + 1, carry + halfShare);
        for (int c = c0 + 2; c < c1; ++c) add(c, perX);
        carry = halfShare;
    }
    {
        // the last column, from its left side to xr
        const double p = c1, share = perX * (xr - p), frac = 0.5 * (p + xr) - c1;
        add(c1, carry + share * (1.0 - frac));
        add(c1 + 1, share * frac);
    }
}

namespace {

// White less the summed weights, each channel rounded to nearest and kept
// within 0..255.
#if defined(__SSE2__)
inline std::uint32_t PixelOf(__m128 sum) {
    const __m128 v = _mm_min_ps(_mm_max_ps(_mm_sub_ps(_mm_set1_ps(255.0f), sum), _mm_setzero_ps()), _mm_set1_ps(255.0f));
    const __m128i i = _mm_cvtps_epi32(v);  // to nearest, ties to even
    const __m128i w = _mm_packs_epi32(i, i);
    const __m128i b = _mm_packus_epi16(w, w);
    return 0xFF000000u | static_cast<std::uint32_t>(_mm_cvtsi128_si32(b));  // bytes b, g, r, 0
}
#else
inline std::uint32_t PixelOf(const float* sum) {
    std::uint32_t c[3];
    for (int k = 0; k < 3; ++k) {
        const float v = std::clamp(255.0f - sum[k], 0.0f, 255.0f);
        c[k] = static_cast<std::uint32_t>(std::nearbyint(v));
    }
    return 0xFF000000u | (c[2] << 16) | (c[1] << 8) | c[0];
}
#endif

// The runs between two edges are often short: the last group of eight (or
// four) is written ending at `end`, overlapping the one before, instead of
// pixel by pixel.
[[gnu::always_inline]] inline void Fill(std::uint32_t* p, std::uint32_t* end, std::uint32_t value) {
    const std::uint32_t eight[8] = {value, value, value, value, value, value, value, value};
    const std::ptrdiff_t n = end - p;
    if (n >= 8) {
        for (; end - p > 8; p += 8) std::memcpy(p, eight, sizeof eight);
        std::memcpy(end - 8, eight, sizeof eight);
    } else if (n >= 4) {
        std::memcpy(p, eight, 4 * sizeof value);
        std::memcpy(end - 4, eight, 4 * sizeof value);
    } else {
        for (; p < end; ++p) *p = value;
    }
}

}  // namespace

void TileLayerScanner::Sweep(std::uint32_t* out, std::size_t stride) {
    constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
    const std::size_t rows = static_cast<std::size_t>(rowHi_ - rowLo_);
    for (int row = rowLo_; row < rowHi_; ++row) {
        const std::size_t r = static_cast<std::size_t>(row - rowLo_);
        Cell* acc = acc_.data() + r;
        std::uint64_t* bits = bits_.data() + r * static_cast<std::size_t>(words_);
        std::uint32_t* px = out + r * stride;
#if defined(__SSE2__)
        __m128 sum = _mm_setzero_ps();
#else
        float sum[4] = {0, 0, 0, 0};
#endif
        std::uint32_t value = kWhite;  // of the pixels since the last share
        int next = 0;                  // first column not yet written
        for (int w = 0; w < words_; ++w) {
            std::uint64_t word = bits[w];
            if (word == 0) continue;
            bits[w] = 0;
            for (; word != 0; word &= word - 1) {
                const int c = w * 64 + std::countr_zero(word);
#if defined(__SSE2__)
                Cell& cell = acc[static_cast<std::size_t>(c) * rows];
                sum = _mm_add_ps(sum, _mm_load_ps(cell.v));
#else
                Cell& cell = acc[static_cast<std::size_t>(c) * rows];
                for (int k = 0; k < 4; ++k) sum[k] += cell.v[k];
#endif
                cell = Cell{};
                if (c >= width_) continue;
                if (c > next) Fill(px + next, px + c, value);
                value = PixelOf(sum);
                px[c] = value;
                next = c + 1;
            }
        }
        Fill(px + next, px + width_, value);
    }
}

}  // namespace tilora::raster
