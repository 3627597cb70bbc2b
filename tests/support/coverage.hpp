// Coverage check of a tiling: rasterises polygons at pixel centres with the
// even-odd rule and counts how often each pixel is covered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/canvas.hpp"
#include "render/frame.hpp"
#include "model/catalogue.hpp"
#include "model/design.hpp"
#include "model/view.hpp"

namespace tilora::test {

struct CoverageReport {
    std::int64_t gaps = 0;      // pixels covered by no tile, away from borders
    std::int64_t overlaps = 0;  // pixels covered more than once, away from borders
    std::int64_t checked = 0;   // pixels away from every tile border
    int firstX = -1, firstY = -1;  // first faulty pixel, if any
    std::string Describe() const;
    bool Ok() const { return gaps == 0 && overlaps == 0; }
};

// Counts the coverage of the area [0, width) x [0, height) by the polygons,
// ignoring pixels within about 1.5 pixels of any polygon edge.
CoverageReport CheckCoverage(const std::vector<std::vector<IntPoint>>& polygons, int width, int height);

// Draws one frame of the design (tiling only) at the display scale, with
// straight or smooth edges, and checks the tiles' coverage.
CoverageReport CheckFrameCoverage(const TileDesign& design, double displayScale, int width, int height,
                                  bool smoothEdges = false);
// The same for any view (zoom, offset); handles, base outline and decorations
// are left out.
CoverageReport CheckFrameCoverage(const TileDesign& design, ViewSettings view);

// The view of a drawing area of the given size at display size d (3..12),
// with the gradient colouring, handles and base outline shown.
ViewSettings MakeView(int displaySize, int width = 826, int height = 653);

}  // namespace tilora::test
