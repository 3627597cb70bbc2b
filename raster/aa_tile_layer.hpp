// The tile layer of an anti-aliased picture in one pass: the exact-area
// coverage of many polygons at once, each weighted by its own colour.
//
// Tiles partition the plane, so a pixel of the layer is white less, for
// every tile, the tile's coverage of the pixel times (white - its colour).
// That sum is linear in the edges: every edge leaves its signed share of
// area in the pixels it crosses (as CoverageScanner does) times its tile's
// weight, one per channel, and a running sum along the row turns them into
// the pixels. One sweep of the rows then paints all the tiles, however many
// there are, and where tiles meet, the coverages add up to 1 in the sum
// itself, so no white shows between them.
//
// A polygon counts with winding +1 inside whichever way round it runs, so it
// must not cross itself (the caller keeps those apart).
#pragma once

#include <cstdint>
#include <vector>

#include "model/design.hpp"

namespace tilora::raster {

class TileLayerScanner {
public:
    // Columns [0, width), rows [rowLo, rowHi). Clears everything added.
    void SetWindow(int width, int rowLo, int rowHi);

    // Adds a closed polygon that does not cross itself, of the given colour
    // (0xFFRRGGBB), with clockwise = the sign of its turning as the canvas
    // has it (negative shoelace area in y-down coordinates).
    void AddPolygon(const Point* points, int count, std::uint32_t colour, bool clockwise);

    // Writes every pixel of the window's rows (0xFFRRGGBB; white where no
    // polygon reaches), row rowLo at out, rows `stride` pixels apart, and
    // clears what was added. A row's pixels depend only on the polygons
    // that reach it, in the order they came, whatever the window's rows.
    void Sweep(std::uint32_t* out, std::size_t stride);

private:
    struct alignas(16) Cell {
        float v[4];
    };
    void AddEdgeInRows(double x0, double y0, double x1, double y1);
    [[gnu::always_inline]] inline void AddRowPiece(int row, double xa, double xb, double dy);

    int width_ = 0;
    int rowLo_ = 0;
    int rowHi_ = 0;
    int words_ = 0;
    Cell weight_{};                 // of the polygon being added: blue, green, red
    std::vector<Cell> acc_;         // (width + 2) columns of the window's rows each
    std::vector<std::uint64_t> bits_;  // per row: the columns with shares
};

}  // namespace tilora::raster
