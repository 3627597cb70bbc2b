// A canvas that remembers every drawing call, for tests.
#pragma once

#include <optional>
#include <vector>

#include "render/canvas.hpp"

namespace tilora::test {

// A canvas that draws nothing: tests derive from it and override only the
// calls they count or keep.
class SilentCanvas : public Canvas {
public:
    void SetPenColor(Color) override {}
    void SetPenWidth(int) override {}
    void SetBrushColor(Color) override {}
    void SetBrushClear() override {}
    void Polygon(const IntPoint*, int) override {}
    void Ellipse(int, int, int, int) override {}
};

// A canvas that passes the drawing state, polygons and ellipses on to
// another and leaves every other call to the base class's defaults (one
// Polygon or Ellipse per segment, place or dash): tests derive from it to
// pass more on.
class ForwardingCanvas : public Canvas {
public:
    explicit ForwardingCanvas(Canvas& target) : target_(target) {}
    void SetPenColor(Color c) override { target_.SetPenColor(c); }
    void SetPenWidth(int w) override { target_.SetPenWidth(w); }
    void SetBrushColor(Color c) override { target_.SetBrushColor(c); }
    void SetBrushClear() override { target_.SetBrushClear(); }
    void Polygon(const IntPoint* p, int n) override { target_.Polygon(p, n); }
    void Ellipse(int l, int t, int r, int b) override { target_.Ellipse(l, t, r, b); }

protected:
    Canvas& target_;
};

struct RecordedPolygon {
    std::vector<IntPoint> points;
    Color pen = kBlack;
    int penWidth = 1;
    std::optional<Color> brush;  // empty: clear brush
    bool decoration = false;     // drawn while the frame draws decorations
};

// An open polyline (Polyline), or with real points a polygon or polyline of
// real points (RealPolygon, RealPolyline).
struct RecordedRealShape {
    std::vector<Point> points;
    bool closed = false;
    Color pen = kBlack;
    double penWidth = 1;
    std::optional<Color> brush;
    bool decoration = false;
};

struct RecordedPolyline {
    std::vector<IntPoint> points;
    Color pen = kBlack;
    int penWidth = 1;
    bool decoration = false;
};

struct RecordedEllipse {
    int left, top, right, bottom;
    Color pen;
    std::optional<Color> brush;
};

class RecordingCanvas final : public Canvas {
public:
    void SetPenColor(Color c) override { pen_ = c; }
    void SetPenWidth(int w) override {
        penWidth_ = w;
        realWidth_ = w;
    }
    void SetPenWidthReal(double w) override {
        Canvas::SetPenWidthReal(w);
        realWidth_ = w;
    }
    void SetBrushColor(Color c) override { brush_ = c; }
    void SetBrushClear() override { brush_.reset(); }
    void Polygon(const IntPoint* points, int count) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void Polyline(const IntPoint* points, int count) override;
    void SetDrawingDecorations(bool on) override { decorating_ = on; }
    // With realPoints set, the canvas takes real points and records them.
    bool WantsRealPoints() const override { return realPoints; }
    void RealPolygon(const Point* points, int count, const IntPoint* pixels, int pixelCount) override;
    void RealPolyline(const Point* points, int count) override;

    bool realPoints = false;
    std::vector<RecordedPolygon> polygons;
    std::vector<RecordedEllipse> ellipses;
    std::vector<RecordedPolyline> polylines;
    std::vector<RecordedRealShape> realShapes;

    // The tiles of the sweep: polygons drawn with the black 1-pixel pen.
    std::vector<RecordedPolygon> Tiles() const;

private:
    Color pen_ = kBlack;
    int penWidth_ = 1;
    double realWidth_ = 1;
    std::optional<Color> brush_ = kWhite;
    bool decorating_ = false;
};

}  // namespace tilora::test
