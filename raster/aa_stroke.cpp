#include "raster/aa_stroke.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tilora::raster {

namespace {

// The angle step of arcs of radius r that keeps chords within 1/50 pixel.
double ArcStep(double r) {
    constexpr double kTolerance = 0.02;
    if (r <= kTolerance) return std::numbers::pi;
    return 2.0 * std::acos(1.0 - kTolerance / r);
}

}  // namespace

void AddStroke(CoverageScanner& scanner, const Point* points, int count, bool closed, double width, double rowLo,
               double rowHi) {
    if (!(width > 0.0) || count < 2) return;
    const double r = 0.5 * width;
    // Consecutive distinct points only: a zero-length edge has no direction.
    thread_local std::vector<Point> p;
    thread_local std::vector<Point> unit;  // direction of edge i, from p[i] to p[i + 1]
    thread_local std::vector<double> length;  // of edge i (0 where its direction is not needed)
    p.clear();
    for (int i = 0; i < count; ++i)
        if (p.empty() || !(points[i] == p.back())) p.push_back(points[i]);
    if (closed && p.size() > 1 && p.front() == p.back()) p.pop_back();
    const int n = static_cast<int>(p.size());
    if (n < 2) return;
    const int edges = closed ? n : n - 1;
    // Pieces out of reach of the rows by more than 2r + 1 are left out (a
    // cut-off corner lies within 2r of its point).
    const double lo = rowLo - 2.0 * r - 1.0, hi = rowHi + 2.0 * r + 1.0;
    const auto far = [&](const Point& a, const Point& b) { return (a.y < lo && b.y < lo) || (a.y > hi && b.y > hi); };
    // The direction of an edge is needed only where the edge or a corner of
    // it reaches the rows: a strip of a tall polygon skips the rest.
    unit.resize(static_cast<std::size_t>(edges));
    length.resize(static_cast<std::size_t>(edges));
    const auto direction = [&](int i) {
        const Point& a = p[static_cast<std::size_t>(i)];
        const Point& b = p[static_cast<std::size_t>((i + 1) % n)];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double len = std::sqrt(dx * dx + dy * dy);
        unit[static_cast<std::size_t>(i)] = Point{dx / len, dy / len};  // NaN if broken: the scanner drops it
        length[static_cast<std::size_t>(i)] = len;
    };
    thread_local std::vector<unsigned char> known;
    known.assign(static_cast<std::size_t>(edges), 0);
    const auto need = [&](int i) {
        if (known[static_cast<std::size_t>(i)]) return;
        known[static_cast<std::size_t>(i)] = 1;
        direction(i);
    };
    for (int i = 0; i < edges; ++i) {
        if (far(p[static_cast<std::size_t>(i)], p[static_cast<std::size_t>((i + 1) % n)])) continue;
        // this edge and its neighbours (for its corners)
        need(i);
        if (i > 0 || closed) need(i > 0 ? i - 1 : edges - 1);
        if (i + 1 < edges || closed) need(i + 1 < edges ? i + 1 : 0);
    }
    // The other directions are never drawn with (edges out of reach only
    // move the pen), but they must be numbers.
    for (int i = 0; i < edges; ++i)
        if (!known[static_cast<std::size_t>(i)]) {
            unit[static_cast<std::size_t>(i)] = Point{1.0, 0.0};
            length[static_cast<std::size_t>(i)] = 0.0;
        }
    const double step = ArcStep(r);
    const double oneStep = std::cos(step);  // turns up to one step need no arc points

    // The band is the union of a rectangle per edge and, at every corner, a
    // wedge of a disc on the outer side of the turn, all running the same
    // way round. Edges shared by neighbouring pieces cancel, which leaves
    // two loops: the offset on one side forward and on the other backward,
    // each with arcs where it is outside a turn and a detour through the
    // corner where it is inside. That is what is added here, edge by edge.
    // Where the inside of a turn is short enough, the detour is cut off at
    // the point where the two offsets cross: the pieces overlap there, so
    // the band stays the same, with a third fewer edges for dense outlines.
    Point pen{};
    bool penDown = false;
    const auto moveTo = [&](Point q) {
        pen = q;
        penDown = true;
    };
    const auto lineTo = [&](Point q) {
        if (penDown) scanner.AddEdge(pen.x, pen.y, q.x, q.y);
        pen = q;
    };
    const auto offset = [&](const Point& v, const Point& u, double side) {
        return Point{v.x - side * r * u.y, v.y + side * r * u.x};
    };
    // The join at corner v from edge direction u1 to u2 on the given side,
    // from the offset of u1 to that of u2 (the latter not drawn).
    const auto join = [&](const Point& v, const Point& u1, const Point& u2, double side) {
        if (v.y < lo || v.y > hi) return;  // cannot reach the rows
        const double cross = u1.x * u2.y - u1.y * u2.x, dot = u1.x * u2.x + u1.y * u2.y;
        const bool outer = cross > 0.0 ? side < 0.0 : side > 0.0;
        if (!outer) {
            lineTo(v);
            return;
        }
        if (dot >= oneStep) return;  // a small turn: one chord
        const double a1 = std::atan2(side * u1.x, -side * u1.y);  // direction of side * (-u1.y, u1.x)
        const double turn = std::atan2(std::fabs(cross), dot);    // 0 .. pi
        const double delta = cross > 0.0 ? turn : -turn;          // the normals turn with the edges
        const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / step)));
        for (int k = 1; k < steps; ++k) {
            const double ang = a1 + delta * k / steps;
            lineTo(Point{v.x + r * std::cos(ang), v.y + r * std::sin(ang)});
        }
    };

    // The inner corner at v (turning left, from u1 to u2, on the +1 side):
    // where the two offsets cross, if that lies within the first half of
    // both edges (so that the cut-offs of neighbouring corners stay apart).
    const auto mitre = [&](const Point& v, const Point& u1, const Point& u2, double len1, double len2, Point& at) {
        const double cross = u1.x * u2.y - u1.y * u2.x, dot = u1.x * u2.x + u1.y * u2.y;
        if (!(cross > 0.0) || !(dot > -0.5)) return false;
        const double cut = r * cross / (1.0 + dot);  // r tan(turn / 2)
        if (!(cut <= 0.5 * len1 && cut <= 0.5 * len2)) return false;
        const Point e = offset(v, u1, 1.0);
        at = Point{e.x - cut * u1.x, e.y - cut * u1.y};
        return true;
    };
    Point cross{};

    // Side +1 forward.
    bool cutLast = false;  // the last corner was cut off
    for (int i = 0; i < edges; ++i) {
        const Point& a = p[static_cast<std::size_t>(i)];
        const Point& b = p[static_cast<std::size_t>((i + 1) % n)];
        const Point& u = unit[static_cast<std::size_t>(i)];
        if (i == 0) moveTo(offset(a, u, 1.0));
        if (far(a, b)) {  // nothing of it reaches the rows
            penDown = false;
        } else if (!penDown) {
            moveTo(offset(a, u, 1.0));
        }
        cutLast = false;
        if (closed || i + 1 < edges) {
            const std::size_t k = static_cast<std::size_t>((i + 1) % edges);
            const Point& u2 = unit[k];
            if (mitre(b, u, u2, length[static_cast<std::size_t>(i)], length[k], cross)) {
                lineTo(cross);
                cutLast = true;
            } else {
                lineTo(offset(b, u, 1.0));
                join(b, u, u2, 1.0);
                lineTo(offset(b, u2, 1.0));
            }
        } else {
            lineTo(offset(b, u, 1.0));
        }
    }
    if (cutLast) lineTo(offset(p[0], unit[0], 1.0));  // back to where the loop began
    // The end across, then side -1 backward.
    const Point& endU = unit[static_cast<std::size_t>(edges - 1)];
    const Point& endP = p[static_cast<std::size_t>(closed ? 0 : n - 1)];
    if (!closed) lineTo(offset(endP, endU, -1.0));
    for (int i = edges - 1; i >= 0; --i) {
        const Point& a = p[static_cast<std::size_t>(i)];
        const Point& b = p[static_cast<std::size_t>((i + 1) % n)];
        const Point& u = unit[static_cast<std::size_t>(i)];
        if (closed && i == edges - 1) moveTo(offset(b, u, -1.0));
        if (far(a, b)) {
            penDown = false;
        } else if (!penDown) {
            moveTo(offset(b, u, -1.0));
        }
        cutLast = false;
        if (closed || i > 0) {
            const std::size_t k = static_cast<std::size_t>((i + edges - 1) % edges);
            const Point& u0 = unit[k];
            // backwards along the edges: from direction -u to -u0
            const Point back{-u.x, -u.y}, back0{-u0.x, -u0.y};
            if (mitre(a, back, back0, length[static_cast<std::size_t>(i)], length[k], cross)) {
                lineTo(cross);
                cutLast = true;
            } else {
                lineTo(offset(a, u, -1.0));
                join(a, back, back0, 1.0);
                lineTo(offset(a, u0, -1.0));
            }
        } else {
            lineTo(offset(a, u, -1.0));
        }
    }
    if (cutLast) lineTo(offset(p[0], unit[static_cast<std::size_t>(edges - 1)], -1.0));
    if (!closed) lineTo(offset(p[0], unit[0], 1.0));  // the start across
}

void EllipsePolygon(double cx, double cy, double rx, double ry, std::vector<Point>& out) {
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    const double step = ArcStep(std::max(rx, ry));
    const int n = std::clamp(static_cast<int>(std::ceil(2.0 * std::numbers::pi / step)), 8, 4096);
    for (int k = 0; k < n; ++k) {
        const double ang = 2.0 * std::numbers::pi * k / n;
        out.push_back(Point{cx + rx * std::cos(ang), cy + ry * std::sin(ang)});
    }
}

}  // namespace tilora::raster
