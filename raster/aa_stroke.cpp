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

double Shoelace(const Point* p, int n) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        const Point& a = p[i];
        const Point& b = p[i + 1 == n ? 0 : i + 1];
        s += a.x * b.y - b.x * a.y;
    }
    return s;
}

}  // namespace

void AddStroke(CoverageScanner& scanner, const Point* points, int count, bool closed, double width, double rowLo,
               double rowHi) {
    if (!(width > 0.0) || count < 2) return;
    const double r = 0.5 * width;
    // Consecutive distinct points only: a zero-length edge has no direction.
    thread_local std::vector<Point> p;
    p.clear();
    for (int i = 0; i < count; ++i)
        if (p.empty() || !(points[i] == p.back())) p.push_back(points[i]);
    if (closed && p.size() > 1 && p.front() == p.back()) p.pop_back();
    const int n = static_cast<int>(p.size());
    if (n < 2) return;
    const int edges = closed ? n : n - 1;
    const double lo = rowLo - r - 1.0, hi = rowHi + r + 1.0;
    const auto far = [&](const Point& a, const Point& b) {
        return (a.y < lo && b.y < lo) || (a.y > hi && b.y > hi);
    };
    // Rectangles run clockwise on screen (negative shoelace sum); so do the
    // join wedges below.
    for (int i = 0; i < edges; ++i) {
        const Point& a = p[static_cast<std::size_t>(i)];
        const Point& b = p[static_cast<std::size_t>((i + 1) % n)];
        if (far(a, b)) continue;
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        if (!(len > 0.0) || !std::isfinite(len)) continue;
        const double nx = -(b.y - a.y) / len * r, ny = (b.x - a.x) / len * r;
        scanner.AddEdge(a.x + nx, a.y + ny, b.x + nx, b.y + ny);
        scanner.AddEdge(b.x + nx, b.y + ny, b.x - nx, b.y - ny);
        scanner.AddEdge(b.x - nx, b.y - ny, a.x - nx, a.y - ny);
        scanner.AddEdge(a.x - nx, a.y - ny, a.x + nx, a.y + ny);
    }
    thread_local std::vector<Point> wedge;
    const double step = ArcStep(r);
    const double oneStep = std::cos(step);  // turns up to one step need no arc points
    for (int i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i) {
        const Point& v = p[static_cast<std::size_t>(i)];
        if (v.y < lo || v.y > hi) continue;
        const Point& a = p[static_cast<std::size_t>((i + n - 1) % n)];
        const Point& b = p[static_cast<std::size_t>((i + 1) % n)];
        const double l1 = std::hypot(v.x - a.x, v.y - a.y), l2 = std::hypot(b.x - v.x, b.y - v.y);
        if (!(l1 > 0.0 && l2 > 0.0) || !std::isfinite(l1 + l2)) continue;
        const double u1x = (v.x - a.x) / l1, u1y = (v.y - a.y) / l1;
        const double u2x = (b.x - v.x) / l2, u2y = (b.y - v.y) / l2;
        const double cross = u1x * u2y - u1y * u2x, dot = u1x * u2x + u1y * u2y;
        if (cross == 0.0 && dot > 0.0) continue;  // straight on: the rectangles meet
        // The outer side of the turn (a half-turn gets a half disc).
        const double side = cross > 0.0 ? -1.0 : 1.0;
        wedge.clear();
        wedge.push_back(v);
        if (dot >= oneStep) {  // a small turn: one chord
            wedge.push_back(Point{v.x - side * r * u1y, v.y + side * r * u1x});
            wedge.push_back(Point{v.x - side * r * u2y, v.y + side * r * u2x});
        } else {
            const double a1 = std::atan2(side * u1x, -side * u1y);  // direction of side * (-u1y, u1x)
            const double turn = std::atan2(std::fabs(cross), dot);  // 0 .. pi
            const double delta = cross > 0.0 ? turn : -turn;        // the normals turn with the edges
            const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / step)));
            for (int k = 0; k <= steps; ++k) {
                const double ang = a1 + delta * k / steps;
                wedge.push_back(Point{v.x + r * std::cos(ang), v.y + r * std::sin(ang)});
            }
        }
        if (Shoelace(wedge.data(), static_cast<int>(wedge.size())) > 0.0) std::reverse(wedge.begin(), wedge.end());
        scanner.AddPolygon(wedge.data(), static_cast<int>(wedge.size()));
    }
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
