// The ways the raster canvas paints a frame, each at a size that makes it
// take that way, for tests that compare the pixels of two ways of drawing.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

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

// Whether two canvases of the same size hold the same pixels; if not, how
// many differ and where the first one is.
inline ::testing::AssertionResult SamePixels(RasterCanvas& a, RasterCanvas& b) {
    const int w = a.Width(), h = a.Height();
    if (b.Width() != w || b.Height() != h) return ::testing::AssertionFailure() << "the sizes differ";
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    const std::uint32_t* p = a.Pixels();
    const std::uint32_t* q = b.Pixels();
    std::size_t differing = 0, first = n;
    for (std::size_t k = 0; k < n; ++k)
        if (p[k] != q[k]) {
            ++differing;
            if (first == n) first = k;
        }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ, the first at ("
                                         << first % static_cast<std::size_t>(w) << ", "
                                         << first / static_cast<std::size_t>(w) << ")";
}

}  // namespace tilora::test
