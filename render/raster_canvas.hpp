// A canvas that rasterises straight into a 32-bit pixel buffer (the layout of
// QImage::Format_RGB32: 0xFFRRGGBB per pixel, rows one after another). It is
// the canvas of the window's frames and of PNG output.
#pragma once

#include <cstdint>
#include <vector>

#include "render/canvas.hpp"
#include "render/raster_buffer.hpp"
#include "render/raster_scan.hpp"

namespace tilora {

class RasterCanvas final : public Canvas {
public:
    // Makes the canvas width x height, all white, with a black pen of width 1
    // and a solid white brush. Keeps its buffer when the size stays the same.
    void Reset(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::uint32_t* Pixels() const { return pixels_.Data(); }
    std::uint32_t* Pixels() { return pixels_.Data(); }
    // The colour of pixel (x, y) as 0x00BBGGRR; white outside the canvas.
    Color PixelAt(int x, int y) const;

    void SetPenColor(Color c) override;
    void SetPenWidth(int width) override;
    void SetBrushColor(Color c) override;
    void SetBrushClear() override;
    void Polygon(const IntPoint* points, int count) override;
    void Ellipse(int left, int top, int right, int bottom) override;

private:
    void DrawOutline(const IntPoint* points, int count);
    void FillRow(std::int64_t y, std::int64_t x0, std::int64_t x1, std::uint32_t colour);
    std::int64_t EllipseExtent(std::int64_t av) const;

    int width_ = 0;
    int height_ = 0;
    raster::PixelBuffer pixels_;
    std::uint32_t pen_ = 0xFF000000u;
    int penWidth_ = 1;
    std::uint32_t brush_ = 0xFFFFFFFFu;
    bool brushSolid_ = true;
    raster::SpanScanner scanner_;
    // Ellipse rows: half widths in doubled units, from the middle row outward.
    std::vector<std::int64_t> ellipseExtent_;
    std::int64_t ellipseA_ = 0, ellipseB_ = 0;
    bool ellipseTable_ = false;
};

}  // namespace tilora
