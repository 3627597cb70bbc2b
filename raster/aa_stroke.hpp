// Strokes as areas: a polygon's outline of a real width turned into pieces
// whose union (the non-zero rule) is the band of that width around it.
#pragma once

#include <vector>

#include "model/design.hpp"
#include "raster/aa_coverage.hpp"

namespace tilora::raster {

// Adds to the scanner's path the outline of the closed polygon (or of the
// open polyline, with square-cut ends) as a band of the given width centred
// on it, with round joins: the union of one rectangle per edge and a disc
// wedge on the outer side of every turn, given as the two offset loops that
// remain once the edges the pieces share cancel out. Fill it by the
// non-zero rule. Edges and corners that cannot reach the rows
// [rowLo, rowHi) are left out.
void AddStroke(CoverageScanner& scanner, const Point* points, int count, bool closed, double width, double rowLo,
               double rowHi);

// A closed polygon approximating the ellipse with centre (cx, cy) and radii
// rx, ry, fine enough that it strays less than 1/50 pixel from it.
void EllipsePolygon(double cx, double cy, double rx, double ry, std::vector<Point>& out);

}  // namespace tilora::raster
