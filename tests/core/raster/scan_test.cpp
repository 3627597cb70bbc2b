// The span generator on its own: pixels are counted, so overlaps show.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "raster/scan.hpp"

namespace tilora {
namespace {

using raster::SpanScanner;

struct CountBuffer {
    int w, h;
    std::vector<int> n;
    CountBuffer(int w_, int h_) : w(w_), h(h_), n(static_cast<std::size_t>(w_) * h_, 0) {}
    int& At(int x, int y) { return n[static_cast<std::size_t>(y) * w + x]; }
};

void Add(SpanScanner& s, CountBuffer& buf, const std::vector<IntPoint>& poly) {
    int lastRow = -1;
    s.Scan(poly.data(), static_cast<int>(poly.size()), raster::BoxOf(poly.data(), static_cast<int>(poly.size())), buf.w, 0, buf.h, [&](int y, int x0, int x1) {
        ASSERT_GE(y, lastRow);
        ASSERT_TRUE(y >= 0 && y < buf.h && 0 <= x0 && x0 < x1 && x1 <= buf.w) << y << ": " << x0 << ".." << x1;
        lastRow = y;
        for (int x = x0; x < x1; ++x) ++buf.At(x, y);
    });
}

// Brute force: even-odd crossings of the horizontal ray from the pixel centre,
// in exact integer arithmetic on doubled coordinates; a centre on an edge
// belongs to the region on its right.
bool CentreInside(const std::vector<IntPoint>& poly, int x, int y) {
    const std::int64_t px = 2 * std::int64_t{x} + 1, py = 2 * std::int64_t{y} + 1;
    bool inside = false;
    const std::size_t n = poly.size();
    for (std::size_t k = 0; k < n; ++k) {
        IntPoint a = poly[k], b = poly[(k + 1) % n];
        if (a.y == b.y) continue;
        if (b.y < a.y) std::swap(a, b);
        const std::int64_t ay = 2 * std::int64_t{a.y}, by = 2 * std::int64_t{b.y};
        if (!(ay < py && py < by)) continue;
        // crossing x2 = 2 a.x + (py - ay) (b.x - a.x) * 2 / (by - ay); counted when x2 <= px
        const __int128 lhs = static_cast<__int128>(2 * std::int64_t{a.x}) * (by - ay) +
                             static_cast<__int128>(py - ay) * (2 * (std::int64_t{b.x} - a.x));
        if (lhs <= static_cast<__int128>(px) * (by - ay)) inside = !inside;
    }
    return inside;
}

TEST(SpanScanner, MatchesPixelCentreTestOnAssortedPolygons) {
    const std::vector<std::vector<IntPoint>> polys = {
        {{3, 2}, {40, 7}, {22, 33}},
        {{0, 0}, {45, 45}, {45, 0}, {0, 45}},                       // bow tie
        {{5, 5}, {40, 5}, {40, 30}, {5, 30}, {5, 5}, {15, 12}, {15, 22}, {30, 22}, {30, 12}, {15, 12}},
        {{-10, -7}, {60, 3}, {-5, 50}},                             // beyond the canvas
        {{10, 40}, {11, 1}, {12, 40}, {30, 39}, {29, 41}},          // steep and shallow
        {{INT_MIN, 20}, {INT_MAX, 21}, {INT_MAX, 25}, {INT_MIN, 40}},  // far corners, visible edges
        {{20, INT_MIN}, {21, INT_MAX}, {35, INT_MIN + 7}},
    };
    SpanScanner scanner;
    for (std::size_t p = 0; p < polys.size(); ++p) {
        CountBuffer buf(48, 44);
        Add(scanner, buf, polys[p]);
        for (int y = 0; y < buf.h; ++y)
            for (int x = 0; x < buf.w; ++x)
                ASSERT_EQ(buf.At(x, y), CentreInside(polys[p], x, y) ? 1 : 0)
                    << "polygon " << p << " at " << x << ", " << y;
    }
}

// Random small polygons of every shape (plateaus, spikes, crossings, steep
// and shallow edges), near the canvas and shifted far out so that an edge's
// crossings need more than 32 bits in the intermediate products.
TEST(SpanScanner, MatchesPixelCentreTestOnRandomPolygons) {
    std::mt19937 rng(11);
    SpanScanner scanner;
    for (int round = 0; round < 600; ++round) {
        const int count = 3 + static_cast<int>(rng() % 9);
        const int spread = round % 3 == 0 ? 6 : 60;
        std::uniform_int_distribution<int> coordinate(-spread / 4, 44 + spread / 4);
        std::vector<IntPoint> poly(static_cast<std::size_t>(count));
        for (IntPoint& q : poly) q = IntPoint{coordinate(rng), coordinate(rng)};
        if (round % 5 == 4) {
            // one point far to the side: long shallow edges through the canvas
            poly[0].x = (round % 2 == 0 ? 1 : -1) * (1 << 27) + static_cast<int>(rng() % 1000);
        }
        CountBuffer buf(48, 44);
        Add(scanner, buf, poly);
        for (int y = 0; y < buf.h; ++y)
            for (int x = 0; x < buf.w; ++x)
                ASSERT_EQ(buf.At(x, y), CentreInside(poly, x, y) ? 1 : 0) << "round " << round << " at " << x << ", " << y;
    }
}

// Combs whose rows hold from a few to dozens of crossings: rows with more
// crossings than the scanner first makes room for, alone, next to rows with
// few, at the top or the bottom of the visible rows (the last row's spill at
// the end of its buffer), scanned one after another with the same scanner.
TEST(SpanScanner, MatchesPixelCentreTestOnRowsOfManyCrossings) {
    struct Comb {
        int teeth;
        int base, tip;  // rows of the comb's back and of its teeth's tips
        int tipStep;    // every other tooth this much shorter
    };
    const Comb combs[] = {
        {3, 40, 4, 0},    {4, 40, 4, 0},   {5, 40, 4, 0},    {9, 40, 4, 0},  {23, 40, 2, 0},
        {12, 30, 6, 17},  // some rows many crossings, some few
        {15, 60, 40, 0},  // teeth tips in the last visible row and beyond
        {15, -9, 6, 0},   // the back above the canvas, teeth down into it
        {4, 43, 1, 30},   {20, 44, 0, 3},
    };
    SpanScanner scanner;
    for (int round = 0; round < 2; ++round)
        for (const Comb& c : combs) {
            // The back from right to left, then the teeth left to right: each
            // tooth a spike of two points.
            std::vector<IntPoint> poly{{47, c.base}, {0, c.base}};
            const int step = 48 / c.teeth;
            for (int t = 0; t < c.teeth; ++t) {
                const int tip = c.tip + (t % 2 == 1 ? c.tipStep : 0);
                poly.push_back(IntPoint{t * step + step / 3, tip});
                poly.push_back(IntPoint{t * step + (2 * step) / 3 + 1, c.base - (c.base > c.tip ? 1 : -1)});
            }
            CountBuffer buf(48, 44);
            Add(scanner, buf, poly);
            for (int y = 0; y < buf.h; ++y)
                for (int x = 0; x < buf.w; ++x)
                    ASSERT_EQ(buf.At(x, y), CentreInside(poly, x, y) ? 1 : 0)
                        << c.teeth << " teeth, back at " << c.base << ", at " << x << ", " << y;
        }
}

// Whether a polygon's walk turns between falling and rising at most twice
// (then each row crosses it at most twice).
TEST(SpanScanner, BoxTellsWalksThatRiseAndFallOnce) {
    struct Case {
        std::vector<int> ys;
        bool monotone;
    };
    const std::vector<Case> cases = {
        {{0, 10, 5}, true},
        {{3, 3, 3}, true},                 // flat
        {{0, 5, 5, 10, 10, 2}, true},      // plateaus on the way
        {{0, 10, 10, 0}, true},
        {{5, 10, 0}, true},                // starts in the middle of the fall
        {{0, 10, 4, 8, 2}, false},         // two peaks
        {{0, 10, 0, 10}, false},           // bow tie
        {{0, 10, 0, 0, 10, 0}, false},     // two peaks with a plateau between
        {{2, 10, 10, 0, 0, 1, 0}, false},  // a small bump on the floor
        {{10, 0, 10, 10}, true},           // one valley, the peak a plateau
    };
    for (const Case& c : cases) {
        std::vector<IntPoint> poly;
        for (std::size_t k = 0; k < c.ys.size(); ++k) poly.push_back(IntPoint{static_cast<int>(3 * k % 7), c.ys[k]});
        EXPECT_EQ(raster::BoxOf(poly.data(), static_cast<int>(poly.size())).monotone, c.monotone) << ::testing::PrintToString(c.ys);
    }
}

// The box and the monotone test against a plain walk over the points, for
// point counts odd and even, up to many hundreds, near and far coordinates.
TEST(SpanScanner, BoxMatchesAPlainWalk) {
    std::mt19937 rng(3);
    for (int round = 0; round < 3000; ++round) {
        const int count = 1 + static_cast<int>(rng() % (round % 10 == 0 ? 900 : 12));
        const int reach = round % 4 == 0 ? INT_MAX : round % 4 == 1 ? 1 << 24 : 50;
        std::uniform_int_distribution<int> coordinate(-reach, reach);
        std::vector<IntPoint> poly(static_cast<std::size_t>(count));
        // a convex-like walk (monotone) or random points
        for (int k = 0; k < count; ++k) {
            if (round % 3 == 0) {
                const double t = 6.283185307179586 * k / count;
                poly[static_cast<std::size_t>(k)] = IntPoint{static_cast<int>(reach * 0.4 * std::cos(t)),
                                                             static_cast<int>(reach * 0.4 * std::sin(t))};
            } else {
                poly[static_cast<std::size_t>(k)] = IntPoint{coordinate(rng), coordinate(rng)};
            }
        }
        int x0 = poly[0].x, x1 = poly[0].x, y0 = poly[0].y, y1 = poly[0].y, turns = 0, first = 0, last = 0;
        for (int k = 0; k < count; ++k) {
            const IntPoint p = poly[static_cast<std::size_t>(k)], q = poly[static_cast<std::size_t>((k + 1) % count)];
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            const int dir = (q.y > p.y) - (q.y < p.y);
            if (dir == 0) continue;
            if (first == 0) first = dir;
            else if (dir != last) ++turns;
            last = dir;
        }
        if (last != first) ++turns;
        const raster::Box b = raster::BoxOf(poly.data(), count);
        ASSERT_EQ(b.x0, x0) << round;
        ASSERT_EQ(b.x1, x1) << round;
        ASSERT_EQ(b.y0, y0) << round;
        ASSERT_EQ(b.y1, y1) << round;
        ASSERT_EQ(b.monotone, turns <= 2) << round;
    }
}

// A jittered grid of points cut into triangles covers the canvas: every
// pixel must be counted exactly once, whatever the slopes and sizes.
TEST(SpanScanner, TrianglesSharingEdgesCoverEachPixelOnce) {
    struct Grid {
        int step;      // spacing of the grid points
        int jitter;    // random displacement of interior points
        int scale;     // multiplies all coordinates around the canvas centre
    };
    std::mt19937 rng(7);
    // jitter below a quarter of the step keeps every triangle the right way round
    for (Grid g : {Grid{8, 1, 1}, Grid{23, 5, 1}, Grid{12, 2, 1}, Grid{10, 2, 40000}, Grid{16, 3, 2000000}}) {
        const int W = 97, H = 71;
        // grid covering more than the canvas; outer ring fixed far outside
        const int nx = W / g.step + 3, ny = H / g.step + 3;
        std::vector<std::vector<IntPoint>> pts(static_cast<std::size_t>(ny), std::vector<IntPoint>(static_cast<std::size_t>(nx)));
        std::uniform_int_distribution<int> jit(-g.jitter, g.jitter);
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const bool edge = i == 0 || j == 0 || i == nx - 1 || j == ny - 1;
                std::int64_t x = (i - 1) * g.step + (edge ? 0 : jit(rng));
                std::int64_t y = (j - 1) * g.step + (edge ? 0 : jit(rng));
                if (i == 0) x = -5;
                if (j == 0) y = -5;
                if (i == nx - 1) x = W + 5;
                if (j == ny - 1) y = H + 5;
                // stretch around the centre: far points, same picture near it
                x = W / 2 + (x - W / 2) * g.scale;
                y = H / 2 + (y - H / 2) * g.scale;
                pts[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] =
                    IntPoint{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
            }
        SpanScanner scanner;
        CountBuffer buf(W, H);
        for (int j = 0; j + 1 < ny; ++j)
            for (int i = 0; i + 1 < nx; ++i) {
                const IntPoint a = pts[j][i], b = pts[j][i + 1], c = pts[j + 1][i + 1], d = pts[j + 1][i];
                // alternate the diagonal and the winding direction
                if ((i + j) % 2) {
                    Add(scanner, buf, {a, b, c});
                    Add(scanner, buf, {a, d, c});
                } else {
                    Add(scanner, buf, {b, a, d});
                    Add(scanner, buf, {b, c, d});
                }
            }
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                ASSERT_EQ(buf.At(x, y), 1) << "grid step " << g.step << " scale " << g.scale << " at " << x << ", " << y;
    }
}

TEST(SpanScanner, LinePixelsAreClippedExactly) {
    // ForEachLinePixel against the same line walked without clipping
    const raster::PixelClip clip{0, 0, 30, 20};
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> coord(-40, 70);
    for (int n = 0; n < 2000; ++n) {
        const std::int64_t x0 = coord(rng), y0 = coord(rng), x1 = coord(rng), y1 = coord(rng);
        std::vector<std::pair<std::int64_t, std::int64_t>> clipped, all;
        raster::ForEachLinePixel(x0, y0, x1, y1, clip, [&](std::int64_t x, std::int64_t y) { clipped.push_back({x, y}); });
        raster::ForEachLinePixel(x0, y0, x1, y1, raster::PixelClip{-1000, -1000, 1000, 1000},
                                 [&](std::int64_t x, std::int64_t y) {
                                     if (x >= 0 && x <= 30 && y >= 0 && y <= 20) all.push_back({x, y});
                                 });
        ASSERT_EQ(clipped, all) << x0 << "," << y0 << " - " << x1 << "," << y1;
    }
    // scaled up far beyond the clip: the visible part keeps its exact pixels
    std::vector<std::pair<std::int64_t, std::int64_t>> seen;
    raster::ForEachLinePixel(-3000000000LL, -1000000000LL, 3000000000LL, 1000000001LL, clip,
                             [&](std::int64_t x, std::int64_t y) { seen.push_back({x, y}); });
    for (auto [x, y] : seen) {
        // y = -1e9 + floor((x + 3e9) * 2000000001 / 6e9)
        const __int128 t = static_cast<__int128>(x + 3000000000LL) * 2000000001LL;
        EXPECT_EQ(y, -1000000000LL + static_cast<std::int64_t>(t / 6000000000LL));
    }
    EXPECT_EQ(seen.size(), 31u);
}

}  // namespace
}  // namespace tilora
