/*
 * Records each drawing call into the public vectors together with the pen, width, brush and
 * decoration state current at that moment. The inline setters in the header keep that state in
 * private fields. Tests read the vectors after drawing, or call Tiles() to keep only the tile
 * fills.
 */
#include "support/recording_canvas.hpp"

namespace tilora::test {

void RecordingCanvas::Polygon(const IntPoint* points, int count) {
    RecordedPolygon p;
    // A negative count is treated as zero, so the record gets an empty point list.
    p.points.assign(points, points + (count > 0 ? count : 0));
    p.pen = pen_;
    p.penWidth = penWidth_;
    p.brush = brush_;
    p.decoration = decorating_;
    polygons.push_back(std::move(p));
}

void RecordingCanvas::Polyline(const IntPoint* points, int count) {
    RecordedPolyline p;
    p.points.assign(points, points + (count > 0 ? count : 0));
    p.pen = pen_;
    p.penWidth = penWidth_;
    p.decoration = decorating_;
    polylines.push_back(std::move(p));
}

void RecordingCanvas::RealPolygon(const Point* points, int count, const IntPoint* pixels, int pixelCount) {
    // Without realPoints the call goes to the base class's default instead of being recorded as a
    // real shape.
    if (!realPoints) {
        Canvas::RealPolygon(points, count, pixels, pixelCount);
        return;
    }
    // The width stored is realWidth_, which both SetPenWidth and SetPenWidthReal update; penWidth_
    // follows only SetPenWidth.
    realShapes.push_back(RecordedRealShape{std::vector<Point>(points, points + (count > 0 ? count : 0)), true, pen_,
                                           realWidth_, brush_, decorating_});
}

void RecordingCanvas::RealPolyline(const Point* points, int count) {
    if (!realPoints) {
        Canvas::RealPolyline(points, count);
        return;
    }
    // Polylines are recorded open and without a brush, whatever brush is currently set.
    realShapes.push_back(RecordedRealShape{std::vector<Point>(points, points + (count > 0 ? count : 0)), false, pen_,
                                           realWidth_, std::nullopt, decorating_});
}

void RecordingCanvas::Ellipse(int left, int top, int right, int bottom) {
    ellipses.push_back(RecordedEllipse{left, top, right, bottom, pen_, brush_});
}

// Tiles are recognised only by their style: a black pen of width 1 and a set brush. Clear-brush
// outlines and thicker or coloured strokes are left out.
std::vector<RecordedPolygon> RecordingCanvas::Tiles() const {
    std::vector<RecordedPolygon> out;
    for (const RecordedPolygon& p : polygons)
        if (p.pen == kBlack && p.penWidth == 1 && p.brush) out.push_back(p);
    return out;
}

}  // namespace tilora::test
