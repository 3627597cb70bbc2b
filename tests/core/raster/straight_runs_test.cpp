// Anti-aliased frames of straight outlines hand the canvas only the points
// it keeps (those not on the line through their neighbours, found once per
// frame): the pixels must be the very same as when every point of every copy
// is handed over, for every type, for outlines whose runs are only nearly
// straight and for everything a frame draws besides the tiles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/catalogue.hpp"
#include "model/outline_check.hpp"
#include "raster/aa_canvas.hpp"
#include "raster/antialiased_frame.hpp"
#include "render/frame.hpp"
#include "storage/apply_tile.hpp"
#include "storage/examples.hpp"

namespace tilora {
namespace {

struct FrameCase {
    const char* what;
    int w, h, displaySize;
    double border;
    bool handles, baseOutline;
    int offsetX, offsetY;
};

constexpr FrameCase kFrames[] = {
    {"826 x 653, display size 3", 826, 653, 3, 1.0, false, false, 0, 0},
    {"handles and base outline", 640, 480, 5, 1.0, true, true, 0, 0},
    {"wide border, shifted", 400, 300, 9, 2.5, false, true, 37, -21},
    {"no border, display size 1", 500, 400, 1, 0.0, false, false, -3, 5},
};

// The first pixel that differs between the frame as drawn and the frame drawn
// from every outline point, or -1.
int FirstDifference(const TileDesign& design, const FrameCase& c) {
    ViewSettings v;
    v.Width = c.w;
    v.Height = c.h;
    v.DisplayScale = DisplayScaleOf(c.displaySize);
    v.Colouring = kSingleColours;
    v.BorderWidth = c.border;
    v.ShowHandles = c.handles;
    v.ShowBaseOutline = c.baseOutline;
    v.OffsetX = c.offsetX;
    v.OffsetY = c.offsetY;
    AaCanvas kept, every;
    kept.Reset(c.w, c.h);
    PaintAntialiasedFrame(design, v, kept);
    every.Reset(c.w, c.h);
    every.SetTilesMayCross(OutlineCrossesItself(design));
    AntialiasedFrameCanvas allPoints(every, false);
    PaintFrame(design, v, allPoints);
    const std::uint32_t* a = kept.Pixels();
    const std::uint32_t* b = every.Pixels();
    for (int k = 0; k < c.w * c.h; ++k)
        if (a[k] != b[k]) return k;
    return -1;
}

void ExpectSamePixels(const TileDesign& design, const std::string& what) {
    for (const FrameCase& c : kFrames) {
        const int at = FirstDifference(design, c);
        EXPECT_EQ(at, -1) << what << ", " << c.what << ": first at (" << at % c.w << ", " << at / c.w << ")";
    }
}

class StraightRuns : public ::testing::TestWithParam<int> {};

TEST_P(StraightRuns, CornersAloneGiveTheSamePixels) {
    const int type = GetParam();
    ExpectSamePixels(InitialDesign(type, 9), "type " + std::to_string(type));
    ExpectSamePixels(InitialDesign(type, 2), "type " + std::to_string(type) + ", 2 points per segment");
}

// Runs that are straight only to within rounding, or a little less: a point
// moved off its line by a hair is left to the canvas to keep or drop, one
// moved visibly is a corner.
TEST_P(StraightRuns, NearlyStraightRunsGiveTheSamePixels) {
    const int type = GetParam();
    const TileDesign base = InitialDesign(type, 9);
    for (const double off : {1e-15, 1e-11, 1e-9, 1e-6, 1e-2}) {
        TileDesign d = base;
        for (int k = 3; k <= d.LastPointIndex; k += 7) {
            const std::size_t i = static_cast<std::size_t>(k);
            d.Outline[i].x += off * (1 + std::abs(d.Outline[i].x));
            d.Outline[i].y -= off * (1 + std::abs(d.Outline[i].y));
        }
        ExpectSamePixels(d, "type " + std::to_string(type) + ", points moved by " + std::to_string(off));
    }
}

INSTANTIATE_TEST_SUITE_P(Types, StraightRuns, ::testing::Range(1, 33),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Type" + std::to_string(info.param);
                         });

TEST(StraightRunsExamples, CornersAloneGiveTheSamePixels) {
    for (int k = 1; k <= kExampleCount; ++k) {
        TileDesign st = InitialDesign(1, 9);
        ApplyTileData(st, Example(k));
        ExpectSamePixels(st, "example " + std::to_string(k));
    }
}

}  // namespace
}  // namespace tilora
