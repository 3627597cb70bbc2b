/*
 * Draws a TileDesign as vector output, to SVG, PDF or a printer, and as a small raster preview.
 * PainterVectorCanvas receives the polygons, polylines and ellipses that PaintFrame emits and
 * draws them with a QPainter as paths, optionally turning complete tile outlines into cubic
 * curves. PaintVectorArea clips and offsets the painter to the page's drawing area and runs the
 * frame through that canvas. WriteVectors aims it at an SVG generator or PDF writer over an atomic
 * file writer, and PrintPage aims it at a printer. WriteChosenOutput picks PNG, SVG or PDF from
 * the file name, and RenderPagePreview rasterises a scaled-down page.
 */
#include "shell/vector_output.hpp"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrinter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

#include "raster/aa_canvas.hpp"
#include "raster/antialiased_frame.hpp"
#include "raster/png_poster.hpp"
#include "raster/raster_canvas.hpp"
#include "render/frame.hpp"
#include "shell/export.hpp"
#include "storage/safe_write.hpp"

namespace tilora {

namespace {

// Builds an opaque QColor from the three channels of a Color.
QColor ToQColor(Color c) { return QColor(int(RedOf(c)), int(GreenOf(c)), int(BlueOf(c))); }

// The hairline that closes the gaps viewers leave between paths (pixels).
constexpr double kSeamHairline = 0.5;

}  // namespace

PainterVectorCanvas::PainterVectorCanvas(QPainter& painter, const TileDesign& design, bool smoothEdges)
    : painter_(painter), smooth_(smoothEdges) {
    pointCount_ = OutlinePointCount(design);
    stride_ = design.SegmentStride;
    if (stride_ > 0 && pointCount_ % stride_ == 0) segments_ = pointCount_ / stride_;
}

// The integer points are ignored; drawing uses only the real coordinates.
void PainterVectorCanvas::RealPolygon(const Point* points, int count, const IntPoint*, int) {
    if (count <= 0) return;
    // Pixel (x, y) of the renderer is centred on the integer point; here it
    // is the square [x, x + 1) x [y, y + 1).
    shifted_.resize(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) shifted_[static_cast<std::size_t>(k)] = Point{points[k].x + 0.5, points[k].y + 0.5};
    QPainterPath path;
    // Odd-even filling matches how overlapping parts of the polygon are left unfilled.
    path.setFillRule(Qt::OddEvenFill);
    // Only a filled outline with exactly the design's point count, drawn outside a decoration, is
    // smoothed; every other polygon stays straight-edged.
    if (smooth_ && !decorating_ && segments_ > 0 && count == pointCount_) {
        spans_.clear();
        SmoothOutlineSpans(shifted_.data(), segments_, stride_, spans_);
        path.moveTo(spans_.front().start.x, spans_.front().start.y);
        for (const CubicSpan& s : spans_)
            path.cubicTo(s.control1.x, s.control1.y, s.control2.x, s.control2.y, s.end.x, s.end.y);
    } else {
        path.moveTo(shifted_[0].x, shifted_[0].y);
        for (int k = 1; k < count; ++k) path.lineTo(shifted_[static_cast<std::size_t>(k)].x, shifted_[static_cast<std::size_t>(k)].y);
    }
    path.closeSubpath();
    QPen pen(Qt::NoPen);
    // An explicit pen width strokes the outline; otherwise a solid fill gets a hairline in its own
    // colour to close seams, and anything else gets no pen.
    if (penWidth_ > 0) {
        pen = QPen(ToQColor(pen_), penWidth_);
        pen.setJoinStyle(Qt::RoundJoin);
    } else if (solid_ && !decorating_) {
        pen = QPen(ToQColor(brush_), kSeamHairline);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    painter_.setPen(pen);
    painter_.setBrush(solid_ ? QBrush(ToQColor(brush_)) : QBrush(Qt::NoBrush));
    painter_.drawPath(path);
    ++paths_;
}

void PainterVectorCanvas::RealPolyline(const Point* points, int count) {
    // Nothing is drawn with fewer than two points or no positive pen width; the negated test also
    // rejects a NaN width.
    if (count < 2 || !(penWidth_ > 0)) return;
    QPainterPath path;
    path.moveTo(points[0].x + 0.5, points[0].y + 0.5);
    for (int k = 1; k < count; ++k) path.lineTo(points[k].x + 0.5, points[k].y + 0.5);
    QPen pen(ToQColor(pen_), penWidth_);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    painter_.setPen(pen);
    painter_.setBrush(Qt::NoBrush);
    painter_.drawPath(path);
    ++paths_;
}

void PainterVectorCanvas::Polygon(const IntPoint* points, int count) {
    // A negative count gives an empty vector, and RealPolygon then returns at once.
    std::vector<Point> real(static_cast<std::size_t>(std::max(count, 0)));
    for (int k = 0; k < count; ++k) real[static_cast<std::size_t>(k)] = Point{double(points[k].x), double(points[k].y)};
    RealPolygon(real.data(), count, points, count);
}

void PainterVectorCanvas::Ellipse(int left, int top, int right, int bottom) {
    QPen pen(ToQColor(pen_), std::max(penWidth_, 0.0));
    painter_.setPen(penWidth_ > 0 ? pen : QPen(Qt::NoPen));
    painter_.setBrush(solid_ ? QBrush(ToQColor(brush_)) : QBrush(Qt::NoBrush));
    const double w = penWidth_ > 0 ? penWidth_ : 0;
    // The rectangle is inset by half the pen width so the stroke stays inside the given box: 0 to
    // 10 with pen 2 becomes x 1, width 8.
    painter_.drawEllipse(QRectF(left + w / 2, top + w / 2, right - left - w, bottom - top - w));
}

int PaintVectorArea(QPainter& painter, const TileDesign& design, const ViewSettings& window,
                    const OutputOptions& options, const PageGeometry& page) {
    ViewSettings view = AreaView(page, options, window);
    view.SmoothEdges = false;  // the canvas draws the curves itself
    // save and restore keep the clip, translation and render hint from leaking into the caller's
    // painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, options.Antialias);
    painter.setClipRect(QRectF(page.AreaLeft, page.AreaTop, page.AreaWidth, page.AreaHeight));
    painter.translate(page.AreaLeft, page.AreaTop);
    PainterVectorCanvas canvas(painter, design, options.SmoothEdges);
    PaintFrame(design, view, canvas);
    painter.restore();
    // Returns how many paths the canvas drew.
    return canvas.PathsDrawn();
}

namespace {

QString WriteVectors(const std::string& name, const TileDesign& design, const ViewSettings& window,
                     const OutputOptions& options, bool pdf) {
    const PageGeometry page = ComputePage(options, window.DisplayScale);
    AtomicFileWriter writer(name);
    // If the target cannot be opened, no painter is started at all.
    if (std::string error = writer.Open(); !error.empty()) return QString::fromStdString(error);
    bool ok = false;
    {
        // The device lives only in this block, so it is closed before Commit runs.
        AtomicWriteDevice device(writer);
        if (pdf) {
            QPdfWriter pdfWriter(&device);
            pdfWriter.setCreator(QStringLiteral("Tilora"));
            pdfWriter.setTitle(QStringLiteral("Parkettierung"));
            pdfWriter.setResolution(static_cast<int>(std::lround(page.Dpi)));
            // On paper the millimetre size is used as given; otherwise pixels are converted
            // through the resolution, so 1000 pixels at 100 dpi become 254 mm.
            const QSizeF mm = page.OnPaper ? QSizeF(page.PageWidthMm, page.PageHeightMm)
                                           : QSizeF(page.PageWidth / page.Dpi * 25.4, page.PageHeight / page.Dpi * 25.4);
            pdfWriter.setPageLayout(QPageLayout(QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                                QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
            QPainter painter;
            if (painter.begin(&pdfWriter)) {
                PaintVectorArea(painter, design, window, options, page);
                ok = painter.end();
            }
        } else {
            QSvgGenerator svg;
            svg.setOutputDevice(&device);
            svg.setTitle(QStringLiteral("Parkettierung"));
            svg.setDescription(QStringLiteral("Tilora"));
            svg.setSize(QSize(page.PageWidth, page.PageHeight));
            svg.setViewBox(QRect(0, 0, page.PageWidth, page.PageHeight));
            svg.setResolution(static_cast<int>(std::lround(page.Dpi)));
            QPainter painter;
            if (painter.begin(&svg)) {
                PaintVectorArea(painter, design, window, options, page);
                ok = painter.end();
            }
        }
    }
    // A painting failure that the writer itself did not record is recorded here, so Commit reports
    // it.
    if (!ok && writer.Error().empty())
        writer.Fail("Die Datei „" + DisplayableText(name) + "“ konnte nicht gespeichert werden: " +
                    (pdf ? "Das PDF-Dokument konnte nicht erzeugt werden." : "Das SVG-Bild konnte nicht erzeugt werden."));
    // Callers in this program treat empty text as success.
    return QString::fromStdString(writer.Commit());
}

}  // namespace

QString WriteChosenOutput(const std::string& name, const TileDesign& design, const ViewSettings& window,
                          const OutputOptions& options) {
    switch (ExportFormatOf(name)) {
        case ExportFormat::Png: {
            // PNG takes the raster path: the page is rasterised with the area placed at its offset
            // and the page resolution.
            const PageGeometry page = ComputePage(options, window.DisplayScale);
            const ViewSettings view = AreaView(page, options, window);
            PngPage png{page.PageWidth, page.PageHeight, page.AreaLeft, page.AreaTop, page.Dpi};
            return QString::fromStdString(WritePagePng(name, design, view, png, options.Antialias));
        }
        case ExportFormat::Svg: return WriteVectors(name, design, window, options, false);
        case ExportFormat::Pdf: return WriteVectors(name, design, window, options, true);
        case ExportFormat::Unknown: break;
    }
    return QStringLiteral("„%1“: Bilder werden als PNG (.png), SVG (.svg) oder PDF (.pdf) exportiert.")
        .arg(QString::fromStdString(DisplayableText(name)));
}

QImage RenderPagePreview(const TileDesign& design, const ViewSettings& window, const OutputOptions& options,
                         int maxWidth, int maxHeight) {
    const PageGeometry full = ComputePage(options, window.DisplayScale);
    // f never exceeds 1, so a preview is never enlarged: a 2480 × 3508 page within 400 × 600 gives
    // f ≈ 0.161 and a 400 × 566 image.
    const double f = std::min({1.0, double(maxWidth) / full.PageWidth, double(maxHeight) / full.PageHeight});
    // Every scaled length is at least one pixel.
    const auto px = [f](double v) { return std::max(1, static_cast<int>(std::lround(v * f))); };
    QImage image(px(full.PageWidth), px(full.PageHeight), QImage::Format_RGB32);
    image.fill(Qt::white);
    PageGeometry page = full;
    page.AreaLeft = static_cast<int>(std::lround(full.AreaLeft * f));
    page.AreaTop = static_cast<int>(std::lround(full.AreaTop * f));
    // The area is clipped so that it never reaches past the image edge after rounding.
    page.AreaWidth = std::min(px(full.AreaWidth), image.width() - page.AreaLeft);
    page.AreaHeight = std::min(px(full.AreaHeight), image.height() - page.AreaTop);
    page.Scale = full.Scale * f;
    OutputOptions scaled = options;
    // The border shrinks by the same factor so it keeps its proportion to the page.
    scaled.BorderWidth = options.BorderWidth * f;
    ViewSettings view = AreaView(page, scaled, window);
    // When the area vanishes, the blank white page is returned.
    if (page.AreaWidth < 1 || page.AreaHeight < 1) return image;
    const uint32_t* pixels = nullptr;
    AaCanvas aa;
    RasterCanvas raster;
    if (options.Antialias) {
        aa.Reset(view.Width, view.Height);
        PaintAntialiasedFrame(design, view, aa);
        pixels = aa.Pixels();
    } else {
        raster.Reset(view.Width, view.Height);
        PaintFrame(design, view, raster);
        pixels = raster.Pixels();
    }
    // Rows are copied one by one into the image at the area's offset, since the image and the
    // canvas have different widths.
    for (int y = 0; y < view.Height; ++y)
        std::copy(pixels + static_cast<std::size_t>(y) * view.Width, pixels + static_cast<std::size_t>(y + 1) * view.Width,
                  reinterpret_cast<uint32_t*>(image.scanLine(page.AreaTop + y)) + page.AreaLeft);
    return image;
}

namespace {

QPageSize::PageSizeId PageSizeIdOf(PaperSize paper) {
    switch (paper) {
        case PaperSize::A3: return QPageSize::A3;
        case PaperSize::A2: return QPageSize::A2;
        case PaperSize::A1: return QPageSize::A1;
        case PaperSize::Letter: return QPageSize::Letter;
        case PaperSize::A4:
        case PaperSize::None: break;
    }
    // A4 and PaperSize::None, the latter having no size of its own, both fall through to A4.
    return QPageSize::A4;
}

}  // namespace

void PreparePrinter(QPrinter& printer, const OutputOptions& options) {
    printer.setPageSize(QPageSize(PageSizeIdOf(options.Paper)));
    // Landscape applies only when a paper size is named.
    printer.setPageOrientation(options.Landscape && options.Paper != PaperSize::None ? QPageLayout::Landscape
                                                                                    : QPageLayout::Portrait);
    // Painter coordinates then cover the whole sheet; margins are applied through the drawing area
    // instead.
    printer.setFullPage(true);
}

QString PrintPage(QPrinter& printer, const TileDesign& design, const ViewSettings& window,
                  const OutputOptions& options) {
    // The page the printer has now (the print dialog may have changed it),
    // at the printer's resolution.
    OutputOptions o = options;
    o.AsShown = false;
    o.Dpi = printer.resolution();
    const QRectF mm = printer.pageLayout().fullRect(QPageLayout::Millimeter);
    // With no paper set, ComputePage is not tied to a fixed paper size; the page fields below are
    // then taken from the printer.
    o.Paper = PaperSize::None;
    PageGeometry page = ComputePage(o, window.DisplayScale);
    page.OnPaper = true;
    page.PageWidthMm = mm.width();
    page.PageHeightMm = mm.height();
    // An A4 width of 210 mm at 600 dpi gives 210 / 25.4 × 600 ≈ 4961 pixels.
    page.PageWidth = static_cast<int>(std::lround(mm.width() / 25.4 * o.Dpi));
    page.PageHeight = static_cast<int>(std::lround(mm.height() / 25.4 * o.Dpi));
    const int margin = static_cast<int>(std::lround(std::max(options.MarginMm, 0.0) / 25.4 * o.Dpi));
    // A negative margin counts as zero, and the margin stays below half the shorter side so some
    // area always remains.
    page.AreaLeft = page.AreaTop = std::min(margin, std::min(page.PageWidth, page.PageHeight) / 2 - 1);
    page.AreaWidth = std::max(page.PageWidth - 2 * page.AreaLeft, 1);
    page.AreaHeight = std::max(page.PageHeight - 2 * page.AreaTop, 1);
    // With no tile size in millimetres, the on-screen scale is kept by taking a screen pixel as
    // 1/96 inch.
    if (options.TileMm <= 0) page.Scale = window.DisplayScale * o.Dpi / 96;
    QPainter painter;
    // Each failure returns its own message; empty text means the page was printed.
    if (!painter.begin(&printer)) return QStringLiteral("Der Drucker konnte nicht geöffnet werden.");
    PaintVectorArea(painter, design, window, o, page);
    if (!painter.end()) return QStringLiteral("Das Drucken ist fehlgeschlagen.");
    return QString();
}

}  // namespace tilora
