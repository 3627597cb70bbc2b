// Whether a tile's outline crosses itself. Such a tile is still drawn and
// can still be edited (the user may be on the way to another shape), but
// its copies overlap, so the window warns and draws its outline in red.
#pragma once

#include "model/design.hpp"

namespace tilora {

// The pen of the base outline while the outline crosses itself.
inline constexpr Color kCrossingRed = ColorFromRgb(220, 0, 0);

// True when two edges of the closed outline (points 0..LastPointIndex)
// meet anywhere other than at the vertex that joins neighbouring edges:
// a crossing, a vertex lying on another edge, or an edge folding back onto
// its neighbour. Repeated points count as one vertex.
bool OutlineCrossesItself(const TileDesign& design);

}  // namespace tilora
