// Strokes as areas: a polygon's outline of a real width turned into pieces
// whose union (the non-zero rule) is the band of that width around it.
#pragma once

#include <vector>

#include "model/state.hpp"
#include "raster/aa_coverage.hpp"

namespace tilora::raster {

// Adds to the scanner's path the outline of the closed polygon (or of the
// open polyline) as a band of the given width centred on it: one rectangle
// per edge and a round join at every corner (the wedge on the outer side of
// the turn; the inner side is already covered). Every piece runs the same
// way round, so the non-zero rule gives their union. Only edges within reach
// of the rows [rowLo, rowHi) are added.
void AddStroke(CoverageScanner& scanner, const Point* points, int count, bool closed, double width, double rowLo,
               double rowHi);

// A closed polygon approximating the ellipse with centre (cx, cy) and radii
// rx, ry, fine enough that it strays less than 1/50 pixel from it.
void EllipsePolygon(double cx, double cy, double rx, double ry, std::vector<Point>& out);

}  // namespace tilora::raster
