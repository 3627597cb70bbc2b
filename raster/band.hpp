// Drawing into a band of rows of a pixel buffer. The raster canvas splits a
// frame into bands that are painted independently (one of them on a second
// core); every band applies the same drawing calls in the same order, so the
// picture does not depend on how it was split.
#pragma once

#include <cstdint>
#include <vector>

#include "render/canvas.hpp"
#include "raster/scan.hpp"

namespace tilora::raster {

// 0x00BBGGRR -> 0xFFRRGGBB (the layout of QImage::Format_RGB32)
inline std::uint32_t ToPixel(Color c) {
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
// 0xFFRRGGBB -> 0x00BBGGRR
inline Color FromPixel(std::uint32_t p) { return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16); }

struct DrawState {
    std::uint32_t pen = 0xFF000000u;    // pixel values
    std::uint32_t brush = 0xFFFFFFFFu;
    int penWidth = 1;
    bool brushSolid = true;
};

// The rows [rowLo, rowHi) of a width x height buffer.
struct Band {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int rowLo = 0;
    int rowHi = 0;
};

// How far an outline of the pen width reaches beyond its corners' box: a
// 1-pixel line stays inside it, wider pens add half their width and mitres
// of up to twice their width.
inline std::int64_t PenReach(int penWidth) { return penWidth <= 1 ? 0 : 2 * std::int64_t{penWidth} + 1; }

// Whether the processor can write a polygon's spans with 32-byte stores
// (then they are, unless turned off: for tests that compare both ways; the
// pixels are the same).
bool WideStoresAvailable();
void UseWideStores(bool on);

class BandPainter {
public:
    void Clear(const Band& band, std::uint32_t colour);
    // Closed polygon: brush fill by the even-odd rule, then the pen outline.
    void Polygon(const Band& band, const DrawState& ds, const IntPoint* points, int count, const Box& box);
    // Ellipse in the rectangle, right and bottom exclusive: rim in the pen's
    // colour (one pixel), inside in the brush's.
    void Ellipse(const Band& band, const DrawState& ds, int left, int top, int right, int bottom);

private:
    void Outline(const Band& band, const DrawState& ds, const IntPoint* points, int count, const Box& box);
    void WideOutline(const Band& band, std::uint32_t colour, const IntPoint* points, int count, int width);
    std::int64_t EllipseExtent(std::int64_t av) const;

    SpanScanner scanner_;
    struct Corner {
        double x, y;
    };
    std::vector<Corner> corners_;  // wide outlines: the corners without repeats
    // Ellipse rows: half widths in doubled units, from the middle row outward.
    std::vector<std::int64_t> ellipseExtent_;
    std::int64_t ellipseA_ = 0, ellipseB_ = 0;
    bool ellipseTable_ = false;
};

}  // namespace tilora::raster
