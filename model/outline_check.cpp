#include "model/outline_check.hpp"

#include <algorithm>
#include <cmath>
#include <array>

#include "model/numerics.hpp"

namespace tilora {

namespace {

struct P {
    Extended x, y;
};

int Side(const P& a, const P& b, const P& c) {
    const Extended v = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    return (v > 0) - (v < 0);
}

// c lies within the bounding box of a-b (used for collinear points).
bool WithinBox(const P& a, const P& b, const P& c) {
    return std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= c.y &&
           c.y <= std::max(a.y, b.y);
}

// The closed segments a-b and c-d have a point in common.
bool SegmentsMeet(const P& a, const P& b, const P& c, const P& d) {
    const int s1 = Side(a, b, c), s2 = Side(a, b, d), s3 = Side(c, d, a), s4 = Side(c, d, b);
    if (s1 * s2 < 0 && s3 * s4 < 0) return true;
    if (s1 == 0 && WithinBox(a, b, c)) return true;
    if (s2 == 0 && WithinBox(a, b, d)) return true;
    if (s3 == 0 && WithinBox(c, d, a)) return true;
    if (s4 == 0 && WithinBox(c, d, b)) return true;
    return false;
}

}  // namespace

bool OutlineCrossesItself(const TileDesign& design) {
    const std::int32_t last = std::min<std::int32_t>(design.LastPointIndex, kOutlineCapacity - 1);
    // Fixed capacity: the check runs with every frame and allocates nothing.
    std::array<P, kOutlineCapacity> v;
    std::size_t n = 0;
    for (std::int32_t k = 0; k <= last; ++k) {
        const Point& q = design.Outline[static_cast<std::size_t>(k)];
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) return false;  // nothing sensible to say
        const P p{q.x, q.y};
        if (n > 0 && v[n - 1].x == p.x && v[n - 1].y == p.y) continue;
        v[n++] = p;
    }
    while (n > 1 && v[n - 1].x == v[0].x && v[n - 1].y == v[0].y) --n;
    if (n < 3) return false;
    // Bounding boxes first: most pairs of edges are far apart.
    struct Box {
        Extended x0, x1, y0, y1;
    };
    std::array<Box, kOutlineCapacity> box;
    for (std::size_t k = 0; k < n; ++k) {
        const P& a = v[k];
        const P& b = v[(k + 1) % n];
        box[k] = Box{std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
    }
    for (std::size_t i = 0; i < n; ++i) {
        const P& a = v[i];
        const P& b = v[(i + 1) % n];
        // The next edge folds back along this one.
        const P& c = v[(i + 2) % n];
        if (Side(a, b, c) == 0 && (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y) < 0) return true;
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;  // neighbours across the closing vertex
            if (box[i].x1 < box[j].x0 || box[j].x1 < box[i].x0 || box[i].y1 < box[j].y0 || box[j].y1 < box[i].y0)
                continue;
            if (SegmentsMeet(a, b, v[j], v[(j + 1) % n])) return true;
        }
    }
    return false;
}

}  // namespace tilora
