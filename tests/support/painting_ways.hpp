// The ways the raster canvas paints a frame, each at a size that makes it
// take that way, for tests that compare the pixels of two ways of drawing.
#pragma once

#include "raster/raster_canvas.hpp"

namespace tilora::test {

struct PaintingWay {
    const char* name;
    RasterCanvas::Threads threads;
    int width, height;
};

// 300 x 200 is painted directly, 1400 x 900 in strips.
inline constexpr PaintingWay kPaintedDirectly{"directly", RasterCanvas::Threads::kOne, 300, 200};
inline constexpr PaintingWay kInStripsOnOneThread{"in strips on one thread", RasterCanvas::Threads::kOne, 1400, 900};
inline constexpr PaintingWay kInStripsOnTwoThreads{"in strips on two threads", RasterCanvas::Threads::kTwo, 1400, 900};

}  // namespace tilora::test
