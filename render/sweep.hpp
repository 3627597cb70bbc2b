// The tiling sweep: covers the drawing area with copies of the tile, either
// by the type's cell routine over the lattice or by the inline placements.
#pragma once

#include <cstdint>

#include "render/frame.hpp"

namespace tilora {

void TilingSweep(FrameContext& f);

// How a type's copies are placed: cell by cell from its table of copies, or
// by one of the inline placements.
enum class SweepScheme { Cells, SquareLattice, HexagonColumns, TriangleRows, HalfTurnSquares, HalfTurnParallelograms };

// A type's row of the sweep table: the scheme and, for the cell scheme, the
// lattice steps and the columns/rows always drawn.
struct SweepRow {
    SweepScheme scheme;
    std::int32_t di = 0;  // column step of the lattice scheme
    std::int32_t dj = 0;  // row step
    std::int32_t minimum = 0;  // columns/rows -m..m always drawn (type 17)
};

// The sweep row of type (1..32).
const SweepRow& SweepRowOf(int type);

// The inline placements of types 1-4 and 7-10.
void PlaceSquareLattice(FrameContext& f);        // types 1, 2, 3
void PlaceHexagonColumns(FrameContext& f);       // types 4, 7
void PlaceTriangleRows(FrameContext& f);         // type 8
void PlaceHalfTurnedSquares(FrameContext& f);    // type 9
void PlaceHalfTurnedParallelograms(FrameContext& f);  // type 10

// A lattice type's table of copies of one cell (defined in render/cells.cpp).
struct CellTable;

// The table of copies of type (1..32), or null for the inline types 1-4 and
// 7-10 and for unknown types.
const CellTable* CellTableOf(int type);

// True for the lattice types (5, 6 and 11-32), whose tiles are placed cell by
// cell from the type's table of copies.
bool HasCellTable(int type);

// Draws the copies of cell (i, j) of a lattice type; k is the column counter
// |i| (only type 12 uses it). Does nothing for the other types.
void DrawCell(int type, FrameContext& f, std::int32_t i, std::int32_t j, std::int32_t k);

// The pixel extent of the vertices of a cell's copies (drawn or not); a cell
// without vertices has x0 > x1.
struct CellPixels {
    std::int32_t x0, x1, y0, y1;
    void Reset();
    void Add(std::int32_t xa, std::int32_t xb, std::int32_t ya, std::int32_t yb);
};

// The cells of a lattice type as the sweep draws them: each copy's turned or
// mirrored outline and the lattice's symbols are prepared once per frame
// (they are the same in every cell). The calls on the canvas, the flags and
// the extent are exactly those of DrawCell.
class CellSweep {
public:
    CellSweep(int type, FrameContext& f);
    // Draws cell (i, j) with column counter k into f, folds its copies into
    // f's flags and into extent (which the caller resets per cell).
    void Draw(FrameContext& f, std::int32_t i, std::int32_t j, std::int32_t k, CellPixels& extent) const;

private:
    const CellTable* table_;
};
// The offset (model units) of the first copy of cell (i, j) of a lattice
// type; (0, 0) for the other types.
Point CellOffset(int type, const TileDesign& design, std::int32_t i, std::int32_t j);

}  // namespace tilora
