// Every type covers the drawing area on the raster canvas: a frame of the
// tiling alone (no handles, no base outline) leaves no pixel white.
#include <gtest/gtest.h>

#include <string>

#include "model/catalogue.hpp"
#include "render/frame.hpp"
#include "raster/raster_canvas.hpp"
#include "support/coverage.hpp"

namespace tilora {
namespace {

// Paints every tiling type on one raster canvas at five combinations of area, display size and
// points per segment, with handles and base outline turned off, then scans every pixel for the
// white value 0xFFFFFFFF. The canvas is reset to each size before its frame, so nothing carries
// over between sizes.
struct FrameSize {
    int width, height;
    int displaySize;
    int pointsPerSegment;
};

class RasterCoverage : public ::testing::TestWithParam<int> {};

TEST_P(RasterCoverage, NoPixelStaysWhite) {
    const int type = GetParam();
    RasterCanvas canvas;
    for (FrameSize s : {FrameSize{826, 653, 3, 9}, FrameSize{826, 653, 5, 9}, FrameSize{517, 389, 12, 5}, FrameSize{1280, 720, 4, 19},
                    FrameSize{3840, 2160, 3, 9}}) {
        const TileDesign st = InitialDesign(type, s.pointsPerSegment);
        ViewSettings fs = test::MakeView(s.displaySize, s.width, s.height);
        fs.Colouring = kSingleColours;
        fs.ShowHandles = false;
        fs.ShowBaseOutline = false;
        canvas.Reset(s.width, s.height);
        PaintFrame(st, fs, canvas);
        long white = 0;
        int firstX = -1, firstY = -1;
        const std::uint32_t* px = canvas.Pixels();
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                if (px[static_cast<std::size_t>(y) * s.width + x] == 0xFFFFFFFFu && white++ == 0) firstX = x, firstY = y;
        EXPECT_EQ(white, 0) << s.width << "x" << s.height << ", display size " << s.displaySize << ", N "
                            << s.pointsPerSegment << ": first white pixel at " << firstX << ", " << firstY;
    }
}

// Range excludes its end, so the types run 1 to kTypeCount, and each test is named such as
// "type1".
INSTANTIATE_TEST_SUITE_P(AllTypes, RasterCoverage, ::testing::Range(1, kTypeCount + 1),
                         [](const ::testing::TestParamInfo<int>& info) { return "type" + std::to_string(info.param); });

}  // namespace
}  // namespace tilora
