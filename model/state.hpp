// The program state: every value that the window, the renderer, the editor
// and the file code share. One instance lives in the main window and is
// passed explicitly to the core.
#pragma once

#include <array>
#include <cstdint>

namespace tilora {

// A point of the tile outline in model units (x to the right, y downward).
struct Point {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const Point&, const Point&) = default;
};

// A colour as 0x00BBGGRR (red in the low byte).
using Color = std::uint32_t;

inline constexpr int kOutlineCapacity = 251;  // indices 0..250
using OutlineArray = std::array<Point, kOutlineCapacity>;

inline constexpr Color kWhite = 0x00FFFFFF;
inline constexpr Color kBlack = 0x00000000;
inline constexpr Color kNavy = 0x00800000;
inline constexpr Color HandleColor = 0x00FFFF00;  // aqua

inline constexpr std::array<Color, 4> kDefaultTileColors = {
    0x0000F0FF, 0x00FF9090, 0x00A0FFA0, 0x0000FF00};

// Lattice steps of type 17, fixed when that type is selected.
struct Lattice17 {
    double StepJX = 0.0;
    double StepJY = 0.0;
    double StepIX = 0.0;
    double StepIY = 0.0;
};

struct ProgramState {
    std::int32_t TileType = 0;
    OutlineArray Outline{};
    OutlineArray RotatedOutline{};
    std::int32_t LastPointIndex = 0;
    std::int32_t PointsPerSegment = 9;
    std::int32_t HalfSegment = 4;
    std::int32_t SegmentStride = 10;
    double DisplayScale = 1.0;
    std::array<Color, 4> TileColors = kDefaultTileColors;
    bool PaintSuppressed = false;
    std::int32_t DragIndex = 0;
    double RowHeight = 0.0;
    double Sin60 = 0.0;
    std::int32_t SlantOffset = 0;
    Lattice17 Type17Lattice{};
};

// Sets PointsPerSegment and the two values that always go with it.
inline void SetPointsPerSegment(ProgramState& st, std::int32_t n) {
    st.PointsPerSegment = n;
    st.HalfSegment = n / 2;
    st.SegmentStride = n + 1;
}

}  // namespace tilora
