/*
 * Streams SVG to a device while the renderer draws. The constructor writes the root element with
 * its size, viewBox and crispEdges, plus a white backing rect. Each shape call writes one empty
 * element at once, and Finish closes the document only on its first call. The setters only store
 * the pen colour, pen width and brush; WritePaint copies them into each later shape, so they must
 * be set before the shape is drawn. The defaults are a black 1-pixel pen and a white brush, the
 * same as QPainterCanvas.
 */
#include "shell/svg_canvas.hpp"

namespace tilora {

// A # is put in front and the hex digits from RrggbbText are lowercased.
QString SvgColor(Color c) { return QLatin1Char('#') + QString::fromStdString(RrggbbText(c)).toLower(); }

SvgCanvas::SvgCanvas(QIODevice& out, int width, int height) : xml_(&out) {
    // Nested elements are indented by one space per level.
    xml_.setAutoFormatting(true);
    xml_.setAutoFormattingIndent(1);
    xml_.writeStartDocument();
    xml_.writeStartElement(QStringLiteral("svg"));
    xml_.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2000/svg"));
    xml_.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    xml_.writeAttribute(QStringLiteral("width"), QString::number(width));
    xml_.writeAttribute(QStringLiteral("height"), QString::number(height));
    xml_.writeAttribute(QStringLiteral("viewBox"), QStringLiteral("0 0 %1 %2").arg(width).arg(height));
    // crispEdges asks viewers not to smooth edges, which matches the pixel canvas with its
    // antialiasing turned off.
    xml_.writeAttribute(QStringLiteral("shape-rendering"), QStringLiteral("crispEdges"));
    // The frame starts white, like the drawing area.
    xml_.writeEmptyElement(QStringLiteral("rect"));
    xml_.writeAttribute(QStringLiteral("width"), QString::number(width));
    xml_.writeAttribute(QStringLiteral("height"), QString::number(height));
    xml_.writeAttribute(QStringLiteral("fill"), SvgColor(kWhite));
}

// The destructor closes the document when the caller has not called Finish.
SvgCanvas::~SvgCanvas() { Finish(); }

void SvgCanvas::Finish() {
    if (finished_) return;
    finished_ = true;
    xml_.writeEndElement();  // svg
    xml_.writeEndDocument();
}

void SvgCanvas::WritePaint() {
    // A cleared brush writes fill none, so after SetBrushClear the shape shows as an outline only.
    xml_.writeAttribute(QStringLiteral("fill"), brush_ ? SvgColor(*brush_) : QStringLiteral("none"));
    xml_.writeAttribute(QStringLiteral("stroke"), SvgColor(pen_));
    xml_.writeAttribute(QStringLiteral("stroke-width"), QString::number(penWidth_));
}

namespace {

QString PointList(const IntPoint* points, int count) {
    QString list;
    // About ten characters are reserved per point, roughly "123,456 ". The points come out as x,y
    // pairs separated by spaces, such as 3,4 10,-2.
    list.reserve(count * 10);
    for (int k = 0; k < count; ++k) {
        if (k > 0) list += QLatin1Char(' ');
        list += QString::number(points[k].x);
        list += QLatin1Char(',');
        list += QString::number(points[k].y);
    }
    return list;
}

}  // namespace

void SvgCanvas::Polygon(const IntPoint* points, int count) {
    if (count <= 0) return;
    xml_.writeEmptyElement(QStringLiteral("polygon"));
    xml_.writeAttribute(QStringLiteral("points"), PointList(points, count));
    WritePaint();
    // The even-odd rule matches the QPainter canvas, and mitre joins match its pen.
    xml_.writeAttribute(QStringLiteral("fill-rule"), QStringLiteral("evenodd"));
    xml_.writeAttribute(QStringLiteral("stroke-linejoin"), QStringLiteral("miter"));
}

void SvgCanvas::Polyline(const IntPoint* points, int count) {
    // As on the QPainter canvas, fewer than two points or a pen width of zero or less draw
    // nothing.
    if (count < 2 || penWidth_ <= 0) return;
    xml_.writeEmptyElement(QStringLiteral("polyline"));
    xml_.writeAttribute(QStringLiteral("points"), PointList(points, count));
    xml_.writeAttribute(QStringLiteral("fill"), QStringLiteral("none"));
    xml_.writeAttribute(QStringLiteral("stroke"), SvgColor(pen_));
    xml_.writeAttribute(QStringLiteral("stroke-width"), QString::number(penWidth_));
    // Open strokes get round joins and caps, unlike the polygons' mitre joins.
    xml_.writeAttribute(QStringLiteral("stroke-linejoin"), QStringLiteral("round"));
    xml_.writeAttribute(QStringLiteral("stroke-linecap"), QStringLiteral("round"));
}

// For left 10 and right 20, cx is (10+19)/2 = 14.5 and rx is (20-10-1)/2 = 4.5, so the shape spans
// the pixel centres 10..19.
void SvgCanvas::Ellipse(int left, int top, int right, int bottom) {
    // The pixels left..right-1 form the shape; its centre pixel and radius:
    const double cx = (static_cast<double>(left) + right - 1) / 2;
    const double cy = (static_cast<double>(top) + bottom - 1) / 2;
    const double rx = (static_cast<double>(right) - left - 1) / 2;
    const double ry = (static_cast<double>(bottom) - top - 1) / 2;
    // The two radii are exact halves of integers, so comparing them with == is exact and a square
    // box gives a circle.
    if (rx == ry) {
        xml_.writeEmptyElement(QStringLiteral("circle"));
        xml_.writeAttribute(QStringLiteral("r"), QString::number(rx));
    } else {
        xml_.writeEmptyElement(QStringLiteral("ellipse"));
        xml_.writeAttribute(QStringLiteral("rx"), QString::number(rx));
        xml_.writeAttribute(QStringLiteral("ry"), QString::number(ry));
    }
    xml_.writeAttribute(QStringLiteral("cx"), QString::number(cx));
    xml_.writeAttribute(QStringLiteral("cy"), QString::number(cy));
    WritePaint();
}

}  // namespace tilora
