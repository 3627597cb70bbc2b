// What is drawn inside the tile: eyes, wing lines, fins, scales. Every
// decoration lives in the tile's model coordinates (the units of the
// outline), so every copy of the tile shows it under the transform that
// places that copy, turned and mirrored with it. Line widths are model units
// too, so decorations grow and shrink with the tile.
#pragma once

#include <cstdint>
#include <vector>

#include "model/basics.hpp"

namespace tilora {

enum class DecorationKind : std::int32_t {
    Freehand = 0,  // an open stroke through its points (smoothed, simplified)
    Line = 1,      // a straight line: exactly two points
    Ellipse = 2,   // Points[0] is the centre, RadiusX/RadiusY the half axes
    Shape = 3,     // a closed shape through its points (at least three)
};

// The colour of a line or a fill: a fixed colour, or derived from the fill of
// the copy it is drawn in ("dunkler als die Kachel"), so it reads on every
// colour of the tiling.
struct DecorationColour {
    bool DarkerThanTile = false;
    Color Fixed = kBlack;  // 0x00BBGGRR; used when DarkerThanTile is false
    friend bool operator==(const DecorationColour&, const DecorationColour&) = default;
};

struct Decoration {
    DecorationKind Kind = DecorationKind::Freehand;
    std::vector<Point> Points;
    double RadiusX = 0.0;  // ellipses only
    double RadiusY = 0.0;
    // The line, in model units; 0 draws no line (a filled shape alone).
    double LineWidth = 1.0;
    DecorationColour LineColour{};
    // Ellipses and closed shapes may be filled; open strokes never are.
    bool Filled = false;
    DecorationColour FillColour{};
    friend bool operator==(const Decoration&, const Decoration&) = default;
};

// The colour "dunkler als die Kachel" gives on a copy filled with tileFill:
// every channel halved, so black stays black and white becomes mid grey.
constexpr Color DarkerThan(Color tileFill) {
    return ColorFromRgb(RedOf(tileFill) / 2, GreenOf(tileFill) / 2, BlueOf(tileFill) / 2);
}

constexpr Color ColourOn(const DecorationColour& colour, Color tileFill) {
    return colour.DarkerThanTile ? DarkerThan(tileFill) : colour.Fixed;
}

using DecorationList = std::vector<Decoration>;

}  // namespace tilora
