// Exact-area coverage of real-valued polygons on a pixel grid.
//
// Pixel (x, y) is the square [x, x + 1) x [y, y + 1). Every edge of a path
// leaves, in each pixel it crosses, its signed share of area (the part of the
// pixel to the right of the edge, times the edge's vertical extent there),
// and a running sum along the row turns those shares into the exact area of
// the path inside each pixel, as font rasterisers do. Pixels between two
// edges get whole runs of full coverage without any per-pixel work.
//
// Work is bounded by the window: edges are clipped to the rows of the window
// and to its columns before any pixel is visited, so huge or far-off
// coordinates cost no more than visible ones (NaN points drop the path).
// A window may be narrower than the page (a path's own columns): its
// buffers are then small enough to stay in the cache.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "model/design.hpp"

namespace tilora::raster {

enum class FillRule : std::uint8_t { EvenOdd, NonZero };

// A non-level edge as both exact-area scanners walk it: from its top end
// (xt, yt) to its bottom end (xe, ye), sign +1 where it runs downwards, and
// the rows [r0, r1) of the window [rowLo, rowHi) it reaches (r0 >= r1: none).
// The x at a row line is always taken from the whole edge, never from a
// clipped piece, so that a row gets the same shares whichever window holds it.
struct EdgeRows {
    double sign, xt, yt, xe, ye, dxdy;
    int r0, r1;
};

inline EdgeRows EdgeRowsOf(double x0, double y0, double x1, double y1, int rowLo, int rowHi) {
    EdgeRows e{y1 > y0 ? 1.0 : -1.0, x0, y0, x1, y1, 0.0, 0, 0};
    if (e.yt > e.ye) {
        std::swap(e.xt, e.xe);
        std::swap(e.yt, e.ye);
    }
    e.dxdy = (e.xe - e.xt) / (e.ye - e.yt);
    e.r0 = static_cast<int>(std::max(std::floor(e.yt), static_cast<double>(rowLo)));
    e.r1 = static_cast<int>(std::min(std::ceil(e.ye), static_cast<double>(rowHi)));
    return e;
}

class CoverageScanner {
public:
    // The window: columns [0, width), rows [rowLo, rowHi). Clears any path.
    void SetWindow(int width, int rowLo, int rowHi) { SetWindow(0, width, rowLo, rowHi); }
    // The window: columns [colLo, colHi), rows [rowLo, rowHi). Everything
    // left of colLo counts as lying on colLo, so a path that has no point
    // left of colLo (or colLo = 0) gets in these columns the same coverage
    // as in a window from column 0. Clears any path.
    void SetWindow(int colLo, int colHi, int rowLo, int rowHi);

    // Adds a closed polygon (the last point joined to the first) to the
    // path. Several polygons may make up one path.
    void AddPolygon(const Point* points, int count);
    // Adds one directed edge to the path.
    void AddEdge(double x0, double y0, double x1, double y1) {
        // Most edges offered to a window of a few rows miss it: that test
        // comes first, without a call.
        if ((y0 <= rowLo_ && y1 <= rowLo_) || (y0 >= rowHi_ && y1 >= rowHi_)) return;
        AddEdgeInRows(x0, y0, x1, y1);
    }

    // Below this distance from 0 or 1 a coverage counts as 0 or 1 (the sums
    // are exact up to rounding in the last bits).
    static constexpr double kSnap = 1e-9;

    // Sends the coverage of the path, row by row and left to right, to the
    // sink: sink.Span(y, x0, x1) for a run of fully covered pixels
    // [x0, x1), sink.Cell(y, x, coverage) for a partly covered pixel
    // (0 < coverage < 1). Uncovered pixels are skipped. Clears the path.
    // A row's coverage depends only on the edges and the window's columns:
    // windows of different rows give bit-identical values for shared rows.
    // Columns passed to the sink are those of the page.
    template <class Sink>
    void Sweep(FillRule rule, Sink& sink);

private:
    void AddEdgeInRows(double x0, double y0, double x1, double y1);
    [[gnu::always_inline]] inline void AddRowPiece(int row, double xa, double xb, double dy);
    static constexpr int kNoWord = 1 << 30;  // a row's first word in use when it has none

    int colLo_ = 0;
    int width_ = 0;                   // columns of the window (colHi - colLo)
    int rowLo_ = 0;
    int rowHi_ = 0;
    bool broken_ = false;             // a NaN point: the path is dropped
    int words_ = 0;                   // 64-bit words of a row's column bits
    std::vector<double> acc_;         // (width + 2) shares per row of the window
    std::vector<std::uint64_t> bits_; // per row: the columns with shares
    std::vector<int> wordLo_, wordHi_;  // per row: the words in use
    int firstRow_ = 0, lastRow_ = -1;   // rows with shares
};

inline double FoldCoverage(double s, FillRule rule) {
    double a = std::fabs(s);
    if (rule == FillRule::EvenOdd) {
        if (a >= 2.0) a = std::fmod(a, 2.0);
        if (a > 1.0) a = 2.0 - a;
    } else if (a > 1.0) {
        a = 1.0;
    }
    if (a < CoverageScanner::kSnap) return 0.0;
    if (a > 1.0 - CoverageScanner::kSnap) return 1.0;
    return a;
}

template <class Sink>
void CoverageScanner::Sweep(FillRule rule, Sink& sink) {
    const bool drop = broken_;
    const std::size_t stride = static_cast<std::size_t>(width_ + 2);
    for (int row = firstRow_; row <= lastRow_; ++row) {
        const std::size_t r = static_cast<std::size_t>(row - rowLo_);
        const int lo = wordLo_[r], hi = wordHi_[r];
        if (hi < lo) continue;
        wordLo_[r] = kNoWord;
        wordHi_[r] = -1;
        double* acc = acc_.data() + r * stride;
        std::uint64_t* bits = bits_.data() + r * static_cast<std::size_t>(words_);
        if (drop) {
            for (int w = lo; w <= hi; ++w) {
                for (std::uint64_t word = bits[w]; word != 0; word &= word - 1) acc[w * 64 + std::countr_zero(word)] = 0.0;
                bits[w] = 0;
            }
            acc[width_] = acc[width_ + 1] = 0.0;
            continue;
        }
        // The columns with shares in increasing order; between them the
        // coverage stays what it was.
        const int y = row;
        double sum = 0.0;
        int runStart = -1;  // start of the current run of full pixels
        int next = 0;       // first column not yet visited
        for (int w = lo; w <= hi; ++w) {
            std::uint64_t word = bits[w];
            bits[w] = 0;
            for (; word != 0; word &= word - 1) {
                const int c = w * 64 + std::countr_zero(word);
                if (c > next) {
                    const double gap = FoldCoverage(sum, rule);
                    if (gap == 1.0) {
                        if (runStart < 0) runStart = next;
                    } else {
                        if (runStart >= 0) {
                            sink.Span(y, colLo_ + runStart, colLo_ + next);
                            runStart = -1;
                        }
                        // a level edge inside the row leaves partial coverage
                        if (gap > 0.0)
                            for (int x = next; x < c; ++x) sink.Cell(y, colLo_ + x, gap);
                    }
                }
                sum += acc[c];
                acc[c] = 0.0;
                const double cov = FoldCoverage(sum, rule);
                if (cov == 1.0) {
                    if (runStart < 0) runStart = c;
                } else {
                    if (runStart >= 0) {
                        sink.Span(y, colLo_ + runStart, colLo_ + c);
                        runStart = -1;
                    }
                    if (cov > 0.0) sink.Cell(y, colLo_ + c, cov);
                }
                next = c + 1;
            }
        }
        // to the right of the last share (edges beyond the window)
        const double rest = next < width_ ? FoldCoverage(sum, rule) : 0.0;
        if (rest == 1.0) {
            if (runStart < 0) runStart = next;
            next = width_;
        }
        if (runStart >= 0) sink.Span(y, colLo_ + runStart, colLo_ + next);
        if (rest > 0.0 && rest < 1.0)
            for (int x = next; x < width_; ++x) sink.Cell(y, colLo_ + x, rest);
        acc[width_] = acc[width_ + 1] = 0.0;
    }
    firstRow_ = 0;
    lastRow_ = -1;
    broken_ = false;
}

}  // namespace tilora::raster
