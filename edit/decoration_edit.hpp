// Drawing and editing decorations with the mouse: turning a dragged stroke
// into a few smooth points, finding the decoration under the cursor, moving
// one. Everything here works in model units; the window converts pixels.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "model/decoration.hpp"

namespace tilora {

// A stroke is simplified so that it stays within this many screen pixels of
// what the mouse drew; divided by the display scale it is a model distance.
inline constexpr double StrokeTolerancePixels = 1.0;
// A click picks a decoration it misses by at most this many screen pixels.
inline constexpr double DecorationPickPixels = 6.0;

// The points of a polyline with as few points as keep every dropped point
// within tolerance of the kept ones (Ramer–Douglas–Peucker). The first and
// the last point are always kept; fewer than three points come back as they
// are.
std::vector<Point> SimplifiedStroke(std::span<const Point> points, double tolerance);

// The stroke with the jitter of the hand taken out: every inner point moves
// towards the middle of its neighbours (weights 1/4, 1/2, 1/4). The end points
// stay. With closed true the points form a ring and every point moves.
std::vector<Point> SmoothedStroke(std::span<const Point> points, bool closed = false);

// What a freehand drag through raw (model units, in drawing order) keeps:
// repeated points dropped, smoothed twice, simplified with tolerance. A drag
// that never left its first point gives that point alone.
std::vector<Point> FreehandStroke(std::span<const Point> raw, double tolerance);

// The same for a closed shape drawn in one drag: the ring is smoothed all
// round and the closing point (equal to the first) is not repeated. A drag
// that encloses nothing (fewer than three points kept) gives no points.
std::vector<Point> ClosedFreehandShape(std::span<const Point> raw, double tolerance);

// How far model point p lies from the drawn decoration: from its line (the
// centre line, whatever its width), and 0 inside a filled ellipse or shape.
double DistanceToDecoration(const Decoration& decoration, Point p);

// The topmost decoration (the last in the list, drawn last) that p touches:
// within tolerance of its line's edge (half the line width beyond its centre
// line) or inside its fill. Nothing when p touches none.
std::optional<std::size_t> DecorationAt(const DecorationList& decorations, Point p, double tolerance);

// Moves every point of the decoration by (dx, dy); radii and widths stay.
void MoveDecoration(Decoration& decoration, double dx, double dy);

struct ModelBox {
    double Left = 0.0;
    double Top = 0.0;
    double Right = 0.0;
    double Bottom = 0.0;
};

// The smallest axis-parallel box around the decoration's centre line (an
// ellipse: its centre plus and minus the radii).
ModelBox BoundingBox(const Decoration& decoration);

// The ellipse within the box spanned by two corners (a drag from one corner
// to the other): centre in the middle, half the sides as radii.
Decoration EllipseInBox(Point corner, Point oppositeCorner);

// Whether decorations of this kind can be filled: ellipses and shapes.
constexpr bool CanBeFilled(DecorationKind kind) {
    return kind == DecorationKind::Ellipse || kind == DecorationKind::Shape;
}

// Gives decoration the line width and colour of style and, where it can be
// filled, style's fill; its kind and geometry stay. What the style does not
// use is left at its default (the fixed colour of "dunkler als die Kachel",
// the fill colour of no fill), as the tile file stores it.
void ApplyStyle(Decoration& decoration, const Decoration& style);

// The polygon the outline of an ellipse is drawn and hit-tested as (the
// points in order, the last not repeating the first).
std::vector<Point> EllipseRim(const Decoration& ellipse, int pointCount = 64);

}  // namespace tilora
