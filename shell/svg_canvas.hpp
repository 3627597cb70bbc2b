// A canvas that writes the frame as SVG: one <polygon> per drawn polygon in
// drawing order (and a <polyline> per open stroke of the decorations)
// with its pixel points, fill, even-odd rule and stroke, and a
// <circle> per handle. The document's size and viewBox are the frame's size.
#pragma once

#include <QIODevice>
#include <QXmlStreamWriter>
#include <optional>

#include "render/canvas.hpp"

namespace tilora {

class SvgCanvas final : public Canvas {
public:
    SvgCanvas(QIODevice& out, int width, int height);
    ~SvgCanvas() override;

    // Closes the document; called by the destructor if not called before.
    void Finish();

    void SetPenColor(Color c) override { pen_ = c; }
    void SetPenWidth(int width) override { penWidth_ = width; }
    void SetBrushColor(Color c) override { brush_ = c; }
    void SetBrushClear() override { brush_.reset(); }
    void Polygon(const IntPoint* points, int count) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    // An open <polyline> (decorations' strokes), drawn with the pen.
    void Polyline(const IntPoint* points, int count) override;

private:
    void WritePaint();

    QXmlStreamWriter xml_;
    bool finished_ = false;
    Color pen_ = kBlack;
    int penWidth_ = 1;
    std::optional<Color> brush_ = kWhite;
};

// "#rrggbb" of a 0x00BBGGRR colour.
QString SvgColor(Color c);

}  // namespace tilora
