// The central promise: the tiles cover the drawing area exactly once.
#include <gtest/gtest.h>

#include "support/coverage.hpp"

namespace tilora {
namespace {

struct AreaSize {
    int w, h;
};

// Narrow, tall, small, the design size, full HD and 4K, and sizes one pixel
// past a whole number of tiles.
const AreaSize kSizes[] = {{826, 653}, {1, 1}, {7, 300}, {300, 9}, {101, 101}, {121, 61}, {241, 181},
                           {60, 1000}, {1000, 60}, {1687, 1010}, {1920, 1080}, {401, 347}, {826, 658}};

class InlineCoverage : public ::testing::TestWithParam<int> {};

TEST_P(InlineCoverage, EveryPixelOnceAtEverySizeAndDisplaySize) {
    const int type = GetParam();
    for (int d = 3; d <= 12; ++d) {
        for (const AreaSize a : kSizes) {
            TileDesign st = InitialDesign(type, 9);
            const test::CoverageReport r = test::CheckFrameCoverage(st, DisplayScaleOf(d), a.w, a.h);
            EXPECT_TRUE(r.Ok()) << "type " << type << " display size " << d << " area " << a.w << "x" << a.h
                                << ": " << r.Describe();
        }
        // sizes one pixel past a whole number of 100-unit tiles at this scale
        const int w = static_cast<int>(100 * d * 0.2) + 1;
        TileDesign st = InitialDesign(type, 9);
        EXPECT_TRUE(test::CheckFrameCoverage(st, DisplayScaleOf(d), w, w).Ok()) << type << " d " << d << " " << w;
    }
}

TEST_P(InlineCoverage, FourKAreaAtTheSmallestDisplaySize) {
    TileDesign st = InitialDesign(GetParam(), 9);
    const test::CoverageReport r = test::CheckFrameCoverage(st, DisplayScaleOf(3), 3840, 2160);
    EXPECT_TRUE(r.Ok()) << r.Describe();
}

INSTANTIATE_TEST_SUITE_P(Types, InlineCoverage, ::testing::Values(1, 2, 3, 4, 7, 8, 9, 10));

}  // namespace
}  // namespace tilora
