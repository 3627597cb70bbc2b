// Smooth tile edges: the curve through the points of one edge.
//
// Every edge of a tile (corner, interior points, corner) is drawn as a
// centripetal Catmull-Rom spline through its points. The tangent at an
// interior point comes from its two neighbours; the tangent at a corner comes
// from the parabola through the corner and the next two points of the same
// edge. So the curve of an edge depends on that edge's points only, and
//  - moving, turning or mirroring the points moves, turns or mirrors the
//    curve (the knot spacing uses distances only),
//  - reversing the order of the points gives the same curve run backwards,
// which keeps partner edges exact images of each other: a smoothed tile still
// tiles the plane.
//
// What holds exactly in floating point (not merely up to rounding):
//  - every span starts and ends exactly on its two points, and flattened
//    samples 0 and n of a span are exactly those points;
//  - reversal: the spans of the reversed sequence are the reversed spans with
//    bit-identical control points, and the flattened points of the reversed
//    sequence are bit for bit the flattened points in reverse order (the
//    same operations run on the same values in both directions, and this
//    file is compiled without contracting multiply-adds).
// Invariance under rigid motions and reflections holds up to rounding (about
// 1e-13 relative to the edge's size for well-spaced points).
//
// Consecutive points that coincide form a span of zero length (a single
// point); the tangents of the other spans skip over them.
#pragma once

#include <vector>

#include "model/design.hpp"

namespace tilora {

// One span of the curve as a cubic Bézier: it starts at start, leaves toward
// control1, arrives from control2 and ends at end.
struct CubicSpan {
    Point start, control1, control2, end;
    friend bool operator==(const CubicSpan&, const CubicSpan&) = default;
};

// Appends the count - 1 spans of the curve through the count points (none if
// count < 2). Two points give a straight span.
void SmoothEdgeSpans(const Point* points, int count, std::vector<CubicSpan>& out);

// The point of the span at parameter j / n (0 <= j <= n, n >= 1), evaluated
// so that SpanSample(reversed span, n - j, n) is bit-identical.
Point SpanSample(const CubicSpan& span, int j, int n);

// Appends the curve through the count points flattened to a polyline: the
// first point, then samplesPerSpan points per span (equal steps of the span's
// parameter), the last of which is the span's end point. That is
// 1 + (count - 1) * samplesPerSpan points; count < 2 appends the points as
// they are. samplesPerSpan < 1 counts as 1 (the points themselves).
void FlattenSmoothEdge(const Point* points, int count, int samplesPerSpan, std::vector<Point>& out);

// A closed tile outline of segments edges, edge k running from point
// k * stride to point (k + 1) * stride (the last edge ends at point 0), each
// edge smoothed on its own and flattened. Appends segments * stride *
// samplesPerSpan points; the corner that closes an edge is not repeated.
void FlattenSmoothOutline(const Point* outline, int segments, int stride, int samplesPerSpan,
                          std::vector<Point>& out);

// The Bézier spans of the same outline: segments * stride spans, in order.
void SmoothOutlineSpans(const Point* outline, int segments, int stride, std::vector<CubicSpan>& out);

// How many equal steps of the span's parameter keep the polyline through
// SpanSample(span, 0..n, n) within `tolerance` of the curve: 1 for a span
// that lies within the tolerance of its chord, else by the bound on the
// second differences of the control points (a cubic strays at most
// 3/4 max|P[i] - 2 P[i+1] + P[i+2]| / n^2 from its chords). At least 1, at
// most maxSamples. It depends only on distances between the span's points,
// so a moved, turned or mirrored span gets the same count (up to rounding
// right at a step), and the reversed span gets exactly the same count.
int SpanSamplesWithin(const CubicSpan& span, double tolerance, int maxSamples);

// The closed outline made of the spans (each starting where the one before
// ended, the last ending where the first starts) flattened: each span's
// start, then its samples 1 .. n - 1 for n = SpanSamplesWithin(span,
// tolerance, maxSamples). With the same n for every span this is
// FlattenSmoothOutline's polyline.
void FlattenSmoothSpans(const std::vector<CubicSpan>& spans, double tolerance, int maxSamples,
                        std::vector<Point>& out);

// How far the smooth outline strays from the straight one: the largest
// distance of a span's control point from the stretch between the two
// outline points the span joins (infinite if one is not a number). The
// curve, and every polyline through points of it, lies in the hull of its
// control points, so within that distance of the straight outline; turned
// or mirrored, a copy's curve lies within it of the box of the copy's points.
double SmoothBulge(const std::vector<CubicSpan>& spans);

}  // namespace tilora
