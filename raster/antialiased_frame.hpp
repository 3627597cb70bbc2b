// Anti-aliased frames: the renderer's frame drawn into an AaCanvas.
//
// The tiles go to the canvas's tile layer (so adjacent tiles leave no seam),
// their borders, the base outline and the handles are overlays. Points reach
// the canvas unrounded: the renderer's coordinates put the centre of pixel
// (x, y) at the integer point, the canvas's at (x + 0.5, y + 0.5).
#pragma once

#include <vector>

#include "model/design.hpp"
#include "model/view.hpp"
#include "raster/aa_canvas.hpp"
#include "render/canvas.hpp"
#include "render/frame.hpp"

namespace tilora {

class AntialiasedFrameCanvas final : public Canvas {
public:
    // dropStraight: whether the frame may leave out the points on straight
    // runs of an outline (the canvas drops them anyway; off only to compare).
    explicit AntialiasedFrameCanvas(AaCanvas& target, bool dropStraight = true)
        : aa_(target), dropStraight_(dropStraight) {}

    void SetPenColor(Color c) override { aa_.SetPenColor(c); }
    void SetPenWidth(int width) override { penWidth_ = width; }
    void SetPenWidthReal(double width) override { penWidth_ = width; }
    void SetBrushColor(Color c) override {
        aa_.SetBrushColor(c);
        solid_ = true;
    }
    void SetBrushClear() override {
        aa_.SetBrushClear();
        solid_ = false;
    }
    void Polygon(const IntPoint* points, int count) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    bool WantsRealPoints() const override { return true; }
    bool DropsPointsOnStraightLines() const override { return dropStraight_; }
    double SmoothEdgeTolerance() const override { return kSmoothTolerancePixelCanvas; }
    // The target canvas is the frame's area.
    bool ShowsOnlyTheArea() const override { return true; }
    void RealPolygon(const Point* points, int count, const IntPoint* pixels, int pixelCount) override;
    void Polyline(const IntPoint* points, int count) override;
    void RealPolyline(const Point* points, int count) override;
    // Decorations are overlays: their fills go over the tiles, in order.
    void SetDrawingDecorations(bool on) override { decorating_ = on; }

private:
    void Draw(int count);

    AaCanvas& aa_;
    bool dropStraight_ = true;
    double penWidth_ = 1;
    bool solid_ = true;
    bool decorating_ = false;
    std::vector<Point> shifted_;
};

// Paints the frame into the canvas as it stands (after Reset or ResetBand);
// the canvas's pixels are then ready. A large whole page is recorded on two
// threads at once, each for half of the rows (AaCanvas::RecordAndPaint).
FrameResult PaintAntialiasedFrame(const TileDesign& design, const ViewSettings& view, AaCanvas& canvas);

}  // namespace tilora
