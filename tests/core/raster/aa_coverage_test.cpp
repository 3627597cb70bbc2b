// Exact-area coverage: known shapes, the area of random triangles, the fill
// rules, clipping to the window, far-off and broken coordinates, and windows
// of rows that piece together to the whole.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <tuple>
#include <limits>
#include <string>
#include <vector>

#include "raster/aa_coverage.hpp"
#include "raster/aa_stroke.hpp"
#include "support/split_mix.hpp"

namespace tilora::raster {
namespace {

// The coverage of each pixel of a window, and whether it came as a full run
// or a partial cell (each pixel at most once per sweep).
struct Grid {
    int width, rowLo, rowHi;
    std::vector<double> cov;
    int visits = 0, twice = 0, outside = 0;
    Grid(int w, int lo, int hi) : width(w), rowLo(lo), rowHi(hi), cov(static_cast<std::size_t>(w) * (hi - lo), 0.0) {}
    double& At(int x, int y) { return cov[static_cast<std::size_t>(y - rowLo) * width + x]; }
    void Mark(int y, int x, double c) {
        ++visits;
        if (x < 0 || x >= width || y < rowLo || y >= rowHi) {
            ++outside;
            return;
        }
        twice += At(x, y) != 0.0;
        At(x, y) = c;
    }
    void Span(int y, int x0, int x1) {
        for (int x = x0; x < x1; ++x) Mark(y, x, 1.0);
    }
    void Cell(int y, int x, double c) {
        EXPECT_GT(c, 0.0);
        EXPECT_LT(c, 1.0);
        Mark(y, x, c);
    }
    double Sum() const {
        double s = 0;
        for (double c : cov) s += c;
        return s;
    }
};

Grid Cover(const std::vector<Point>& poly, int w, int lo, int hi, FillRule rule = FillRule::EvenOdd) {
    CoverageScanner scanner;
    scanner.SetWindow(w, lo, hi);
    scanner.AddPolygon(poly.data(), static_cast<int>(poly.size()));
    Grid g(w, lo, hi);
    scanner.Sweep(rule, g);
    EXPECT_EQ(g.twice, 0);
    EXPECT_EQ(g.outside, 0);
    return g;
}

std::vector<Point> Rect(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

TEST(AaCoverage, KnownShapes) {
    struct Case {
        const char* name;
        std::vector<Point> poly;
        std::vector<std::pair<std::pair<int, int>, double>> expect;  // pixel -> coverage
        double total;
    };
    const std::vector<Case> cases = {
        {"half-pixel rectangle", Rect(0.5, 0, 1.5, 1), {{{0, 0}, 0.5}, {{1, 0}, 0.5}}, 1.0},
        {"whole pixels", Rect(1, 1, 3, 2), {{{1, 1}, 1}, {{2, 1}, 1}, {{0, 1}, 0}, {{3, 1}, 0}}, 2.0},
        {"quarter of a pixel", Rect(2.5, 2.5, 3, 3), {{{2, 2}, 0.25}}, 0.25},
        {"diagonal half", {{0, 0}, {1, 0}, {0, 1}}, {{{0, 0}, 0.5}}, 0.5},
        {"across four pixels", Rect(0.75, 0.75, 2.25, 2.25),
         {{{0, 0}, 0.0625}, {{1, 0}, 0.25}, {{1, 1}, 1.0}, {{2, 2}, 0.0625}}, 2.25},
        {"clockwise the same", {{0.5, 0}, {0.5, 1}, {1.5, 1}, {1.5, 0}}, {{{0, 0}, 0.5}, {{1, 0}, 0.5}}, 1.0},
        {"beyond the window clipped", Rect(-3, -3, 2, 1.5), {{{0, 0}, 1}, {{1, 0}, 1}, {{1, 1}, 0.5}, {{2, 0}, 0}}, 3.0},
        {"right of the window", Rect(6, 0, 9, 2), {}, 0.0},
        {"over the right border", Rect(5.5, 0, 9, 1), {{{5, 0}, 0.5}}, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid g = Cover(c.poly, 6, 0, 4);
        for (const auto& [pixel, want] : c.expect) EXPECT_NEAR(g.At(pixel.first, pixel.second), want, 1e-12) << pixel.first << "," << pixel.second;
        EXPECT_NEAR(g.Sum(), c.total, 1e-12);
    }
}

using SplitMix = ::tilora::test::SplitMix;

TEST(AaCoverage, TriangleCoverageAddsUpToItsArea) {
    SplitMix rng{0xA7EA};
    for (int round = 0; round < 300; ++round) {
        std::vector<Point> t;
        for (int k = 0; k < 3; ++k) t.push_back(Point{1 + rng.Unit() * 38, 1 + rng.Unit() * 28});
        const double area = 0.5 * std::fabs((t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y));
        for (FillRule rule : {FillRule::EvenOdd, FillRule::NonZero}) {
            Grid g = Cover(t, 40, 0, 30, rule);
            EXPECT_NEAR(g.Sum(), area, 1e-6) << "round " << round;
        }
        // and in pieces of rows: exactly the same pixels
        Grid whole = Cover(t, 40, 0, 30);
        for (int cut : {1, 7, 16}) {
            Grid top = Cover(t, 40, 0, cut), bottom = Cover(t, 40, cut, 30);
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x)
                    ASSERT_EQ(whole.At(x, y), y < cut ? top.At(x, y) : bottom.At(x, y)) << x << "," << y;
        }
    }
}

TEST(AaCoverage, NarrowWindowsMatchTheFullWidth) {
    // A window of only some columns gives those columns the coverage of the
    // full-width window: bit for bit when the path has no point left of the
    // window (how the canvas uses it), and up to rounding when the path
    // reaches beyond it on either side.
    SplitMix rng{0xC01};
    for (int round = 0; round < 200; ++round) {
        std::vector<Point> t;
        for (int k = 0; k < 3; ++k) t.push_back(Point{1 + rng.Unit() * 58, 1 + rng.Unit() * 28});
        double left = t[0].x, right = t[0].x;
        for (const Point& p : t) {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
        }
        Grid whole = Cover(t, 60, 0, 30);
        const int lo = static_cast<int>(left), hi = std::min(60, static_cast<int>(right) + 2);
        const int cutLo = static_cast<int>(rng.Unit() * 30), cutHi = cutLo + 1 + static_cast<int>(rng.Unit() * 29);
        for (const auto& [colLo, colHi, exact] : {std::tuple{lo, hi, true}, std::tuple{cutLo, cutHi, false}}) {
            CoverageScanner scanner;
            scanner.SetWindow(colLo, colHi, 0, 30);
            scanner.AddPolygon(t.data(), 3);
            Grid g(60, 0, 30);
            scanner.Sweep(FillRule::EvenOdd, g);
            ASSERT_EQ(g.twice, 0);
            ASSERT_EQ(g.outside, 0);
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 60; ++x) {
                    const double want = x >= colLo && x < colHi ? whole.At(x, y) : 0.0;
                    if (exact)
                        ASSERT_EQ(g.At(x, y), want) << "round " << round << " at " << x << "," << y;
                    else
                        ASSERT_NEAR(g.At(x, y), want, 1e-9) << "round " << round << " at " << x << "," << y << " in [" << colLo << ", " << colHi << ")";
                }
        }
    }
}

TEST(AaCoverage, FillRules) {
    // A square with a square hole given the same way round, and two
    // overlapping squares: even-odd leaves the hole and the overlap empty,
    // non-zero fills them (never above full coverage).
    std::vector<Point> ring = Rect(1, 1, 9, 9);
    const std::vector<Point> inner = Rect(3, 3, 7, 7);
    CoverageScanner scanner;
    for (FillRule rule : {FillRule::EvenOdd, FillRule::NonZero}) {
        scanner.SetWindow(10, 0, 10);
        scanner.AddPolygon(ring.data(), 4);
        scanner.AddPolygon(inner.data(), 4);
        Grid g(10, 0, 10);
        scanner.Sweep(rule, g);
        EXPECT_EQ(g.At(5, 5), rule == FillRule::EvenOdd ? 0.0 : 1.0);
        EXPECT_EQ(g.At(2, 2), 1.0);
        EXPECT_NEAR(g.Sum(), rule == FillRule::EvenOdd ? 48.0 : 64.0, 1e-12);
    }
    // half a pixel of overlap of two same-way squares: non-zero gives the
    // union's cover in the overlap pixel column
    scanner.SetWindow(10, 0, 10);
    const std::vector<Point> a = Rect(0, 0, 4.5, 2), b = Rect(4, 0, 8, 2);
    scanner.AddPolygon(a.data(), 4);
    scanner.AddPolygon(b.data(), 4);
    Grid g(10, 0, 10);
    scanner.Sweep(FillRule::NonZero, g);
    EXPECT_EQ(g.At(4, 0), 1.0);
    EXPECT_NEAR(g.Sum(), 16.0, 1e-12);
}

TEST(AaCoverage, FarOffAndBrokenCoordinates) {
    // a huge polygon covering the window: every pixel exactly full
    {
        Grid g = Cover({{-1e12, -3e11}, {4e12, -1e12}, {3e11, 5e12}}, 50, 0, 40);
        for (double c : g.cov) ASSERT_EQ(c, 1.0);
    }
    // a sliver far away, beyond int range, and one whose edges pass the window
    {
        Grid g = Cover({{1e300, 1e300}, {-1e300, 1e300}, {0, 9e299}}, 50, 0, 40);
        EXPECT_EQ(g.Sum(), 0.0);
        Grid h = Cover({{-1e15, 10}, {1e15, 10}, {1e15, 20}, {-1e15, 20}}, 50, 0, 40);
        EXPECT_NEAR(h.Sum(), 500.0, 1e-6);
    }
    // NaN or infinite points drop the path; the next path is unaffected
    {
        CoverageScanner scanner;
        scanner.SetWindow(20, 0, 20);
        const std::vector<Point> bad = {{1, 1}, {std::numeric_limits<double>::quiet_NaN(), 5}, {10, 10}, {1, 10}};
        scanner.AddPolygon(bad.data(), 4);
        Grid g(20, 0, 20);
        scanner.Sweep(FillRule::EvenOdd, g);
        EXPECT_EQ(g.visits, 0);
        const std::vector<Point> inf = {{1, 1}, {std::numeric_limits<double>::infinity(), 5}, {10, 10}};
        scanner.AddPolygon(inf.data(), 3);
        scanner.Sweep(FillRule::EvenOdd, g);
        EXPECT_EQ(g.visits, 0);
        const std::vector<Point> ok = Rect(2, 2, 4, 4);
        scanner.AddPolygon(ok.data(), 4);
        scanner.Sweep(FillRule::EvenOdd, g);
        EXPECT_EQ(g.Sum(), 4.0);
    }
}

TEST(AaCoverage, StrokeBandsHaveTheirWidth) {
    struct Case {
        const char* name;
        std::vector<Point> line;
        bool closed;
        double width;
        double area;  // expected covered area
    };
    const double pi = 3.14159265358979323846;
    std::vector<Case> cases = {
        {"horizontal", {{2, 10}, {30, 10}}, false, 2.0, 56.0},
        {"slanted", {{2, 2}, {22, 17}}, false, 1.0, 25.0},
        // rectangles meet at each corner in a 1 x 1 overlap and a quarter disc fills the outside
        {"square outline, round corners", Rect(5, 5, 25, 25), true, 2.0, 80 * 2.0 - 4 + pi},
        {"zig-zag", {{2, 2}, {12, 12}, {22, 2}}, false, 3.0, 2 * std::sqrt(200.0) * 3.0 - 1.5 * 1.5 + 1.5 * 1.5 * (pi / 4)},
    };
    // A dense outline, as smooth edges give: a regular 48-gon. Its band is
    // the outer offset with round corners less the inner one with sharp
    // corners; overlaps inside its turns count once.
    for (const double width : {1.0, 1.6}) {
        const int n = 48;
        const double radius = 15.0, apothem = radius * std::cos(pi / n), r = 0.5 * width;
        Case c{"dense 48-gon", {}, true, width, 0};
        for (int k = 0; k < n; ++k)
            c.line.push_back(Point{20.3 + radius * std::cos(2 * pi * k / n), 19.7 + radius * std::sin(2 * pi * k / n)});
        const double perimeter = 2 * n * apothem * std::tan(pi / n);
        c.area = perimeter * width + pi * r * r - n * std::tan(pi / n) * r * r;
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(c.width);
        CoverageScanner scanner;
        scanner.SetWindow(40, 0, 40);
        AddStroke(scanner, c.line.data(), static_cast<int>(c.line.size()), c.closed, c.width, 0, 40);
        Grid g(40, 0, 40);
        scanner.Sweep(FillRule::NonZero, g);
        // the round joins are polygons within 1/50 pixel of the arc, and
        // where pieces overlap inside a pixel their sum is clamped to 1
        EXPECT_NEAR(g.Sum(), c.area, 0.05 * c.width + 0.02 * c.area / 10);
    }
}

}  // namespace
}  // namespace tilora::raster
