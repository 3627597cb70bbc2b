// A canvas that rasterises straight into a 32-bit pixel buffer (the layout of
// QImage::Format_RGB32: 0xFFRRGGBB per pixel, rows one after another). It is
// the canvas of the window's frames and of PNG output.
//
// Large frames are painted in two bands of rows: the drawing calls are
// recorded as they come and a second thread paints the upper band while the
// frame is still being computed; the calling thread paints the lower band
// when the pixels are asked for. Both bands apply every call in order, so the
// picture is exactly the one that painting call by call would give.
#pragma once

#include <cstdint>
#include <memory>

#include "render/canvas.hpp"
#include "raster/band.hpp"
#include "raster/pixel_buffer.hpp"

namespace tilora {

class RasterCanvas final : public Canvas {
public:
    RasterCanvas();
    ~RasterCanvas() override;
    RasterCanvas(const RasterCanvas&) = delete;
    RasterCanvas& operator=(const RasterCanvas&) = delete;

    // Makes the canvas width x height, all white, with a black pen of width 1
    // and a solid white brush. Keeps its buffer when the size stays the same.
    void Reset(int width, int height);

    // Whether large frames may use a second thread (on by default). The
    // pixels are the same either way.
    void SetParallel(bool on);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The finished picture (waits for any painting still in progress).
    const std::uint32_t* Pixels() const;
    std::uint32_t* Pixels();
    // The colour of pixel (x, y) as 0x00BBGGRR; white outside the canvas.
    Color PixelAt(int x, int y) const;

    void SetPenColor(Color c) override;
    void SetPenWidth(int width) override;
    void SetBrushColor(Color c) override;
    void SetBrushClear() override;
    void Polygon(const IntPoint* points, int count) override;
    void Ellipse(int left, int top, int right, int bottom) override;

private:
    struct Pipeline;
    raster::Band Whole() const;
    // Paints everything recorded so far and waits for the second thread.
    void Finish() const;

    int width_ = 0;
    int height_ = 0;
    raster::PixelBuffer pixels_;
    raster::DrawState state_;
    bool parallel_ = true;
    mutable raster::BandPainter painter_;
    std::unique_ptr<Pipeline> pipeline_;
};

}  // namespace tilora
