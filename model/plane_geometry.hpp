// Small plane geometry on model points, shared by the renderer (how far
// decorations reach) and the editor (what a click hits).
#pragma once

#include <algorithm>
#include <cmath>
#include <span>

#include "model/basics.hpp"

namespace tilora {

inline double Distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The point of the segment from a to b nearest to p.
inline Point NearestOnSegment(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    if (!(length2 > 0)) return a;
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0);
    return Point{a.x + t * dx, a.y + t * dy};
}

inline double DistanceToSegment(Point p, Point a, Point b) { return Distance(p, NearestOnSegment(p, a, b)); }

// Whether a path from `last` through p to `next` runs straight on at p:
// onwards in the same direction, turning by at most `tolerance` (the cross
// product of the two steps against their dot product).
inline bool RunsStraightOn(Point last, Point p, Point next, double tolerance) {
    const double ax = p.x - last.x, ay = p.y - last.y;
    const double bx = next.x - p.x, by = next.y - p.y;
    const double dot = ax * bx + ay * by;
    return dot > 0.0 && std::fabs(ax * by - ay * bx) <= tolerance * dot;
}

// Whether p lies inside the closed polygon, by the even-odd rule (as tiles
// and shapes are filled).
inline bool InsideEvenOdd(Point p, std::span<const Point> polygon) {
    bool inside = false;
    if (polygon.empty()) return false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point a = polygon[i];
        const Point b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

}  // namespace tilora
