#include "raster/aa_coverage.hpp"

#include <algorithm>

namespace tilora::raster {

void CoverageScanner::SetWindow(int colLo, int colHi, int rowLo, int rowHi) {
    colLo = std::max(colLo, 0);
    const int width = std::max(colHi - colLo, 0);
    rowHi = std::max(rowHi, rowLo);
    const std::size_t rows = static_cast<std::size_t>(rowHi - rowLo);
    const int words = (width + 63) / 64;
    // Between paths every buffer is clean (all zero, no words in use), so
    // any window that fits in them keeps them, whatever its shape.
    const std::size_t cells = rows * static_cast<std::size_t>(width + 2);
    const std::size_t wordCount = rows * static_cast<std::size_t>(words);
    const bool dirty = lastRow_ >= firstRow_;
    if (dirty || acc_.size() < cells) acc_.assign(std::max(cells, acc_.size()), 0.0);
    if (dirty || bits_.size() < wordCount) bits_.assign(std::max(wordCount, bits_.size()), 0);
    if (dirty || wordLo_.size() < rows) {
        wordLo_.assign(std::max(rows, wordLo_.size()), kNoWord);
        wordHi_.assign(wordLo_.size(), -1);
    }
    colLo_ = colLo;
    width_ = width;
    words_ = words;
    rowLo_ = rowLo;
    rowHi_ = rowHi;
    firstRow_ = 0;
    lastRow_ = -1;
    broken_ = false;
}

void CoverageScanner::AddPolygon(const Point* points, int count) {
    if (count < 2) return;
    for (int i = 0; i < count; ++i) {
        const Point& a = points[i];
        const Point& b = points[i + 1 == count ? 0 : i + 1];
        AddEdge(a.x, a.y, b.x, b.y);
    }
}

void CoverageScanner::AddEdgeInRows(double x0, double y0, double x1, double y1) {
    if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1)) ||
        !std::isfinite(x1 - x0) || !std::isfinite(y1 - y0)) {
        broken_ = true;
        return;
    }
    if (y0 == y1 || width_ == 0) return;  // level edges leave no area
    const double colHi = static_cast<double>(colLo_) + width_;
    if (x0 >= colHi && x1 >= colHi) return;  // only pixels right of the window
    // Walk the rows of the window from the top end.
    const auto [sign, xt, yt, xe, ye, dxdy, r0, r1] = EdgeRowsOf(x0, y0, x1, y1, rowLo_, rowHi_);
    if (r0 >= r1) return;
    // The rows that may get shares, once per edge (a row without any is
    // skipped by the sweep).
    if (lastRow_ < firstRow_) {
        firstRow_ = r0;
        lastRow_ = r1 - 1;
    } else {
        firstRow_ = std::min(firstRow_, r0);
        lastRow_ = std::max(lastRow_, r1 - 1);
    }
    for (int r = r0; r < r1; ++r) {
        const double ya = std::max(yt, static_cast<double>(r)), yb = std::min(ye, static_cast<double>(r) + 1.0);
        if (!(yb > ya)) continue;
        const double xa = ya == yt ? xt : xt + (ya - yt) * dxdy;
        const double xb = yb == ye ? xe : xt + (yb - yt) * dxdy;
        AddRowPiece(r, xa, xb, sign * (yb - ya));
    }
}

inline void CoverageScanner::AddRowPiece(int row, double xa, double xb, double dy) {
    const std::size_t r = static_cast<std::size_t>(row - rowLo_);
    double* acc = acc_.data() + r * static_cast<std::size_t>(width_ + 2);
    std::uint64_t* bits = bits_.data() + r * static_cast<std::size_t>(words_);
    int& wordLo = wordLo_[r];
    int& wordHi = wordHi_[r];
    // Pixel `column` (of the window) is covered to the right of the edge, the pixels after
    // it fully: as shares, (1 - frac) there and the rest in the next column.
    const auto deposit = [&](int column, double share, double frac) {
        acc[column] += share * (1.0 - frac);
        acc[column + 1] += share * frac;
        bits[column >> 6] |= std::uint64_t{1} << (column & 63);
        const int last = column + 1 < width_ ? column + 1 : column;
        bits[last >> 6] |= std::uint64_t{1} << (last & 63);
        wordLo = std::min(wordLo, column >> 6);
        wordHi = std::max(wordHi, last >> 6);
    };
    // Columns of the page from here on; the buffers count from colLo_.
    double xl = std::min(xa, xb), xr = std::max(xa, xb);
    const double lo = colLo_, w = static_cast<double>(colLo_) + width_;
    if (xl >= w) return;
    if (xl < lo || xr > w) {
        // Left of the window the edge covers the whole row to its right: it
        // counts as lying on the window's left side. Right of the window it
        // does not count.
        if (xr <= lo) {
            deposit(0, dy, 0.0);
            return;
        }
        const double perX = dy / (xr - xl);
        if (xl < lo) {
            deposit(0, perX * (lo - xl), 0.0);
            xl = lo;
        }
        if (xr > w) xr = w;
        dy = perX * (xr - xl);
    }
    // 0 <= xl <= xr <= the window's end: truncation is floor, and the last
    // column reached is ceil(xr) - 1 (without a call to ceil, which is slow
    // on plain x86-64 and sits on the path of every piece).
    const int c0 = static_cast<int>(xl);
    const int t = static_cast<int>(xr);
    const int c1 = std::max(c0, static_cast<double>(t) == xr ? t - 1 : t);
    if (c0 == c1) {
        deposit(c0 - colLo_, dy, 0.5 * (xl + xr) - c0);
        return;
    }
    // Across several columns: each column gets the part of dy that matches
    // its part of the x extent (the edge is straight).
    const double perX = dy / (xr - xl);
    const int end = colLo_ + width_;
    for (int c = c0; c <= c1 && c < end; ++c) {
        const double p = std::max(xl, static_cast<double>(c)), q = std::min(xr, static_cast<double>(c) + 1.0);
        deposit(c - colLo_, perX * (q - p), 0.5 * (p + q) - c);
    }
}

}  // namespace tilora::raster
