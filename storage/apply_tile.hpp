// Puts a loaded tile into the program state: the end state of a load, for
// callers without a window (the command-line renderer).
#pragma once

#include "model/design.hpp"
#include "storage/tile_file.hpp"

namespace tilora {

// Builds the layout of the tile's type with its points per segment (limited
// to 7..19 like the window's points-per-segment box), then takes over the
// stored points and the tile's decorations (none for a file without them).
// The state's lattice constants must be set.
void ApplyTileData(TileDesign& st, const TileData& tile);

}  // namespace tilora
