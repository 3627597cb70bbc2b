// Large pictures as PNG without one whole-image buffer: the page is painted
// in bands of rows and each band is encoded row by row as it is finished.
// Memory stays at one band (plus the calls of the frame reaching it), so an
// A1 poster at 600 dpi fits into a few hundred megabytes.
#pragma once

#include <string>

#include "model/design.hpp"
#include "model/view.hpp"

namespace tilora {

// A page of PageWidth x PageHeight pixels, white, with the tiling drawn in
// the area at (AreaLeft, AreaTop) of areaView.Width x areaView.Height pixels.
struct PngPage {
    int PageWidth = 0;
    int PageHeight = 0;
    int AreaLeft = 0;
    int AreaTop = 0;
    double Dpi = 0;  // written into the file when > 0
};

// Paints the frame of the design in bands of bandRows rows (anti-aliased or
// on the aliased raster canvas) and writes the page as an 8-bit RGB PNG to
// path through storage/safe_write. Returns "" or the German message; a
// failure leaves no file behind and the earlier one as it was.
std::string WritePagePng(const std::string& path, const TileDesign& design, const ViewSettings& areaView,
                         const PngPage& page, bool antialias, int bandRows = 512);

}  // namespace tilora
