// Anti-aliased frames large enough for two threads are recorded twice at
// once, for the upper and the lower rows: every type's frame, smooth or
// straight, and examples with decorations must come out exactly as one
// recording painted on one thread, with the same result.
#include <gtest/gtest.h>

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

// The frame as PaintAntialiasedFrame paints it on `halves` against one
// recording painted on one thread: every pixel and the result alike.
void ExpectAsOneRecording(const TileDesign& design, const ViewSettings& v, AaCanvas& halves) {
    AaCanvas one;
    one.SetParallel(false);
    one.Reset(v.Width, v.Height);
    one.SetTilesMayCross(OutlineCrossesItself(design));
    AntialiasedFrameCanvas adapter(one);
    const FrameResult want = PaintFrame(design, v, adapter);
    halves.Reset(v.Width, v.Height);
    const FrameResult got = PaintAntialiasedFrame(design, v, halves);
    EXPECT_EQ(got.TilingCut, want.TilingCut);
    EXPECT_EQ(got.OutlineCrosses, want.OutlineCrosses);
    const std::uint32_t* a = one.Pixels();
    const std::uint32_t* b = halves.Pixels();
    int first = -1;
    for (int k = 0; k < v.Width * v.Height && first < 0; ++k)
        if (a[k] != b[k]) first = k;
    EXPECT_EQ(first, -1) << "first difference at " << first % v.Width << "," << first / v.Width;
}

ViewSettings View(int w, int h, int displaySize, bool smooth) {
    ViewSettings v;
    v.Width = w;
    v.Height = h;
    v.DisplayScale = DisplayScaleOf(displaySize);
    v.SmoothEdges = smooth;
    return v;  // handles and base outline shown
}

TEST(AntialiasedFrame, RecordedInHalvesLikeOneRecording) {
    AaCanvas halves;
    halves.SetParallel(true);
    for (int type = 1; type <= kTypeCount; ++type)
        for (const bool smooth : {false, true}) {
            SCOPED_TRACE("type " + std::to_string(type) + (smooth ? ", smooth" : ""));
            ExpectAsOneRecording(InitialDesign(type, 9), View(826, 653, 3, smooth), halves);
        }
    for (int example = 1; example <= kExampleCount; ++example) {
        SCOPED_TRACE("example " + std::to_string(example));
        TileDesign design = InitialDesign(1, 9);
        ApplyTileData(design, Example(example));
        ExpectAsOneRecording(design, View(700, 500, 5, example % 2 == 0), halves);
    }
}

}  // namespace
}  // namespace tilora
