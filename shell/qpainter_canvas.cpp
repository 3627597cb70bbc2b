/*
 * Draws the renderer's polygons, polylines and handle discs on a QPainter, keeping one pen state
 * (colour and width, always mitre-joined) that each pen setter reapplies. Polygons with any
 * coordinate beyond the rasteriser's fixed-point range are first clipped to the surface widened by
 * 64 pixels. Polylines instead drop the out-of-range points and draw the runs between them. The
 * clipped and Qt point vectors are members, so their storage is reused from call to call.
 */
#include "shell/qpainter_canvas.hpp"

#include <QPen>

#include "raster/polygon_clip.hpp"

namespace tilora {

namespace {
// Qt's rasteriser works in fixed point; coordinates beyond this are clipped first.
constexpr std::int32_t kSafeMagnitude = 1 << 20;
}

// The packed Color is split with RedOf, GreenOf and BlueOf into QColor's red, green, blue order;
// alpha stays opaque.
QColor ToQColor(Color c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

Color FromQRgb(QRgb rgb) {
    return ColorFromRgb(static_cast<std::uint32_t>(qRed(rgb)), static_cast<std::uint32_t>(qGreen(rgb)),
                        static_cast<std::uint32_t>(qBlue(rgb)));
}

// Drawing that happens before any setter is called uses a black 1-pixel mitre pen and a white
// solid fill.
QPainterCanvas::QPainterCanvas(QPainter& painter, int width, int height)
    : painter_(painter), width_(width), height_(height) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    ApplyPen();
    painter_.setBrush(QBrush(Qt::white, Qt::SolidPattern));
}

// The pen is built again from the stored colour and width on every change, so setting one of them
// keeps the other.
void QPainterCanvas::ApplyPen() {
    QPen pen(penColor_);
    pen.setWidth(penWidth_);
    pen.setJoinStyle(Qt::MiterJoin);
    painter_.setPen(pen);
}

void QPainterCanvas::SetPenColor(Color c) {
    penColor_ = ToQColor(c);
    ApplyPen();
}

void QPainterCanvas::SetPenWidth(int width) {
    penWidth_ = width;
    ApplyPen();
}

// The brush needs no stored copy, because nothing else rebuilds it.
void QPainterCanvas::SetBrushColor(Color c) { painter_.setBrush(QBrush(ToQColor(c), Qt::SolidPattern)); }

void QPainterCanvas::SetBrushClear() { painter_.setBrush(Qt::NoBrush); }

void QPainterCanvas::Polygon(const IntPoint* points, int count) {
    if (count <= 0) return;
    const IntPoint* src = points;
    int n = count;
    // Clipping is done only when some point lies at or beyond 2^20. The 64-pixel margin keeps the
    // new clipped edges, and the pen drawn along them, outside the visible surface.
    if (!WithinMagnitude(points, count, kSafeMagnitude)) {
        const double m = 64.0;
        ClipPolygon(points, count, ClipRect{-m, -m, width_ + m, height_ + m}, clipped_);
        src = clipped_.data();
        n = static_cast<int>(clipped_.size());
        // A polygon lying wholly outside the widened rectangle clips to nothing and is not drawn.
        if (n == 0) return;
    }
    qpoints_.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) qpoints_[static_cast<std::size_t>(k)] = QPoint(src[k].x, src[k].y);
    // The even-odd fill rule is the same as the SVG canvas's, so self-overlapping outlines leave
    // the same holes in both outputs.
    painter_.drawPolygon(qpoints_.data(), n, Qt::OddEvenFill);
}

void QPainterCanvas::Polyline(const IntPoint* points, int count) {
    if (count < 2 || penWidth_ <= 0) return;
    // Runs of points within the rasteriser's range; a segment reaching
    // beyond it is left out (it lies far outside the surface).
    const auto safe = [](const IntPoint& p) {
        return p.x > -kSafeMagnitude && p.x < kSafeMagnitude && p.y > -kSafeMagnitude && p.y < kSafeMagnitude;
    };
    // The caller's brush is saved, cleared for the strokes and restored at the end, so later
    // polygons still fill as set.
    const QBrush brush = painter_.brush();
    painter_.setBrush(Qt::NoBrush);
    int k = 0;
    // For points safe, safe, far, safe, safe, safe, two polylines of 2 and 3 points are drawn; the
    // segments touching the far point are left out.
    while (k < count) {
        while (k < count && !safe(points[k])) ++k;
        qpoints_.clear();
        while (k < count && safe(points[k])) qpoints_.emplace_back(points[k].x, points[k].y), ++k;
        if (qpoints_.size() >= 2) painter_.drawPolyline(qpoints_.data(), static_cast<int>(qpoints_.size()));
    }
    painter_.setBrush(brush);
}

// For left 10 and right 20 the rectangle spans 10..18, and with the pen's extra pixel the disc
// covers pixels 10..19.
void QPainterCanvas::Ellipse(int left, int top, int right, int bottom) {
    // With a 1-pixel pen Qt covers width + 1 pixels, so the exclusive right
    // and bottom edges become right - 1 and bottom - 1.
    painter_.drawEllipse(QRect(QPoint(left, top), QPoint(right - 2, bottom - 2)));
}

}  // namespace tilora
