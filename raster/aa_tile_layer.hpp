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
//
// The tiles' borders (of one colour, shared by neighbouring tiles) come out
// of the same sweep: a tile's border is the band along its outline, half of
// it inside the tile and half inside the neighbour, so the border's
// coverage of a pixel is, summed over the tiles, the tile's coverage less
// the coverage of the tile shrunk by half the pen (its outline moved inwards
// by half the pen, mitred at the corners: the inner halves of neighbouring
// tiles' bands fit together without overlap or gap). A fourth channel
// carries that sum; the sweep mixes the border colour into each pixel by
// it, taken as two strokes over each other (1 - (1 - c)^2).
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
    // border: the width of the tile's border (0: none).
    void AddPolygon(const Point* points, int count, std::uint32_t colour, bool clockwise, double border = 0.0);
    // The colour of the borders (0xFFRRGGBB) that the sweep mixes in.
    void SetBorderColour(std::uint32_t colour) { borderColour_ = colour; }

    // Writes every pixel of the window's rows (0xFFRRGGBB; white where no
    // polygon reaches), row rowLo at out, rows `stride` pixels apart, and
    // clears what was added. A row's pixels depend only on the polygons
    // that reach it, in the order they came, whatever the window's rows.
    void Sweep(std::uint32_t* out, std::size_t stride);

private:
    struct alignas(16) Cell {
        float v[4];
    };
    // Inset: into the border's own buffer (one channel).
    template <bool Inset>
    void AddEdgeInRows(double x0, double y0, double x1, double y1);
    void AddInset(const Point* points, int count, bool clockwise, double half);
    template <bool Inset>
    [[gnu::always_inline]] inline void AddRowPiece(int row, double xa, double xb, double dy);

    int width_ = 0;
    int rowLo_ = 0;
    int rowHi_ = 0;
    int words_ = 0;
    std::uint32_t borderColour_ = 0xFF000000u;
    Cell weight_{};                 // of the polygon being added, per channel and border
    float insetWeight_ = 0.0f;      // of its shrunk outline
    std::vector<Cell> acc_;         // (width + 2) columns of the window's rows each
    std::vector<std::uint64_t> bits_;  // per row: the columns with shares
    // The shrunk outlines' shares of the border (taken away), laid out as
    // acc_, and the columns that have them.
    std::vector<float> insetAcc_;
    std::vector<std::uint64_t> insetBits_;
};

}  // namespace tilora::raster
