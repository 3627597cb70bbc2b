// The symmetry of the current tiling, made visible: rotation centres, glide
// and mirror axes and the two translations of the lattice.
//
// Nothing here is a table of its own. The elements are read off the
// placement that draws the tiling: a probe triangle is put through the
// type's sweep, every copy of it gives the map (turn or mirror, then move)
// from the base tile to that copy, and these maps are the symmetries of the
// tiling. So the overlay stays true for any outline the handles can make.
#pragma once

#include <cstdint>
#include <vector>

#include "model/design.hpp"
#include "model/view.hpp"
#include "render/canvas.hpp"

namespace tilora {

// x ↦ L x + t in model units; L = {{a, b}, {c, d}} (row-major).
struct PlaneMap {
    double a = 1, b = 0, c = 0, d = 1;
    double tx = 0, ty = 0;
    double Determinant() const { return a * d - b * c; }
    Point Apply(const Point& p) const { return Point{a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
};

// The maps that put the base tile onto each copy of a neighbourhood of the
// origin (the base tile itself is the identity), as the type's placement
// draws them. Empty for an unknown type.
std::vector<PlaneMap> CopyMaps(const TileDesign& design);

struct RotationCentre {
    Point at;   // model units
    int order;  // 2, 3, 4 or 6
};

struct SymmetryAxis {
    Point from, to;  // the part of the axis within the area, model units
    Point glide;     // the shortest glide along it; (0, 0) for a mirror
};

struct SymmetryElements {
    std::vector<RotationCentre> centres;
    std::vector<SymmetryAxis> axes;
    Point origin;          // where the translation arrows start (outline point 0)
    Point first, second;   // the two shortest independent translations
    bool lattice = false;  // first and second were found
};

// The elements whose centre or axis lies in the view's area (in model units,
// with a margin of a few pixels).
SymmetryElements SymmetryInView(const TileDesign& design, const ViewSettings& view);

// Draws the elements of SymmetryInView over a frame: 2-fold centres as
// lenses, 3-, 4- and 6-fold centres as triangles, squares and hexagons,
// glide axes dashed with a half-arrow for the glide, mirror axes solid, and
// the two translations as arrows from the base tile. What it drew for the
// last design and view (per thread) is drawn again while neither changes.
void PaintSymmetryOverlay(const TileDesign& design, const ViewSettings& view, Canvas& canvas);

}  // namespace tilora
