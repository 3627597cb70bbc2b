// Smooth edges: the curve through an edge's points moves with the points
// under rigid motions and reflections, reverses exactly with them, passes
// through every point, is the centripetal Catmull-Rom spline inside the edge,
// and keeps partner edges of every tile type exact images of each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "edit/editing.hpp"
#include "model/catalogue.hpp"
#include "model/type_rules.hpp"
#include "render/frame.hpp"
#include "render/smooth_edge.hpp"
#include "support/coverage.hpp"
#include "support/recording_canvas.hpp"
#include "support/split_mix.hpp"

namespace tilora {
namespace {

using ext = long double;

using SplitMix = ::tilora::test::SplitMix;

// P' = M P + t, in extended precision.
struct Motion {
    // The matrix and the shift stay in long double, and operator() rounds each image coordinate to
    // double only once.
    ext m00, m01, m10, m11, tx, ty;
    Point operator()(Point p) const {
        return Point{static_cast<double>(m00 * p.x + m01 * p.y + tx), static_cast<double>(m10 * p.x + m11 * p.y + ty)};
    }
};

// Builds a random rotation by rng.Unit() full turns, as the matrix [[cos, -sin], [sin, cos]], plus
// a shift of rng.Signed() * 500 on each axis.
Motion RandomMotion(SplitMix& rng, bool reflect) {
    const ext a = rng.Unit() * 2 * std::numbers::pi_v<ext>;
    const ext c = std::cos(a), s = std::sin(a);
    Motion m{c, -s, s, c, static_cast<ext>(rng.Signed() * 500), static_cast<ext>(rng.Signed() * 500)};
    if (reflect) {  // mirror in the x axis first
        m.m01 = -m.m01;
        m.m11 = -m.m11;
    }
    return m;
}

// A wiggly edge: count points from roughly (0, 0) to (100, 0), some of them
// crowded, some far apart; now and then a point repeated.
std::vector<Point> RandomEdge(SplitMix& rng, int count, bool repeats) {
    std::vector<Point> p;
    for (int i = 0; i < count; ++i) {
        // A single point has no spacing to spread, and count - 1 would be a zero divisor.
        const double t = count == 1 ? 0 : 100.0 * i / (count - 1);
        p.push_back(Point{t + rng.Signed() * 15, rng.Signed() * 30});
        // When Below(4) returns 0, the point is replaced by its predecessor, which makes a
        // zero-length span.
        if (repeats && i > 0 && rng.Below(4) == 0) p.back() = p[p.size() - 2];
    }
    return p;
}

// Starting at 1 keeps any tolerance built from this value at or above 1e-11, even for edges close
// to the origin.
double Size(const std::vector<Point>& p) {
    double s = 1;
    for (const Point& q : p) s = std::max({s, std::fabs(q.x), std::fabs(q.y)});
    return s;
}

void ExpectClose(const Point& got, const Point& want, double tol, const std::string& where) {
    EXPECT_NEAR(got.x, want.x, tol) << where;
    EXPECT_NEAR(got.y, want.y, tol) << where;
}

TEST(SmoothEdge, MovesTurnsAndMirrorsWithItsPoints) {
    SplitMix rng{0x5300E};
    for (int round = 0; round < 400; ++round) {
        const int count = 2 + rng.Below(12);
        const std::vector<Point> edge = RandomEdge(rng, count, round % 3 == 0);
        const Motion m = RandomMotion(rng, round % 2 == 1);
        std::vector<Point> moved;
        for (const Point& p : edge) moved.push_back(m(p));
        // The tolerance grows with the largest coordinate: for coordinates up to 600 it is 1e-12 *
        // 600 * 10 = 6e-9.
        const double tol = 1e-12 * std::max(Size(edge), Size(moved)) * 10;

        std::vector<CubicSpan> a, b;
        SmoothEdgeSpans(edge.data(), count, a);
        SmoothEdgeSpans(moved.data(), count, b);
        // count points give count - 1 cubic spans, one between each neighbouring pair.
        ASSERT_EQ(a.size(), static_cast<std::size_t>(count - 1));
        ASSERT_EQ(b.size(), a.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            const std::string where = "round " + std::to_string(round) + " span " + std::to_string(i);
            // Only control points are compared here, since a span's end points are the input
            // points themselves, as the later test checks.
            ExpectClose(b[i].control1, m(a[i].control1), tol, where + " control 1");
            ExpectClose(b[i].control2, m(a[i].control2), tol, where + " control 2");
        }
        std::vector<Point> fa, fb;
        FlattenSmoothEdge(edge.data(), count, 7, fa);
        FlattenSmoothEdge(moved.data(), count, 7, fb);
        ASSERT_EQ(fa.size(), fb.size());
        for (std::size_t i = 0; i < fa.size(); ++i)
            ExpectClose(fb[i], m(fa[i]), tol, "round " + std::to_string(round) + " sample " + std::to_string(i));
        // Stops at the first failing round, so a single fault does not repeat its messages across
        // all 400 rounds.
        if (HasFailure()) return;
    }
}

TEST(SmoothEdge, ReversedPointsGiveTheSameCurveBackwardsBitForBit) {
    SplitMix rng{0x4E7E45E};
    for (int round = 0; round < 400; ++round) {
        const int count = 2 + rng.Below(12);
        std::vector<Point> edge = RandomEdge(rng, count, round % 3 == 0);
        if (round % 5 == 0) {  // coordinates of very different sizes
            for (Point& p : edge) p = Point{p.x * 1e-3 + 12345.678, p.y * 1e5};
        }
        std::vector<Point> back(edge.rbegin(), edge.rend());
        std::vector<CubicSpan> a, b;
        SmoothEdgeSpans(edge.data(), count, a);
        SmoothEdgeSpans(back.data(), count, b);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            const CubicSpan& f = a[i];
            const CubicSpan& r = b[b.size() - 1 - i];
            // Reversal must hold exactly, not within a tolerance: the mirrored span has its ends
            // and its two control points swapped.
            EXPECT_EQ(r, (CubicSpan{f.end, f.control2, f.control1, f.start})) << "round " << round << " span " << i;
        }
        // Flattening with each sample count must also give the same points in the opposite order.
        for (int n : {1, 2, 5, 8}) {
            std::vector<Point> fa, fb;
            FlattenSmoothEdge(edge.data(), count, n, fa);
            FlattenSmoothEdge(back.data(), count, n, fb);
            std::reverse(fb.begin(), fb.end());
            EXPECT_EQ(fa, fb) << "round " << round << ", " << n << " samples per span";
        }
        if (HasFailure()) return;
    }
}

TEST(SmoothEdge, PassesThroughEveryPointAndStaysFinite) {
    SplitMix rng{0x7412};
    for (int round = 0; round < 200; ++round) {
        // count starts at 1 here, so the one-point edge is covered.
        const int count = 1 + rng.Below(10);
        const std::vector<Point> edge = RandomEdge(rng, count, true);
        for (int n : {1, 4, 9}) {
            std::vector<Point> flat;
            FlattenSmoothEdge(edge.data(), count, n, flat);
            // Fewer than two points come back as they are. Otherwise each span adds n samples
            // after the shared first point: 4 points with n = 3 give 1 + 3 * 3 = 10 samples, and
            // point i lands at index i * n.
            ASSERT_EQ(flat.size(), static_cast<std::size_t>(count < 2 ? count : 1 + (count - 1) * n));
            for (int i = 0; i < count; ++i) EXPECT_EQ(flat[static_cast<std::size_t>(i * n)], edge[static_cast<std::size_t>(i)]);
            for (const Point& p : flat) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << "round " << round;
        }
        std::vector<CubicSpan> spans;
        SmoothEdgeSpans(edge.data(), count, spans);
        for (std::size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].start, edge[i]);
            EXPECT_EQ(spans[i].end, edge[i + 1]);
            // a repeated point is a span that stays on it
            if (edge[i] == edge[i + 1]) {
                EXPECT_EQ(spans[i].control1, edge[i]);
                EXPECT_EQ(spans[i].control2, edge[i]);
            }
        }
    }
}

// The centripetal Catmull-Rom span from p1 to p2 evaluated by the pyramid of
// linear interpolations (Barry and Goldman), independent of the Bézier form.
Point CatmullRom(Point p0, Point p1, Point p2, Point p3, double u) {
    // Knot spacing is the square root of the chord length, which is what makes this
    // parametrisation centripetal.
    const auto knot = [](Point a, Point b) { return std::sqrt(std::hypot(b.x - a.x, b.y - a.y)); };
    const double t0 = 0, t1 = t0 + knot(p0, p1), t2 = t1 + knot(p1, p2), t3 = t2 + knot(p2, p3);
    // u in [0, 1] is mapped onto the knot interval from p1 to p2, which is the span being
    // evaluated.
    const double t = t1 + u * (t2 - t1);
    const auto lerp = [&](Point a, Point b, double ta, double tb) {
        const double w = (t - ta) / (tb - ta);
        return Point{a.x + (b.x - a.x) * w, a.y + (b.y - a.y) * w};
    };
    // Three levels of interpolation: first along each chord, then across pairs of knot intervals,
    // then the final blend inside [t1, t2].
    const Point a1 = lerp(p0, p1, t0, t1), a2 = lerp(p1, p2, t1, t2), a3 = lerp(p2, p3, t2, t3);
    const Point b1 = lerp(a1, a2, t0, t2), b2 = lerp(a2, a3, t1, t3);
    return lerp(b1, b2, t1, t2);
}

TEST(SmoothEdge, InnerSpansAreTheCentripetalCatmullRomSpline) {
    SplitMix rng{0xCA7};
    for (int round = 0; round < 100; ++round) {
        // Repeats are off, because a repeated point gives two equal knots and a zero divisor in
        // lerp.
        const std::vector<Point> e = RandomEdge(rng, 4 + rng.Below(6), false);
        std::vector<CubicSpan> spans;
        SmoothEdgeSpans(e.data(), static_cast<int>(e.size()), spans);
        // Only inner spans are checked, since the first and last spans lack a neighbour on one
        // side for the four-point formula.
        for (std::size_t i = 1; i + 2 < e.size(); ++i)
            for (int j = 0; j <= 10; ++j)
                ExpectClose(SpanSample(spans[i], j, 10), CatmullRom(e[i - 1], e[i], e[i + 1], e[i + 2], j / 10.0), 1e-9,
                            "round " + std::to_string(round) + " span " + std::to_string(i));
    }
}

TEST(SmoothEdge, StraightEvenlySpacedPointsStayStraight) {
    // The points are evenly spaced on the line y = x / 2.
    const std::vector<Point> line = {{0, 0}, {10, 5}, {20, 10}, {30, 15}, {40, 20}};
    std::vector<Point> flat;
    FlattenSmoothEdge(line.data(), 5, 6, flat);
    for (std::size_t i = 0; i < flat.size(); ++i) {
        // Each sample must stay on that line, and x must rise strictly from sample to sample.
        EXPECT_NEAR(flat[i].y, flat[i].x / 2, 1e-12) << i;
        if (i > 0) {
            EXPECT_GT(flat[i].x, flat[i - 1].x) << i;  // no loops back
        }
    }
}

// The distance of p from the polyline q[0..].
double AwayFromPolyline(const Point& p, const std::vector<Point>& q) {
    // HUGE_VAL is returned when q has fewer than two points, because no segment is examined.
    double best = HUGE_VAL;
    for (std::size_t i = 0; i + 1 < q.size(); ++i) {
        const double dx = q[i + 1].x - q[i].x, dy = q[i + 1].y - q[i].y;
        const double len2 = dx * dx + dy * dy;
        // t is the projection of p onto the segment, clamped to its ends; a zero-length segment
        // uses t = 0, its single point.
        const double t = len2 > 0 ? std::clamp(((p.x - q[i].x) * dx + (p.y - q[i].y) * dy) / len2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(p.x - q[i].x - t * dx, p.y - q[i].y - t * dy));
    }
    return best;
}

TEST(SmoothEdge, ChordsPerSpanKeepTheCurveWithinTheTolerance) {
    SplitMix rng{0x70E5};
    for (int round = 0; round < 150; ++round) {
        const std::vector<Point> e = RandomEdge(rng, 2 + rng.Below(9), round % 4 == 0);
        std::vector<CubicSpan> spans;
        SmoothEdgeSpans(e.data(), static_cast<int>(e.size()), spans);
        for (const double tol : {0.5, 0.05, 0.002}) {
            std::vector<Point> flat;
            // At most 1000 chords are allowed per span, and the test appends the edge's last point
            // itself before measuring.
            FlattenSmoothSpans(spans, tol, 1000, flat);
            flat.push_back(e.back());
            // every span's own points are on the polyline, in order
            std::size_t at = 0;
            for (const CubicSpan& span : spans) {
                while (at < flat.size() && !(flat[at] == span.start)) ++at;
                ASSERT_LT(at, flat.size()) << "round " << round;
            }
            // and the curve stays near it
            for (std::size_t i = 0; i < spans.size(); ++i)
                for (int j = 0; j <= 64; ++j)
                    ASSERT_LE(AwayFromPolyline(SpanSample(spans[i], j, 64), flat), tol * (1 + 1e-9))
                        << "round " << round << " span " << i << " tolerance " << tol;
        }
    }
    // Straight spans take one chord whatever the spacing of their points;
    // the most chords bound the rest.
    const std::vector<Point> line = {{0, 0}, {1, 3}, {9, 27}, {10, 30}, {40, 120}};
    std::vector<CubicSpan> spans;
    SmoothEdgeSpans(line.data(), 5, spans);
    // Collinear points give one chord per span even when their spacing is uneven, here steps of 1,
    // 8, 1 and 30 in x.
    for (const CubicSpan& span : spans) EXPECT_EQ(SpanSamplesWithin(span, 1e-6, 48), 1);
    const CubicSpan bend{{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    // A strongly bent span needs the full cap of 48 chords, and with tolerance 0 it uses the cap,
    // here 7.
    EXPECT_EQ(SpanSamplesWithin(bend, 1e-6, 48), 48);
    EXPECT_EQ(SpanSamplesWithin(bend, 0.0, 7), 7);
}

TEST(SmoothEdge, ChordsPerSpanMoveAndReverseWithThePoints) {
    SplitMix rng{0xC0C0};
    int differing = 0;  // moved spans that land right at a step
    for (int round = 0; round < 300; ++round) {
        const int count = 2 + rng.Below(10);
        const std::vector<Point> edge = RandomEdge(rng, count, round % 3 == 0);
        const Motion m = RandomMotion(rng, round % 2 == 1);
        std::vector<Point> moved, back(edge.rbegin(), edge.rend());
        for (const Point& p : edge) moved.push_back(m(p));
        std::vector<CubicSpan> a, b, r;
        SmoothEdgeSpans(edge.data(), count, a);
        SmoothEdgeSpans(moved.data(), count, b);
        SmoothEdgeSpans(back.data(), count, r);
        for (const double tol : {1.0, 0.1, 0.01}) {
            for (std::size_t i = 0; i < a.size(); ++i) {
                const int n = SpanSamplesWithin(a[i], tol, 48);
                EXPECT_EQ(SpanSamplesWithin(r[r.size() - 1 - i], tol, 48), n) << "round " << round << " span " << i;
                // Mismatches for moved spans are counted rather than failed at once, and the total
                // must be zero at the end.
                differing += SpanSamplesWithin(b[i], tol, 48) != n;
            }
            std::vector<Point> fa, fr;
            FlattenSmoothSpans(a, tol, 48, fa);
            FlattenSmoothSpans(r, tol, 48, fr);
            fa.push_back(edge.back());
            fr.push_back(back.back());
            std::reverse(fr.begin(), fr.end());
            // Reversing the edge must reverse the flattened polyline exactly, at every tolerance.
            EXPECT_EQ(fa, fr) << "round " << round;
        }
        if (HasFailure()) return;
    }
    EXPECT_EQ(differing, 0);
}

// Partner edges of every type, after random drags: wherever some motion
// (turn, half-turn, translation, glide reflection) takes the points of one
// edge onto those of another (or onto itself backwards), it takes the
// smoothed edge onto the smoothed other edge, so the smoothed tiles still
// fit. The motion is found from the edges' corners.
class SmoothPartnerEdges : public ::testing::TestWithParam<int> {};

// Builds the rotation, or with reflect the reflection, that turns the direction a→b onto a2→b2,
// then adds the translation that takes a to a2. It returns false when a→b has zero length or when
// the two lengths differ by more than 1e-9, since then no rigid motion maps one onto the other.
bool FitMotion(Point a, Point b, Point a2, Point b2, bool reflect, Motion& m) {
    const ext ux = b.x - a.x, uy = b.y - a.y, vx = b2.x - a2.x, vy = b2.y - a2.y;
    const ext len = std::sqrt(ux * ux + uy * uy), len2 = std::sqrt(vx * vx + vy * vy);
    if (len == 0 || std::fabs(len - len2) > 1e-9L) return false;
    const ext cx = ux / len, cy = uy / len, dx = vx / len2, dy = vy / len2;
    if (!reflect) {
        // c and s are the dot and cross products of the two unit directions, which are the cosine
        // and sine of the angle from the first to the second.
        const ext c = cx * dx + cy * dy, s = cx * dy - cy * dx;
        m = Motion{c, -s, s, c, 0, 0};
    } else {
        // [[p, q], [q, -p]] is a reflection matrix, with p and q set so that it sends (cx, cy) to
        // (dx, dy).
        const ext p = cx * dx - cy * dy, q = cy * dx + cx * dy;
        m = Motion{p, q, q, -p, 0, 0};
    }
    // The translation is solved last, from the finished linear part, so that a lands on a2 in
    // extended precision.
    m.tx = a2.x - (m.m00 * a.x + m.m01 * a.y);
    m.ty = a2.y - (m.m10 * a.x + m.m11 * a.y);
    return true;
}

// Collects the S + 1 points of edge k from corner to corner, where the modulo wraps the last
// edge's end back to point 0. For example, with 4 segments and S = 8, edge 3 takes indices 24 to
// 31 and then 0.
std::vector<Point> EdgeOf(const TileDesign& st, int segments, int k, bool backwards) {
    const int S = st.SegmentStride;
    std::vector<Point> e;
    for (int i = 0; i <= S; ++i) {
        const int index = (k * S + i) % (segments * S);
        e.push_back(st.Outline[static_cast<std::size_t>(index)]);
    }
    if (backwards) std::reverse(e.begin(), e.end());
    return e;
}

TEST_P(SmoothPartnerEdges, PartnerEdgesStayExactImages) {
    const int type = GetParam();
    SplitMix rng{0xED6E5ull + static_cast<std::uint64_t>(type)};
    constexpr int kW = 826, kH = 653;
    for (int N : {7, 9}) {
        SCOPED_TRACE("N = " + std::to_string(N));
        TileDesign st = InitialDesign(type, N);
        const ViewSettings view = test::MakeView(5, kW, kH);  // one model unit per pixel
        const int segments = TypeInfo(type).Segments;
        std::vector<int> handles;
        ForEachHandleIndex(type, N, [&](std::int32_t k) { handles.push_back(k); });
        ASSERT_FALSE(handles.empty());
        const OutlineArray initial = st.Outline;
        for (int step = 0; step < 12; ++step) {
            const int d = handles[static_cast<std::size_t>(rng.Below(static_cast<int>(handles.size())))];
            // Handle index d splits into edge k = d / S and position i within that edge, with S =
            // N + 1 points per edge before the next corner.
            const int S = N + 1, k = d / S, i = d % S;
            const Point a = initial[static_cast<std::size_t>(k * S)];
            const Point b = initial[static_cast<std::size_t>(((k + 1) * S) % (segments * S))];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            const double t = static_cast<double>(i) / S;
            // The drag distance is at most 8 units and shrinks linearly toward the corners: i = 1
            // of S = 8 gives t = 0.125 and a cap of 8 * 0.25 = 2 units.
            const double reach = 8.0 * std::min({1.0, 2 * t, 2 * (1 - t)}) * rng.Signed();
            const Point& p = initial[static_cast<std::size_t>(d)];
            const EditorState editor{d};
            // Drags the handle sideways from its initial place, along the normal of its edge's
            // corner chord. The window coordinates add kW / 2 and kH / 2 to the model position,
            // with one unit per pixel.
            ASSERT_TRUE(DragStep(editor, st, view, static_cast<int>(std::lround(p.x - (b.y - a.y) / len * reach)) + kW / 2,
                                 static_cast<int>(std::lround(p.y + (b.x - a.x) / len * reach)) + kH / 2));
        }
        int bent = 0;  // relations between edges that are not straight
        for (int k = 0; k < segments; ++k)
            for (int l = 0; l < segments; ++l)
                for (bool backwards : {false, true})
                    for (bool reflect : {false, true}) {
                        if (k == l && !backwards && !reflect) continue;  // the identity
                        const std::vector<Point> from = EdgeOf(st, segments, k, false);
                        const std::vector<Point> to = EdgeOf(st, segments, l, backwards);
                        Motion m{};
                        // The motion is fitted to the corners only; the loop below then checks it
                        // against every point of the edge.
                        if (!FitMotion(from.front(), from.back(), to.front(), to.back(), reflect, m)) continue;
                        bool maps = true;
                        for (std::size_t j = 0; j < from.size() && maps; ++j) {
                            const Point q = m(from[j]);
                            // A pairing counts only if every point matches within 1e-9; all other
                            // pairings are skipped.
                            maps = std::fabs(q.x - to[j].x) < 1e-9 && std::fabs(q.y - to[j].y) < 1e-9;
                        }
                        if (!maps) continue;
                        // is the edge bent at all?
                        bool straight = true;
                        // The cross product of each point's offset with the corner chord is near
                        // zero only while the point lies on that chord.
                        for (const Point& q : from)
                            straight = straight && std::fabs((q.x - from[0].x) * (from.back().y - from[0].y) -
                                                             (q.y - from[0].y) * (from.back().x - from[0].x)) < 1e-6;
                        bent += !straight;
                        std::vector<Point> smoothFrom, smoothTo;
                        FlattenSmoothEdge(from.data(), static_cast<int>(from.size()), 6, smoothFrom);
                        FlattenSmoothEdge(to.data(), static_cast<int>(to.size()), 6, smoothTo);
                        // Samples are compared index by index, so the smoothed partner must run in
                        // the same direction as the mapped points.
                        for (std::size_t j = 0; j < smoothFrom.size(); ++j)
                            ExpectClose(m(smoothFrom[j]), smoothTo[j], 1e-9,
                                        "edge " + std::to_string(k) + " onto " + std::to_string(l) +
                                            (backwards ? " backwards" : "") + (reflect ? " mirrored" : "") +
                                            ", sample " + std::to_string(j));
                        // and the same number of chords per span at any scale
                        std::vector<CubicSpan> spansFrom, spansTo;
                        SmoothEdgeSpans(from.data(), static_cast<int>(from.size()), spansFrom);
                        SmoothEdgeSpans(to.data(), static_cast<int>(to.size()), spansTo);
                        // (the tolerances of canvases of real points and of pixels)
                        for (const double tolerance : {kSmoothTolerancePixels, test::SilentCanvas().SmoothEdgeTolerance()})
                            for (const double pixelsPerUnit : {1.0, 3.0, 12.0, 40.0})
                                for (std::size_t j = 0; j < spansFrom.size(); ++j)
                                    EXPECT_EQ(SpanSamplesWithin(spansFrom[j], tolerance / pixelsPerUnit,
                                                                kSmoothMostSamplesPerSpan),
                                              SpanSamplesWithin(spansTo[j], tolerance / pixelsPerUnit,
                                                                kSmoothMostSamplesPerSpan))
                                        << "edge " << k << " onto " << l << ", span " << j << ", scale "
                                        << pixelsPerUnit << ", tolerance " << tolerance;
                        if (HasFailure()) return;
                    }
        // Makes sure the loop above compared at least one pair of bent edges for this type.
        EXPECT_GT(bent, 0) << "no dragged edge had a partner";
    }
}

// Range(1, 33) stops before 33, so each of types 1 to 32 runs, named Type1 to Type32.
INSTANTIATE_TEST_SUITE_P(AllTypes, SmoothPartnerEdges, ::testing::Range(1, 33),
                         [](const ::testing::TestParamInfo<int>& info) { return "Type" + std::to_string(info.param); });

TEST(SmoothEdge, OutlineJoinsTheEdgesAtTheCorners) {
    TileDesign st = InitialDesign(4, 7);
    const int segments = TypeInfo(4).Segments, S = st.SegmentStride;
    std::vector<Point> flat;
    FlattenSmoothOutline(st.Outline.data(), segments, S, 3, flat);
    // A closed outline of segments * S spans gives 3 samples per span with no point repeated at
    // the seam, and corner k sits at index k * S * 3.
    ASSERT_EQ(flat.size(), static_cast<std::size_t>(segments * S * 3));
    for (int k = 0; k < segments; ++k) EXPECT_EQ(flat[static_cast<std::size_t>(k * S * 3)], st.Outline[static_cast<std::size_t>(k * S)]);
    std::vector<CubicSpan> spans;
    SmoothOutlineSpans(st.Outline.data(), segments, S, spans);
    ASSERT_EQ(spans.size(), static_cast<std::size_t>(segments * S));
    // Every span ends where the next one begins, including the last span joining the first.
    for (std::size_t i = 0; i < spans.size(); ++i) EXPECT_EQ(spans[i].end, spans[(i + 1) % spans.size()].start) << i;
}

}  // namespace
}  // namespace tilora
