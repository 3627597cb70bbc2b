/*
 * Clips a polygon against the rectangle one side at a time, each pass turning a vertex list of
 * doubles into the next, two lists taking turns; WithinMagnitude checks the vertices against a
 * limit.
 */
#include "raster/polygon_clip.hpp"

#include <cmath>
#include <cstdlib>

namespace tilora {

namespace {

struct DPoint {
    double x, y;
};

// Walks the closed polygon's edges prev -> cur (the first edge starts at the last vertex): an edge
// entering the half-plane adds its crossing and cur, one leaving adds only its crossing, one
// wholly outside adds nothing. An empty list stays empty.
template <class Inside, class Cross>
void ClipEdge(const std::vector<DPoint>& in, std::vector<DPoint>& out, Inside inside, Cross cross) {
    out.clear();
    const std::size_t n = in.size();
    for (std::size_t k = 0; k < n; ++k) {
        const DPoint& cur = in[k];
        const DPoint& prev = in[(k + n - 1) % n];
        const bool curIn = inside(cur), prevIn = inside(prev);
        if (curIn) {
            if (!prevIn) out.push_back(cross(prev, cur));
            out.push_back(cur);
        } else if (prevIn) {
            out.push_back(cross(prev, cur));
        }
    }
}

}  // namespace

bool WithinMagnitude(const IntPoint* points, int count, std::int32_t limit) {
    for (int k = 0; k < count; ++k)
        if (std::abs(static_cast<long long>(points[k].x)) > limit ||
            std::abs(static_cast<long long>(points[k].y)) > limit)
            return false;
    return true;
}

void ClipPolygon(const IntPoint* points, int count, const ClipRect& r, std::vector<IntPoint>& out) {
    std::vector<DPoint> a, b;
    a.reserve(static_cast<std::size_t>(count) * 2 + 8);
    for (int k = 0; k < count; ++k) a.push_back({static_cast<double>(points[k].x), static_cast<double>(points[k].y)});
    const auto atX = [](double x) {
        return [x](const DPoint& p, const DPoint& q) {
            // Called only for an edge whose ends lie on either side of x, so q.x differs from p.x
            // and there is no division by zero.
            const double t = (x - p.x) / (q.x - p.x);
            return DPoint{x, p.y + t * (q.y - p.y)};
        };
    };
    const auto atY = [](double y) {
        return [y](const DPoint& p, const DPoint& q) {
            const double t = (y - p.y) / (q.y - p.y);
            return DPoint{p.x + t * (q.x - p.x), y};
        };
    };
    // The passes alternate a -> b -> a, so the clipped polygon ends in a.
    ClipEdge(a, b, [&](const DPoint& p) { return p.x >= r.left; }, atX(r.left));
    ClipEdge(b, a, [&](const DPoint& p) { return p.x <= r.right; }, atX(r.right));
    ClipEdge(a, b, [&](const DPoint& p) { return p.y >= r.top; }, atY(r.top));
    ClipEdge(b, a, [&](const DPoint& p) { return p.y <= r.bottom; }, atY(r.bottom));
    out.clear();
    for (const DPoint& p : a)
        out.push_back(IntPoint{static_cast<std::int32_t>(std::lround(p.x)), static_cast<std::int32_t>(std::lround(p.y))});
}

}  // namespace tilora
