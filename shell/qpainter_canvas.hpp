// The canvas on a QPainter: used for vector output and wherever a QPaintDevice
// is the target. Antialiasing is off, so fills and handle discs are exact colours.
#pragma once

#include <QColor>
#include <QPainter>
#include <vector>

#include "render/canvas.hpp"

namespace tilora {

QColor ToQColor(Color c);
Color FromQRgb(QRgb rgb);

class QPainterCanvas final : public Canvas {
public:
    // width and height: the size of the visible surface, used to keep very
    // large coordinates away from the rasteriser.
    QPainterCanvas(QPainter& painter, int width, int height);

    void SetPenColor(Color c) override;
    void SetPenWidth(int width) override;
    void SetBrushColor(Color c) override;
    void SetBrushClear() override;
    void Polygon(const IntPoint* points, int count) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void Polyline(const IntPoint* points, int count) override;

private:
    void ApplyPen();

    QPainter& painter_;
    int width_;
    int height_;
    QColor penColor_{Qt::black};
    int penWidth_ = 1;
    std::vector<IntPoint> clipped_;
    std::vector<QPoint> qpoints_;
};

}  // namespace tilora
