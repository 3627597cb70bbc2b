#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "raster/raster_canvas.hpp"

namespace tilora {
namespace {

constexpr Color kRed = 0x000000FF;
constexpr Color kGreen = 0x0000FF00;
constexpr Color kBlue = 0x00FF0000;

using PixelSet = std::set<std::pair<int, int>>;

PixelSet PixelsOf(RasterCanvas& c, Color colour) {
    PixelSet s;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (c.PixelAt(x, y) == colour) s.insert({x, y});
    return s;
}

PixelSet Rect(int x0, int y0, int x1, int y1) {  // inclusive
    PixelSet s;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) s.insert({x, y});
    return s;
}

TEST(RasterCanvas, ResetMakesAWhiteBufferAndKeepsItAtTheSameSize) {
    RasterCanvas c;
    c.Reset(7, 5);
    ASSERT_EQ(c.Width(), 7);
    ASSERT_EQ(c.Height(), 5);
    for (int i = 0; i < 35; ++i) EXPECT_EQ(c.Pixels()[i], 0xFFFFFFFFu);
    const std::uint32_t* before = c.Pixels();
    c.SetBrushColor(kRed);
    const IntPoint sq[] = {{0, 0}, {7, 0}, {7, 5}, {0, 5}};
    c.Polygon(sq, 4);
    c.Reset(7, 5);
    EXPECT_EQ(c.Pixels(), before);
    EXPECT_EQ(PixelsOf(c, kWhite).size(), 35u);
    // the pen and brush are back to black, width 1, solid white
    c.Polygon(sq, 4);
    EXPECT_EQ(c.PixelAt(3, 2), kWhite);
    EXPECT_EQ(c.PixelAt(0, 0), kBlack);
}

TEST(RasterCanvas, PixelsUseTheRgb32LayoutAndPixelAtTheColourLayout) {
    RasterCanvas c;
    c.Reset(4, 3);
    c.SetPenColor(0x00332211);  // red 0x11, green 0x22, blue 0x33
    const IntPoint dot[] = {{2, 1}};
    c.Polygon(dot, 1);
    EXPECT_EQ(c.Pixels()[1 * 4 + 2], 0xFF112233u);
    EXPECT_EQ(c.PixelAt(2, 1), 0x00332211u);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {INT_MIN, INT_MAX}})
        EXPECT_EQ(c.PixelAt(x, y), kWhite) << x << ", " << y;
}

TEST(RasterCanvas, FillTakesPixelCentresAndThePenAddsEveryEdgePixel) {
    RasterCanvas c;
    c.Reset(20, 20);
    c.SetBrushColor(kRed);
    const IntPoint sq[] = {{2, 3}, {12, 3}, {12, 9}, {2, 9}};
    c.Polygon(sq, 4);
    // centres inside: columns 2..11, rows 3..8; the pen then takes columns
    // 2 and 12 and rows 3 and 9 (one pixel further right and down)
    EXPECT_EQ(PixelsOf(c, kRed), Rect(3, 4, 11, 8));
    PixelSet border = Rect(2, 3, 12, 9);
    for (auto p : Rect(3, 4, 11, 8)) border.erase(p);
    EXPECT_EQ(PixelsOf(c, kBlack), border);
}

TEST(RasterCanvas, ClearBrushDrawsOnlyTheOutline) {
    RasterCanvas c;
    c.Reset(20, 20);
    c.SetBrushColor(kRed);
    c.SetBrushClear();
    c.SetPenColor(kBlue);
    const IntPoint tri[] = {{1, 1}, {15, 1}, {1, 15}};
    c.Polygon(tri, 3);
    EXPECT_TRUE(PixelsOf(c, kRed).empty());
    const PixelSet blue = PixelsOf(c, kBlue);
    EXPECT_EQ(blue.size(), 15u + 14u + 13u);  // two legs and the diagonal without shared corners
    EXPECT_EQ(c.PixelAt(5, 5), kWhite);
    // setting a colour makes the brush solid again
    c.SetBrushColor(kGreen);
    c.Polygon(tri, 3);
    EXPECT_EQ(c.PixelAt(5, 5), kGreen);
}

TEST(RasterCanvas, TwoSquaresSharingAnEdgeFillEveryPixelOnce) {
    // Filled in two colours without a pen of their own colour: every pixel
    // of the union is the one or the other square's, and the split runs
    // exactly at the shared edge.
    for (bool leftFirst : {true, false}) {
        RasterCanvas c;
        c.Reset(30, 20);
        c.SetPenColor(kWhite);
        const IntPoint left[] = {{2, 2}, {13, 2}, {13, 17}, {2, 17}};
        const IntPoint right[] = {{13, 17}, {13, 2}, {25, 2}, {25, 17}};  // edge walked the other way
        const auto draw = [&](const IntPoint* p, Color col) {
            c.SetBrushColor(col);
            c.SetPenColor(col);
            c.Polygon(p, 4);
        };
        if (leftFirst) {
            draw(left, kRed);
            draw(right, kGreen);
        } else {
            draw(right, kGreen);
            draw(left, kRed);
        }
        // the pens overwrite their right/bottom neighbour line; compare the fills
        for (int y = 3; y <= 16; ++y)
            for (int x = 3; x <= 24; ++x) {
                if (x == 13) continue;  // the shared edge carries the last pen
                EXPECT_EQ(c.PixelAt(x, y), x < 13 ? kRed : kGreen) << x << ", " << y;
            }
    }
}

TEST(RasterCanvas, EvenOddLeavesTwiceCoveredRegionsUnfilled) {
    RasterCanvas c;
    c.Reset(40, 40);
    c.SetBrushColor(kRed);
    c.SetPenColor(kRed);
    // bow tie: two triangles meeting at (20, 20); above and below the
    // crossing nothing is inside
    const IntPoint bow[] = {{0, 0}, {40, 40}, {40, 0}, {0, 40}};
    c.Polygon(bow, 4);
    EXPECT_EQ(c.PixelAt(5, 20), kRed);
    EXPECT_EQ(c.PixelAt(35, 20), kRed);
    EXPECT_EQ(c.PixelAt(20, 5), kWhite);
    EXPECT_EQ(c.PixelAt(20, 35), kWhite);
    // a square traced twice covers everything twice: only the outline shows
    c.Reset(20, 20);
    c.SetBrushColor(kRed);
    const IntPoint twice[] = {{2, 2}, {12, 2}, {12, 12}, {2, 12}, {2, 2}, {12, 2}, {12, 12}, {2, 12}};
    c.Polygon(twice, 8);
    EXPECT_TRUE(PixelsOf(c, kRed).empty());
    // a frame: outer square plus inner square in the same list leaves a hole
    c.Reset(20, 20);
    c.SetBrushColor(kRed);
    const IntPoint frame[] = {{1, 1}, {19, 1}, {19, 19}, {1, 19}, {1, 1}, {6, 6}, {6, 14}, {14, 14}, {14, 6}, {6, 6}};
    c.Polygon(frame, 10);
    EXPECT_EQ(c.PixelAt(3, 10), kRed);
    EXPECT_EQ(c.PixelAt(10, 10), kWhite);
}

TEST(RasterCanvas, PenColourAndWidth) {
    RasterCanvas c;
    c.Reset(20, 20);
    c.SetBrushClear();
    c.SetPenColor(kNavy);
    c.SetPenWidth(2);
    const IntPoint sq[] = {{5, 5}, {15, 5}, {15, 15}, {5, 15}};
    c.Polygon(sq, 4);
    // two pixels thick: the line's own pixels and those above/left of them
    PixelSet expected = Rect(4, 4, 15, 15);
    for (auto p : Rect(6, 6, 13, 13)) expected.erase(p);
    EXPECT_EQ(PixelsOf(c, kNavy), expected);
    c.Reset(20, 20);
    c.SetPenColor(kBlue);
    c.SetPenWidth(1);
    c.SetBrushClear();
    c.Polygon(sq, 4);
    PixelSet thin = Rect(5, 5, 15, 15);
    for (auto p : Rect(6, 6, 14, 14)) thin.erase(p);
    EXPECT_EQ(PixelsOf(c, kBlue), thin);
}

TEST(RasterCanvas, WidePenMitresReachBeyondTheCornersEvenFromOutside) {
    // A narrow spike pointing down with its tip just above the canvas: the
    // mitre of the 2-pixel pen sticks out below the tip, into the canvas.
    // The same spike 20 rows lower on a taller canvas shows the same rows.
    const auto draw = [](RasterCanvas& c, int dy) {
        c.SetBrushClear();
        c.SetPenColor(kNavy);
        c.SetPenWidth(2);
        const IntPoint spike[] = {{28, -40 + dy}, {32, -40 + dy}, {30, -3 + dy}};
        c.Polygon(spike, 3);
    };
    RasterCanvas a, b;
    a.Reset(60, 40);
    b.Reset(60, 60);
    draw(a, 0);
    draw(b, 20);
    EXPECT_EQ(a.PixelAt(30, 0), kNavy);  // the mitre, cut 4 pixels below the tip
    EXPECT_EQ(a.PixelAt(30, 1), kWhite);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) ASSERT_EQ(a.PixelAt(x, y), b.PixelAt(x, y + 20)) << x << ", " << y;
}

TEST(RasterCanvas, LinesTakeThePixelContainingThePointWhicheverWayTheyRun) {
    struct Case {
        IntPoint a, b;
        std::vector<std::pair<int, int>> pixels;
    };
    const std::vector<Case> cases = {
        // x-major, y rounded down: y = 1 + 3 (x - 1) / 7
        {{1, 1}, {8, 4}, {{1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 3}, {8, 4}}},
        // y-major, x rounded down
        {{2, 0}, {0, 5}, {{2, 0}, {1, 1}, {1, 2}, {0, 3}, {0, 4}, {0, 5}}},
        // diagonal
        {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        // a single point
        {{4, 4}, {4, 4}, {{4, 4}}},
    };
    for (const Case& cs : cases)
        for (bool reversed : {false, true}) {
            RasterCanvas c;
            c.Reset(12, 12);
            c.SetBrushClear();
            const IntPoint line[] = {reversed ? cs.b : cs.a, reversed ? cs.a : cs.b};
            c.Polygon(line, 2);
            PixelSet expected(cs.pixels.begin(), cs.pixels.end());
            EXPECT_EQ(PixelsOf(c, kBlack), expected)
                << "(" << cs.a.x << "," << cs.a.y << ")-(" << cs.b.x << "," << cs.b.y << ") reversed " << reversed;
        }
}

TEST(RasterCanvas, OutlinesInsideAndAcrossTheBorderTakeTheSamePixels) {
    // A 1-pixel outline wholly inside the canvas takes a quicker path than
    // one that needs clipping; both must give the pixels of the exact walk.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> coord(2, 61);
    for (int n = 0; n < 500; ++n) {
        const IntPoint a{coord(rng), coord(rng)}, b{coord(rng), coord(rng)};
        PixelSet expected;
        raster::ForEachLinePixel(a.x, a.y, b.x, b.y, raster::PixelClip{0, 0, 63, 63},
                                 [&](std::int64_t x, std::int64_t y) { expected.insert({int(x), int(y)}); });
        const IntPoint line[] = {a, b};
        RasterCanvas inside;
        inside.Reset(64, 64);
        inside.SetBrushClear();
        inside.Polygon(line, 2);
        ASSERT_EQ(PixelsOf(inside, kBlack), expected) << a.x << "," << a.y << " - " << b.x << "," << b.y;
        // the same line on a canvas that cuts it: its visible part
        RasterCanvas cut;
        cut.Reset(40, 40);
        cut.SetBrushClear();
        cut.Polygon(line, 2);
        PixelSet visible;
        for (auto [x, y] : expected)
            if (x < 40 && y < 40) visible.insert({x, y});
        ASSERT_EQ(PixelsOf(cut, kBlack), visible) << a.x << "," << a.y << " - " << b.x << "," << b.y;
    }
}

TEST(RasterCanvas, HandleDiscIsExact) {
    // A handle at (413, 326) on an 826 x 653 area: Ellipse(409, 322, 418, 331)
    RasterCanvas c;
    c.Reset(826, 653);
    c.SetBrushColor(HandleColor);
    c.SetPenColor(kBlack);
    c.Ellipse(409, 322, 418, 331);
    // the disc: rows of 3, 5, 7, 9, 9, 9, 7, 5, 3 pixels centred on x = 413
    const int half[] = {1, 2, 3, 4, 4, 4, 3, 2, 1};
    PixelSet disc;
    for (int r = 0; r < 9; ++r)
        for (int x = 413 - half[r]; x <= 413 + half[r]; ++x) disc.insert({x, 322 + r});
    PixelSet interior;
    for (auto [x, y] : disc) {
        const bool inside = disc.count({x - 1, y}) && disc.count({x + 1, y}) && disc.count({x, y - 1}) &&
                            disc.count({x, y + 1});
        if (inside) interior.insert({x, y});
    }
    PixelSet rim = disc;
    for (auto p : interior) rim.erase(p);
    EXPECT_EQ(interior.size(), 3u + 5u + 7u + 7u + 7u + 5u + 3u);
    EXPECT_EQ(PixelsOf(c, HandleColor), interior);
    EXPECT_EQ(PixelsOf(c, kBlack), rim);
    // nothing outside the bounding box (409..417, 322..330) was touched
    for (int y = 0; y < 653; ++y)
        for (int x = 0; x < 826; ++x)
            if (x < 409 || x > 417 || y < 322 || y > 330) {
                ASSERT_EQ(c.PixelAt(x, y), kWhite) << x << ", " << y;
            }
}

TEST(RasterCanvas, EllipsesOfOtherShapesStayInTheirRectangleAndAreSymmetric) {
    struct Case {
        int l, t, r, b;
    };
    for (Case e : {Case{2, 3, 30, 12}, Case{5, 1, 11, 27}, Case{0, 0, 1, 1}, Case{3, 3, 4, 20}, Case{1, 1, 33, 2},
                   Case{4, 4, 14, 14}}) {
        RasterCanvas c;
        c.Reset(40, 40);
        c.SetBrushColor(kRed);
        c.Ellipse(e.l, e.t, e.r, e.b);
        int xmin = 99, xmax = -1, ymin = 99, ymax = -1;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const Color p = c.PixelAt(x, y);
                if (p == kWhite) continue;
                xmin = std::min(xmin, x), xmax = std::max(xmax, x);
                ymin = std::min(ymin, y), ymax = std::max(ymax, y);
                // mirror images in both axes carry the same colour
                EXPECT_EQ(c.PixelAt(e.l + e.r - 1 - x, y), p);
                EXPECT_EQ(c.PixelAt(x, e.t + e.b - 1 - y), p);
                // red only with black on every side somewhere further out
                if (p == kRed) {
                    EXPECT_NE(c.PixelAt(x - 1, y), kWhite);
                    EXPECT_NE(c.PixelAt(x + 1, y), kWhite);
                    EXPECT_NE(c.PixelAt(x, y - 1), kWhite);
                    EXPECT_NE(c.PixelAt(x, y + 1), kWhite);
                }
            }
        // touches all four sides of the rectangle, right and bottom excluded
        EXPECT_EQ(xmin, e.l);
        EXPECT_EQ(xmax, e.r - 1);
        EXPECT_EQ(ymin, e.t);
        EXPECT_EQ(ymax, e.b - 1);
    }
    RasterCanvas c;
    c.Reset(10, 10);
    c.Ellipse(5, 5, 5, 9);  // empty rectangle
    c.Ellipse(8, 8, 2, 2);  // inverted
    EXPECT_EQ(PixelsOf(c, kWhite).size(), 100u);
}

TEST(RasterCanvas, HugeCoordinatesClipWithoutHarm) {
    constexpr int kMin = INT_MIN, kMax = INT_MAX;
    RasterCanvas c;
    c.Reset(64, 48);
    c.SetBrushColor(kRed);
    // a rectangle of the whole 32-bit range: every pixel inside, the
    // outline far outside
    const IntPoint wide[] = {{kMin, kMin}, {kMax, kMin}, {kMax, kMax}, {kMin, kMax}};
    c.Polygon(wide, 4);  // covers everything, outline far outside
    EXPECT_EQ(PixelsOf(c, kRed).size(), 64u * 48u);

    c.Reset(64, 48);
    c.SetBrushColor(kRed);
    // half plane x >= 20 through two far points: the left edge from
    // (20, -2^30) to (20, 2^30) is vertical and visible
    const IntPoint half[] = {{20, -(1 << 30)}, {kMax, -(1 << 30)}, {kMax, 1 << 30}, {20, 1 << 30}};
    c.Polygon(half, 4);
    for (int y = 0; y < 48; ++y) {
        EXPECT_EQ(c.PixelAt(19, y), kWhite);
        EXPECT_EQ(c.PixelAt(20, y), kBlack);  // the pen of the left edge
        EXPECT_EQ(c.PixelAt(21, y), kRed);
        EXPECT_EQ(c.PixelAt(63, y), kRed);
    }

    // a steep edge from far above to far below: exact floor rule on what shows
    c.Reset(64, 48);
    c.SetBrushClear();
    const std::int64_t ya = -2000000000, yb = 2000000000;
    const IntPoint steep[] = {{0, static_cast<int>(ya)}, {40, static_cast<int>(yb)}};
    c.Polygon(steep, 2);
    for (int y = 0; y < 48; ++y) {
        const std::int64_t x = (y - ya) * 40 / (yb - ya);  // floor: all positive
        for (int xx = 0; xx < 64; ++xx) EXPECT_EQ(c.PixelAt(xx, y), xx == x ? kBlack : kWhite) << xx << ", " << y;
    }

    // wholly outside, with a width-2 pen, and handles near the limits
    c.Reset(64, 48);
    c.SetBrushColor(kRed);
    c.SetPenWidth(2);
    const IntPoint away[] = {{kMax - 5, kMax - 5}, {kMax, kMax - 5}, {kMax, kMax}};
    c.Polygon(away, 3);
    const IntPoint away2[] = {{kMin, kMin}, {kMin + 9, kMin}, {kMin, kMin + 9}};
    c.Polygon(away2, 3);
    c.Ellipse(kMax - 9, kMax - 9, kMax, kMax);
    c.Ellipse(kMin, kMin, kMin + 9, kMin + 9);
    c.Ellipse(kMin, kMin, kMax, kMax);  // a huge ellipse: only its middle shows, all brush
    EXPECT_EQ(PixelsOf(c, kRed).size(), 64u * 48u);
    // a polygon crossing the canvas with corners at opposite int32 limits
    c.Reset(64, 48);
    c.SetBrushClear();
    c.SetPenWidth(1);
    const IntPoint diag[] = {{kMin, kMin}, {kMax, kMax}};
    c.Polygon(diag, 2);
    // the line y = x (up to the odd endpoints, slope 1): the diagonal pixels
    for (int y = 0; y < 48; ++y) EXPECT_EQ(c.PixelAt(y, y), kBlack) << y;
    EXPECT_EQ(PixelsOf(c, kBlack).size(), 48u);
}

TEST(RasterCanvas, DegenerateCallsDrawNothingOrAPoint) {
    RasterCanvas c;
    c.Reset(10, 10);
    c.Polygon(nullptr, 0);
    const IntPoint p[] = {{3, 3}, {3, 3}, {3, 3}};
    c.SetBrushColor(kRed);
    c.Polygon(p, 3);
    EXPECT_EQ(PixelsOf(c, kBlack), (PixelSet{{3, 3}}));
    EXPECT_TRUE(PixelsOf(c, kRed).empty());
    RasterCanvas empty;
    empty.Reset(0, 0);
    empty.Polygon(p, 3);
    empty.Ellipse(0, 0, 9, 9);
    EXPECT_EQ(empty.PixelAt(0, 0), kWhite);
}

}  // namespace
}  // namespace tilora
