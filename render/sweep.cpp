#include "render/sweep.hpp"

#include <array>
#include <cstdlib>

namespace tilora {

namespace {

enum class Scheme { Cells, SquareLattice, HexagonColumns, TriangleRows, HalfTurnSquares, HalfTurnParallelograms };

struct SweepRow {
    Scheme scheme;
    std::int32_t di = 0;  // column step of the lattice scheme
    std::int32_t dj = 0;  // row step
    std::int32_t minimum = 0;  // columns/rows -m..m always drawn (type 17)
};

constexpr std::array<SweepRow, 32> kSweep = {{
    {Scheme::SquareLattice},           // 1
    {Scheme::SquareLattice},           // 2
    {Scheme::SquareLattice},           // 3
    {Scheme::HexagonColumns},          // 4
    {Scheme::Cells, 2, 2},             // 5
    {Scheme::Cells, 3, 2},             // 6
    {Scheme::HexagonColumns},          // 7
    {Scheme::TriangleRows},            // 8
    {Scheme::HalfTurnSquares},         // 9
    {Scheme::HalfTurnParallelograms},  // 10
    {Scheme::Cells, 3, 1},             // 11
    {Scheme::Cells, 1, 2},             // 12
    {Scheme::Cells, 3, 2},             // 13
    {Scheme::Cells, 3, 2},             // 14
    {Scheme::Cells, 2, 6},             // 15
    {Scheme::Cells, 3, 2},             // 16
    {Scheme::Cells, 1, 1, 5},          // 17
    {Scheme::Cells, 1, 1},             // 18
    {Scheme::Cells, 2, 2},             // 19
    {Scheme::Cells, 2, 3},             // 20
    {Scheme::Cells, 2, 1},             // 21
    {Scheme::Cells, 3, 2},             // 22
    {Scheme::Cells, 2, 1},             // 23
    {Scheme::Cells, 3, 2},             // 24
    {Scheme::Cells, 1, 2},             // 25
    {Scheme::Cells, 2, 2},             // 26
    {Scheme::Cells, 5, 1},             // 27
    {Scheme::Cells, 6, 2},             // 28
    {Scheme::Cells, 2, 2},             // 29
    {Scheme::Cells, 2, 2},             // 30
    {Scheme::Cells, 3, 2},             // 31
    {Scheme::Cells, 4, 2},             // 32
}};

struct Quadrant {
    bool right;  // columns advance to the right (+di) or to the left (-di)
    bool down;   // rows advance by +dj or by -dj
};

// Walks one quadrant of the lattice: each column until its cells leave the
// area's height, columns until a column ends outside the area's width.
void QuadrantSweep(FrameContext& f, const SweepRow& row, CellRoutine cell, Quadrant q) {
    const std::int32_t colStep = q.right ? row.di : -row.di;
    const std::int32_t rowStep = q.down ? row.dj : -row.dj;
    const auto withinMinimum = [&](std::int32_t v) { return row.minimum > 0 && std::abs(v) <= row.minimum; };
    std::int32_t i = q.right ? 0 : -row.di;
    std::int32_t k = q.right ? 0 : 1;  // column counter, |i| for type 12
    for (;;) {
        std::int32_t j = q.down ? 0 : -row.dj;
        for (;;) {
            f.CellOutOfWidth = true;
            f.CellOutOfHeight = true;
            cell(f, i, j, k);
            j += rowStep;
            if (!f.CellOutOfHeight || withinMinimum(j)) continue;
            break;
        }
        i += colStep;
        ++k;
        if (!f.CellOutOfWidth || withinMinimum(i)) continue;
        break;
    }
}

}  // namespace

void TilingSweep(FrameContext& f) {
    const int type = f.state.TileType;
    if (type < 1 || type > 32) return;
    const SweepRow& row = kSweep[static_cast<std::size_t>(type - 1)];
    switch (row.scheme) {
        case Scheme::SquareLattice: PlaceSquareLattice(f); return;
        case Scheme::HexagonColumns: PlaceHexagonColumns(f); return;
        case Scheme::TriangleRows: PlaceTriangleRows(f); return;
        case Scheme::HalfTurnSquares: PlaceHalfTurnedSquares(f); return;
        case Scheme::HalfTurnParallelograms: PlaceHalfTurnedParallelograms(f); return;
        case Scheme::Cells: break;
    }
    const CellRoutine cell = CellRoutineFor(type);
    if (cell == nullptr) return;
    for (const Quadrant q : {Quadrant{true, true}, Quadrant{true, false}, Quadrant{false, true},
                             Quadrant{false, false}})
        QuadrantSweep(f, row, cell, q);
}

}  // namespace tilora
