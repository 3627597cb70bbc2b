// Zoom and offset: the tiling still covers the area exactly once wherever
// the view looks and at whatever scale; zooming keeps the point under the
// cursor; the centred view at a classic scale is the classic frame.
#include <gtest/gtest.h>

#include <cstring>
#include <cmath>
#include <random>

#include "model/catalogue.hpp"
#include "model/view.hpp"
#include "raster/raster_canvas.hpp"
#include "render/frame.hpp"
#include "support/coverage.hpp"
#include "support/recording_canvas.hpp"

namespace tilora {
namespace {

class MovedViewCoverage : public ::testing::TestWithParam<int> {};

// Random scales over the whole zoom range (logarithmically spread) and
// offsets up to far from the origin, in three area sizes.
TEST_P(MovedViewCoverage, EveryPixelOnceAtRandomZoomsAndOffsets) {
    const int type = GetParam();
    std::mt19937 rng(static_cast<unsigned>(7000 + type));
    std::uniform_real_distribution<double> logScale(std::log(kSmallestDisplayScale), std::log(kLargestDisplayScale));
    const struct {
        int w, h;
    } sizes[] = {{826, 653}, {300, 500}, {1000, 200}};
    for (int n = 0; n < 12; ++n) {
        const TileDesign st = InitialDesign(type, n % 3 == 0 ? 19 : 9);
        ViewSettings view = test::MakeView(5, sizes[n % 3].w, sizes[n % 3].h);
        view.DisplayScale = std::exp(logScale(rng));
        // near (a few screens) or far (up to 200 000 model units) away
        const double reach = n % 2 == 0 ? 3000.0 : 200000.0;
        std::uniform_real_distribution<double> model(-reach, reach);
        view.OffsetX = static_cast<std::int32_t>(std::lround(model(rng) * view.DisplayScale));
        view.OffsetY = static_cast<std::int32_t>(std::lround(model(rng) * view.DisplayScale));
        const test::CoverageReport r = test::CheckFrameCoverage(st, view);
        EXPECT_TRUE(r.Ok()) << "type " << type << ", scale " << view.DisplayScale << ", offset (" << view.OffsetX
                            << ", " << view.OffsetY << "), area " << view.Width << " x " << view.Height << ": "
                            << r.Describe();
    }
}

// Far from the origin the sweep starts near the area: the frame draws about
// as many tiles as the centred one, not every tile between.
TEST_P(MovedViewCoverage, FarAwayDrawsAboutAsManyTilesAsTheCentre) {
    const int type = GetParam();
    const TileDesign st = InitialDesign(type, 9);
    ViewSettings view = test::MakeView(5);
    view.ShowHandles = view.ShowBaseOutline = false;
    test::RecordingCanvas centred;
    PaintFrame(st, view, centred);
    view.OffsetX = 3'000'000;
    view.OffsetY = -2'000'000;
    test::RecordingCanvas far;
    PaintFrame(st, view, far);
    EXPECT_LE(far.polygons.size(), 3 * centred.polygons.size() + 64) << "type " << type;
}

INSTANTIATE_TEST_SUITE_P(Types, MovedViewCoverage, ::testing::Range(1, 33),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Type" + std::to_string(info.param);
                         });

TEST(ZoomAbout, KeepsTheModelPointUnderTheCursor) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> px(0, 826), scale(kSmallestDisplayScale, kLargestDisplayScale);
    ViewSettings view = test::MakeView(5);
    for (int n = 0; n < 200; ++n) {
        const double x = std::floor(px(rng)), y = std::floor(px(rng) * 653 / 826);
        const double before = view.DisplayScale;
        const double mx = (x - OriginX(view)) / before, my = (y - OriginY(view)) / before;
        ZoomAbout(view, scale(rng), x, y);
        // the pixel shows the same model point, up to half a pixel
        EXPECT_NEAR(view.DisplayScale * mx + OriginX(view), x, 0.5 + 1e-9);
        EXPECT_NEAR(view.DisplayScale * my + OriginY(view), y, 0.5 + 1e-9);
    }
}

TEST(ZoomAbout, TheZoomRange) {
    EXPECT_EQ(ClampedDisplayScale(1000), kLargestDisplayScale);
    EXPECT_EQ(ClampedDisplayScale(0), kSmallestDisplayScale);
    EXPECT_EQ(ClampedDisplayScale(1.7), 1.7);
    EXPECT_NEAR(kSmallestDisplayScale, DisplayScaleOf(3) / 5, 1e-12);
    EXPECT_NEAR(kLargestDisplayScale, DisplayScaleOf(12) * 4, 1e-12);
}

// Zooming and panning away and back to the centred view at the spin
// edit's scale gives the classic frame, pixel for pixel.
TEST(ZoomAbout, BackToTheClassicViewDrawsTheClassicFrame) {
    for (const int type : {1, 4, 9, 10, 14, 17, 20, 25}) {
        const TileDesign st = InitialDesign(type, 9);
        const ViewSettings classic = test::MakeView(5);
        RasterCanvas a, b;
        a.SetParallel(false);
        b.SetParallel(false);
        a.Reset(826, 653);
        PaintFrame(st, classic, a);
        ViewSettings moved = classic;
        ZoomAbout(moved, 3.3, 100, 200);
        PanBy(moved, 500, -70);
        b.Reset(826, 653);
        PaintFrame(st, moved, b);
        moved.DisplayScale = DisplayScaleOf(5);
        moved.OffsetX = moved.OffsetY = 0;
        b.Reset(826, 653);
        PaintFrame(st, moved, b);
        EXPECT_EQ(0, std::memcmp(a.Pixels(), b.Pixels(), 826u * 653u * 4u)) << "type " << type;
    }
}

}  // namespace
}  // namespace tilora
