#include "render/sweep.hpp"

#include "render/tile_type.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tilora {

namespace {

constexpr std::array<SweepRow, 32> kSweep = {{
    {SweepScheme::SquareLattice},           // 1
    {SweepScheme::SquareLattice},           // 2
    {SweepScheme::SquareLattice},           // 3
    {SweepScheme::HexagonColumns},          // 4
    {SweepScheme::Cells, 2, 2},             // 5
    {SweepScheme::Cells, 3, 2},             // 6
    {SweepScheme::HexagonColumns},          // 7
    {SweepScheme::TriangleRows},            // 8
    {SweepScheme::HalfTurnSquares},         // 9
    {SweepScheme::HalfTurnParallelograms},  // 10
    {SweepScheme::Cells, 3, 1},             // 11
    {SweepScheme::Cells, 1, 2},             // 12
    {SweepScheme::Cells, 3, 2},             // 13
    {SweepScheme::Cells, 3, 2},             // 14
    {SweepScheme::Cells, 2, 6},             // 15
    {SweepScheme::Cells, 3, 2},             // 16
    {SweepScheme::Cells, 1, 1, 5},          // 17
    {SweepScheme::Cells, 1, 1},             // 18
    {SweepScheme::Cells, 2, 2},             // 19
    {SweepScheme::Cells, 2, 3},             // 20
    {SweepScheme::Cells, 2, 1},             // 21
    {SweepScheme::Cells, 3, 2},             // 22
    {SweepScheme::Cells, 2, 1},             // 23
    {SweepScheme::Cells, 3, 2},             // 24
    {SweepScheme::Cells, 1, 2},             // 25
    {SweepScheme::Cells, 2, 2},             // 26
    {SweepScheme::Cells, 5, 1},             // 27
    {SweepScheme::Cells, 6, 2},             // 28
    {SweepScheme::Cells, 2, 2},             // 29
    {SweepScheme::Cells, 2, 2},             // 30
    {SweepScheme::Cells, 3, 2},             // 31
    {SweepScheme::Cells, 4, 2},             // 32
}};

struct Quadrant {
    bool right;  // columns advance to the right (+di) or to the left (-di)
    bool down;   // rows advance by +dj or by -dj
};

// Every vertex of the cell lies at or past the far edge of the area in the
// direction of travel (a cell without vertices counts as past it).
bool BeyondVertically(const CellPixels& e, bool down, std::int32_t height) { return down ? e.y0 >= height : e.y1 <= 0; }
bool BeyondHorizontally(const CellPixels& e, bool right, std::int32_t width) { return right ? e.x0 >= width : e.x1 <= 0; }

// A defensive bound on the cells of one column and the columns of one
// quadrant, well above what an outline within reach needs: the area crossed
// at the smallest lattice step (100 model units), plus twice the outline's
// reach from the origin (capped like the inline placements) and the spread of
// a cell's copies. It only ends loops that degenerate coordinates (NaN, huge
// values wrapping in the 32-bit pixels) would otherwise keep going; a column
// cut by it also ends its quadrant.
std::int64_t LoopBound(const FrameContext& f) {
    constexpr double kReachLimit = 4096.0;
    constexpr double kCellSpread = 400.0;
    double reach = 0;
    const int count = OutlinePointCount(f.design);
    for (int k = 0; k < count; ++k) {
        const Point& p = f.design.Outline[static_cast<std::size_t>(k)];
        if (std::isfinite(p.x)) reach = std::max(reach, std::min(std::fabs(p.x), kReachLimit));
        if (std::isfinite(p.y)) reach = std::max(reach, std::min(std::fabs(p.y), kReachLimit));
    }
    const double scale = f.view.DisplayScale > 0.05 ? f.view.DisplayScale : 0.05;
    const double area = (static_cast<double>(f.view.Width) + f.view.Height) / (100.0 * scale);
    return 16 + static_cast<std::int64_t>(std::ceil(std::min(area, 1.0e6))) +
           2 * static_cast<std::int64_t>(std::ceil((reach + kCellSpread) / 100.0));
}

// Walks one quadrant of the lattice: each column until its cells lie beyond
// the area's height in the direction of the rows, columns until a column lies
// beyond the area's width in the direction of the columns.
//
// The classic rules end a column at its first cell outside the height, and a
// quadrant after the first column whose last cell is outside the width. On
// the sheared lattices (types 17 and 20) a cell can be outside the area on
// the near side, and the cells after it come back in; and a tile can span the
// area with every vertex outside. So a column goes on while its cell is
// inside the height or not yet past it, and a quadrant while its column had a
// cell inside the width or not yet past it. Both rules only add cells to the
// classic ones. The direction of travel is the quadrant's: in every table a
// step of +i moves the cells right and one of +j moves them down. An area
// without pixels (width or height 0) keeps the classic rules.
//
// The quadrants meet at cell (i0, j0), the cell at the origin in a centred
// view and the cell nearest the area's centre in a moved one.
void QuadrantSweep(FrameContext& f, const CellSweep& cells, const SweepRow& row, Quadrant q, std::int64_t bound,
                   std::int32_t i0, std::int32_t j0) {
    const std::int32_t colStep = q.right ? row.di : -row.di;
    const std::int32_t rowStep = q.down ? row.dj : -row.dj;
    const auto withinMinimum = [&](std::int32_t v) { return row.minimum > 0 && std::abs(v) <= row.minimum; };
    const bool classic = f.view.Width <= 0 || f.view.Height <= 0;
    std::int32_t i = q.right ? i0 : i0 - row.di;
    std::int32_t k = std::abs(i) / row.di;  // column counter, |i| for type 12
    for (std::int64_t columns = 0;; ++columns) {
        std::int32_t j = q.down ? j0 : j0 - row.dj;
        bool columnBeyond = true;  // every cell of the column past the width
        bool cut = false;  // the column was ended by the bound
        for (std::int64_t rows = 1;; ++rows) {
            f.CellOutOfWidth = true;
            f.CellOutOfHeight = true;
            CellPixels extent;
            extent.Reset();
            cells.Draw(f, i, j, k, extent);
            if (f.TilingCut) return;
            columnBeyond = columnBeyond && BeyondHorizontally(extent, q.right, f.view.Width);
            j += rowStep;
            if (rows >= bound) { cut = true; break; }
            if (!f.CellOutOfHeight || withinMinimum(j)) continue;
            if (!classic && !BeyondVertically(extent, q.down, f.view.Height)) continue;
            break;
        }
        i += colStep;
        k = std::abs(i) / row.di;
        if (cut || columns + 1 >= bound) break;
        if (!f.CellOutOfWidth || withinMinimum(i)) continue;
        if (!classic && !columnBeyond) continue;
        break;
    }
}

// The cell (a multiple of the sweep's steps) whose first copy lies nearest
// the model point at the area's centre; (0, 0) in a centred view.
void StartCell(const FrameContext& f, const SweepRow& row, int type, std::int32_t& i0, std::int32_t& j0) {
    i0 = 0;
    j0 = 0;
    if (f.view.OffsetX == 0 && f.view.OffsetY == 0) return;
    const double s = f.view.DisplayScale;
    if (!(s > 0) || !std::isfinite(s)) return;
    const double mx = -static_cast<double>(f.view.OffsetX) / s;
    const double my = -static_cast<double>(f.view.OffsetY) / s;
    const Point o = CellOffset(type, f.design, 0, 0);
    const Point a = CellOffset(type, f.design, row.di, 0);
    const Point b = CellOffset(type, f.design, 0, row.dj);
    const double ax = a.x - o.x, ay = a.y - o.y, bx = b.x - o.x, by = b.y - o.y;
    const double det = ax * by - ay * bx;
    if (!(std::fabs(det) > 1e-9) || !std::isfinite(det)) return;
    const double rx = mx - o.x, ry = my - o.y;
    const double u = (rx * by - ry * bx) / det;
    const double v = (ax * ry - ay * rx) / det;
    const auto steps = [](double t, std::int32_t step) {
        const double limit = 1.0e6 / step;
        return static_cast<std::int32_t>(std::nearbyint(std::clamp(std::isfinite(t) ? t : 0.0, -limit, limit))) * step;
    };
    i0 = steps(u, row.di);
    j0 = steps(v, row.dj);
}

}  // namespace

const SweepRow& SweepRowOf(int type) { return kSweep.at(static_cast<std::size_t>(type - 1)); }

void TilingSweep(FrameContext& f) {
    const int type = f.design.TileType;
    if (type < 1 || type > 32) return;
    const TileTypeDescriptor& d = TileTypeOf(type);
    if (d.Place) {
        d.Place(f);
        return;
    }
    if (!d.Cells) return;
    const CellSweep cells(type, f);
    const std::int64_t bound = LoopBound(f);
    std::int32_t i0 = 0, j0 = 0;
    StartCell(f, d.Sweep, type, i0, j0);
    for (const Quadrant q : {Quadrant{true, true}, Quadrant{true, false}, Quadrant{false, true},
                             Quadrant{false, false}})
        if (!f.TilingCut) QuadrantSweep(f, cells, d.Sweep, q, bound, i0, j0);
}

}  // namespace tilora
