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

// Cell routine of a lattice type: draws the copies of cell (i, j). k is the
// column counter |i| (only type 12 uses it). Null for the inline types.
using CellRoutine = void (*)(FrameContext& f, std::int32_t i, std::int32_t j, std::int32_t k);
CellRoutine CellRoutineFor(int type);

}  // namespace tilora
