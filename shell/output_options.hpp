// A chosen output of the tiling (the export dialog, printing, tilora-render):
// its size in pixels or on paper, the tile's size, the borders and the look,
// and the page geometry that follows from them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/design.hpp"
#include "model/view.hpp"

namespace tilora {

enum class PaperSize { None, A4, A3, A2, A1, Letter };

struct OutputOptions {
    // "wie angezeigt": the drawing area's frame as it is; the rest is unused.
    bool AsShown = true;
    // Without paper: the picture's size in pixels.
    int PixelWidth = 1920;
    int PixelHeight = 1080;
    PaperSize Paper = PaperSize::A4;
    bool Landscape = false;  // "quer"
    double MarginMm = 10;
    int Dpi = 300;
    // Millimetres per tile edge (100 model units); 0: the window's scale,
    // taking a screen pixel as 1/96 inch.
    double TileMm = 40;
    // Border width in pixels of the output (at Dpi on paper); 0: no borders.
    double BorderWidth = 1;
    Color BorderColour = kBlack;
    bool Antialias = true;
    bool SmoothEdges = false;
    bool ShowHandles = false;
    bool ShowBaseOutline = false;
};

// Where things go on the output, in its pixels (device pixels at Dpi).
struct PageGeometry {
    int PageWidth = 0, PageHeight = 0;
    int AreaLeft = 0, AreaTop = 0, AreaWidth = 0, AreaHeight = 0;
    double Scale = 1;  // pixels per model unit
    double Dpi = 96;
    bool OnPaper = false;
    double PageWidthMm = 0, PageHeightMm = 0;  // on paper only
};

// Paper size in millimetres, upright.
struct PaperMm {
    double width, height;
};
PaperMm PaperDimensions(PaperSize paper);
// "A4", "A3", …, "Letter".
const char* PaperName(PaperSize paper);
// "A3" or "a3" upright, "A3-quer" lying; nullopt for anything else.
struct PaperChoice {
    PaperSize paper;
    bool landscape;
};
std::optional<PaperChoice> ParsePaper(std::string_view text);

// The geometry of the options, for a window showing the tiling at
// windowScale pixels per model unit. Sides are kept within 1..60000 pixels.
PageGeometry ComputePage(const OutputOptions& options, double windowScale);

// The view the tiling is drawn with into the page's area: the window's
// colouring, the output's scale, size, borders and helpers.
ViewSettings AreaView(const PageGeometry& page, const OutputOptions& options, const ViewSettings& window);

}  // namespace tilora
