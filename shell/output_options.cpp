/*
 * Turns output options into a page: paper sizes in millimetres, their names and a parser for them,
 * and the page and area in pixels with the model-to-pixel scale derived by ComputePage. ParsePaper
 * matches against PaperName, so the two share one spelling. AreaView copies a PageGeometry from
 * ComputePage into view settings made from the window's.
 */
#include "shell/output_options.hpp"

#include <algorithm>
#include <cmath>

namespace tilora {

PaperMm PaperDimensions(PaperSize paper) {
    switch (paper) {
        case PaperSize::A4: return {210, 297};
        case PaperSize::A3: return {297, 420};
        case PaperSize::A2: return {420, 594};
        case PaperSize::A1: return {594, 841};
        case PaperSize::Letter: return {215.9, 279.4};
        case PaperSize::None: break;
    }
    // PaperSize::None has no paper, so it gives 0 by 0.
    return {0, 0};
}

const char* PaperName(PaperSize paper) {
    switch (paper) {
        case PaperSize::A4: return "A4";
        case PaperSize::A3: return "A3";
        case PaperSize::A2: return "A2";
        case PaperSize::A1: return "A1";
        case PaperSize::Letter: return "Letter";
        case PaperSize::None: break;
    }
    return "";
}

std::optional<PaperChoice> ParsePaper(std::string_view text) {
    bool landscape = false;
    constexpr std::string_view kLying = "-quer";
    // The suffix counts only on a longer text and in lower case, so "-quer" alone is not a paper.
    // Example: "A3-quer" gives A3, landscape.
    if (text.size() > kLying.size() && text.substr(text.size() - kLying.size()) == kLying) {
        landscape = true;
        text.remove_suffix(kLying.size());
    }
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const PaperSize p : {PaperSize::A4, PaperSize::A3, PaperSize::A2, PaperSize::A1, PaperSize::Letter}) {
        std::string name = PaperName(p);
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (lower == name) return PaperChoice{p, landscape};
    }
    return std::nullopt;
}

namespace {

// Rounds and clamps to 1..60000 pixels.
int Pixels(double v) { return static_cast<int>(std::clamp(std::lround(v), 1L, 60000L)); }

}  // namespace

PageGeometry ComputePage(const OutputOptions& o, double windowScale) {
    PageGeometry g;
    g.Dpi = o.Dpi > 0 ? o.Dpi : 96;
    if (o.Paper == PaperSize::None) {
        g.PageWidth = g.AreaWidth = Pixels(o.PixelWidth);
        g.PageHeight = g.AreaHeight = Pixels(o.PixelHeight);
    } else {
        PaperMm mm = PaperDimensions(o.Paper);
        if (o.Landscape) std::swap(mm.width, mm.height);
        g.OnPaper = true;
        g.PageWidthMm = mm.width;
        g.PageHeightMm = mm.height;
        // Example: A4 at 300 dpi gives 2480 by 3508 pixels; a 10 mm margin is 118 pixels, leaving
        // a 2244 by 3272 area.
        g.PageWidth = Pixels(mm.width / 25.4 * g.Dpi);
        g.PageHeight = Pixels(mm.height / 25.4 * g.Dpi);
        // The margin is at most half the shorter side less 1 mm, 104 mm on A4.
        const double margin = std::clamp(o.MarginMm, 0.0, std::min(mm.width, mm.height) / 2 - 1);
        const int m = static_cast<int>(std::lround(margin / 25.4 * g.Dpi));
        g.AreaLeft = g.AreaTop = m;
        g.AreaWidth = std::max(g.PageWidth - 2 * m, 1);
        g.AreaHeight = std::max(g.PageHeight - 2 * m, 1);
    }
    // A tile edge is 100 model units.
    if (o.TileMm > 0) g.Scale = o.TileMm / 25.4 * g.Dpi / 100;
    else g.Scale = g.OnPaper ? windowScale * g.Dpi / 96 : windowScale;
    return g;
}

ViewSettings AreaView(const PageGeometry& page, const OutputOptions& o, const ViewSettings& window) {
    ViewSettings v = window;
    v.Width = page.AreaWidth;
    v.Height = page.AreaHeight;
    v.DisplayScale = page.Scale;
    v.SmoothEdges = o.SmoothEdges;
    // A negative border width becomes 0.
    v.BorderWidth = std::max(o.BorderWidth, 0.0);
    v.BorderColour = o.BorderColour;
    v.ShowHandles = o.ShowHandles;
    v.ShowBaseOutline = o.ShowBaseOutline;
    return v;
}

}  // namespace tilora
