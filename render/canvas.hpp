// The drawing surface that a frame is painted on. The core draws only through
// this interface; the window, the exporters and the tests each provide one.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "model/design.hpp"
#include "model/numerics.hpp"

namespace tilora {

struct IntPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const IntPoint&, const IntPoint&) = default;
};

class Canvas {
public:
    virtual ~Canvas() = default;

    // A new canvas has a black pen of width 1 and a solid white brush.
    virtual void SetPenColor(Color c) = 0;
    virtual void SetPenWidth(int width) = 0;
    // Setting a brush colour also makes the brush solid.
    virtual void SetBrushColor(Color c) = 0;
    virtual void SetBrushClear() = 0;

    // Closed polygon through count points (the last joined to the first),
    // filled with the brush by the even-odd rule and outlined with the pen.
    virtual void Polygon(const IntPoint* points, int count) = 0;

    // Ellipse in the bounding rectangle; right and bottom are exclusive.
    virtual void Ellipse(int left, int top, int right, int bottom) = 0;

    // Open polyline through count points (the last is not joined to the
    // first), drawn with the pen; the brush is not used. By default each
    // segment is drawn as a two-point polygon, whose inside is empty.
    virtual void Polyline(const IntPoint* points, int count) {
        for (int k = 0; k + 1 < count; ++k) Polygon(points + k, 2);
    }

    // The canvas shows nothing outside the frame's area (0, 0)-(width,
    // height): a frame may then leave out the copies of the tile that lie
    // wholly outside it (beyond the reach of the pen) instead of handing them
    // over. Canvases that keep every shape (vector files, recordings) say no.
    virtual bool ShowsOnlyTheArea() const { return false; }

    // Real-valued drawing, for canvases that draw between pixels (anti-aliased
    // pictures, vector files). A canvas that says yes here gets every polygon
    // of a frame through RealPolygon instead of Polygon.
    virtual bool WantsRealPoints() const { return false; }

    // Closed polygon through count real points in the coordinates of the
    // integer calls: the integer point (x, y) is the centre of pixel (x, y).
    // pixels[0..pixelCount) is the polygon the classic frame draws for the
    // same tile (its outline points rounded to pixels), for canvases that
    // follow the pixel extent. By default the points are rounded to pixels
    // and drawn with Polygon.
    virtual void RealPolygon(const Point* points, int count, const IntPoint* pixels, int pixelCount) {
        (void)pixels;
        (void)pixelCount;
        thread_local std::vector<IntPoint> rounded;
        rounded.resize(static_cast<std::size_t>(std::max(count, 0)));
        for (int k = 0; k < count; ++k)
            rounded[static_cast<std::size_t>(k)] =
                IntPoint{RoundToPixel(points[k].x), RoundToPixel(points[k].y)};
        Polygon(rounded.data(), count);
    }

    // Open polyline through count real points, in the coordinates of
    // RealPolygon. By default the points are rounded to pixels and drawn with
    // Polyline.
    virtual void RealPolyline(const Point* points, int count) {
        thread_local std::vector<IntPoint> rounded;
        rounded.resize(static_cast<std::size_t>(std::max(count, 0)));
        for (int k = 0; k < count; ++k)
            rounded[static_cast<std::size_t>(k)] =
                IntPoint{RoundToPixel(points[k].x), RoundToPixel(points[k].y)};
        Polyline(rounded.data(), count);
    }

    // A pen width in pixels that need not be whole; 0 draws no outline. By
    // default rounded to a whole width of at least 1 pixel.
    virtual void SetPenWidthReal(double width) {
        SetPenWidth(width > 0 ? static_cast<int>(std::max(1.0, std::round(std::min(width, 1.0e6)))) : 0);
    }
};

}  // namespace tilora
