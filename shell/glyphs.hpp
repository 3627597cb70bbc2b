// The pictures of the file and export buttons, drawn in code.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace tilora {

// 20 x 20 pictures on a transparent background: a blue diskette with a
// yellow label and a dark red arrow that leaves it to the right (load) or
// enters it from the left (save).
QPixmap LoadGlyph(qreal ratio = 1);
QPixmap SaveGlyph(qreal ratio = 1);

// 20 x 20: a small framed picture of a tiling swatch (four tiles in the
// default tile colours), for exporting the frame as an image.
QPixmap ExportGlyph(qreal ratio = 1);

// The glyphs are drawn in code at any pixel ratio (the ratio-1 picture
// keeps its pixel look); the icon holds them at 1x, 1.5x, 2x and 3x, so a
// scaled screen shows sharp pictures.
QIcon GlyphIcon(QPixmap (*glyph)(qreal));

}  // namespace tilora
