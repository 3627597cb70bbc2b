// Chosen outputs of the tiling (not "wie angezeigt"): PNG pages painted in
// bands, and vectors — PDF through QPdfWriter, SVG through QSvgGenerator and
// printing through QPrinter — drawn by one QPainter canvas: one path per
// tile in unrounded coordinates, smooth edges as cubic Bézier curves.
#pragma once

#include <QImage>
#include <QPainter>
#include <QString>
#include <string>
#include <vector>

#include "model/design.hpp"
#include "model/view.hpp"
#include "render/canvas.hpp"
#include "render/smooth_edge.hpp"
#include "shell/output_options.hpp"

class QPrinter;

namespace tilora {

// Draws the frame's polygons as QPainterPaths from real points. With smooth
// edges each tile's outline becomes its Bézier curves (the renderer then
// hands the straight outline, see AreaView). Tiles without borders get a
// hairline of their own colour, so that viewers that smooth each path on its
// own show no seams between tiles.
class PainterVectorCanvas final : public Canvas {
public:
    PainterVectorCanvas(QPainter& painter, const TileDesign& design, bool smoothEdges);

    void SetPenColor(Color c) override { pen_ = c; }
    void SetPenWidth(int width) override { penWidth_ = width; }
    void SetPenWidthReal(double width) override { penWidth_ = width; }
    void SetBrushColor(Color c) override {
        brush_ = c;
        solid_ = true;
    }
    void SetBrushClear() override { solid_ = false; }
    void Polygon(const IntPoint* points, int count) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    bool WantsRealPoints() const override { return true; }
    void RealPolygon(const Point* points, int count, const IntPoint* pixels, int pixelCount) override;
    // Decorations: open strokes as open paths; closed ones as plain polygons
    // (never read as a tile's outline, no seam hairline).
    void RealPolyline(const Point* points, int count) override;
    void SetDrawingDecorations(bool on) override { decorating_ = on; }

    int PathsDrawn() const { return paths_; }

private:
    QPainter& painter_;
    int segments_ = 0, stride_ = 0, pointCount_ = 0;
    bool smooth_;
    Color pen_ = kBlack;
    double penWidth_ = 1;
    Color brush_ = kWhite;
    bool solid_ = true;
    bool decorating_ = false;
    int paths_ = 0;
    std::vector<CubicSpan> spans_;
    std::vector<Point> shifted_;
};

// Paints the page's tiling area with the painter, whose coordinates are the
// page's pixels. Returns the number of paths drawn.
int PaintVectorArea(QPainter& painter, const TileDesign& design, const ViewSettings& window,
                    const OutputOptions& options, const PageGeometry& page);

// The output written to a file; the format by the name's extension (.png,
// .svg, .pdf). Through storage/safe_write. Returns "" or the German message.
QString WriteChosenOutput(const std::string& localName, const TileDesign& design, const ViewSettings& window,
                          const OutputOptions& options);

// The page as a small image for the export dialog's preview, at most
// maxWidth x maxHeight pixels, margins white.
QImage RenderPagePreview(const TileDesign& design, const ViewSettings& window, const OutputOptions& options,
                         int maxWidth, int maxHeight);

// Sets the printer's paper and orientation from the options (A4 upright
// without paper).
void PreparePrinter(QPrinter& printer, const OutputOptions& options);
// Prints one page with the options at the printer's resolution. Returns ""
// or the German message.
QString PrintPage(QPrinter& printer, const TileDesign& design, const ViewSettings& window,
                  const OutputOptions& options);

}  // namespace tilora
