// Built with -ffp-contract=off (see CMakeLists.txt): a fused multiply-add in
// one direction but not the other would break the bit-exact reversal.
#include "render/smooth_edge.hpp"

#include <cmath>

#include "model/plane_geometry.hpp"

namespace tilora {

namespace {

// Knot spacing of the centripetal spline: the square root of the distance.
// hypot is zero only for equal points, so distinct points never divide by 0.
double KnotStep(const Point& a, const Point& b) { return std::sqrt(std::hypot(b.x - a.x, b.y - a.y)); }

// The Bézier control point at u[i] of the span from u[i] to u[i + dir]
// (dir = +1 or -1) among n distinct consecutive points. The tangent at an
// interior point is that of the Barry-Goldman (centripetal Catmull-Rom)
// spline; at an end point it is that of the parabola through the end point
// and the next two points. Both directions of a span call this with the
// same points in the same roles, so reversal gives bit-identical results.
Point ControlPoint(const Point* u, int n, int i, int dir) {
    const Point p = u[i], q = u[i + dir];
    const double dq = KnotStep(p, q);
    const int behind = i - dir, beyond = i + 2 * dir;
    double mx, my;
    if (behind >= 0 && behind < n) {
        const Point r = u[behind];
        const double dr = KnotStep(r, p);
        mx = ((q.x - p.x) / dq + (p.x - r.x) / dr) - (q.x - r.x) / (dr + dq);
        my = ((q.y - p.y) / dq + (p.y - r.y) / dr) - (q.y - r.y) / (dr + dq);
    } else if (beyond >= 0 && beyond < n) {
        const Point s = u[beyond];
        const double ds = KnotStep(q, s);
        const double fx = (q.x - p.x) / dq, fy = (q.y - p.y) / dq;
        mx = fx - dq * ((s.x - q.x) / ds - fx) / (dq + ds);
        my = fy - dq * ((s.y - q.y) / ds - fy) / (dq + ds);
    } else {
        mx = (q.x - p.x) / dq;
        my = (q.y - p.y) / dq;
    }
    const double third = dq / 3.0;
    return Point{p.x + mx * third, p.y + my * third};
}

}  // namespace

void SmoothEdgeSpans(const Point* points, int count, std::vector<CubicSpan>& out) {
    if (count < 2) return;
    // The distinct points (runs of equal points collapse to one) and, for
    // each original point, its index among them.
    std::vector<Point> u;
    std::vector<int> at(static_cast<std::size_t>(count));
    u.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (u.empty() || !(points[i] == u.back())) u.push_back(points[i]);
        at[static_cast<std::size_t>(i)] = static_cast<int>(u.size()) - 1;
    }
    const int n = static_cast<int>(u.size());
    for (int i = 0; i + 1 < count; ++i) {
        const int k = at[static_cast<std::size_t>(i)];
        if (k == at[static_cast<std::size_t>(i) + 1]) {
            const Point p = u[static_cast<std::size_t>(k)];
            out.push_back(CubicSpan{p, p, p, p});
            continue;
        }
        out.push_back(CubicSpan{u[static_cast<std::size_t>(k)], ControlPoint(u.data(), n, k, +1),
                                ControlPoint(u.data(), n, k + 1, -1), u[static_cast<std::size_t>(k) + 1]});
    }
}

Point SpanSample(const CubicSpan& span, int j, int n) {
    if (j <= 0) return span.start;
    if (j >= n) return span.end;
    // t and s = 1 - t both come straight from integers, so the reversed span
    // evaluated at n - j sees the same two numbers with their roles swapped;
    // each sum below is symmetric in that swap.
    const double t = static_cast<double>(j) / n, s = static_cast<double>(n - j) / n;
    const double a = s * s * s, d = t * t * t;
    const double b = 3.0 * (s * s) * t, c = 3.0 * (t * t) * s;
    return Point{(a * span.start.x + d * span.end.x) + (b * span.control1.x + c * span.control2.x),
                 (a * span.start.y + d * span.end.y) + (b * span.control1.y + c * span.control2.y)};
}

void FlattenSmoothEdge(const Point* points, int count, int samplesPerSpan, std::vector<Point>& out) {
    if (count < 2) {
        out.insert(out.end(), points, points + (count > 0 ? count : 0));
        return;
    }
    const int n = samplesPerSpan < 1 ? 1 : samplesPerSpan;
    std::vector<CubicSpan> spans;
    spans.reserve(static_cast<std::size_t>(count) - 1);
    SmoothEdgeSpans(points, count, spans);
    out.push_back(points[0]);
    for (const CubicSpan& span : spans)
        for (int j = 1; j <= n; ++j) out.push_back(SpanSample(span, j, n));
}

namespace {

// The points of edge k of a closed outline: k * stride .. (k + 1) * stride,
// the last edge ending at point 0.
void EdgePoints(const Point* outline, int segments, int stride, int k, std::vector<Point>& edge) {
    edge.assign(outline + static_cast<std::ptrdiff_t>(k) * stride,
                outline + static_cast<std::ptrdiff_t>(k + 1) * stride);
    edge.push_back(k + 1 == segments ? outline[0] : outline[static_cast<std::ptrdiff_t>(k + 1) * stride]);
}

}  // namespace

void FlattenSmoothOutline(const Point* outline, int segments, int stride, int samplesPerSpan,
                          std::vector<Point>& out) {
    if (segments < 1 || stride < 1) return;
    std::vector<Point> edge, flat;
    for (int k = 0; k < segments; ++k) {
        EdgePoints(outline, segments, stride, k, edge);
        flat.clear();
        FlattenSmoothEdge(edge.data(), static_cast<int>(edge.size()), samplesPerSpan, flat);
        out.insert(out.end(), flat.begin(), flat.end() - 1);  // the next edge starts at the corner
    }
}

void SmoothOutlineSpans(const Point* outline, int segments, int stride, std::vector<CubicSpan>& out) {
    if (segments < 1 || stride < 1) return;
    std::vector<Point> edge;
    for (int k = 0; k < segments; ++k) {
        EdgePoints(outline, segments, stride, k, edge);
        SmoothEdgeSpans(edge.data(), static_cast<int>(edge.size()), out);
    }
}

namespace {

// The distance of p from the stretch from a to b.
double AwayFromChord(const Point& p, const Point& a, const Point& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, px = p.x - a.x, py = p.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0.0 ? (px * dx + py * dy) / len2 : 0.0;
    t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
    return std::hypot(px - t * dx, py - t * dy);
}

}  // namespace

int SpanSamplesWithin(const CubicSpan& span, double tolerance, int maxSamples) {
    const int most = maxSamples < 1 ? 1 : maxSamples;
    if (!(tolerance > 0.0)) return most;
    // The curve lies in the hull of its four points: within the tolerance of
    // the chord when both control points are. Measured from both ends, so
    // that the reversed span sees the same largest distance.
    const double away = std::fmax(std::fmax(AwayFromChord(span.control1, span.start, span.end),
                                            AwayFromChord(span.control2, span.start, span.end)),
                                  std::fmax(AwayFromChord(span.control2, span.end, span.start),
                                            AwayFromChord(span.control1, span.end, span.start)));
    if (away <= tolerance * (1.0 + 0x1p-24)) return 1;
    // Each second difference taken as (outer + outer) - 2 middle: the
    // reversed span computes the same two values.
    const double d1 = std::hypot((span.start.x + span.control2.x) - 2.0 * span.control1.x,
                                 (span.start.y + span.control2.y) - 2.0 * span.control1.y);
    const double d2 = std::hypot((span.control1.x + span.end.x) - 2.0 * span.control2.x,
                                 (span.control1.y + span.end.y) - 2.0 * span.control2.y);
    // The steps sit a little off the whole numbers: points on a grid (a tile
    // dragged by whole pixels) often give a whole root, where the rounding
    // of a moved copy of the span could tip the count either way.
    const double n = std::ceil(std::sqrt(0.75 * std::fmax(d1, d2) / tolerance) * (1.0 - 0x1p-24));
    if (!(n < most)) return most;  // also NaN
    return n < 1.0 ? 1 : static_cast<int>(n);
}

void FlattenSmoothSpans(const std::vector<CubicSpan>& spans, double tolerance, int maxSamples,
                        std::vector<Point>& out) {
    for (const CubicSpan& span : spans) {
        const int n = SpanSamplesWithin(span, tolerance, maxSamples);
        out.push_back(span.start);
        for (int j = 1; j < n; ++j) out.push_back(SpanSample(span, j, n));
    }
}

double SmoothBulge(const std::vector<CubicSpan>& spans) {
    double bulge = 0;
    for (const CubicSpan& s : spans)
        for (const Point& c : {s.control1, s.control2}) {
            const double away = DistanceToSegment(c, s.start, s.end);
            if (!(away <= bulge)) bulge = std::isnan(away) ? HUGE_VAL : away;
        }
    return bulge;
}

}  // namespace tilora
