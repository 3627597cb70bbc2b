// Anti-aliased frames without seams: with borders off and tiles in two
// colours, no pixel where tiles meet may be lighter than both colours (the
// white background showing through between adjacent tiles), for every type,
// with straight and smooth edges and at several sizes. And the borders,
// when drawn, stay anti-aliased.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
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

constexpr Color kDark = ColorFromRgb(40, 90, 160);
constexpr Color kWarm = ColorFromRgb(170, 60, 50);

struct Size {
    int w, h, displaySize;
};

// Counts pixels with a channel above the larger of the two colours' (a
// channel value of 1 allowed for rounding).
int LighterPixels(AaCanvas& canvas, int w, int h, int& firstX, int& firstY) {
    int bad = 0;
    const std::uint32_t* px = canvas.Pixels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = px[static_cast<std::size_t>(y) * w + x];
            const std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (r > std::max(RedOf(kDark), RedOf(kWarm)) + 1 || g > std::max(GreenOf(kDark), GreenOf(kWarm)) + 1 ||
                b > std::max(BlueOf(kDark), BlueOf(kWarm)) + 1) {
                if (bad++ == 0) { firstX = x; firstY = y; }
            }
        }
    return bad;
}

void ExpectNoSeams(const TileDesign& base, const std::string& what) {
    TileDesign st = base;
    st.TileColors = {kDark, kWarm, kDark, kWarm};
    AaCanvas canvas;
    for (const bool smooth : {false, true})
        for (const Size s : {Size{826, 653, 3}, Size{301, 157, 7}, Size{640, 480, 12}}) {
            ViewSettings v;
            v.Width = s.w;
            v.Height = s.h;
            v.DisplayScale = DisplayScaleOf(s.displaySize);
            v.Colouring = kSingleColours;
            v.ShowHandles = false;
            v.ShowBaseOutline = false;
            v.BorderWidth = 0;
            v.SmoothEdges = smooth;
            v.ShowDecorations = false;  // the tiles alone
            canvas.Reset(s.w, s.h);
            PaintAntialiasedFrame(st, v, canvas);
            int x = -1, y = -1;
            const int bad = LighterPixels(canvas, s.w, s.h, x, y);
            EXPECT_EQ(bad, 0) << what << (smooth ? ", smooth" : "") << ", " << s.w << " x " << s.h
                              << ", display size " << s.displaySize << ": first at (" << x << ", " << y << ")";
        }
}

class AntialiasedSeams : public ::testing::TestWithParam<int> {};

TEST_P(AntialiasedSeams, NoBackgroundBetweenAdjacentTiles) {
    ExpectNoSeams(InitialDesign(GetParam(), 9), "type " + std::to_string(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Types, AntialiasedSeams, ::testing::Range(1, 33),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Type" + std::to_string(info.param);
                         });

TEST(AntialiasedSeamsExamples, NoBackgroundBetweenAdjacentTiles) {
    for (int k = 1; k <= kExampleCount; ++k) {
        TileDesign st = InitialDesign(1, 9);
        ApplyTileData(st, Example(k));
        ExpectNoSeams(st, "example " + std::to_string(k));
    }
}

TEST(AntialiasedBorders, WideBordersAreBlendedNotStepped) {
    TileDesign st = InitialDesign(15, 9);
    ApplyTileData(st, Example(3));
    ViewSettings v;
    v.Width = 400;
    v.Height = 300;
    v.DisplayScale = DisplayScaleOf(8);
    v.Colouring = kNoColouring;
    v.ShowHandles = false;
    v.ShowBaseOutline = false;
    v.BorderWidth = 2.5;
    v.SmoothEdges = true;
    AaCanvas canvas;
    canvas.Reset(v.Width, v.Height);
    PaintAntialiasedFrame(st, v, canvas);
    // white tiles with black borders: many grey levels between
    std::set<std::uint32_t> greys;
    int black = 0;
    const std::uint32_t* px = canvas.Pixels();
    for (int k = 0; k < v.Width * v.Height; ++k) {
        const std::uint32_t g = px[k] & 0xFF;
        if (g == 0) ++black;
        else if (g < 255) greys.insert(g);
    }
    EXPECT_GT(greys.size(), 100u);
    EXPECT_GT(black, 1000);
}

// The tiles of an outline that crosses itself overlap: they are painted one
// by one, as the canvas does for tiles that may cross (the sum of all tiles
// in one sweep would darken the overlaps and lighten where an outline runs
// the other way round).
TEST(AntialiasedFrames, CrossingOutlinesArePaintedTileByTile) {
    TileDesign st = InitialDesign(1, 9);
    std::swap(st.Outline[2], st.Outline[static_cast<std::size_t>(st.LastPointIndex) - 2]);
    ASSERT_TRUE(OutlineCrossesItself(st));
    st.TileColors = {kDark, kWarm, kDark, kWarm};
    ViewSettings v;
    v.Width = 320;
    v.Height = 240;
    v.DisplayScale = DisplayScaleOf(6);
    v.Colouring = kSingleColours;
    v.BorderWidth = 0;
    AaCanvas frame, oneByOne, summed;
    frame.Reset(v.Width, v.Height);
    PaintAntialiasedFrame(st, v, frame);
    for (AaCanvas* c : {&oneByOne, &summed}) {
        c->Reset(v.Width, v.Height);
        c->SetTilesMayCross(c == &oneByOne);
        AntialiasedFrameCanvas adapter(*c);
        PaintFrame(st, v, adapter);
    }
    const std::size_t n = static_cast<std::size_t>(v.Width) * static_cast<std::size_t>(v.Height);
    EXPECT_TRUE(std::equal(frame.Pixels(), frame.Pixels() + n, oneByOne.Pixels()));
    EXPECT_FALSE(std::equal(frame.Pixels(), frame.Pixels() + n, summed.Pixels())) << "the check would not see the difference";
}

}  // namespace
}  // namespace tilora
