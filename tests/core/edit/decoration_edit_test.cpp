// Drawing decorations: strokes simplified within their tolerance, the
// decoration under a point, moving and boxing one.
#include "edit/decoration_edit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "model/plane_geometry.hpp"
#include "tests/support/split_mix.hpp"

namespace tilora {
namespace {

// How far the farthest point of raw lies from the polyline kept.
double Deviation(const std::vector<Point>& raw, const std::vector<Point>& kept) {
    // For each raw point this takes its distance to the nearest segment of kept, then returns the
    // largest of those distances. With fewer than two kept points there is no segment, so best
    // stays infinite and any non-empty raw gives an infinite deviation, which fails the tolerance
    // check.
    double worst = 0;
    for (const Point& p : raw) {
        double best = INFINITY;
        for (std::size_t i = 1; i < kept.size(); ++i) best = std::min(best, DistanceToSegment(p, kept[i - 1], kept[i]));
        worst = std::max(worst, best);
    }
    return worst;
}

// A hand-drawn arc: a quarter circle of radius 40 with jitter of a pixel.
std::vector<Point> JitteryArc(std::uint64_t seed, int count) {
    // Seeding from the test's seed makes every run draw the same jitter for a given seed.
    test::SplitMix rng{seed};
    std::vector<Point> points;
    // i runs to count inclusive, so count + 1 points: the first at angle 0 near (40, 0), the last
    // at pi/2 near (0, 40).
    for (int i = 0; i <= count; ++i) {
        const double a = std::numbers::pi / 2 * i / count;
        points.push_back({40 * std::cos(a) + 0.5 * rng.Signed(), 40 * std::sin(a) + 0.5 * rng.Signed()});
    }
    return points;
}

TEST(SimplifiedStroke, KeepsTheEndsAndStaysWithinTheTolerance) {
    // 20 seeds times three tolerances give 60 strokes, each checked for kept ends, the deviation
    // bound and points taken from raw.
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<Point> raw = JitteryArc(seed, 200);
        for (double tolerance : {0.25, 1.0, 3.0}) {
            SCOPED_TRACE(tolerance);
            const std::vector<Point> kept = SimplifiedStroke(raw, tolerance);
            ASSERT_GE(kept.size(), 2u);
            EXPECT_EQ(kept.front(), raw.front());
            EXPECT_EQ(kept.back(), raw.back());
            EXPECT_LE(Deviation(raw, kept), tolerance);
            // Only points of the stroke, in their order.
            std::size_t at = 0;
            for (const Point& p : kept) {
                while (at < raw.size() && !(raw[at] == p)) ++at;
                ASSERT_LT(at, raw.size()) << "a point that is not on the stroke, or out of order";
            }
        }
    }
}

TEST(SimplifiedStroke, AStraightStrokeKeepsItsEndsAlone) {
    std::vector<Point> line;
    // Every point (i, i/2) lies on the line y = x/2, so even a tolerance of 0.01 leaves only the
    // two ends.
    for (int i = 0; i <= 50; ++i) line.push_back({i * 1.0, i * 0.5});
    EXPECT_EQ(SimplifiedStroke(line, 0.01), (std::vector<Point>{{0, 0}, {50, 25}}));
    // A corner is kept.
    line.push_back({50, 60});
    // (50, 60) lies 35 above (50, 25), far beyond 0.01 from the straight run, so (50, 25) becomes
    // a corner and is kept.
    EXPECT_EQ(SimplifiedStroke(line, 0.01), (std::vector<Point>{{0, 0}, {50, 25}, {50, 60}}));
}

TEST(SimplifiedStroke, ShortStrokesComeBackAsTheyAre) {
    // An empty stroke stays empty, and two points stay as they are even with a tolerance of 100.
    EXPECT_TRUE(SimplifiedStroke({}, 1).empty());
    const std::vector<Point> two{{1, 2}, {3, 4}};
    EXPECT_EQ(SimplifiedStroke(two, 100), two);
    // A stroke that returns to its start keeps the turning point.
    const std::vector<Point> back{{0, 0}, {5, 0}, {10, 0}, {5, 0.1}, {0, 0}};
    // Start and end coincide here. (10, 0) lies 10 from them and is kept, while (5, 0.1) lies only
    // 0.1 from the kept segment back and is dropped.
    EXPECT_EQ(SimplifiedStroke(back, 1), (std::vector<Point>{{0, 0}, {10, 0}, {0, 0}}));
}

TEST(SmoothedStroke, MovesInnerPointsTowardsTheirNeighboursAndKeepsTheEnds) {
    const std::vector<Point> zigzag{{0, 0}, {1, 4}, {2, 0}, {3, 4}};
    const std::vector<Point> open = SmoothedStroke(zigzag);
    // The expected points match weights of a quarter, a half and a quarter. For (1, 4) between (0,
    // 0) and (2, 0): x = 0 + 0.5 + 0.5 = 1 and y = 0 + 2 + 0 = 2.
    EXPECT_EQ(open, (std::vector<Point>{{0, 0}, {1, 2}, {2, 2}, {3, 4}}));
    // Closed: the first and last are neighbours and move too.
    const std::vector<Point> ring = SmoothedStroke(zigzag, true);
    // Closed, (0, 0) has the neighbours (3, 4) and (1, 4): x = 0.75 + 0 + 0.25 = 1 and y = 1 + 0 +
    // 1 = 2. Likewise (3, 4) between (2, 0) and (0, 0) becomes (2, 2).
    EXPECT_EQ(ring.front(), (Point{1, 2}));
    EXPECT_EQ(ring.back(), (Point{2, 2}));
}

TEST(FreehandStroke, AJitteryArcBecomesAFewPointsNearTheArc) {
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        std::vector<Point> raw = JitteryArc(seed, 300);
        // The mouse reports the same position several times.
        raw.insert(raw.begin() + 10, 3, raw[10]);
        const std::vector<Point> kept = FreehandStroke(raw, 1.0);
        EXPECT_EQ(kept.front(), raw.front());
        EXPECT_EQ(kept.back(), raw.back());
        // 304 raw points must shrink to between 3 and 16. Each kept point must lie within 1.5 of
        // radius 40, which leaves room for the jitter and the tolerance of 1.
        EXPECT_LE(kept.size(), 16u);
        EXPECT_GE(kept.size(), 3u);
        for (const Point& p : kept) EXPECT_NEAR(std::hypot(p.x, p.y), 40, 1.5);
    }
    // A click without a move: one point.
    const std::vector<Point> click{{5, 5}, {5, 5}};
    // Two equal points collapse to a single point rather than a zero-length segment.
    EXPECT_EQ(FreehandStroke(click, 1.0), (std::vector<Point>{{5, 5}}));
}

TEST(ClosedFreehandShape, ARingBecomesAClosedShapeWithoutTheRepeatedStart) {
    std::vector<Point> raw;
    // i runs to 120, so the last point repeats the first on the circle of radius 20 around (10,
    // -5). The shape is expected without that repeat.
    for (int i = 0; i <= 120; ++i) {
        const double a = 2 * std::numbers::pi * i / 120;
        raw.push_back({10 + 20 * std::cos(a), -5 + 20 * std::sin(a)});
    }
    const std::vector<Point> shape = ClosedFreehandShape(raw, 0.5);
    EXPECT_GE(shape.size(), 6u);
    EXPECT_LE(shape.size(), 20u);
    EXPECT_FALSE(shape.front() == shape.back());
    for (const Point& p : shape) EXPECT_NEAR(std::hypot(p.x - 10, p.y + 5), 20, 1.0);
    // Out and back along a line encloses nothing.
    const std::vector<Point> line{{0, 0}, {5, 0}, {10, 0}, {5, 0}, {0, 0}};
    // Going out and back along the x-axis encloses no area, so the result is empty rather than a
    // degenerate shape.
    EXPECT_TRUE(ClosedFreehandShape(line, 0.5).empty());
}

// Each helper sets only the fields its case needs and leaves the rest at the Decoration defaults.
Decoration Stroke(std::vector<Point> points, double width = 1.0) {
    Decoration d;
    d.Kind = DecorationKind::Freehand;
    d.Points = std::move(points);
    d.LineWidth = width;
    return d;
}

Decoration Eye(Point centre, double rx, double ry, bool filled) {
    Decoration d;
    d.Kind = DecorationKind::Ellipse;
    d.Points = {centre};
    d.RadiusX = rx;
    d.RadiusY = ry;
    d.Filled = filled;
    return d;
}

Decoration Triangle(bool filled) {
    Decoration d;
    d.Kind = DecorationKind::Shape;
    // A right triangle with legs of 20 along both axes; its closing side runs from (0, 20) back to
    // (0, 0).
    d.Points = {{0, 0}, {20, 0}, {0, 20}};
    d.Filled = filled;
    return d;
}

struct DistanceCase {
    const char* what;
    Decoration decoration;
    Point at;
    double distance;
};

TEST(DistanceToDecoration, MeasuresToTheLineAndIsZeroInsideAFill) {
    Decoration line = Stroke({{0, 0}, {10, 0}});
    line.Kind = DecorationKind::Line;
    // Worked distances: (13, 4) to the line's end (10, 0) is sqrt(9 + 16) = 5. The open triangle's
    // point (4, 5) is 5 from the side y = 0 but 4 from x = 0. The filled triangle's (25, 0) is 5
    // past the corner (20, 0). The open ellipse's centre is 5 from its rim at the end of the
    // shorter radius.
    const DistanceCase cases[] = {
        {"beside a line", line, {5, 3}, 3},
        {"beyond a line's end", line, {13, 4}, 5},
        {"on a bent stroke's second part", Stroke({{0, 0}, {10, 0}, {10, 10}}), {12, 6}, 2},
        {"a stroke is never filled", Stroke({{0, 0}, {10, 0}, {10, 10}}), {8, 2}, 2},
        {"a one-point stroke", Stroke({{1, 1}}), {4, 5}, 5},
        {"on an ellipse's rim", Eye({0, 0}, 10, 5, false), {10, 0}, 0},
        {"outside an ellipse on its axis", Eye({0, 0}, 10, 5, false), {0, 8}, 3},
        {"inside an open ellipse", Eye({0, 0}, 10, 5, false), {0, 0}, 5},
        {"inside a filled ellipse", Eye({0, 0}, 10, 5, true), {3, 1}, 0},
        {"outside a filled ellipse", Eye({100, 0}, 10, 10, true), {100, 14}, 4},
        {"inside an open shape measures to its rim", Triangle(false), {4, 5}, 4},
        {"inside a filled shape", Triangle(true), {4, 5}, 0},
        {"on a shape's closing side", Triangle(false), {-3, 10}, 3},
        {"outside a filled shape", Triangle(true), {25, 0}, 5},
    };
    for (const DistanceCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The rim of an ellipse is a polygon of 64 corners: within a
        // thousandth of its radius.
        EXPECT_NEAR(DistanceToDecoration(c.decoration, c.at), c.distance, 0.02);
    }
}

// Later entries are drawn on top, so a point inside several decorations must yield the highest
// index.
TEST(DecorationAt, TakesTheTopmostWithinToleranceAndHalfTheLineWidth) {
    DecorationList list{Triangle(true), Eye({5, 5}, 3, 3, true), Stroke({{-10, 30}, {30, 30}}, 4.0)};
    struct Case {
        Point at;
        std::optional<std::size_t> found;
    };
    // The stroke at y = 30 has width 4, so it reaches 2 out, plus 1.5 tolerance: 3.4 is within 3.5
    // and 3.6 is not. (12, 2) lies about 7.6 from the eye's centre, beyond its radius 3 and the
    // tolerance, but inside the filled triangle.
    const Case cases[] = {
        {{5, 5}, 1},                // the eye lies on the triangle and is drawn after it
        {{12, 2}, 0},               // the triangle beside the eye
        {{10, 31.9}, 2},            // within half the stroke's width
        {{10, 33.4}, 2},            // and the tolerance of 1.5
        {{10, 33.6}, std::nullopt}, // beyond both
        {{40, 40}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        EXPECT_EQ(DecorationAt(list, c.at, 1.5), c.found);
    }
    // An empty list finds nothing whatever the tolerance.
    EXPECT_EQ(DecorationAt({}, {0, 0}, 100), std::nullopt);
}

TEST(MoveDecoration, MovesThePointsAndKeepsTheShape) {
    Decoration eye = Eye({5, 5}, 3, 2, true);
    // The centre (5, 5) shifted by (-2.5, 10) becomes (2.5, 15), and the radii must not change.
    MoveDecoration(eye, -2.5, 10);
    EXPECT_EQ(eye.Points, (std::vector<Point>{{2.5, 15}}));
    EXPECT_EQ(eye.RadiusX, 3);
    EXPECT_EQ(eye.RadiusY, 2);
    Decoration shape = Triangle(false);
    MoveDecoration(shape, 1, 1);
    EXPECT_EQ(shape.Points, (std::vector<Point>{{1, 1}, {21, 1}, {1, 21}}));
}

TEST(BoundingBox, SpansThePointsOrTheEllipse) {
    // For points, Left and Right are the smallest and largest x, and Top and Bottom the smallest
    // and largest y.
    const ModelBox stroke = BoundingBox(Stroke({{3, -1}, {-2, 4}, {1, 7}}));
    EXPECT_EQ(stroke.Left, -2);
    EXPECT_EQ(stroke.Top, -1);
    EXPECT_EQ(stroke.Right, 3);
    EXPECT_EQ(stroke.Bottom, 7);
    // For an ellipse, the box is the centre plus and minus the radii: 10 ± 4 and 20 ± 2.
    const ModelBox eye = BoundingBox(Eye({10, 20}, 4, 2, false));
    EXPECT_EQ(eye.Left, 6);
    EXPECT_EQ(eye.Top, 18);
    EXPECT_EQ(eye.Right, 14);
    EXPECT_EQ(eye.Bottom, 22);
}

TEST(ApplyStyle, GivesLineAndFillButNeverFillsAnOpenStroke) {
    Decoration style;
    style.LineWidth = 3.5;
    style.LineColour = {true, kBlack};
    style.Filled = true;
    style.FillColour = {false, 0x00123456};
    // d is a copy in each pass. The freehand stroke must come out unfilled, while the ellipse and
    // the triangle take the fill.
    for (Decoration d : {Stroke({{0, 0}, {1, 1}}), Eye({1, 1}, 2, 2, false), Triangle(false)}) {
        const Decoration before = d;
        ApplyStyle(d, style);
        SCOPED_TRACE(static_cast<int>(d.Kind));
        EXPECT_EQ(d.Kind, before.Kind);
        EXPECT_EQ(d.Points, before.Points);
        EXPECT_EQ(d.RadiusX, before.RadiusX);
        EXPECT_EQ(d.LineWidth, 3.5);
        EXPECT_EQ(d.LineColour, style.LineColour);
        EXPECT_EQ(d.Filled, d.Kind != DecorationKind::Freehand);
        if (d.Filled) {
            EXPECT_EQ(d.FillColour, style.FillColour);
        }
    }
    // What the style does not use stays at its default, as a file reads it back.
    style.LineColour = {true, 0x00ABCDEF};
    style.Filled = false;
    Decoration eye = Eye({1, 1}, 2, 2, true);
    eye.FillColour = {false, 0x00123456};
    // Here the style's line colour has its first member set yet carries a value. The test expects
    // that value replaced by kBlack, and the fill colour of an unfilled decoration reset to a
    // default DecorationColour.
    ApplyStyle(eye, style);
    EXPECT_EQ(eye.LineColour, (DecorationColour{true, kBlack}));
    EXPECT_FALSE(eye.Filled);
    EXPECT_EQ(eye.FillColour, DecorationColour{});
    style.Filled = true;
    style.FillColour = {true, 0x00ABCDEF};
    ApplyStyle(eye, style);
    EXPECT_EQ(eye.FillColour, (DecorationColour{true, kBlack}));
}

TEST(EllipseInBox, CentresTheEllipseInTheDraggedBoxWhicheverWayItIsDragged) {
    // The drags go down-right, up-left and from the bottom left to the top right. All span the
    // same 10 by 6 box, so each must give the centre (5, 3) and radii of half the width and half
    // the height.
    for (const auto& [a, b] : {std::pair<Point, Point>{{0, 0}, {10, 6}}, {{10, 6}, {0, 0}}, {{0, 6}, {10, 0}}}) {
        const Decoration e = EllipseInBox(a, b);
        EXPECT_EQ(e.Kind, DecorationKind::Ellipse);
        EXPECT_EQ(e.Points, (std::vector<Point>{{5, 3}}));
        EXPECT_EQ(e.RadiusX, 5);
        EXPECT_EQ(e.RadiusY, 3);
    }
}

}  // namespace
}  // namespace tilora
