// Frames painted in strips on two threads (forced here, so that this runs on
// one core and on small frames too) must have exactly the pixels of painting
// on one thread.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/catalogue.hpp"
#include "render/frame.hpp"
#include "raster/raster_canvas.hpp"
#include "support/coverage.hpp"
#include "support/painting_ways.hpp"
#include "raster/band.hpp"

namespace tilora {
namespace {

// Runs the same drawing on a two-thread and a one-thread canvas and compares.
void ExpectSamePictures(int w, int h, const std::function<void(RasterCanvas&)>& draw, const char* what) {
    RasterCanvas banded, single;
    banded.SetThreads(RasterCanvas::Threads::kTwo);
    single.SetThreads(RasterCanvas::Threads::kOne);
    for (RasterCanvas* c : {&banded, &single}) {
        c->Reset(w, h);
        draw(*c);
    }
    if (banded.Height() >= 2) {
        EXPECT_TRUE(banded.PaintsOnTwoThreads()) << what;
    }
    EXPECT_FALSE(single.PaintsOnTwoThreads()) << what;
    ASSERT_EQ(banded.Width(), single.Width());
    ASSERT_EQ(banded.Height(), single.Height());
    const std::size_t n = static_cast<std::size_t>(banded.Width()) * banded.Height();
    const std::uint32_t* a = banded.Pixels();
    const std::uint32_t* b = single.Pixels();
    std::size_t diffs = 0, first = n;
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i] && diffs++ == 0) first = i;
    EXPECT_EQ(diffs, 0u) << what << ": first difference at (" << first % banded.Width() << ", "
                         << first / std::max(banded.Width(), 1) << ")";
}

TEST(RasterBands, FramesOfEveryTypeMatchOneThread) {
    for (int type = 1; type <= kTypeCount; ++type) {
        const TileDesign st = InitialDesign(type, 9);
        const ViewSettings fs = test::MakeView(4, 1280, 720);
        const std::string what = "type " + std::to_string(type);
        // several frames on the same canvases: which thread paints which
        // strip changes from frame to frame
        ExpectSamePictures(1280, 720, [&](RasterCanvas& c) {
            for (int frame = 0; frame < 3; ++frame) {
                c.Reset(1280, 720);
                PaintFrame(st, fs, c);
            }
        }, what.c_str());
    }
}

TEST(RasterBands, ReadingPixelsMidwayAndUnusualCallsMatchOneThread) {
    ExpectSamePictures(900, 700, [](RasterCanvas& c) {
        c.SetBrushColor(0x00336699);
        const IntPoint big[] = {{-50, -40}, {950, 30}, {870, 760}, {20, 650}};
        c.Polygon(big, 4);
        // a read in between finishes what was drawn; drawing goes on after it
        EXPECT_EQ(c.PixelAt(450, 350), 0x00336699u);
        c.SetPenWidth(2);
        c.SetPenColor(kNavy);
        c.SetBrushClear();
        const IntPoint far[] = {{INT_MIN, 349}, {INT_MAX, 351}, {450, INT_MAX}};
        c.Polygon(far, 3);
        c.SetPenWidth(1);
        c.SetPenColor(kBlack);
        c.SetBrushColor(HandleColor);
        for (int k = 0; k < 200; ++k) c.Ellipse(4 * k, 3 * k, 4 * k + 9, 3 * k + 9);
        // a polygon longer than the recording holds at once: a circle of
        // 70000 points
        std::vector<IntPoint> ring;
        for (int k = 0; k < 70000; ++k) {
            const double a = 2 * 3.141592653589793 * k / 70000;
            ring.push_back({static_cast<int>(450 + 300 * std::cos(a)), static_cast<int>(350 + 300 * std::sin(a))});
        }
        c.SetBrushColor(0x00A0FFA0);
        c.Polygon(ring.data(), static_cast<int>(ring.size()));
        // thousands of small tiles
        for (int k = 0; k < 20000; ++k) {
            const int x = (k * 37) % 900, y = (k * 53) % 700;
            const IntPoint tri[] = {{x, y}, {x + 7, y + 2}, {x + 3, y + 9}};
            c.SetBrushColor(static_cast<Color>(k * 2654435761u) & 0x00FFFFFFu);
            c.Polygon(tri, 3);
        }
    }, "mixed calls");
    // switching sizes back and forth, between frames painted directly and
    // in strips on one thread
    ExpectSamePictures(300, 200, [](RasterCanvas& c) {
        for (auto [w, h] : {std::pair{300, 200}, std::pair{1000, 600}, std::pair{300, 200}, std::pair{1000, 600}}) {
            c.Reset(w, h);
            const IntPoint tri[] = {{0, 0}, {w, h / 3}, {w / 4, h}};
            c.SetBrushColor(static_cast<Color>(w));
            c.Polygon(tri, 3);
        }
    }, "size changes");
}

// Spans are written with 32-byte stores where the processor has them, with
// 16-byte ones elsewhere: both give the same frames, painted directly and
// in strips, and spans of every length (the frames' tiles at several
// sizes, slivers of one to a few dozen pixels).
TEST(RasterBands, WideAndNarrowStoresGiveTheSamePixels) {
    if (!raster::WideStoresAvailable()) GTEST_SKIP() << "no 32-byte stores on this processor";
    const auto slivers = [](Canvas& c) {
        for (int k = 0; k < 300; ++k) {
            const int x = (k * 41) % 1300, y = (k * 29) % 880, n = k % 37;
            const IntPoint wedge[] = {{x, y}, {x + n, y + 1}, {x + n / 2, y + 19}};
            c.SetBrushColor(static_cast<Color>(k * 2654435761u) & 0x00FFFFFFu);
            c.Polygon(wedge, 3);
        }
    };
    for (const auto& [w, h] : {std::pair{826, 653}, std::pair{1400, 900}}) {
        for (int type = 0; type <= kTypeCount; ++type) {
            const TileDesign st = InitialDesign(std::max(type, 1), type % 2 == 0 ? 9 : 19);
            const ViewSettings fs = test::MakeView(3 + type % 3, w, h);
            RasterCanvas wide, narrow;
            for (RasterCanvas* c : {&wide, &narrow}) {
                raster::UseWideStores(c == &wide);
                c->SetThreads(RasterCanvas::Threads::kOne);
                c->Reset(w, h);
                if (type == 0) slivers(*c);
                else PaintFrame(st, fs, *c);
                c->Pixels();
            }
            raster::UseWideStores(true);
            EXPECT_TRUE(test::SamePixels(wide, narrow)) << (type == 0 ? std::string("slivers")
                                                                      : "type " + std::to_string(type))
                                                        << " at " << w << " x " << h;
        }
    }
}

// The automatic mode times its frames and switches between one and two
// threads; every frame keeps the pixels of one thread, also when a frame is
// read before it is complete.
TEST(RasterBands, AutomaticChoiceKeepsThePixels) {
    const TileDesign st = InitialDesign(18, 9);
    const ViewSettings fs = test::MakeView(3, 1280, 720);
    RasterCanvas reference, automatic;
    reference.SetThreads(RasterCanvas::Threads::kOne);
    reference.Reset(fs.Width, fs.Height);
    PaintFrame(st, fs, reference);
    const std::uint32_t* want = reference.Pixels();
    const std::size_t n = static_cast<std::size_t>(fs.Width) * fs.Height;
    for (int frame = 0; frame < 40; ++frame) {
        automatic.Reset(fs.Width, fs.Height);
        if (frame % 5 == 0) {
            EXPECT_EQ(automatic.PixelAt(3, 3), kWhite);
        }
        PaintFrame(st, fs, automatic);
        const std::uint32_t* got = automatic.Pixels();
        EXPECT_TRUE(std::equal(got, got + n, want)) << "frame " << frame;
    }
}

}  // namespace
}  // namespace tilora
