// One frame of the drawing area: the per-frame record, the primitives that
// turn, project, test and fill one tile, and the frame routine itself.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>
#include <limits>

#include "model/numerics.hpp"
#include "model/design.hpp"
#include "model/view.hpp"
#include "render/canvas.hpp"

namespace tilora {

// The real-valued side of a frame, set up once per frame when the canvas
// takes real points or the edges are smooth. The copies of the tile are
// drawn from these points: the model outline itself, or with smooth edges the
// outline's curves flattened once per frame, which each copy maps by the
// same turn, mirror and shift as its outline points.
struct RealFrame {
    bool Smooth = false;
    // The points each copy transforms: with smooth edges the flattened
    // curves, else unused (the copy's own outline points are taken).
    std::vector<Point>* Dense = nullptr;
    // Three outline points far apart that fix a copy's turn or mirror.
    int Reference[3] = {0, 0, 0};
    // Scratch for the projected points of one copy.
    std::vector<Point>* Projected = nullptr;
    // A canvas of pixels with smooth edges: the corners of the copy last
    // drawn (else null).
    const IntPoint* Corners = nullptr;
    int CornerCount = 0;
    // Straight outlines on a canvas that drops the points lying on the line
    // through their neighbours: the indices of the outline points it keeps,
    // found once in the model (every copy is a turn, mirror and shift of it,
    // so the same points lie on the same lines). Null: every point.
    const std::vector<int>* KeptPoints = nullptr;
};

class DecorationPass;
class FillTrackingCanvas;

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
    // Set per frame when polygons are drawn from real points (else null),
    // and the outline and offset of the last projection.
    RealFrame* Real = nullptr;
    const Point* LastSource = nullptr;
    double LastOffsetX = 0;
    double LastOffsetY = 0;
    bool CellOutOfWidth = true;
    bool CellOutOfHeight = true;
    std::int32_t RowShift = 0;
    // The work the tiling may still do in this frame, in the units of
    // TilingWorkOf (about a nanosecond each). When it runs out, the rest of
    // the tiling is not drawn and TilingCut is set. Unlimited outside the
    // tiling sweep.
    std::int64_t TilingBudget = kUnlimitedWork;
    bool TilingCut = false;

    // During the sweep of a frame with decorations: where each drawn copy is
    // noted, and the canvas that knows the copy's fill. Null otherwise.
    DecorationPass* Decorations = nullptr;
    const FillTrackingCanvas* Fills = nullptr;

    static constexpr std::int64_t kUnlimitedWork = std::numeric_limits<std::int64_t>::max();
    // The view is centred (no offset): the placements start their index
    // ranges by the classic formulas. Otherwise they cover only the cells
    // that reach into the area, wherever it lies.
    bool ClassicRanges = true;
    // The canvas shows only the area and the frame draws from pixels: copies
    // wholly outside the area, by more than HiddenMargin pixels (the reach
    // of the border pen), are passed over without projecting them.
    bool SkipHidden = false;
    std::int32_t HiddenMargin = 0;
};

// What a frame reports besides its pixels.
struct FrameResult {
    // The tile reaches so far that drawing every copy of it would take far
    // longer than a frame may: only part of the tiling was drawn (the base
    // outline and the handles are always drawn). The window says so in its
    // status bar, e.g. with kTilingCutNote.
    bool TilingCut = false;
    // The outline crosses itself, so the copies overlap (the base outline is
    // drawn red; the window says so in its status bar).
    bool OutlineCrosses = false;
};

// The note for a frame whose tiling was cut.
inline constexpr const char* kTilingCutNote =
    "Die Kachel reicht zu weit: Es werden nicht alle Kopien gezeichnet.";

// The work a frame's tiling may do on an area of the view's size: enough
// for every tile the window can draw at its usual sizes several times over,
// small enough that a frame of a tile reaching over thousands of units
// stays within tens of milliseconds.
std::int64_t TilingBudgetOf(const ViewSettings& view);

// The units of the tiling budget: a copy placed, a point projected, a row
// crossed by an edge within the area (pixels of a drawn polygon's box within
// the area count half a unit each).
inline constexpr std::int64_t kWorkPerCopy = 32;
inline constexpr std::int64_t kWorkPerPoint = 10;
inline constexpr std::int64_t kWorkPerCrossing = 8;

// The work of drawing a polygon into an area of w x h pixels: a copy, its
// points, the rows its edges cross within the area (each end clamped to
// the rows 0 .. h first) and half the pixels of its box within the area.
std::int64_t PolygonWork(const IntPoint* points, int count, std::int32_t w, std::int32_t h);

// Charges work to the frame's tiling budget; false (and TilingCut set) when
// the budget does not cover it, or was used up before.
bool ChargeTiling(FrameContext& f, std::int64_t work);

// Number of outline points in use (LastPointIndex + 1, within the capacity).
int OutlinePointCount(const TileDesign& design);

Color GradientColor(std::int32_t a, std::int32_t b);

// Turn the design's outline (or the turned copy itself) into RotatedOutline.
void RotateOutline(FrameContext& f, double cx, double cy, double angle);
void RotateRotated(FrameContext& f, double cx, double cy, double angle);
void ProjectOutline(FrameContext& f, double ox, double oy);
// Projects src (an outline of the design's point count) into ScreenPolygon.
void ProjectPoints(FrameContext& f, const OutlineArray& src, double ox, double oy);

// The values that the projection rounds to the pixel column of model x at
// offset ox, and to the pixel row of model y at offset oy. Both are monotone
// in x and y, so the projected corners of an outline's box bound its pixels
// (while they stay within the 32-bit pixel range).
inline Extended ProjectedColumn(const FrameContext& f, double x, double ox) {
    return static_cast<Extended>(f.view.DisplayScale) * (static_cast<Extended>(x) + ox) + f.CentreX;
}
inline Extended ProjectedRow(const FrameContext& f, double y, double oy) {
    return static_cast<Extended>(f.view.DisplayScale) * (static_cast<Extended>(y) + oy) + f.CentreY;
}
void ProjectRotated(FrameContext& f, double ox, double oy);
bool NoPointWithinWidth(const FrameContext& f);
bool NoPointWithinHeight(const FrameContext& f);
// Folds the last projection into the visibility flags of the cell.
void UpdateVisibility(FrameContext& f);
void FillCell(FrameContext& f, std::int32_t a, std::int32_t b, std::int32_t colourIndex);
// Draws ScreenPolygon[0..n] with the canvas's current pen and brush (in a
// frame with real points, the same copy through Canvas::RealPolygon), and
// charges its work to the tiling budget (nothing is drawn once the budget
// is used up).
void DrawScreenPolygon(FrameContext& f);

// The box (model units) of a shape that a frame places many times, for
// passing over its copies outside the area. Usable when the frame may skip
// copies and the shape has at least three points, all finite.
struct ShapeBox {
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool usable = false;
    // The walk over the points turns between rising and falling y at most
    // twice; so does the walk over the rows of any copy moved by whole
    // steps and projected with a positive scale (rounding keeps the order).
    bool monotoneRows = false;
};
ShapeBox ShapeBoxOf(const FrameContext& f, const Point* shape);

// The pixel extent of a copy's points.
struct PixelBox {
    std::int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

// For the copy of shape (whose box is box) at offset (ox, oy): when it lies
// wholly outside the area, does what projecting, [UpdateVisibility if flags]
// and DrawScreenPolygon would do to f besides drawing nothing (the cell's
// flags, the tiling budget's charge) without projecting every point, puts
// its pixel extent into extent and returns true. Otherwise returns false and
// the caller draws the copy; extentKnown then says whether extent holds the
// copy's pixel extent. The projection is monotone in x and y, so the
// projected corners of the box are exactly the extremes of the copy's pixels.
bool PassCopyOutside(FrameContext& f, const Point* shape, const ShapeBox& box, double ox, double oy, bool flags,
                     PixelBox& extent, bool* extentKnown = nullptr);

// UpdateVisibility for a projected copy whose pixel extent e is known: the
// points are looked at only when e straddles an edge of the area.
void UpdateVisibilityWithin(FrameContext& f, const PixelBox& e);

// The budget's charge for a copy passed over: what DrawScreenPolygon charges
// for a polygon of extent e whose edges cross that many rows of the area.
void ChargeCopyOutside(FrameContext& f, const PixelBox& e, std::int64_t crossings);

// The part of PassCopyOutside after the projection of the box: e is the exact
// pixel extent of the copy, column(k) and row(k) project point k. For
// placements that project by their own formula (monotone in x and y).
//
// monotoneRows: the copy's rows rise and fall once (ShapeBox::monotoneRows
// with a positive scale); then the rows it crosses within the area are twice
// its extent's rows within it, and its points need not be projected for them.
template <typename Column, typename Row>
bool PassPixelsOutside(FrameContext& f, const PixelBox& e, bool flags, Column column, Row row,
                       bool monotoneRows = false) {
    const std::int64_t w = f.view.Width, h = f.view.Height, m = f.HiddenMargin;
    if (!(e.x1 < -m || e.y1 < -m || e.x0 >= w + m || e.y0 >= h + m)) return false;
    const int count = OutlinePointCount(f.design);
    // A copy beside the area can still have a point within its width or
    // height (for the flags) and cross rows of it (for the budget): only
    // then its points are projected, and only the one coordinate.
    if (flags && f.CellOutOfWidth && e.x1 > 0 && e.x0 < w) {
        if (e.x0 > 0 && e.x1 < w) {
            f.CellOutOfWidth = false;
        } else {
            for (int k = 0; k < count; ++k) {
                const std::int32_t x = column(k);
                if (x > 0 && x < w) {
                    f.CellOutOfWidth = false;
                    break;
                }
            }
        }
    }
    std::int64_t crossings = 0;
    if (e.y1 > 0 && e.y0 < h && monotoneRows && !(flags && f.CellOutOfHeight && (e.y0 <= 0 || e.y1 >= h))) {
        // the rows clamped to the area still rise and fall once: twice
        // their range
        if (flags) f.CellOutOfHeight = false;  // e lies within (0, h)
        crossings = 2 * (std::min<std::int64_t>(e.y1, h) - std::max<std::int64_t>(e.y0, 0));
    } else if (e.y1 > 0 && e.y0 < h) {
        IntPoint* p = f.ScreenPolygon.data();
        for (int k = 0; k < count; ++k) p[k].y = row(k);
        if (flags && f.CellOutOfHeight) f.CellOutOfHeight = (e.y0 <= 0 || e.y1 >= h) && NoPointWithinHeight(f);
        for (int k = 0; k < count; ++k) {
            const std::int64_t a = p[k].y, b = p[k + 1 == count ? 0 : k + 1].y;
            const std::int64_t lo = std::max<std::int64_t>(std::min(a, b), 0);
            const std::int64_t hi = std::min<std::int64_t>(std::max(a, b), h);
            crossings += std::max<std::int64_t>(hi - lo, 0);
        }
    }
    ChargeCopyOutside(f, e, crossings);
    return true;
}

// Notes the outline and offset of a projection made without ProjectOutline or
// ProjectRotated, for the real-valued copy of the tile.
inline void NoteProjection(FrameContext& f, const Point* source, double ox, double oy) {
    f.LastSource = source;
    f.LastOffsetX = ox;
    f.LastOffsetY = oy;
}

// The most chords per span of a smooth edge (a span is cut into equal steps
// of its parameter, as few as keep it within Canvas::SmoothEdgeTolerance).
inline constexpr int kSmoothMostSamplesPerSpan = 48;

// Draws a complete frame (tiling, base outline, handles) onto the canvas,
// which must be at least view.Width x view.Height.
FrameResult PaintFrame(const TileDesign& design, const ViewSettings& view, Canvas& canvas);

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
