// A tile that reaches far beyond its cell: every copy of it covers the whole
// area, and drawing them all would take seconds. The frame draws a bounded
// part of the tiling and says so; the tiles the window makes are untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "model/catalogue.hpp"
#include "render/frame.hpp"
#include "support/coverage.hpp"

namespace tilora {
namespace {

// Counts the tiles of a frame and the rows their edges cross within the
// area: the work a canvas has with them.
class CountingCanvas final : public Canvas {
public:
    explicit CountingCanvas(int height) : height_(height) {}
    void SetPenColor(Color c) override { pen_ = c; }
    void SetPenWidth(int w) override { width_ = w; }
    void SetBrushColor(Color) override {}
    void SetBrushClear() override {}
    void Ellipse(int, int, int, int) override { ++handles; }
    void Polygon(const IntPoint* p, int n) override {
        if (pen_ != kBlack || width_ != 1) {
            ++outlines;
            return;
        }
        ++tiles;
        for (int k = 0; k < n; ++k) {
            const std::int64_t a = p[k].y, b = p[(k + 1) % n].y;
            const std::int64_t lo = std::max<std::int64_t>(std::min(a, b), 0);
            const std::int64_t hi = std::min<std::int64_t>(std::max(a, b), height_);
            crossings += std::max<std::int64_t>(hi - lo, 0);
        }
    }
    std::int64_t tiles = 0, outlines = 0, handles = 0, crossings = 0;

private:
    int height_;
    Color pen_ = kBlack;
    int width_ = 1;
};

// 250 points spread over +-reach units, as a valid file may hold them.
TileDesign FarReaching(int type, double reach) {
    TileDesign st = InitialDesign(type, 9);
    std::mt19937 rng(static_cast<unsigned>(type));
    std::uniform_real_distribution<double> spread(-reach, reach);
    st.LastPointIndex = 249;
    for (int k = 0; k < 250; ++k) st.Outline[static_cast<std::size_t>(k)] = Point{spread(rng), spread(rng)};
    return st;
}

struct Area {
    int w, h;
};

// Without the bound, a type-18 tile of +-4000 units gives about 35,000
// whole-area tiles at 826 x 653 (over 70 million crossings); every scheme
// of placement (square lattice, hexagon columns, triangle rows, half turns
// and the lattice cells) is cut.
TEST(FarReachingTile, IsDrawnBoundedAndReportsTheCut) {
    for (const int type : {1, 4, 8, 9, 10, 5, 14, 17, 18, 25, 32}) {
        for (const Area a : {Area{826, 653}, Area{3840, 2160}}) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", " << a.w << " x " << a.h);
            const TileDesign st = FarReaching(type, 4000);
            const ViewSettings view = test::MakeView(3, a.w, a.h);
            CountingCanvas canvas(a.h);
            const FrameResult r = PaintFrame(st, view, canvas);
            EXPECT_TRUE(r.TilingCut);
            EXPECT_GT(canvas.tiles, 0);
            // the budget's units: 8 per crossing, so at most budget / 8 of them
            EXPECT_LE(canvas.crossings, TilingBudgetOf(view) / kWorkPerCrossing);
            EXPECT_LE(canvas.tiles, 200);
            // the base outline and the handles are still drawn
            EXPECT_EQ(canvas.outlines, 1);
            EXPECT_GT(canvas.handles, 0);
        }
    }
}

// The tiles of the program are never cut: the initial outlines at every
// point count, the smallest display size and up to 4K.
TEST(FarReachingTile, InitialTilesAreNeverCut) {
    for (int type = 1; type <= kTypeCount; ++type)
        for (const int N : {7, 9, 19})
            for (const Area a : {Area{826, 653}, Area{1920, 1080}, Area{3840, 2160}}) {
                CountingCanvas canvas(a.h);
                EXPECT_FALSE(PaintFrame(InitialDesign(type, N), test::MakeView(3, a.w, a.h), canvas).TilingCut)
                    << "type " << type << ", N = " << N << ", " << a.w << " x " << a.h;
            }
}

// The charge of a drawn polygon, worked out by hand: its ends clamped to the
// area's rows before the rows it crosses are counted, its box clipped to the
// area. Point counts odd and even, so that every point meets both the
// two-at-a-time part of the sum and its rest.
TEST(FarReachingTile, APolygonIsChargedTheRowsItCrossesWithinTheArea) {
    struct Case {
        const char* what;
        std::vector<IntPoint> points;
        std::int64_t work;
    };
    const std::int64_t copy = kWorkPerCopy, point = kWorkPerPoint, row = kWorkPerCrossing;
    const Case cases[] = {
        {"inside", {{10, 10}, {20, 10}, {10, 30}}, copy + 3 * point + 40 * row + 11 * 21 / 2},
        {"above and below the area", {{0, -50}, {40, 20}, {80, 150}, {40, 200}, {-10, 60}},
         copy + 5 * point + 200 * row + 81 * 101 / 2},
        {"far out to the sides", {{-5000, 10}, {5000, 10}, {5000, 11}, {-5000, 11}},
         copy + 4 * point + 2 * row + 101 * 2 / 2},
        {"zigzag through all rows", {{0, -20}, {10, 150}, {20, -20}, {30, 150}, {40, -20}, {50, 150}, {60, -20},
                                     {70, 150}, {80, -20}},
         copy + 9 * point + 800 * row + 81 * 101 / 2},
        {"wholly below", {{10, 200}, {20, 300}, {30, 250}, {40, 220}}, copy + 4 * point},
        {"a single point", {{5, 5}}, copy + point + 1 / 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PolygonWork(c.points.data(), static_cast<int>(c.points.size()), 100, 100), c.work) << c.what;
}

// The charge of random polygons against a plain walk over their points:
// point counts from one to a few hundred (so that every point meets the
// four-, two- and one-at-a-time parts of the sums), points near the area
// and far beyond it, areas low and high.
TEST(FarReachingTile, RandomPolygonsAreChargedAsAPlainWalkCounts) {
    std::mt19937 rng(23);
    for (int round = 0; round < 4000; ++round) {
        const int count = 1 + static_cast<int>(rng() % (round % 8 == 0 ? 300 : 13));
        const int reach = round % 5 == 0 ? INT_MAX : round % 5 == 1 ? 1 << 20 : 300;
        std::uniform_int_distribution<int> coordinate(-reach, reach);
        std::vector<IntPoint> points(static_cast<std::size_t>(count));
        for (IntPoint& q : points) q = IntPoint{coordinate(rng), coordinate(rng)};
        const std::int32_t w = round % 3 == 0 ? 4000 : 200, h = round % 4 == 0 ? 1 << 22 : 150;
        std::int64_t crossings = 0;
        std::int32_t x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
        const auto within = [h](std::int32_t v) { return std::int64_t{std::clamp(v, 0, h)}; };
        for (int k = 0; k < count; ++k) {
            const IntPoint a = points[static_cast<std::size_t>(k)];
            const IntPoint b = points[static_cast<std::size_t>((k + count - 1) % count)];
            crossings += std::abs(within(a.y) - within(b.y));
            x0 = std::min(x0, a.x), x1 = std::max(x1, a.x), y0 = std::min(y0, a.y), y1 = std::max(y1, a.y);
        }
        const auto clipped = [](std::int64_t lo, std::int64_t hi, std::int64_t size) {
            return std::max<std::int64_t>(std::min(hi, size) - std::max<std::int64_t>(lo, 0) + 1, 0);
        };
        const std::int64_t want = kWorkPerCopy + kWorkPerPoint * count + kWorkPerCrossing * crossings +
                                  clipped(x0, x1, w) * clipped(y0, y1, h) / 2;
        ASSERT_EQ(PolygonWork(points.data(), count, w, h), want) << "round " << round << ", " << count << " points";
    }
}

}  // namespace
}  // namespace tilora
