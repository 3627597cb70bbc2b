/*
 * Geometry for hand-drawn decorations: turning raw pointer strokes into open strokes or closed
 * shapes, hit-testing, moving, bounding and restyling them. Raw input passes through repeat
 * removal, two rounds of neighbour averaging, then tolerance-based point dropping. Hit-testing
 * measures distance to outlines, with filled ellipses and shapes counting any inside point as
 * distance 0.
 */
#include "edit/decoration_edit.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/plane_geometry.hpp"

namespace tilora {

namespace {

// An empty list is infinitely far. A single point is measured directly. Closing the ring only adds
// the last-to-first segment when there are at least three points.
double DistanceToPolyline(Point p, std::span<const Point> points, bool closed) {
    if (points.empty()) return INFINITY;
    double best = Distance(p, points.front());
    for (std::size_t i = 1; i < points.size(); ++i) best = std::min(best, DistanceToSegment(p, points[i - 1], points[i]));
    if (closed && points.size() > 2) best = std::min(best, DistanceToSegment(p, points.back(), points.front()));
    return best;
}

// Marks in keep each point that must stay so that no dropped point lies farther than tolerance
// from the segment between its kept neighbours; the caller must already mark first and last.
void Simplify(std::span<const Point> points, std::size_t first, std::size_t last, double tolerance,
              std::vector<bool>& keep) {
    // An explicit stack: a long stroke must not recurse once per point.
    std::vector<std::pair<std::size_t, std::size_t>> spans{{first, last}};
    while (!spans.empty()) {
        const auto [from, to] = spans.back();
        spans.pop_back();
        // Spans with no interior point have nothing to drop.
        if (to <= from + 1) continue;
        double farthest = -1.0;
        std::size_t at = from;
        for (std::size_t i = from + 1; i < to; ++i) {
            const double d = DistanceToSegment(points[i], points[from], points[to]);
            if (d > farthest) {
                farthest = d;
                at = i;
            }
        }
        // If even the farthest interior point is within tolerance, every interior point of this
        // span is dropped; otherwise that point is kept and both halves are checked again.
        if (farthest <= tolerance) continue;
        keep[at] = true;
        spans.emplace_back(from, at);
        spans.emplace_back(at, to);
    }
}

// Only consecutive equal points collapse; a point revisited later stays.
std::vector<Point> WithoutRepeats(std::span<const Point> raw) {
    std::vector<Point> points;
    points.reserve(raw.size());
    for (const Point& p : raw)
        if (points.empty() || !(points.back() == p)) points.push_back(p);
    return points;
}

}  // namespace

// Fewer than three points cannot be thinned and are returned unchanged.
std::vector<Point> SimplifiedStroke(std::span<const Point> points, double tolerance) {
    if (points.size() < 3) return {points.begin(), points.end()};
    std::vector<bool> keep(points.size(), false);
    keep.front() = keep.back() = true;
    Simplify(points, 0, points.size() - 1, tolerance, keep);
    std::vector<Point> kept;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (keep[i]) kept.push_back(points[i]);
    return kept;
}

// Each point becomes a 1-2-1 weighted average of its unsmoothed neighbours. For example,
// (0,0),(4,0),(4,4) gives a middle point of (3,1). Open strokes keep both ends in place; closed
// ones wrap around.
std::vector<Point> SmoothedStroke(std::span<const Point> points, bool closed) {
    std::vector<Point> out(points.begin(), points.end());
    const std::size_t n = points.size();
    if (n < 3) return out;
    for (std::size_t i = 0; i < n; ++i) {
        if (!closed && (i == 0 || i == n - 1)) continue;
        const Point before = points[(i + n - 1) % n];
        const Point after = points[(i + 1) % n];
        out[i] = Point{0.25 * before.x + 0.5 * points[i].x + 0.25 * after.x,
                       0.25 * before.y + 0.5 * points[i].y + 0.25 * after.y};
    }
    return out;
}

std::vector<Point> FreehandStroke(std::span<const Point> raw, double tolerance) {
    std::vector<Point> points = WithoutRepeats(raw);
    // Smoothing runs twice before simplifying, so simplification sees the softened curve rather
    // than the pointer's jitter.
    points = SmoothedStroke(SmoothedStroke(points));
    return SimplifiedStroke(points, tolerance);
}

std::vector<Point> ClosedFreehandShape(std::span<const Point> raw, double tolerance) {
    std::vector<Point> points = WithoutRepeats(raw);
    while (points.size() > 1 && points.back() == points.front()) points.pop_back();
    points = SmoothedStroke(SmoothedStroke(points, true), true);
    // With fewer than three points there is no ring to cut open.
    if (points.size() < 3) return points;
    // The ring cut open at its first point, simplified, and closed again.
    points.push_back(points.front());
    std::vector<Point> kept = SimplifiedStroke(points, tolerance);
    kept.pop_back();
    // A drag out and back along one line encloses nothing.
    if (kept.size() < 3) return {};
    return kept;
}

// Places pointCount points evenly by angle around the centre stored as the first point. Returns
// nothing for a centreless ellipse or fewer than three points.
std::vector<Point> EllipseRim(const Decoration& e, int pointCount) {
    std::vector<Point> rim;
    if (e.Points.empty() || pointCount < 3) return rim;
    const Point c = e.Points.front();
    rim.reserve(static_cast<std::size_t>(pointCount));
    for (int k = 0; k < pointCount; ++k) {
        const double a = 2 * std::numbers::pi * k / pointCount;
        rim.push_back(Point{c.x + e.RadiusX * std::cos(a), c.y + e.RadiusY * std::sin(a)});
    }
    return rim;
}

double DistanceToDecoration(const Decoration& d, Point p) {
    switch (d.Kind) {
        case DecorationKind::Freehand:
        case DecorationKind::Line: return DistanceToPolyline(p, d.Points, false);
        case DecorationKind::Ellipse: {
            if (d.Points.empty()) return INFINITY;
            const Point c = d.Points.front();
            // In coordinates scaled by the radii, the ellipse is the unit disc. A zero radius
            // skips this test and falls back to the rim.
            if (d.Filled && d.RadiusX > 0 && d.RadiusY > 0) {
                const double u = (p.x - c.x) / d.RadiusX;
                const double v = (p.y - c.y) / d.RadiusY;
                if (u * u + v * v <= 1.0) return 0.0;
            }
            return DistanceToPolyline(p, EllipseRim(d), true);
        }
        case DecorationKind::Shape:
            if (d.Filled && d.Points.size() > 2 && InsideEvenOdd(p, d.Points)) return 0.0;
            return DistanceToPolyline(p, d.Points, true);
    }
    return INFINITY;
}

// Searches from the end, so a later entry wins where decorations overlap. The stroke's half width
// widens the hit: a tolerance of 3 and a width of 4 hits within 5. A negative width counts as 0.
std::optional<std::size_t> DecorationAt(const DecorationList& decorations, Point p, double tolerance) {
    for (std::size_t i = decorations.size(); i-- > 0;) {
        const Decoration& d = decorations[i];
        if (DistanceToDecoration(d, p) <= tolerance + std::max(0.0, d.LineWidth) / 2) return i;
    }
    return std::nullopt;
}

void MoveDecoration(Decoration& d, double dx, double dy) {
    for (Point& p : d.Points) {
        p.x += dx;
        p.y += dy;
    }
}

// An empty decoration gives a default box. An ellipse uses absolute radii, so the box stays
// ordered whatever their sign.
ModelBox BoundingBox(const Decoration& d) {
    if (d.Points.empty()) return {};
    if (d.Kind == DecorationKind::Ellipse) {
        const Point c = d.Points.front();
        const double rx = std::abs(d.RadiusX);
        const double ry = std::abs(d.RadiusY);
        return {c.x - rx, c.y - ry, c.x + rx, c.y + ry};
    }
    ModelBox box{d.Points.front().x, d.Points.front().y, d.Points.front().x, d.Points.front().y};
    for (const Point& p : d.Points) {
        box.Left = std::min(box.Left, p.x);
        box.Top = std::min(box.Top, p.y);
        box.Right = std::max(box.Right, p.x);
        box.Bottom = std::max(box.Bottom, p.y);
    }
    return box;
}

namespace {
// A colour derived from the tile keeps no fixed colour of its own.
DecorationColour Normalised(DecorationColour c) {
    if (c.DarkerThanTile) c.Fixed = kBlack;
    return c;
}
}  // namespace

void ApplyStyle(Decoration& d, const Decoration& style) {
    d.LineWidth = style.LineWidth;
    d.LineColour = Normalised(style.LineColour);
    // Kinds that cannot be filled keep their own fill fields untouched.
    if (!CanBeFilled(d.Kind)) return;
    d.Filled = style.Filled;
    // An unfilled style resets the fill colour to its default, so no stale fill colour is carried
    // over.
    d.FillColour = style.Filled ? Normalised(style.FillColour) : DecorationColour{};
}

// Either pair of opposite corners works: (0,0) and (10,4) give centre (5,2) and radii 5 and 2.
Decoration EllipseInBox(Point corner, Point opposite) {
    Decoration e;
    e.Kind = DecorationKind::Ellipse;
    e.Points = {Point{(corner.x + opposite.x) / 2, (corner.y + opposite.y) / 2}};
    e.RadiusX = std::abs(opposite.x - corner.x) / 2;
    e.RadiusY = std::abs(opposite.y - corner.y) / 2;
    return e;
}

}  // namespace tilora
