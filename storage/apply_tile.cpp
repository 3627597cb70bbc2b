/*
 * Puts a loaded tile into a design by building its type's outline and then overwriting it with the
 * stored points.
 */
#include "storage/apply_tile.hpp"

#include <algorithm>

#include "model/catalogue.hpp"

namespace tilora {

void ApplyTileData(TileDesign& st, const TileData& tile) {
    SetPointsPerSegment(st, std::clamp<std::int32_t>(tile.PointsPerSegment, 7, 19));
    BuildInitialOutline(st, tile.TileType - 1);
    st.LastPointIndex = tile.LastPointIndex;
    // Extra stored points are dropped, and outline points beyond the stored ones keep the values
    // of the built layout.
    const std::size_t count = std::min(tile.Points.size(), st.Outline.size());
    std::copy_n(tile.Points.begin(), count, st.Outline.begin());
    st.Decorations = tile.Decorations;
}

}  // namespace tilora
