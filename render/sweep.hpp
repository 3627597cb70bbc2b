// The tiling sweep: covers the drawing area with copies of the tile, either
// by the type's cell routine over the lattice or by the inline placements.
#pragma once

#include <cstdint>

#include "render/frame.hpp"

namespace tilora {

void TilingSweep(FrameContext& f);

// The inline placements of types 1-4 and 7-10.
void PlaceSquareLattice(FrameContext& f);        // types 1, 2, 3
void PlaceHexagonColumns(FrameContext& f);       // types 4, 7
void PlaceTriangleRows(FrameContext& f);         // type 8
void PlaceHalfTurnedSquares(FrameContext& f);    // type 9
void PlaceHalfTurnedParallelograms(FrameContext& f);  // type 10

// True for the lattice types (5, 6 and 11-32), whose tiles are placed cell by
// cell from the type's table of copies.
bool HasCellTable(int type);

// Draws the copies of cell (i, j) of a lattice type; k is the column counter
// |i| (only type 12 uses it). Does nothing for the other types.
void DrawCell(int type, FrameContext& f, std::int32_t i, std::int32_t j, std::int32_t k);

// The offset (model units) of the first copy of cell (i, j) of a lattice
// type; (0, 0) for the other types.
Point CellOffset(int type, const TileDesign& design, std::int32_t i, std::int32_t j);

}  // namespace tilora
