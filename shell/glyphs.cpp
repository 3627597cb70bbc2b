#include "shell/glyphs.hpp"

#include <QImage>
#include <QPainter>
#include <QPolygon>

namespace tilora {

namespace {

constexpr int kSize = 20;

// A diskette 12 pixels wide and 14 high with its top-left corner at (left, top).
void DrawDiskette(QPainter& p, int left, int top) {
    const QColor navy(0, 0, 128);
    const QColor blue(0, 0, 255);
    const QColor yellow(255, 255, 0);
    const QColor silver(192, 192, 192);
    // Body with a cut corner at the top right.
    const QPolygon body({QPoint(left, top), QPoint(left + 10, top), QPoint(left + 12, top + 2),
                         QPoint(left + 12, top + 14), QPoint(left, top + 14)});
    p.setPen(navy);
    p.setBrush(blue);
    p.drawPolygon(body);
    // Label.
    p.setPen(Qt::NoPen);
    p.setBrush(yellow);
    p.drawRect(left + 2, top + 1, 8, 5);
    // Metal shutter with its slot.
    p.setBrush(silver);
    p.drawRect(left + 3, top + 9, 6, 5);
    p.setBrush(navy);
    p.drawRect(left + 6, top + 10, 2, 3);
}

// A right-pointing arrow whose tip is at (tipX, y).
void DrawArrow(QPainter& p, int tailX, int tipX, int y) {
    const QColor darkRed(128, 0, 0);
    p.setPen(Qt::NoPen);
    p.setBrush(darkRed);
    p.drawRect(tailX, y - 1, tipX - 3 - tailX, 3);
    p.drawPolygon(QPolygon({QPoint(tipX - 4, y - 4), QPoint(tipX, y), QPoint(tipX - 4, y + 4)}));
}

QPixmap Finish(const QImage& img) { return QPixmap::fromImage(img); }

// A transparent picture of kSize x kSize device-independent pixels at the
// given pixel ratio; the painter draws in device-independent pixels.
QImage Blank(qreal ratio) {
    const int side = static_cast<int>(kSize * ratio + 0.5);
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    img.setDevicePixelRatio(ratio);
    return img;
}

// The painter of a glyph: at ratios above 1 smooth edges, so that the
// vector shapes stay crisp instead of being upscaled.
void Prepare(QPainter& p, qreal ratio) {
    if (ratio > 1) p.setRenderHint(QPainter::Antialiasing);
}

}  // namespace

QPixmap LoadGlyph(qreal ratio) {
    QImage img = Blank(ratio);
    {
        QPainter p(&img);
        Prepare(p, ratio);
        DrawDiskette(p, 1, 2);
        DrawArrow(p, 9, 19, 13);
    }
    return Finish(img);
}

QPixmap SaveGlyph(qreal ratio) {
    QImage img = Blank(ratio);
    {
        QPainter p(&img);
        Prepare(p, ratio);
        DrawDiskette(p, 7, 2);
        DrawArrow(p, 0, 11, 13);
    }
    return Finish(img);
}

QPixmap ExportGlyph(qreal ratio) {
    QImage img = Blank(ratio);
    {
        QPainter p(&img);
        Prepare(p, ratio);
        // Wooden frame.
        p.setPen(QColor(96, 48, 0));
        p.setBrush(QColor(192, 128, 64));
        p.drawRect(1, 3, 17, 14);
        // Four interlocking tiles in the default colours, with black borders.
        const QColor fills[4] = {QColor(255, 240, 0), QColor(144, 144, 255), QColor(160, 255, 160),
                                 QColor(0, 255, 0)};
        const QPolygon tiles[4] = {
            QPolygon({QPoint(3, 5), QPoint(9, 5), QPoint(8, 8), QPoint(10, 10), QPoint(3, 10)}),
            QPolygon({QPoint(9, 5), QPoint(16, 5), QPoint(16, 10), QPoint(10, 10), QPoint(8, 8)}),
            QPolygon({QPoint(3, 10), QPoint(10, 10), QPoint(9, 13), QPoint(10, 15), QPoint(3, 15)}),
            QPolygon({QPoint(10, 10), QPoint(16, 10), QPoint(16, 15), QPoint(10, 15), QPoint(9, 13)}),
        };
        p.setPen(Qt::black);
        for (int k = 0; k < 4; ++k) {
            p.setBrush(fills[k]);
            p.drawPolygon(tiles[k]);
        }
    }
    return Finish(img);
}

QIcon GlyphIcon(QPixmap (*glyph)(qreal)) {
    QIcon icon;
    for (const qreal ratio : {1.0, 1.5, 2.0, 3.0}) icon.addPixmap(glyph(ratio));
    return icon;
}

}  // namespace tilora
