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

// A figure drawn alike at many places (the decorations of the copies of a
// tile that share one turn or mirror): its shapes in pixels relative to a
// place, each with its own pen and brush. A colour "darker than the tile" is
// taken from the fill of the copy each place belongs to.
struct FigureShape {
    const IntPoint* points = nullptr;
    int count = 0;
    bool closed = false;  // a polygon (filled by the even-odd rule, outlined); else an open polyline
    bool filled = false;  // polygons: with a solid brush
    double penWidth = 1;  // pixels, as SetPenWidthReal takes it
    DecorationColour pen{};
    DecorationColour brush{};
};

struct Figure {
    const FigureShape* shapes = nullptr;
    int count = 0;
};

struct FigurePlace {
    IntPoint offset;  // added to every point of the figure
    int figure = 0;   // into the figures of the call
    Color tileFill = kWhite;
};

// How far, in pixels, the chords that draw a smooth edge may stray from its
// curve: on a canvas of real points that may be drawn at any scale (vector
// output), and on one that makes pixels, rounded to pixel centres or
// anti-aliased (see Canvas::SmoothEdgeTolerance).
inline constexpr double kSmoothTolerancePixels = 0.1;
inline constexpr double kSmoothTolerancePixelCanvas = 0.25;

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

    // The same small figure at many places, as one call: the closed polygon
    // shape[0..count) moved by each of places[0..placeCount), drawn in that
    // order with the current pen and brush. By default one Polygon per place.
    virtual void PolygonAt(const IntPoint* shape, int count, const IntPoint* places, int placeCount) {
        thread_local std::vector<IntPoint> moved;
        moved.resize(static_cast<std::size_t>(std::max(count, 0)));
        for (int p = 0; p < placeCount; ++p) {
            for (int k = 0; k < count; ++k)
                moved[static_cast<std::size_t>(k)] = IntPoint{shape[k].x + places[p].x, shape[k].y + places[p].y};
            Polygon(moved.data(), count);
        }
    }

    // The ellipse in [left, right) x [top, bottom) moved by each of
    // places[0..placeCount), drawn in that order. By default one Ellipse per
    // place.
    virtual void EllipseAt(int left, int top, int right, int bottom, const IntPoint* places, int placeCount) {
        for (int p = 0; p < placeCount; ++p)
            Ellipse(left + places[p].x, top + places[p].y, right + places[p].x, bottom + places[p].y);
    }

    // The line from a to b with the pen, in dashes: of its pixels, counted in
    // steps along the line's longer axis from a, those whose step k has
    // k mod (dash + gap) < dash. By default each dash is a two-point polygon
    // from its first step's pixel to its last's.
    virtual void DashedLine(IntPoint a, IntPoint b, int dash, int gap) {
        const std::int64_t dx = std::int64_t{b.x} - a.x, dy = std::int64_t{b.y} - a.y;
        const bool alongX = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
        const std::int64_t len = alongX ? (dx < 0 ? -dx : dx) : (dy < 0 ? -dy : dy);
        if (dash <= 0 || gap < 0) return;
        const auto at = [&](std::int64_t k) {  // the pixel of step k on the line from a
            if (len == 0) return a;
            const std::int64_t major = alongX ? dx : dy, minor = alongX ? dy : dx;
            const std::int64_t m = major < 0 ? -k : k;
            const auto n = static_cast<std::int64_t>(
                std::floor(static_cast<double>(minor) * static_cast<double>(k) / static_cast<double>(len)));
            return alongX ? IntPoint{static_cast<std::int32_t>(a.x + m), static_cast<std::int32_t>(a.y + n)}
                          : IntPoint{static_cast<std::int32_t>(a.x + n), static_cast<std::int32_t>(a.y + m)};
        };
        for (std::int64_t k = 0; k <= len; k += std::int64_t{dash} + gap) {
            const IntPoint segment[2] = {at(k), at(std::min(len, k + dash - 1))};
            Polygon(segment, 2);
        }
    }

    // Many dashed lines with one dash pattern: line k from ends[2k] to
    // ends[2k + 1], each as DashedLine draws it. By default one DashedLine
    // per line.
    virtual void DashedLines(const IntPoint* ends, int lineCount, int dash, int gap) {
        for (int k = 0; k < lineCount; ++k) DashedLine(ends[2 * k], ends[2 * k + 1], dash, gap);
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

    // Whether RealPolygon draws a polygon the same without the points that
    // lie on the straight line through their neighbours (the canvas drops
    // them itself): a frame may then hand over only the outline's corners.
    // The first and the last point are always handed over.
    virtual bool DropsPointsOnStraightLines() const { return false; }

    // How far, in pixels, the straight chords that draw a smooth edge may
    // stray from its curve on this canvas. A canvas that rounds every corner
    // to a pixel centre moves it by up to half a pixel anyway: a quarter
    // pixel more of chord hides in that. One that draws real points gets a
    // tenth of a pixel, unless it makes anti-aliased pixels itself (there a
    // quarter pixel moves a border's shading within its pixels, which does
    // not show at the picture's own size).
    virtual double SmoothEdgeTolerance() const {
        return WantsRealPoints() ? kSmoothTolerancePixels : kSmoothTolerancePixelCanvas;
    }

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

    // The frame tells when it draws decorations over its tiles (on) and when
    // it is done with them (off): a canvas that keeps the tiles' fills apart
    // or reads polygons as tile outlines treats what comes between as plain
    // shapes drawn on top.
    virtual void SetDrawingDecorations(bool on) { (void)on; }

    // Figures at many places, as one call: each place draws its figure moved
    // by its offset, shape by shape, with the shapes' pens and brushes (as
    // SetPenColor / SetBrushColor / SetPenWidthReal and Polygon / Polyline
    // would); places in order. With `under` given, pixels that have that
    // colour before the call keep it (the tiles' borders stay on top). A
    // canvas that takes the call returns true; it may leave out places that
    // cannot show, and leaves its pen and brush as they were. By default
    // nothing is drawn and the answer is false: the frame then draws every
    // copy's decorations through the other calls, mapped point by point.
    virtual bool FiguresAt(const Figure* figures, int figureCount, const FigurePlace* places, int placeCount,
                           const Color* under) {
        (void)figures;
        (void)figureCount;
        (void)places;
        (void)placeCount;
        (void)under;
        return false;
    }

    // A pen width in pixels that need not be whole; 0 draws no outline. By
    // default rounded to a whole width of at least 1 pixel.
    virtual void SetPenWidthReal(double width) {
        SetPenWidth(width > 0 ? static_cast<int>(std::max(1.0, std::round(std::min(width, 1.0e6)))) : 0);
    }
};

}  // namespace tilora
