// What a tile design is: the type, the outline and how it is laid out, the
// colours of the single-colour shading, the lattice values derived from the
// outline and the decorations drawn inside the tile. The window, the renderer, the editor and the file code share
// it; the renderer and the file code only read it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/basics.hpp"
#include "model/decoration.hpp"

namespace tilora {

inline constexpr int kOutlineCapacity = 251;  // indices 0..250
using OutlineArray = std::array<Point, kOutlineCapacity>;

inline constexpr std::array<Color, 4> kDefaultTileColors = {
    0x0000F0FF, 0x00FF9090, 0x00A0FFA0, 0x0000FF00};

// Lattice steps of type 17, fixed when that type is selected.
struct Lattice17 {
    double StepJX = 0.0;
    double StepJY = 0.0;
    double StepIX = 0.0;
    double StepIY = 0.0;
};

struct TileDesign {
    std::int32_t TileType = 0;
    // Segment k of the outline runs from point k * SegmentStride to point
    // (k + 1) * SegmentStride with PointsPerSegment points between; the last
    // segment ends at LastPointIndex + 1, a copy of point 0.
    OutlineArray Outline{};
    std::int32_t LastPointIndex = 0;
    std::int32_t PointsPerSegment = 9;
    std::int32_t SegmentStride = 10;  // PointsPerSegment + 1
    std::array<Color, 4> TileColors = kDefaultTileColors;
    std::int32_t SlantOffset = 0;  // row shift of the slanted types 3, 10 and 11
    Lattice17 Type17Lattice{};
    // Lattice constants, set once by InitLatticeConstants.
    double RowHeight = 0.0;  // 100 sin 60°
    double Sin60 = 0.0;
    // What is drawn inside the tile, in model units (see model/decoration.hpp).
    DecorationList Decorations;
};

// Sets PointsPerSegment and the stride that always goes with it.
inline void SetPointsPerSegment(TileDesign& design, std::int32_t n) {
    design.PointsPerSegment = n;
    design.SegmentStride = n + 1;
}

}  // namespace tilora
