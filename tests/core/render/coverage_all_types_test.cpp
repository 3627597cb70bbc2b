// The central promise for every one of the 32 types: with the type's default
// outline, the drawn tiles cover every pixel of the drawing area exactly once
// (away from tile borders), at every display size and area size.
//
// Cost: about 1 s of CPU per type (the grid below: all display sizes 3..12
// over the size list at N = 9, fewer sizes at N = 7 and 19, 4K at two display
// sizes). Each type is its own test, so ctest can run them in parallel.
#include <gtest/gtest.h>

#include "support/coverage.hpp"

namespace tilora {
namespace {

struct AreaSize {
    int w, h;
};

// Small, narrow, tall, wide, the design size, sizes where the classic stop
// rules of the sheared lattices (types 17 and 20) left holes, full HD.
const AreaSize kSizes[] = {{826, 653}, {1, 1},     {7, 300},    {300, 9},     {101, 101},  {121, 61},
                           {241, 181}, {60, 1000}, {1000, 60},  {401, 347},   {826, 658},  {600, 1000},
                           {2000, 600}, {1200, 800}, {1687, 1010}, {1920, 1080}};

// The sizes checked at the other numbers of points per segment.
const AreaSize kFewSizes[] = {{826, 653}, {7, 300}, {300, 9}, {600, 1000}, {2000, 600}, {1920, 1080}};

void ExpectCovered(int type, int N, int d, AreaSize a) {
    TileDesign st = InitialDesign(type, N);
    const test::CoverageReport r = test::CheckFrameCoverage(st, DisplayScaleOf(d), a.w, a.h);
    EXPECT_TRUE(r.Ok()) << "type " << type << ", N = " << N << ", display size " << d << ", area " << a.w
                        << " x " << a.h << ": " << r.Describe();
}

class AllTypesCoverage : public ::testing::TestWithParam<int> {};

TEST_P(AllTypesCoverage, EveryPixelOnceAtEveryDisplaySizeAndAreaSize) {
    const int type = GetParam();
    for (int d = 3; d <= 12; ++d) {
        for (const AreaSize a : kSizes) ExpectCovered(type, 9, d, a);
        // one pixel past a whole number of 100-unit tiles at this scale
        const int w = static_cast<int>(100 * d * 0.2) + 1;
        ExpectCovered(type, 9, d, {w, w});
        ExpectCovered(type, 9, d, {3 * w, 2 * w});
    }
}

TEST_P(AllTypesCoverage, EveryPixelOnceAtTheSmallestAndLargestPointCounts) {
    const int type = GetParam();
    for (const int N : {7, 19})
        for (const int d : {3, 5, 8, 12})
            for (const AreaSize a : kFewSizes) ExpectCovered(type, N, d, a);
}

TEST_P(AllTypesCoverage, EveryPixelOnceIn4K) {
    const int type = GetParam();
    for (const int d : {3, 7}) ExpectCovered(type, 9, d, {3840, 2160});
}

INSTANTIATE_TEST_SUITE_P(Types, AllTypesCoverage, ::testing::Range(1, 33),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Type" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace tilora
