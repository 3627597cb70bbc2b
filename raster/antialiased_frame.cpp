#include "raster/antialiased_frame.hpp"

#include "model/outline_check.hpp"
#include "render/frame.hpp"

namespace tilora {

void AntialiasedFrameCanvas::Draw(int count) {
    // A solid polygon is a tile: its fill belongs to the seam-free layer.
    aa_.SetFillMode(solid_ && !decorating_ ? AaCanvas::FillMode::Tiles : AaCanvas::FillMode::Overlay);
    aa_.SetPenWidthF(penWidth_);
    aa_.PolygonF(shifted_.data(), count);
}

void AntialiasedFrameCanvas::RealPolygon(const Point* points, int count, const IntPoint*, int) {
    shifted_.resize(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int k = 0; k < count; ++k) shifted_[static_cast<std::size_t>(k)] = Point{points[k].x + 0.5, points[k].y + 0.5};
    // The copies of the tile cover the plane edge to edge: each border is
    // shared with a neighbour.
    aa_.SetSharedBorders(solid_ && !decorating_);
    Draw(count);
    aa_.SetSharedBorders(false);
}

void AntialiasedFrameCanvas::Polygon(const IntPoint* points, int count) {
    shifted_.resize(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int k = 0; k < count; ++k)
        shifted_[static_cast<std::size_t>(k)] = Point{points[k].x + 0.5, points[k].y + 0.5};
    Draw(count);
}

void AntialiasedFrameCanvas::RealPolyline(const Point* points, int count) {
    shifted_.resize(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int k = 0; k < count; ++k) shifted_[static_cast<std::size_t>(k)] = Point{points[k].x + 0.5, points[k].y + 0.5};
    aa_.SetPenWidthF(penWidth_);
    aa_.PolylineF(shifted_.data(), count);
}

void AntialiasedFrameCanvas::Polyline(const IntPoint* points, int count) {
    shifted_.resize(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int k = 0; k < count; ++k) shifted_[static_cast<std::size_t>(k)] = Point{points[k].x + 0.5, points[k].y + 0.5};
    aa_.SetPenWidthF(penWidth_);
    aa_.PolylineF(shifted_.data(), count);
}

void AntialiasedFrameCanvas::Ellipse(int left, int top, int right, int bottom) {
    aa_.SetFillMode(AaCanvas::FillMode::Overlay);
    aa_.SetPenWidthF(penWidth_);
    aa_.Ellipse(left, top, right, bottom);
}

FrameResult PaintAntialiasedFrame(const TileDesign& design, const ViewSettings& view, AaCanvas& canvas) {
    // The copies of an outline that crosses itself overlap.
    canvas.SetTilesMayCross(OutlineCrossesItself(design));
    // A large frame is recorded twice at once, for the upper and the lower
    // rows (the frame's drawing keeps its scratch space per thread).
    FrameResult result;
    canvas.RecordAndPaint([&](AaCanvas& part) {
        AntialiasedFrameCanvas adapter(part);
        const FrameResult drawn = PaintFrame(design, view, adapter);
        if (&part == &canvas) result = drawn;
    });
    canvas.SetTilesMayCross(false);
    return result;
}

}  // namespace tilora
