// One frame of the drawing area: the per-frame record, the primitives that
// turn, project, test and fill one tile, and the frame routine itself.
#pragma once

#include <array>
#include <cstdint>

#include "model/numerics.hpp"
#include "model/design.hpp"
#include "model/view.hpp"
#include "render/canvas.hpp"

namespace tilora {

struct FrameContext {
    FrameContext(Canvas& c, const TileDesign& d, const ViewSettings& v)
        : canvas(c), design(d), view(v) {}

    Canvas& canvas;
    const TileDesign& design;
    const ViewSettings& view;
    std::int32_t CentreX = 0;
    std::int32_t CentreY = 0;
    // The renderer's scratch buffers: the turned or mirrored copy of the
    // outline being placed, and its pixels.
    OutlineArray RotatedOutline{};
    std::array<IntPoint, kOutlineCapacity> ScreenPolygon{};
    bool CellOutOfWidth = true;
    bool CellOutOfHeight = true;
    std::int32_t RowShift = 0;
    // The view is centred (no offset): the placements start their index
    // ranges by the classic formulas. Otherwise they cover only the cells
    // that reach into the area, wherever it lies.
    bool ClassicRanges = true;
};

// Number of outline points in use (LastPointIndex + 1, within the capacity).
int OutlinePointCount(const TileDesign& design);

Color GradientColor(std::int32_t a, std::int32_t b);

// Turn the design's outline (or the turned copy itself) into RotatedOutline.
void RotateOutline(FrameContext& f, double cx, double cy, double angle);
void RotateRotated(FrameContext& f, double cx, double cy, double angle);
void ProjectOutline(FrameContext& f, double ox, double oy);
void ProjectRotated(FrameContext& f, double ox, double oy);
bool NoPointWithinWidth(const FrameContext& f);
bool NoPointWithinHeight(const FrameContext& f);
// Folds the last projection into the visibility flags of the cell.
void UpdateVisibility(FrameContext& f);
void FillCell(FrameContext& f, std::int32_t a, std::int32_t b, std::int32_t colourIndex);
// Draws ScreenPolygon[0..n] with the canvas's current pen and brush.
void DrawScreenPolygon(FrameContext& f);

// Draws a complete frame (tiling, base outline, handles) onto the canvas,
// which must be at least view.Width x view.Height.
void PaintFrame(const TileDesign& design, const ViewSettings& view, Canvas& canvas);

// Draws the handle of outline point k (a 9-pixel disc centred on its pixel)
// with the canvas's current pen and brush.
void DrawHandle(FrameContext& f, int k);

// Whether handle k is drawn: it belongs to the outline and, where crowded
// handles are thinned (view.ThinCrowdedHandles), it is not one of those
// left out. Every selectable handle stays pickable by the nearest-handle
// rule, drawn or not.
bool HandleDrawn(const TileDesign& design, const ViewSettings& view, int k);
// The radius of the handle discs of the view (4: the classic 9-pixel disc).
int HandleRadius(const TileDesign& design, const ViewSettings& view);

// The pixel at which the base tile puts outline point k.
IntPoint HandlePixel(const TileDesign& design, const ViewSettings& view, int k);

}  // namespace tilora
